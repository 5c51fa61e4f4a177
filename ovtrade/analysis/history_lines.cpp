/*
 * Builds the list of one relation's history lines, either for a single article or for all articles
 * with a search on the description. A HistorySide supplies the selection, joins, columns and
 * actions that differ between histories, and one shared HistoryState holds the mode and the
 * search. Controls change that state and then refill the list; the conditions read it through
 * callbacks, so no declaration has to be rebuilt. The relation's record is fetched into the global
 * REL buffer first, because the caption takes the name from there.
 */
#include "ovtrade/analysis/history_lines.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/app_settings.h"
#include "ovtrade/article_lines.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using rt::Filter;

std::string trimmed_text(std::string_view text) { return rt::rtrimmed(text); }

// Positions in the orders that relation_history declares; the two have to stay in step.
constexpr std::size_t article_tab = 0, all_tab = 1;

// Called after the check box has changed `all`. The state is put right before the refill, since
// the list's conditions read it then. Going to all articles starts without a search; going back
// restores the remembered article for sides that keep one.
void mode_changed(const HistorySide& side, HistoryState& s, ui::ListHandle& h) {
  if (s.all != 0) {
    s.search.clear();
    s.applied_search.clear();
    if (side.remembers_article) s.article.clear();
  } else if (side.remembers_article) {
    s.article = s.remembered;
  }
  h.choose_tab(s.all != 0 ? all_tab : article_tab);
  h.refill();
  h.window().select(h.window().id_of("?Browse"));
}

// The article entry and its lookup button are enabled in article mode alone. The check box
// callback takes its own copy of the side, as it runs after this function has returned.
std::vector<ui::ListControl> mode_controls(const HistorySide& side, const std::shared_ptr<HistoryState>& state) {
  HistoryState& s = *state;
  const auto article_mode = [state] { return state->all == 0; };
  return {
      {.kind = ui::ListControl::Kind::Check, .name = "?LOC:ToonAlles", .text = "Toon historie alle artikelen",
       .value = ui::bind(s.all),
       .with_list = [state, side](ui::ListHandle& h) { mode_changed(side, *state, h); }},
      {.kind = ui::ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "Artikel:", .value = ui::bind(s.article),
       .picture = "@s14", .with_list = [state](ui::ListHandle& h) { article_accepted(state->article, h); },
       .enabled = article_mode, .width = 60},
      {.kind = ui::ListControl::Kind::Button, .name = "?Button:Artikel", .tooltip = "Selecteer een artikel (F9)",
       .icon = "Icons\\magnifier.ico", .same_row = true,
       .with_list = [state](ui::ListHandle& h) { article_chosen(state->article, h); },
       .enabled = article_mode, .width = 20, .key = ui::plain(ui::KeyCode::F9)},
  };
}

std::vector<ui::ListControl> search_controls(const HistorySide& side, const std::shared_ptr<HistoryState>& state) {
  HistoryState& s = *state;
  // Typing changes `search`, but the list filters on `applied_search`. Copying one to the other
  // here keeps a half-typed text from taking effect at some other refill.
  const auto search_now = [state](ui::ListHandle& h) {
    state->applied_search = trimmed_text(state->search);
    h.refill();
    h.window().select(h.window().id_of("?Browse"));
  };
  std::vector<ui::ListControl> out = side.all_controls ? side.all_controls(state) : std::vector<ui::ListControl>{};
  out.push_back({.kind = ui::ListControl::Kind::Entry, .name = "?LOC:Zoekstring", .text = side.search_prompt,
                 .value = ui::bind(s.search), .picture = "@s20", .with_list = search_now, .width = 100});
  out.push_back({.kind = ui::ListControl::Kind::Button, .name = "?Zoeken", .text = "Zoeken", .tooltip = "Zoeken",
                 .same_row = true, .with_list = search_now});
  out.push_back({.kind = ui::ListControl::Kind::Button, .name = "?Wis", .text = "Wis",
                 .tooltip = "Wis zoek gegeven (toon alles)", .same_row = true,
                 .with_list =
                     [state](ui::ListHandle& h) {
                       state->search.clear();
                       state->applied_search.clear();
                       // Both texts are emptied before the refill, so the list comes back
                       // unfiltered and the entry blank.
                       h.refill();
                     },
                 .enabled = [state] { return !trimmed_text(state->search).empty() || !state->applied_search.empty(); }});
  return out;
}

// The search over the line's description: a pattern, or the text anywhere without case.
Filter search_of(const HistorySide& side, const std::shared_ptr<HistoryState>& state) {
  if (side.search_pattern)
    return Filter::search({.fields = {&REG.OMSCHRIJVING},
                           .text = [state] { return state->applied_search; },
                           .pattern = [] { return true; }});
  // The text is fetched through a callback, so a new search needs just a refill. With nothing
  // applied the condition drops out altogether.
  return Filter::where(REG.OMSCHRIJVING, Filter::Op::Contains, [state] { return Filter::Value(state->applied_search); },
                       true)
      .only_if([state] { return !state->applied_search.empty(); });
}

}  // namespace

