#pragma once
// The brands (MERK): their list, which is also the brand lookup of the other libraries, their
// form with the brand's picture, their print options window and their report. Each takes its
// request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <optional>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

rt::ui::ListDecl merk_browse(std::string_view argument = {});
rt::ui::FormDecl merk_form();
rt::ui::PrintOptionsDecl merk_preset();
ovlogic::TableReport merk_report();

// The picture's file dialog, in the image folder: the chosen file's full path, none when cancelled.
std::optional<std::string> choose_merk_image();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseMerk();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateMerk();
// The print options window of the brands.
void PresetMerk();
// The report of all brands: "E" into a spreadsheet, anything else printed.
void ReportMerk(std::string_view output);
