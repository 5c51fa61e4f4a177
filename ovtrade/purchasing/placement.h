#pragma once
// The purchase placement sheet (PresetInkooporderPlacement, ProcessInkooporderPlacement): what
// was ordered from or delivered by suppliers, per article and supplier, over up to twelve
// periods (a span of dates, years, quarters or months), added up in memory and written as one
// spreadsheet with the periods' names over merged pairs of columns and a totals row.
//
// The matrix keeps one entry per article and supplier, however many lines they have, so that
// its memory follows the pairs and not the lines. Amounts are brought to the administration's
// currency by the trade rules' one conversion (the document's rate, else the table's); a
// currency without a rate stops the run with its message.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt {
class View;
}
namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::purchasing {

struct PlacementOptions {
  std::uint8_t delivery = 1;  // 1 by the date booked into stock, 0 by the order date
  char layout = 'T';          // 'T' span of dates, 'J' years, 'K' quarters, 'M' months
  rt::DateNum from = 0, to = 0;
  std::int16_t from_year = 0, to_year = 0;
  std::int16_t group = 0;
  std::int32_t supplier = 0;
  std::string country;
};

// The dates the layout covers and the number of period columns (two a period).
struct PlacementSpan {
  rt::DateNum from = 0, to = 0;
  int columns = 2;
};
PlacementSpan placement_span(const PlacementOptions& options);

// The period (1 to 12) of a line dated `date`, 0 when it has none in the layout.
int placement_period(const PlacementOptions& options, const PlacementSpan& span, rt::DateNum date);

struct PlacementEntry {
  std::string article, description;
  std::int32_t supplier = 0;
  std::string supplier_name;
  std::array<rt::Decimal, 12> quantities{}, amounts{};
};

class PlacementMatrix {
public:
  // The entry of the pair, made with its texts when it is new.
  PlacementEntry& entry(std::string_view article, std::int32_t supplier, std::string_view description,
                        std::string_view supplier_name);
  std::size_t size() const { return entries_.size(); }
  // By article code, then supplier number.
  std::vector<const PlacementEntry*> sorted() const;

private:
  std::vector<PlacementEntry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  std::string key_;
};

// One run's reading: the view of the lines, and each line added with its row in the buffers.
class PlacementRun {
public:
  explicit PlacementRun(PlacementOptions options);
  // The lines of the selection: purchase lines joined to their document, article and supplier.
  void select(rt::View& view) const;
  // Adds the line in the buffers; false (with `problem()` set) when its currency has no rate.
  bool take_line();
  // Every line of the selection read and added at once, without a progress window; false when
  // a line stopped the reading (`problem()`) or the store refused it.
  bool read_all();
  const std::string& problem() const { return problem_; }
  const PlacementMatrix& matrix() const { return matrix_; }
  const PlacementOptions& options() const { return options_; }
  const PlacementSpan& span() const { return span_; }

private:
  PlacementOptions options_;
  PlacementSpan span_;
  std::uint8_t status_above = 0;
  std::string base_currency_;
  std::unordered_map<std::string, ovlogic::CurrencyRate> rates_;  // by currency and frozen rate
  PlacementMatrix matrix_;
  std::string problem_;
};

// The description the filters add to the heading: "(Nederland) (Kunstmest)".
std::string placement_description(const PlacementOptions& options);
// The heading in A1.
std::string placement_heading(const PlacementOptions& options, const PlacementSpan& span, const std::string& description);

// Writes the sheet of `ole` (started here, finished and opened here).
void write_placement_sheet(std::int32_t ole, const PlacementRun& run, const std::string& description);

// The options window.
struct PlacementChoices;
rt::ui::PrintOptionsDecl placement_options(const std::shared_ptr<PlacementChoices>& choices);
std::shared_ptr<PlacementChoices> placement_choices();

}  // namespace ovtrade::purchasing

void PresetInkooporderPlacement();
void ProcessInkooporderPlacement(std::uint8_t delivery, std::string_view layout, rt::DateNum from, rt::DateNum to,
                                 std::int16_t from_year, std::int16_t group, std::int32_t supplier,
                                 std::string_view country, std::int16_t to_year);