std::int32_t relation_number(std::string_view text) {
  // 2147483647 is the largest std::int32_t, so a number kept within these bounds survives the
  // cast.
  return static_cast<std::int32_t>(ovlogic::setting_integer(trimmed_text(text), 0, 2147483647));
}

// Leaves its result in the REL buffer. When the table does not open or the number is unknown, the
// buffer is cleared again, so that neither the number tried nor an earlier relation's name
// remains.
void fetch_relation(std::int32_t relation) {
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false});
  REL.clear();
  REL.NUMMER = relation;
  if (!open || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) REL.clear();
}

rt::ui::ListDecl relation_history(const HistorySide& side, std::string_view relation, std::string_view article) {
  auto state = std::make_shared<HistoryState>();
  state->relation = relation_number(relation);
  state->article = trimmed_text(article);
  state->remembered = state->article;
  // Without an article there is nothing to narrow down to, so the list opens on all articles; with
  // one it opens on that article.
  state->all = state->article.empty() ? 1 : 0;
  state->year = GLO::BOEKJAAR.load();
  // Has to come before the caption is composed, which reads REL.NAAM.
  fetch_relation(state->relation);
  HistoryState& s = *state;

  ui::ListDecl b;
  b.procedure = side.procedure;
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = side.caption + trimmed_text(REL.NAAM.str());
  b.select_caption = b.caption;
  b.band = 16247003;
  b.rows_shown = 14;
  const ui::Align right = ui::Align::Right;
  b.columns = {
      {.header = "Artikelcode", .field = &REG.ARTIKEL, .width = 60, .picture = "@s14", .sortable = true},
      {.header = "Omschrijving", .field = &REG.OMSCHRIJVING, .width = 150, .picture = "@s40", .sortable = true},
      {.header = "Aantal", .value = ui::bind(s.quantity), .width = 44, .picture = "@s11", .align = right,
       .header_align = right, .sort_by = {&REG.GELEVERD}},
      {.header = "", .field = &REG.EENHEID, .width = 18, .picture = "@s3"},
      {.header = "Prijs", .field = &REG.PRIJS, .width = 44, .picture = "@n10.2b", .align = right,
       .header_align = right, .sortable = true},
      {.header = "Korting", .value = ui::bind(s.discount), .width = 36, .picture = "@s11", .align = right,
       .header_align = right, .sort_by = {&REG.KORTING}},
      {.header = "Totaal", .field = &REG.BEDRAG, .width = 50, .picture = "@n-12.2b", .align = right,
       .header_align = right, .sortable = true},
  };
  // Bound to this list's state, which on_row refreshes for the row at hand.
  for (ui::ColumnDecl& c : side.document_columns(s)) b.columns.push_back(std::move(c));
  b.first_header_sort = side.first_header_sort;
  b.joins = {side.document};
  for (const ui::JoinDecl& j : side.more_joins) b.joins.push_back(j);
  // Both orders carry the same tab text, and their `shown` tests exclude each other, so the user
  // sees one tab whose order and search controls follow the mode. Their sequence is that of
  // article_tab and all_tab.
  b.orders = {
      {.tab = "Algemeen", .key = &REG.ArtikelKey, .shown = [state] { return state->all == 0; }, .locator = false,
       .header_sort = side.first_header_sort},
      {.tab = "Algemeen", .key = side.all_key, .controls = search_controls(side, state),
       .shown = [state] { return state->all != 0; }, .locator = false, .header_sort = side.first_header_sort},
  };
  b.first_tab = [state] { return state->all != 0 ? all_tab : article_tab; };
  b.controls = mode_controls(side, state);
  // The side's selection holds in both modes; the search counts in all-articles mode alone, where
  // its controls are visible.
  b.conditions = Filter::all({side.selection(state), Filter::all({search_of(side, state)}).only_if([state] { return state->all != 0; })});
  b.on_row = [state, row = side.on_row] {
    state->quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
    state->discount = Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%");
    if (row) row(*state);
  };
  b.print = false;
  b.adds_and_removes = false;
  b.close_text = "Sluiten";
  b.tips.view = side.info_tip;
  b.tips.select = "Kies het geselecteerde artikel";
  // The row's window is its details, read only: "Info" in place of "Raadplegen", nothing to change.
  b.form_call = [info = side.info](ui::Request, ui::ListHandle&) {
    info();
    return ui::Response::Completed;
  };
  b.before_show = [](ui::Window& w) {
    w.hide(w.id_of("?Wijzigen"));
    w.set_text(w.id_of("?Raadplegen"), "Info");
  };
  // A lookup's line goes to its caller; its details are not offered there.
  b.on_buttons = [](ui::ListHandle& h) {
    // The test is made here, where the list's handle tells whether it was opened to select.
    if (h.request() == ui::Request::Select) h.window().hide(h.window().id_of("?Raadplegen"));
  };
  b.actions = {
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = side.print_tip,
       .action =
           [state, side] {
             side.print(*state);
             // Comes after the print call, so it takes the article as it stands then. mode_changed
             // puts the remembered value back when the user leaves all-articles mode.
             if (side.remembers_article) state->remembered = state->all != 0 ? state->article : std::string();
           },
       .needs_rows = true},
  };
  return b;
}

}  // namespace ovtrade::analysis
