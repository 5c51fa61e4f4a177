#pragma once
// The mail merge of the relations a filter passes: the merge data file, merged into the user's
// letter template as a new document that opens with the desktop's program.

#include <string_view>

#include "ovmaster/relations/relatie_filter.h"

void MailMergeRelatie(std::string_view kind, std::string_view contact, std::string_view sort, std::string_view adres,
                      const ovmaster::RelatieKeuze& keuze, std::string_view sjabloon);
