#pragma once
// Address labels: the sheets of labels for the relations a filter passes, the single label on a
// label printer, and its options window for the relation in the buffer.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovmaster/relations/relatie_filter.h"

namespace rt::report {
class Report;
}

// contact 'S' or blank; sort and adres as the options window's choices.
void ReportRelatieAveryL7160(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7161(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7162(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7163(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
// kind as digits: only that relation; adres as digits: that delivery address. printer: a
// device name (blank: the current printer); count: labels per relation.
void ReportRelatieEtiket(std::string_view kind, std::string_view contact, std::string_view sort,
                         std::string_view adres, const ovmaster::RelatieKeuze& keuze, std::string_view printer,
                         std::int32_t count);
// For the relation in the RELATIE buffer; the argument is not used.
void PresetRelatieEtiket(std::string_view unused);

namespace ovmaster {

// A sheet of labels on A4 paper as its maker publishes it, in millimetres, and where the text
// stands inside each label.
struct LabelSheet {
  std::string_view procedure;  // "ReportRelatieAveryL7160": the error context
  std::string_view sheet;      // "L7160"
  int across = 0, down = 0;
  double width = 0, height = 0;     // one label
  double left = 0, top = 0;         // the first label's top-left corner on the paper
  double pitch_x = 0, pitch_y = 0;  // from a label's corner to its neighbour's
  int font_size = 10;               // points
  double text_left = 0, text_top = 0, text_right = 0, text_bottom = 0;  // the text's margins inside
};

// The four sheets, L7160 to L7163.
std::span<const LabelSheet> label_sheets();

// The report of a sheet: a band "DETAIL" per row of labels, fields "?ADRESLABEL1" ... showing
// `texts` (one per label across), no page header or footer.
rt::report::Report label_sheet_report(const LabelSheet& sheet, std::vector<std::string>& texts);
// The single label of 89 x 36 mm: a band "DETAIL" of the whole label with field "?ADRESLABEL".
rt::report::Report single_label_report(std::string& text);

}  // namespace ovmaster
