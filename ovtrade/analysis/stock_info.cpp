/*
 * Builds the list of regular warehouses for one stock article and computes the stock columns of
 * each row. One StockInfoState is shared by the columns, the controls and the callbacks:
 * row_figures writes the texts of the row in MAG's buffer into it, and keeps the figures per
 * warehouse for row_buttons. A newly entered or looked-up article passes through article_taken,
 * which reads the article, drops the old figures and refills the list. The global record buffers
 * ART, MAG and VRD carry data between these steps, so a buffer has to be filled before the step
 * that reads it. BrowseVoorraadInfo holds the article and stock tables open while the list runs.
 */
#include "ovtrade/analysis/stock_info.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/call_off.h"
#include "ovlogic/documents.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using rt::Filter;
using ui::ListControl;
using ui::ListHandle;

constexpr std::int16_t right_sales = 250, right_purchases = 301;

// The texts hold one row at a time and are overwritten for the next; only the figures map
// remembers every warehouse computed since the article was last taken. An empty article means that
// none is chosen.
struct StockInfoState {
  std::string article;      // LOC:Artikel
  std::string description;  // ART:Omschrijving
  std::int32_t call_off = 0;  // LOC:AfroepRestant
  // The row's texts.
  std::string stock, sold, available, on_order, economic, location;
  // The figures of each warehouse shown, for the buttons of the selected row.
  std::map<std::uint8_t, ovlogic::StockFigures> figures;
};

std::string trimmed_stock(std::string_view text) { return rt::rtrimmed(text); }

// The article in ART's buffer; a code of no stock article is emptied.
void take_article(StockInfoState& s) {
  const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
  ART.clear();
  ART.CODE = s.article;
  // An empty code, a table that does not open and a code not found all end with a cleared buffer,
  // in which VOORRAAD is 0. The test below therefore handles them together with an existing
  // article that is not kept in stock.
  if (s.article.empty() || !open || Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) ART.clear();
  if (ART.VOORRAAD.value() == 0) {
    s.article.clear();
    ART.clear();
  }
  // Read after the checks, so a refused code also blanks the description, and the call-off
  // remainder is asked for the emptied code.
  s.description = trimmed_stock(ART.OMSCHRIJVING.str());
  s.call_off = Ovlogic::GETRESTANTAFROEPARTIKEL(s.article);
}

// The article lookup of stock articles, from `start`: true with the chosen one in ART's buffer.
bool look_up_stock_article(const std::string& start) {
  ART.clear();
  // The code set in ART's buffer is where the lookup starts, and the same buffer brings back the
  // choice; callers read ART.CODE only after a true result.
  ART.CODE = start;
  return ovlogic::call_window([] { SelectArtikel("V"); }, ui::Request::Select) == ui::Response::Completed;
}

void article_taken(StockInfoState& s, ListHandle& h) {
  take_article(s);
  // Emptied before the refill, which computes the figures anew through row_figures. Figures left
  // from the previous article could otherwise switch the sales and purchase buttons on for the new
  // one.
  s.figures.clear();
  h.refill();
  if (s.article.empty()) h.window().select(h.window().id_of("?LOC:Artikel"));
}

// Handles a typed code. A code that exists is taken from its record, an unknown one opens the
// lookup at the typed text, and an emptied entry goes straight on to article_taken.
void stock_article_accepted(StockInfoState& s, ListHandle& h) {
  s.article = trimmed_stock(s.article);
  if (!s.article.empty()) {
    const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
    ART.clear();
    ART.CODE = s.article;
    // This fetch only tests that the code exists. Whether it is a stock article is decided later
    // in take_article, so an existing article without stock is emptied there and does not open the
    // lookup.
    if (open && Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok) {
      s.article = trimmed_stock(ART.CODE.str());
    } else if (look_up_stock_article(s.article)) {
      s.article = trimmed_stock(ART.CODE.str());
    } else {
      // Nothing was chosen: the cursor goes back to the entry and the list is not refilled.
      h.window().select(h.window().id_of("?LOC:Artikel"));
      return;
    }
  }
  article_taken(s, h);
}

