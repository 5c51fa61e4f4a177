/*
 * Gives MailMergeRelatie an empty body, so a call returns without merging anything.
 */
#include "ovmaster/relations/relatie_mailmerge.h"

void MailMergeRelatie(std::string_view, std::string_view, std::string_view, std::string_view,
                      const ovmaster::RelatieKeuze&, std::string_view) {}
