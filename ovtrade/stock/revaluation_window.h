#pragma once
// The options window of the revaluation at new warehouse prices ("Nieuwe magazijnprijzen
// activeren") and the report of a run: the articles whose price changes with their value
// difference, a subtotal per article group on its stock account, the total, and the entry it
// books (or would book).

#include <memory>
#include <string>
#include <string_view>

#include "ovtrade/stock/revaluation.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::stock {

// What the window holds while it runs, its fields' values among it.
struct RevaluationChoices {
  std::uint8_t trial = 1;  // "Toon een proef afdruk": ticked, a concept run
  std::int32_t date = 0;
  std::int32_t journal = 0;
  std::int32_t account = 0;
  std::string description = "Mutatie magazijnprijs";
  std::uint8_t zero_stock_only = 0;
  std::uint8_t group_filter = 0;
  std::int16_t group = 0;
  std::uint8_t article_filter = 0;
  std::string article;
  rt::Decimal price;  // a caller's new price; 0: each article's own
  bool called_for_article = false;
  rt::Decimal old_price;  // of that article, shown beside the new one
  bool ran_definitive = false;
};

// The window's choices as it opens for `article` (blank: every article) and the caller's price
// as text: the defaults from the settings, and for an article its definitive run at that price.
std::shared_ptr<RevaluationChoices> revaluation_choices(std::string_view article, std::string_view price_text);

// The window's declaration over `choices`.
rt::ui::PrintOptionsDecl revaluation_options(const std::shared_ptr<RevaluationChoices>& choices);

// The run's report, to the print preview.
void print_revaluation(const RevaluationRun& run, const Revaluation& done);
// The run and its report, as a caller by name has it: a refusal is told under "Fout".
void run_revaluation(const RevaluationRun& run);

}  // namespace ovtrade::stock

// The window, by its name: the article's code and its new warehouse price as text, both empty
// from the menu and the goods receipt.
void PresetMagazijnprijzen(std::string_view article, std::string_view price_text);