// "Restant afroepcontract 1.250": a point between the thousands, nothing for none.
std::string call_off_text(std::int32_t remaining) {
  if (remaining == 0) return {};
  // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::string digits = std::to_string(remaining < 0 ? -static_cast<std::int64_t>(remaining) : remaining);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A point goes in where a multiple of three digits is left: in "1250" at i = 1, with three to
    // go, giving "1.250". The test i > 0 keeps "250" from becoming ".250".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return "Restant afroepcontract " + std::string(remaining < 0 ? "-" : "") + grouped;
}

// Runs for the row whose warehouse is in MAG's buffer. The number is narrowed to 8 bits here just
// as in row_buttons; the two must stay alike, or the figures are not found again under their key.
void row_figures(StockInfoState& s) {
  const auto warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value());
  const ovlogic::StockFigures f = Ovlogic::GETVOORRAADNEW(warehouse, s.article, 0, 0, 1);
  s.figures[warehouse] = f;
  s.stock = Ovlogic::DECIMAALNAARSTRING(f.technical);
  s.sold = Ovlogic::DECIMAALNAARSTRING(f.sold);
  s.available = Ovlogic::DECIMAALNAARSTRING(f.available());
  s.on_order = Ovlogic::DECIMAALNAARSTRING(f.on_order);
  s.economic = Ovlogic::DECIMAALNAARSTRING(f.economic());
  VRD.clear();
  VRD.ARTIKEL = s.article;
  VRD.MAGAZIJN = warehouse;
  const rt::OpenGuard open(*Access::VOORRAAD, rt::OpenGuard::Options{.report = false});
  // Cleared when there is no stock record for this article and warehouse, so that the location
  // comes out empty.
  if (!open || Access::VOORRAAD->try_fetch(VRD.ArtikelKey) != rt::data::Status::Ok) VRD.clear();
  s.location = trimmed_stock(VRD.LOCATIE.str());
}

// The sales and purchase buttons follow the selected row: something to show, and the right.
void row_buttons(const StockInfoState& s, ListHandle& h) {
  ui::Window& w = h.window();
  const rt::Record* row = h.selected_row();
  // Stays at its defaults when no row is selected or the warehouse has no figures yet.
  ovlogic::StockFigures f;
  if (row != nullptr) {
    const auto warehouse = static_cast<std::uint8_t>(static_cast<const MAGAZIJN&>(*row).NUMMER.value());
    if (const auto it = s.figures.find(warehouse); it != s.figures.end()) f = it->second;
  }
  const std::string user = GLO::USER.get();
  // The test uses the same text as the column, so a figure that shows blank also keeps its button
  // off. A result of 0 from GETBEVOEGDHEID counts as having the right, and it is asked only once
  // there is something to show.
  const bool sales = row != nullptr && !Ovlogic::DECIMAALNAARSTRING(f.sold).empty() &&
                     Ovlogic::GETBEVOEGDHEID(user, right_sales) == 0;
  const bool purchases = row != nullptr && !Ovlogic::DECIMAALNAARSTRING(f.on_order).empty() &&
                         Ovlogic::GETBEVOEGDHEID(user, right_purchases) == 0;
  w.enable(w.id_of("?Button:Verkopen"), sales);
  w.enable(w.id_of("?Button:Inkopen"), purchases);
  w.enable(w.id_of("?Button:Artikelkaart"), row != nullptr);
}

}  // namespace

