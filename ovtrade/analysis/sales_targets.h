#pragma once
// The sales targets of one customer, territory or country beside the turnover and margin
// realised, per fiscal year, quarter and month, as lists with coloured deviations and as
// column charts; the targets kept through their form from the list's context menu, one year
// exported to a sheet.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/trade_figures.h"
#include "ovtrade/analysis/sales_targets_figures.h"
#include "runtime/ui/kit/views.h"

void WindowVerkoopdoelen(std::string_view dimension);

namespace ovtrade::analysis {

struct TargetsState {
  std::string dimension = "REL";  // "REL", "RAY", "LND"
  std::int16_t from = 0;          // LOC:Van
  std::int16_t to = 0;            // LOC:Tot
  std::int32_t relation = 0;      // LOC:Relatie
  std::string rayon;              // LOC:Rayon
  std::string country;            // LOC:Land
  std::string key_name;           // the chosen key's name
  bool read_only = false;
  bool own_territory = false;  // the rayon is the user's, not to be changed
  std::string sign;            // the administration currency's sign
  // The listed targets, newest year first, and what the queue realised for the key.
  std::vector<TargetRow> rows;
  std::int16_t highest = 0;
  ovlogic::TurnoverQueueEntry realised;
  int chosen = -1;  // the year row the quarters and months show
};

std::shared_ptr<TargetsState> targets_state(std::string_view dimension);
rt::ui::ViewsDecl sales_targets_window(const std::shared_ptr<TargetsState>& state);

// The chart colours of the four series: target and realised turnover, target and realised margin.
inline constexpr std::int32_t turnover_target_colour = 0xC0C0FF, turnover_colour = 0x0000FF, margin_target_colour = 0xC0FFC0,
                              margin_colour = 0x008000;

// The sheet of the chosen year (rows 1-23), as the export writes it to sheet `ole`.
void export_target_year(const TargetsState& state, std::int32_t ole);

}  // namespace ovtrade::analysis
