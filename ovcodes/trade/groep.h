#pragma once
// The groups (GROEP) of four kinds, "D" debtors, "C" creditors, "P" prospects and "A"
// articles: their list, which is also the group lookup of the other libraries, their form,
// print options window and report, each for the kind its caller passes. Each takes its request
// from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).
//
// The article groups' form also carries the price agreements of customers over the group and
// the web tab of product categories, whose runs are in groep_categorie.h.

#include <string>
#include <string_view>

namespace rt::ui {
struct Call;
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

// The kind letter a procedure takes from its argument: its first character.
std::string groep_kind(std::string_view argument);

// The declarations, on the calling thread's buffers and managers. The form is laid out for
// `kind`: the rows a kind does not use are not there at all.
rt::ui::ListDecl groep_browse(std::string_view kind);
rt::ui::FormDecl groep_form(const rt::ui::Call& call, std::string_view kind);
rt::ui::PrintOptionsDecl groep_preset(std::string_view kind);
ovlogic::TableReport groep_report(std::string_view kind);

}  // namespace ovcodes

// The list of one kind: maintenance from the menu (0), lookup (4), view only (6).
void BrowseGroep(std::string_view kind);
// The form: insert (1), change (2), delete (3), view (6); a new group is of `kind`, a stored
// one is laid out by its own kind.
void UpdateGroep(std::string_view kind);
// The print options window of the groups of one kind.
void PresetGroep(std::string_view kind);
// The report of the groups of one kind: "E" into a spreadsheet, anything else printed.
void ReportGroep(std::string_view kind, std::string_view output);
