#pragma once
// The mail merge of the relations a filter passes: the merge data file, merged into the user's
// letter template as a new document that opens with the desktop's program.

#include <functional>
#include <string_view>

#include "ovmaster/relations/relatie_filter.h"

namespace ovmaster {

// The run, with a look at each relation just after its line is written and at most
// `rows_per_cycle` relations between two looks at the progress window (0: as many as fit in
// the timer's period), so that a test can press "Annuleren" at a relation of its choosing.
void mail_merge_relatie(std::string_view kind, std::string_view contact, std::string_view sort, std::string_view adres,
                        const RelatieKeuze& keuze, std::string_view sjabloon, const std::function<void()>& after_row,
                        int rows_per_cycle);

}  // namespace ovmaster

void MailMergeRelatie(std::string_view kind, std::string_view contact, std::string_view sort, std::string_view adres,
                      const ovmaster::RelatieKeuze& keuze, std::string_view sjabloon);