rt::ui::ListDecl stock_info(std::string_view article) {
  auto state = std::make_shared<StockInfoState>();
  state->article = trimmed_stock(article);
  // Done before the list is declared, so the window opens with the article already checked: a code
  // of no stock article starts as an empty entry.
  take_article(*state);
  // The bindings below refer to fields of this object, while the callbacks hold copies of the
  // shared pointer; those copies keep it alive after this function has returned.
  StockInfoState& s = *state;

  ui::ListDecl b;
  b.procedure = "BrowseVoorraadInfo";
  b.access = Access::MAGAZIJN;
  b.relate = Relate::MAGAZIJN;
  b.caption = "Actuele voorraad informatie";
  b.select_caption = b.caption;
  b.band = 16247003;
  b.rows_shown = 10;
  const ui::Align right = ui::Align::Right;
  b.columns = {
      {.header = "Nr.", .field = &MAG.NUMMER, .width = 20, .picture = "@n2b", .align = right, .header_align = right,
       .sortable = true},
      {.header = "Magazijn", .field = &MAG.NAAM, .width = 110, .picture = "@s30", .sortable = true},
      {.header = "Voorraad", .value = ui::bind(s.stock), .width = 46, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Verkopen", .value = ui::bind(s.sold), .width = 46, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Beschikbaar", .value = ui::bind(s.available), .width = 50, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Inkopen", .value = ui::bind(s.on_order), .width = 46, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Economisch", .value = ui::bind(s.economic), .width = 50, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Locatie", .value = ui::bind(s.location), .width = 56, .picture = "@s12"},
  };
  const auto accepted = [state](ListHandle& h) { stock_article_accepted(*state, h); };
  const auto chosen = [state](ListHandle& h) {
    // A cancelled lookup leaves the article and the list as they were.
    if (!look_up_stock_article(state->article)) return;
    state->article = trimmed_stock(ART.CODE.str());
    article_taken(*state, h);
  };
  std::vector<ListControl> controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "Artikel:", .value = ui::bind(s.article),
       .picture = "@s14", .with_list = accepted, .width = 60},
      {.kind = ListControl::Kind::Button, .name = "?Button:Artikel", .tooltip = "Selecteer een artikel (F9)",
       .icon = "Icons\\magnifier.ico", .same_row = true, .with_list = chosen, .width = 20,
       .key = ui::plain(ui::KeyCode::F9)},
      {.kind = ListControl::Kind::Display, .name = "?ART:Omschrijving", .value = ui::bind(s.description),
       .picture = "@s40", .same_row = true, .width = 160},
  };
  b.orders = {{.tab = "Algemeen", .key = &MAG.NummerKey, .controls = std::move(controls), .locator = false}};
  b.conditions = Filter::where(MAG.REGULIER, Filter::Op::Ne, std::int64_t{0});
  b.controls = {
      {.kind = ListControl::Kind::Display, .name = "?LOC:AfroepRestant",
       .value = ui::bind([state] { return call_off_text(state->call_off); }, nullptr), .width = 160},
  };
  b.on_row = [state] { row_figures(*state); };
  b.on_buttons = [state](ListHandle& h) { row_buttons(*state, h); };
  b.print = false;
  b.adds_and_removes = false;
  b.view_button = false;
  // Warehouses are only shown here: a request for a form is answered as cancelled, and the change
  // button is hidden before the window appears.
  b.form_call = [](ui::Request, ListHandle&) { return ui::Response::Cancelled; };
  b.before_show = [](ui::Window& w) { w.hide(w.id_of("?Wijzigen")); };
  b.close_text = "Sluiten";
  // The stock card of the article the window shows, in the selected warehouse.
  b.actions = {
      {.name = "?Button:Artikelkaart", .text = "Artikelkaart", .tooltip = "Open de artikelkaart",
       .action =
           [state] {
             // The warehouse number comes from MAG's buffer and must be that of the selected row,
             // which is why this action asks for loads_row. The other two pass the article alone
             // and do without it.
             ovbase::call_procedure(ovlogic::procedures::BrowseArtikelkaart,
                                    {state->article, std::to_string(MAG.NUMMER.value())});
           },
       .menu_text = "Artikelkaart", .loads_row = true},
      {.name = "?Button:Verkopen", .text = "Verkopen", .tooltip = "Toon verkooporders",
       .action = [state] { ovbase::start_procedure(ovlogic::procedures::BrowseVerkoopOrderArtikelen, {state->article}); },
       .menu_text = "Verkopen"},
      {.name = "?Button:Inkopen", .text = "Inkopen", .tooltip = "Toon inkooporders",
       .action = [state] { ovbase::start_procedure(ovlogic::procedures::BrowseInkoopOrderArtikelen, {state->article}); },
       .menu_text = "Inkopen"},
  };
  return b;
}

}  // namespace ovtrade::analysis

void BrowseVoorraadInfo(std::string_view article) {
  // The guard lives until run_list returns, so both tables stay open under the shorter guards in
  // take_article and row_figures. If they cannot be opened, no window appears.
  const rt::OpenGuard tables({Access::ARTIKEL, Access::VOORRAAD});
  if (!tables) return;
  ovlogic::run_list(ovtrade::analysis::stock_info(article), Ovtrade::settings());
}
