/*
 * Builds and runs the article price list window, in which a user browses articles with their
 * prices and may collect quantities for an order or quotation. BrowsePrijslijst turns its text
 * arguments into an opening, run_price_list makes one shared PriceListState from it, and
 * price_list describes the window as columns, joins, filters, actions, controls and a side panel
 * bound to that state. While the window runs, row_cells fills the state from the table buffers for
 * a row and panel_row does so for the selected article, so both depend on the buffers holding the
 * right record when they are called. Quantities gather in the picks until the order button turns
 * them into a document, whose number becomes the result. A PriceListSide, when given, replaces the
 * sales prices, texts, picking steps and ordering with its own.
 */
#include "ovtrade/prices/price_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/merk.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/article_language.h"
#include "ovlogic/documents.h"
#include "ovlogic/prices.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel_wizard.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::prices {

using rt::Decimal;
using rt::Filter;
using rt::data::Status;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;

namespace {

// Rights: the sales price, a new article, favourites, the sales and purchase history, stock.
constexpr std::int16_t right_price = 60, right_article = 43, right_favourite = 45, right_sales_history = 205,
                       right_purchase_history = 310, right_stock = 401;

// The header sorts that the window orders itself, as keys, so that a million articles page by
// keyset: marked web or online articles first, flags in order, the price unit.
[[maybe_unused]] const std::string web_order = rt::declared_sort<ARTIKEL>({"-WEB", "CODE"});
[[maybe_unused]] const std::string online_order = rt::declared_sort<ARTIKEL>({"-ONLINE", "CODE"});
[[maybe_unused]] const std::string flag_order = rt::declared_sort<ARTIKEL>({"VLAG", "CODE"});
[[maybe_unused]] const std::string unit_order = rt::declared_sort<ARTIKEL>({"EENHEIDPRIJS"});
// One group, one brand or one EAN code among a million articles is read from its own part of a
// key in code order after it, instead of being sifted from every article in code order.
[[maybe_unused]] const std::string group_order = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});
[[maybe_unused]] const std::string brand_order = rt::declared_sort<ARTIKEL>({"MERK", "CODE"});
[[maybe_unused]] const std::string ean_order = rt::declared_sort<ARTIKEL>({"EAN", "CODE"});

// The icon list of the article list, numbered from 1.
constexpr int icon_cart = 1, icon_blue = 2, icon_green = 3, icon_orange = 4, icon_purple = 5, icon_red = 6,
              icon_yellow = 7, icon_minus = 8, icon_plus = 9, icon_down = 10, icon_up = 11, icon_world = 12;

// The windows of other subsystems, called by name; their buttons stay off while they are missing.
constexpr std::string_view print_procedure = ovlogic::procedures::PresetPrijslijst;
constexpr std::string_view bulk_procedure = ovlogic::procedures::PresetPrijsVerkoopBulk;
constexpr std::string_view sales_history_customer = ovlogic::procedures::BrowseArtikelVerkopen;
constexpr std::string_view sales_history = ovlogic::procedures::BrowseArtikelHistorieVerkopen;
constexpr std::string_view purchase_history = ovlogic::procedures::BrowseArtikelHistorieInkopen;
constexpr std::string_view stock_info = ovlogic::procedures::BrowseVoorraadInfo;

// GETBEVOEGDHEID answers 0 when the user has the right, so the comparison turns it into a plain
// yes; any other answer counts as no.
bool allowed(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) == 0; }
constexpr std::string_view money_picture = "@n-12`2";

// A zero amount becomes blank text, so an article without a price and one priced at zero look the
// same in the panel.
std::string money(const Decimal& d) { return d.is_zero() ? std::string() : rt::stripped(rt::format(money_picture, d)); }
std::string date_text(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d06-", d); }
std::string percent(const Decimal& d) { return Ovlogic::DECIMAALNAARSTRING(d, "%"); }

}  // namespace

// What one open price list keeps: its opening, its filter's variables, the picks, the cells of
// the row being filled and the panel's values.
struct PriceListState {
  PriceListOpening opening;
  std::shared_ptr<const PriceListSide> side;  // null: the sales prices
  // Part of the key under which sales prices are read and agreement terms are kept. The currency
  // drop list is bound to it, so it can change while the window is open.
  std::string currency;
  std::string customer_name;
  // Set once when the state is made, from the customer's own record. It decides both whether the
  // customer code join is added and whether row_cells may read RLA for the tip; without the join
  // that buffer would not belong to the row.
  bool customer_codes = false;
  std::string zoekstring;  // the search entry
  std::string searched;    // what the text search looks for (blank while an EAN code holds)
  double ean = 0;          // the EAN code the list keeps to, 0 none
  // Kept without trailing blanks, so that search_taken can tell an unchanged entry from a newly
  // typed one.
  std::string ean_text;    // as it was typed
  // Zero stands for no group here and no brand in the next field; the clear buttons write that
  // zero and are disabled while it is already there.
  std::int16_t groep = 0;
  std::int32_t merk = 0;
  std::uint8_t vervallen = 0;  // expired articles stay out
  // Quantities are kept by article code and not by row, so they survive paging, sorting and a
  // changed filter.
  std::vector<Pick> picks;
  // The number of the document the order button made. It stays 0 when the window is closed without
  // ordering, and that is then what the caller gets.
  std::int32_t result = 0;
  // The row's cells.
  int plus = 0, minus = 0, favourite = 0, web = 0, online = 0, flag = 0;
  std::string garantie, gewicht, volume;
  // The last of these stays empty: icon columns and the stock columns are bound to it because a
  // column needs a value even when it shows only an icon or gets its text from elsewhere.
  std::string aantal, favourite_tip, flag_tip, code_tip, prijseenheid, verpakking, blank;
  // The panel.
  std::string bruto, korting, netto, datum, advies, actie, van, tm;
  // Index 0 holds quantity break 2, index 1 break 3 and index 2 break 4, because break 1 is the
  // ordinary price shown above them.
  std::array<std::string, 3> staffel, staffel_korting, staffel_prijs;
  // Four lines, which is the most that agreement_lines returns: the main term and breaks 2 to 4.
  std::array<std::string, 4> afspraak;
  // The customer's agreement summary of each article the panel showed (by code and currency),
  // read once: kept until the list reads its rows anew or a button of it has run (a price
  // form saved, a bulk run), where it may have changed.
  std::map<std::string, std::vector<std::string>> terms;
  std::string uitgebreid;
  std::array<std::string, 3> images;
  std::string datasheet;
};

namespace {

// A customer's list (favourites, agreements, own codes): only on the sales side.
bool for_customer(const PriceListState& s) { return !s.side && s.opening.relation != 0; }

// The row's derived cells, with the row in the buffers.
void row_cells(PriceListState& s) {
  // The code comes out of the buffer padded, and the picks are looked up by the trimmed form, as
  // pick and quantity_entered do too.
  const std::string code = rt::rtrimmed(ART.CODE);
  s.prijseenheid = Ovlogic::DECIMAALNAARSTRING(ART.EENHEIDPRIJS.value()) + " " + rt::rtrimmed(ART.EENHEID);
  const std::int64_t packing = ART.EENHEIDVERPAKKING.value();
  // A packing of 12 with unit st gives the text 12 st; a packing of 0 means none is set and leaves
  // the cell blank.
  s.verpakking = packing != 0 ? std::to_string(packing) + " " + rt::rtrimmed(ART.EENHEID) : std::string();
  // A blank kind means that the list was not opened for a document. The step icons and the
  // quantity then stay empty, matching the zero width their columns get in price_list.
  s.plus = s.opening.kind != ' ' ? icon_plus : 0;
  s.minus = s.opening.kind != ' ' ? icon_minus : 0;
  // Read from the picks each time the row is filled, so an article that scrolls out of sight and
  // back shows its quantity again.
  s.aantal = s.opening.kind != ' ' ? Ovlogic::DECIMAALNAARSTRING(picked(s.picks, code)) : std::string();
  s.favourite = 0;
  s.favourite_tip.clear();
  if (for_customer(s)) {
    // Joined to the row (cleared where the customer has none): no read of its own a row.
    const std::int64_t status = FAV.STATUS.value();
    // Status 1 shows a thumb up and 2 a thumb down. A cleared join gives 0 and so no icon, which
    // is also how a neutral article looks, since neutral is stored as having no record.
    s.favourite = status == 1 ? icon_up : status == 2 ? icon_down : 0;
    s.favourite_tip = status == 1 ? "Favoriet" : status == 2 ? "Afkeer" : "";
  }
  const std::int64_t flag = ART.VLAG.get_int();
  // The article's flag number is the index and the icon number the value, and the two orders
  // differ: flag 1 is purple, which is icon 5, and flag 6 is red, which is icon 6. Index 0 is the
  // article without a flag.
  static constexpr std::array<int, 7> flags = {0, icon_purple, icon_blue, icon_green, icon_yellow, icon_orange, icon_red};
  // The range is tested before the table is indexed, so a stored number outside 1 to 6 shows no
  // flag instead of reading past the table. The tip below relies on the same test, as it is looked
  // up only when an icon was found.
  s.flag = flag >= 1 && flag <= 6 ? flags[static_cast<std::size_t>(flag)] : 0;
  s.flag_tip = s.flag != 0 ? rt::rtrimmed(GLO::TEKSTFLAG[static_cast<int>(flag)].get()) : std::string();
  // A zero weight or volume means not filled in and leaves the cell blank, without a bare unit.
  const auto measure = [](const Decimal& d, const char* unit) {
    return d.is_zero() ? std::string() : rt::stripped(rt::format("@n-14`3", d)) + unit;
  };
  s.garantie = ART.GARANTIE.value() != 0 ? std::to_string(ART.GARANTIE.value()) + " mnd" : std::string();
  s.gewicht = measure(ART.GEWICHT.value(), " kg");
  s.volume = measure(ART.VOLUME.value(), " m3");
  s.web = ART.WEB.value() != 0 ? icon_world : 0;
  s.online = ART.ONLINE.value() != 0 ? icon_cart : 0;
  // The customer's own code is joined to the row as the favourite is (cleared where he has none).
  s.code_tip = s.customer_codes ? rt::rtrimmed(RLA.ARTIKELRELATIE) : std::string();
}

// A new favourite status of the selected article: 1 favourite, 0 neutral, 2 dislike.
void set_favourite(const PriceListState& s, std::uint8_t status) {
  // The key fields have to be in the buffer before the fetch. ART must still hold the selected
  // article, which is why the actions that call this ask for the row to be loaded.
  FAV.clear();
  FAV.RELATIE = s.opening.relation;
  FAV.ARTIKEL = rt::rtrimmed(ART.CODE);
  if (Access::FAVORIET->try_fetch(FAV.RelatieKey) != Status::Ok) {
    // Neutral is the absence of a record, so with nothing stored there is nothing to do.
    if (status == 0) return;
    // The buffer is filled afresh after the failed fetch, so that the new record carries just the
    // customer, the article and the status.
    FAV.clear();
    FAV.RELATIE = s.opening.relation;
    FAV.ARTIKEL = rt::rtrimmed(ART.CODE);
    FAV.STATUS = status;
    (void)Access::FAVORIET->insert();
  } else if (status == 0) {
    (void)Access::FAVORIET->delete_record();
  } else {
    FAV.STATUS = status;
    (void)Access::FAVORIET->update();
  }
}

// "Wijzigen" and "Raadplegen": the article's price in the list's currency, a new one when it
// has none.
rt::ui::Response price_form(const PriceListState& s, rt::ui::Request request) {
  // A side has a form of its own and gets the request unchanged; the rules below hold for the
  // sales prices only.
  if (s.side) return s.side->price_form(request, s.currency);
  // The list edits prices, not articles, so adding or deleting a row has no meaning here. The
  // Insert request that the form may still get is decided below, not by the user.
  if (request == rt::ui::Request::Insert || request == rt::ui::Request::Delete) return rt::ui::Response::Cancelled;
  const std::string code = rt::rtrimmed(ART.CODE);
  PRV.clear();
  PRV.ARTIKEL = code;
  PRV.VALUTA = s.currency;
  // With no price stored for this article in this currency the request becomes Insert. The buffer
  // is cleared and given its two key values again, so the form starts on a blank price that
  // already belongs to the right article and currency.
  if (Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) != Status::Ok) {
    PRV.clear();
    PRV.ARTIKEL = code;
    request = rt::ui::Request::Insert;
  }
  // The lambda captures a copy of its own, so the form does not depend on the state's text while
  // it is open.
  const std::string currency = s.currency;
  return ovlogic::call_window([currency] { UpdateArtikelPrijsVerkoop(currency); }, request);
}

// Enter in the search entry: a code of 13 digits is looked up as an EAN code first. Unknown, the
// list keeps its rows; known, it keeps to that code until the search text changes.
bool search_entered(PriceListState& s) {
  // Trailing blanks go first, because the test for an EAN code counts the characters exactly.
  const std::string text(rt::rtrim(s.zoekstring));
  if (!is_ean_search(text)) {
    s.ean = 0;
    // Anything that is not 13 digits becomes an ordinary text search, and a code that was held
    // until now is dropped.
    s.searched = s.zoekstring;
    return true;
  }
  double code = 0;
  // A double holds whole numbers exactly up to 2 to the power 53, about 9 million billion, so the
  // largest code of 13 digits fits without rounding and can be compared for equality in the
  // filter.
  std::from_chars(text.data(), text.data() + text.size(), code);
  ART.clear();
  ART.EAN = code;
  // Nothing in the state has changed yet at this point, so returning false leaves the earlier
  // search, or the earlier code, in force. The lookup does use the shared article buffer.
  if (Access::ARTIKEL->try_fetch(ART.EanKey) != Status::Ok) {
    ovlogic::tell({.title = "EAN onbekend", .text = "Artikel niet gevonden.", .icon = rt::MessageIcon::Stop});
    return false;
  }
  s.ean = code;
  s.ean_text = text;
  // The text search has to be emptied, otherwise the rows would have to match both the code and
  // the old text.
  s.searched.clear();
  return true;
}

// The search text changed some other way than by Enter: an EAN code no longer holds.
void search_taken(PriceListState& s) {
  // Accepting the entry again with the same text must not undo the code that Enter has just found.
  // With any other text, blank included, the code goes and the text takes over; 13 digits that
  // come in this way are searched as text and not looked up as a code.
  if (s.ean != 0 && rt::rtrim(s.zoekstring) == s.ean_text) return;
  s.ean = 0;
  s.searched = s.zoekstring;
}

// Fills the panel's stock list with one row per warehouse of the article. The rows are built apart
// and put in the control at the end, so an empty code, or a read that fails at once, leaves an
// empty list and not the previous article's stock.
void refresh_stock_rows(rt::ui::Window& w, const std::string& article) {
  std::vector<rt::ui::ListRow> rows;
  const auto add = [&rows](const VOORRAAD& vrd) {
    // With 10 on hand, 3 sold and 5 bought, the row shows 7 available, which is 10 - 3, and 12 in
    // the economic column, which is 10 - 3 + 5.
    const Decimal on_hand = vrd.AANTAL.value(), sold = vrd.VERKOPEN.value(), bought = vrd.INKOPEN.value();
    const auto cell = [](std::string text) { return rt::ui::ListCell{.text = std::move(text)}; };
    char warehouse[8];
    // Warehouse 3 is shown as 03. The size passed along keeps a longer number from running past
    // the buffer.
    std::snprintf(warehouse, sizeof warehouse, "%02d", static_cast<int>(vrd.MAGAZIJN.value()));
    // The cells must stay in the order of the headings in article_panel, since they are matched by
    // position only.
    rt::ui::ListRow row{.cells = {cell(warehouse), cell(Ovlogic::DECIMAALNAARSTRING(on_hand)),
                                  cell(Ovlogic::DECIMAALNAARSTRING(sold)),
                                  cell(Ovlogic::DECIMAALNAARSTRING(on_hand - sold)),
                                  cell(Ovlogic::DECIMAALNAARSTRING(bought)),
                                  cell(Ovlogic::DECIMAALNAARSTRING(on_hand - sold + bought)),
                                  cell(rt::rtrimmed(vrd.LOCATIE))}};
    // The size is taken before the row is added, so the second, fourth and following even rows get
    // the stripe.
    if (rows.size() % 2 == 1)
      for (rt::ui::ListCell& c : row.cells) c.colours.background = rt::ui::stripe_colour;
    rows.push_back(std::move(row));
  };
  if (!article.empty()) {
    rt::FileManager& stock = *Access::VOORRAAD;
    // The stock table's file manager is shared with other code, so its state is put back once this
    // private view has been closed.
    const rt::FileManager::State kept = stock.save_state();
    // The article's rows as one range of its key: one statement, which stops at the article's
    // last warehouse instead of reading on into the next article's.
    rt::View rows_of(stock);
    rows_of.order(&VRD.ArtikelKey);
    VRD.clear();
    // The article has to be in the buffer before range(1) is called, which holds the view to the
    // first field of the key.
    VRD.ARTIKEL = article;
    rows_of.range(1);
    constexpr int page = 32;
    // The loop has no step of its own; the read at its end moves it on. A failed open, a failed
    // read or an empty page ends it.
    for (Status read = rows_of.open() == Status::Ok ? rows_of.first(page) : Status::StoreError;
         read == Status::Ok && rows_of.size() > 0;) {
      for (int i = 0; i < rows_of.size(); ++i) add(static_cast<const VOORRAAD&>(rows_of.row(i)));
      // A page that is not full was the last one. With 45 warehouses the loop reads 32 and then 13
      // and stops; with exactly 32 it reads once more, gets nothing, and the loop condition ends
      // it.
      if (rows_of.size() < page) break;
      read = rows_of.after(rows_of.position(rows_of.size() - 1), page);
    }
    rows_of.close();
    stock.restore_state(kept);
  }
  // Takes the place of all earlier rows at once.
  w.change(w.id_of("?StockList")).list.rows = std::move(rows);
}

// The panel for the article in the buffers (none: everything blank).
void panel_row(PriceListState& s, ListHandle& h, bool has_row) {
  rt::ui::Window& w = h.window();
  // An empty code stands for no article from here on, and also makes the stock list empty.
  const std::string code = has_row ? rt::rtrimmed(ART.CODE) : std::string();
  // Articles that are not kept in stock leave the stock button off, even where the user has the
  // right and the window exists.
  const bool stock_article = has_row && ART.VOORRAAD.value() != 0;
  w.enable(w.id_of("?Voorraad"), stock_article && allowed(right_stock) && ovbase::has_procedure(stock_info));
  // The article's group stands in for its first image, its data sheet and its discount: read
  // once, and only when one of them is missing.
  bool group_read = false;
  // Each caller goes through this lambda and gets the same buffer. The flag is set before the
  // fetch, so a group that is missing is not tried again for the same article; its buffer is
  // cleared, and the values that stand in are then blank or zero.
  const auto group = [&group_read, has_row]() -> const GROEP& {
    if (!group_read) {
      group_read = true;
      GRP.clear();
      GRP.NUMMER = has_row ? ART.GROEP.value() : 0;
      if (GRP.NUMMER.value() == 0 || Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) GRP.clear();
    }
    return GRP;
  };
  s.images = {has_row ? rt::rtrimmed(ART.AFBEELDING1) : "", has_row ? rt::rtrimmed(ART.AFBEELDING2) : "",
              has_row ? rt::rtrimmed(ART.AFBEELDING3) : ""};
  // Only the first image falls back on the group's; the second and third stay hidden when the
  // article has none.
  if (has_row && s.images[0].empty()) s.images[0] = rt::rtrimmed(group().AFBEELDING);
  for (std::size_t i = 0; i < s.images.size(); ++i) {
    const rt::ui::ControlId image = w.id_of("?Image" + std::to_string(i + 1));
    // Controls are reused from article to article, so each one is hidden or shown anew before a
    // picture is loaded into it.
    w.hide(image, s.images[i].empty());
    if (!s.images[i].empty()) Ovlogic::TOONIMAGE(GLO::MAPAFBEELDING.get(), s.images[i], w, image, 0, 0);
  }
  s.datasheet = has_row ? rt::rtrimmed(ART.DATASHEET) : "";
  if (has_row && s.datasheet.empty()) s.datasheet = rt::rtrimmed(group().DATASHEET);
  w.enable(w.id_of("?Datasheet"), !s.datasheet.empty());
  s.uitgebreid = has_row ? ART.OMSCHRIJVINGUITGEBREID.str() : "";
  // On another side the side fills its own price values and its note takes over the text box that
  // was just given the article's long description. The return matters: the sales price fields
  // below are not part of that panel.
  if (s.side) {
    s.side->price_row(has_row, s.currency);
    s.uitgebreid = s.side->note();
    refresh_stock_rows(w, code);
    w.display();
    return;
  }

  PRV.clear();
  if (has_row) {
    PRV.ARTIKEL = code;
    PRV.VALUTA = s.currency;
    // Without a price in the chosen currency the buffer is cleared, and the amounts, dates and
    // breaks below come out blank instead of showing the previous article's.
    if (Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) != Status::Ok) PRV.clear();
  }
  // The article's own discount goes first, and the group's is used when the article has none. That
  // replaced discount is both shown and used for the net price.
  Decimal discount = PRV.KORTING.value();
  if (discount.is_zero() && has_row) discount = group().AFSPRAAKKORTING.value();
  s.bruto = money(PRV.PRIJS.value());
  s.korting = percent(discount);
  // A gross price of 80 with 25 percent discount gives (100 - 25) * 80 / 100 = 60. The division
  // comes after the multiplication, and the result is rounded to two decimals only at the end.
  s.netto = money(((Decimal(100) - discount) * PRV.PRIJS.value() / Decimal(100)).round(2));
  s.datum = date_text(PRV.MUTATIEDATUM);
  s.advies = money(PRV.ADVIESPRIJS.value());
  s.actie = money(PRV.ACTIEPRIJS.value());
  s.van = date_text(PRV.ACTIEDATUMIN);
  s.tm = date_text(PRV.ACTIEDATUMUIT);
  const std::array<std::int64_t, 3> from = {PRV.STAFFEL2.value(), PRV.STAFFEL3.value(), PRV.STAFFEL4.value()};
  const std::array<Decimal, 3> discounts = {PRV.KORTING2.value(), PRV.KORTING3.value(), PRV.KORTING4.value()};
  const std::array<Decimal, 3> prices = {PRV.PRIJS2.value(), PRV.PRIJS3.value(), PRV.PRIJS4.value()};
  for (std::size_t i = 0; i < 3; ++i) {
    // A break that starts at 10 pieces reads 10+; a quantity of 0 means the break is not in use.
    s.staffel[i] = from[i] != 0 ? std::to_string(from[i]) + "+" : "";
    s.staffel_korting[i] = percent(discounts[i]);
    s.staffel_prijs[i] = money(prices[i]);
  }
  // Emptied first, because the next article may have fewer lines or no agreement and would
  // otherwise keep the old ones.
  s.afspraak = {};
  if (has_row && for_customer(s)) {
    // The separator is a control character that keeps code and currency apart, so that two
    // different pairs cannot join into the same key.
    auto known = s.terms.find(code + '\x1f' + s.currency);
    if (known == s.terms.end())
      known = s.terms.emplace(code + '\x1f' + s.currency, agreement_lines(s.opening.relation, code, s.currency)).first;
    const std::vector<std::string>& lines = known->second;
    // Bounded by both sizes, so a shorter summary leaves the remaining lines blank.
    for (std::size_t i = 0; i < lines.size() && i < s.afspraak.size(); ++i) s.afspraak[i] = lines[i];
  }
  refresh_stock_rows(w, code);
  // The controls are bound to the state, so the new values reach the screen with this call, after
  // everything has been filled.
  w.display();
}

// Data sheet and images are opened from the names that panel_row settled on, so a file taken over
// from the group opens just as the article's own does. Clicks on other controls do nothing.
void panel_click(PriceListState& s, ListHandle& h, const std::string& name) {
  if (name == "?Datasheet") {
    if (!s.datasheet.empty()) Ovlogic::OPENDOCUMENT(GLO::MAPDATASHEET.get(), s.datasheet);
    return;
  }
  for (std::size_t i = 0; i < s.images.size(); ++i)
    if (name == "?Image" + std::to_string(i + 1) && !s.images[i].empty())
      Ovlogic::OPENDOCUMENT(GLO::MAPAFBEELDING.get(), s.images[i]);
  (void)h;
}

// The value is bound by reference, so it has to live in the state and not in a temporary.
rt::ui::ControlSpec panel_value(const std::string& prompt, const std::string& name, std::string& value, int width = 56) {
  return rt::ui::row({rt::ui::prompt(prompt), rt::ui::string(name, rt::ui::bind(value)).width(width)});
}

// What every side's panel shows under its prices: data sheet and images, the text box, stock.
std::vector<rt::ui::ControlSpec> article_panel(PriceListState& s, std::vector<rt::ui::ControlSpec> rows) {
  namespace ui = rt::ui;
  std::vector<ui::ColumnSpec> stock_columns;
  const std::string economic = s.side ? s.side->economic_header : "Econ.vrd";
  // Seven headings for the seven cells that refresh_stock_rows puts in a row; a column added or
  // moved in one must be added or moved in the other.
  const std::array<std::pair<std::string, int>, 7> heads = {
      {{"Mag", 16}, {"Voorraad", 32}, {"Verkopen", 32}, {"Beschikb.", 32}, {"Inkopen", 32}, {economic, 32},
       {"Locatie", 48}}};
  for (const auto& [head, width] : heads) stock_columns.push_back(ui::column(head, ui::bind(s.blank), width));
  rows.push_back(ui::row({ui::button("?Datasheet", "Datasheet").icon("Icons\\page_white_acrobat.ico").tip("Open het PDF bestand").disabled(),
                          ui::image("?Image1", ui::bind(s.images[0])).hidden(), ui::image("?Image2", ui::bind(s.images[1])).hidden(),
                          ui::image("?Image3", ui::bind(s.images[2])).hidden()}));
  // The control names here are looked up again in panel_row, panel_click and refresh_stock_rows,
  // so a renamed control has to be renamed there too.
  rows.push_back(ui::string("?LOC:Uitgebreid", ui::bind(s.uitgebreid)).lines(3).width(220));
  rows.push_back(ui::list("?StockList", std::move(stock_columns), 4));
  return rows;
}

std::vector<rt::ui::ControlSpec> panel_controls(PriceListState& s) {
  namespace ui = rt::ui;
  if (s.side) return article_panel(s, s.side->price_rows());
  std::vector<ui::ControlSpec> breaks;
  for (std::size_t i = 0; i < 3; ++i) {
    // The shown number runs two ahead of the index: index 0 becomes break 2 with the control
    // ?PRV:STAFFEL2.
    const std::string n = std::to_string(i + 2);
    breaks.push_back(ui::row({ui::prompt(n + ")"), ui::string("?PRV:STAFFEL" + n, ui::bind(s.staffel[i])).width(36),
                              ui::string("?PRV:KORTING" + n, ui::bind(s.staffel_korting[i])).width(30),
                              ui::string("?PRV:PRIJS" + n, ui::bind(s.staffel_prijs[i])).width(50)}));
  }
  std::vector<ui::ControlSpec> agreement;
  for (std::size_t i = 0; i < 4; ++i)
    agreement.push_back(ui::string("?LOC:Afspraak" + std::to_string(i + 1), ui::bind(s.afspraak[i])).width(130));
  ui::ControlSpec agreement_box = ui::group("Afspraak", std::move(agreement));
  agreement_box.control.name = "?GroupAfspraak";
  // A list without a customer keeps the box in the layout but hides it, as there are no agreements
  // to show.
  if (s.opening.relation == 0) agreement_box.hidden();
  // Two groups a row, so that the panel is no taller than the list beside it.
  return article_panel(s, {
      ui::row({ui::group("Verkoopprijs", {panel_value("Brutoprijs:", "?PRV:PRIJS", s.bruto),
                                          panel_value("Korting:", "?PRV:KORTING", s.korting),
                                          panel_value("Nettoprijs:", "?LOC:Netto", s.netto),
                                          panel_value("Datum:", "?PRV:MUTATIEDATUM", s.datum)}),
               ui::group("Extra", {panel_value("Adviesprijs:", "?PRV:ADVIESPRIJS", s.advies),
                                   panel_value("Actieprijs:", "?PRV:ACTIEPRIJS", s.actie),
                                   panel_value("Van:", "?PRV:ACTIEDATUMIN", s.van),
                                   panel_value("T/m:", "?PRV:ACTIEDATUMUIT", s.tm)})}),
      ui::row({ui::group("Staffels", std::move(breaks)), std::move(agreement_box)}),
  });
}

// The icon is bound by reference to a number in the state, where row_cells writes it; 0 shows
// none. Callers pass a width of 0 to leave the column out of sight.
rt::ui::ColumnDecl icon_column(PriceListState& s, int& icon, int width) {
  return {.value = rt::ui::bind(s.blank), .width = width, .resizable = false, .icon = rt::ui::bind(icon)};
}

// Picking: a step added to the selected article, the window's "Order" following.
void pick(PriceListState& s, const Decimal& step) {
  if (s.opening.kind == ' ') return;
  // The step is added to what was already picked and may be negative. A side can set a least
  // quantity; sales passes 0.
  add_step(s.picks, rt::rtrimmed(ART.CODE), step, s.side ? s.side->least(s.currency) : Decimal(0));
}

// Sales articles go by whole packings: with a packing of 12 one click on plus adds 12, and without
// a packing it adds 1.
Decimal packing_step(const PriceListState& s) {
  if (s.side) return s.side->step(s.currency);
  const std::int64_t packing = ART.EENHEIDVERPAKKING.value();
  return packing != 0 ? Decimal(static_cast<long long>(packing)) : Decimal(1);
}

void quantity_entered(PriceListState& s, const std::string& text) {
  if (s.opening.kind == ' ') return;
  const std::optional<Decimal> typed = rt::deformat_number(money_picture, text);
  // Text that cannot be read as a number is reported and leaves the picked quantity as it was.
  if (!typed) {
    ovlogic::tell({.title = "Fout", .text = "Geef een geldig aantal op.", .icon = rt::MessageIcon::Exclamation});
    return;
  }
  const Decimal now = picked(s.picks, rt::rtrimmed(ART.CODE));
  // The user types a total while pick works with steps, so the difference is passed: from 5 to 8
  // is a step of 3, from 5 to 2 a step of -3. The same number typed again is no step.
  if (*typed != now) pick(s, *typed - now);
}

void order_pressed(PriceListState& s, ListHandle& h) {
  const DocumentOutcome made = s.side ? s.side->order(s.picks, s.currency)
                                      : make_document({.kind = s.opening.kind, .existing = s.opening.existing,
                                                       .customer = s.opening.relation, .currency = s.currency,
                                                       .picks = s.picks});
  // A refused document keeps the window open with its picks; otherwise (written, or the
  // question answered No) it closes.
  if (made.refused) return;
  // The number is stored before the window is asked to close, since the caller reads it from the
  // state afterwards.
  s.result = made.number;
  h.window().post_close();
}

}  // namespace

// Exactly 13 characters from 0 to 9, with no blanks allowed, so the caller trims first. The check
// digit is not tested.
bool is_ean_search(std::string_view text) {
  return text.size() == 13 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> agreement_lines(std::int32_t relation, std::string_view article, std::string_view currency) {
  const ovlogic::AgreementTerms t = ovlogic::customer_terms(relation, article, currency);
  std::vector<std::string> lines;
  if (!t.price.is_zero()) {
    lines.push_back("Nettoprijs " + rt::stripped(rt::format(money_picture, t.price)));
    for (int n = 2; n <= 4; ++n) {
      const Decimal& p = t.breaks.prices[static_cast<std::size_t>(n - 1)];
      if (p.is_zero()) continue;
      lines.resize(static_cast<std::size_t>(n));
      lines[static_cast<std::size_t>(n - 1)] =
          "Staffel " + std::to_string(t.breaks.from[static_cast<std::size_t>(n - 2)]) + "+ " + rt::stripped(rt::format(money_picture, p));
    }
  } else if (!t.discount.is_zero()) {
    lines.push_back("Korting " + percent(t.discount));
    for (int n = 2; n <= 4; ++n) {
      const Decimal& d = t.breaks.discounts[static_cast<std::size_t>(n - 1)];
      if (d.is_zero()) continue;
      // Works as for the prices: the discounts start at break 1 and the quantities at break 2,
      // hence the index n - 1 for the one and n - 2 for the other.
      lines.resize(static_cast<std::size_t>(n));
      lines[static_cast<std::size_t>(n - 1)] =
          "Staffel " + std::to_string(t.breaks.from[static_cast<std::size_t>(n - 2)]) + "+ " + percent(d);
    }
  } else if (t.level != 0) {
    lines.push_back("Staffel " + std::to_string(t.level));
  }
  // The date belongs to the agreement as a whole, so it follows the first line only, and an empty
  // summary gets none.
  if (!lines.empty() && t.date != 0) lines.front() += " (" + date_text(t.date) + ")";
  return lines;
}

// Reads the window's text arguments without reporting errors: what cannot be understood is left at
// its default.
PriceListOpening read_opening(std::string_view currency, std::string_view relation, std::string_view document) {
  PriceListOpening o;
  o.currency = std::string(rt::rtrim(currency));
  // A currency given by the caller fixes the list to it; the drop list is enabled only when none
  // was given.
  o.currency_given = !o.currency.empty();
  const std::string_view number = rt::strip(relation);
  std::int32_t r = 0;
  // The number counts only if it takes up the whole text, so 12x is not taken as 12 and a single
  // letter leaves the customer unset. Blank text reads no digits, reaches its own end at once and
  // gives 0, which is no customer.
  if (std::from_chars(number.data(), number.data() + number.size(), r).ptr == number.data() + number.size()) o.relation = r;
  const std::string_view doc = rt::rtrim(document);
  if (!doc.empty()) {
    // The first character is the kind of document, in either case. The cast is needed because
    // toupper is not defined for negative char values.
    o.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(doc.front())));
    // Kinds other than V and O become blank, which turns picking off throughout the window.
    if (o.kind != 'V' && o.kind != 'O') o.kind = ' ';
    // Up to eight characters after the letter name an existing document: V1234 gives kind V and
    // document 1234, and V alone leaves no number. The text is known not to be empty here, so
    // position 1 is valid.
    const std::string_view rest = doc.substr(1, 8);
    std::int32_t existing = 0;
    if (!rest.empty() && std::from_chars(rest.data(), rest.data() + rest.size(), existing).ptr == rest.data() + rest.size())
      o.existing = existing;
  }
  return o;
}

// Makes the state that a window starts from, with the customer's name, the setting for his own
// codes and the first currency.
std::shared_ptr<PriceListState> price_list_state(const PriceListOpening& opening,
                                                 std::shared_ptr<const PriceListSide> side) {
  auto s = std::make_shared<PriceListState>();
  s->opening = opening;
  s->side = std::move(side);
  REL.clear();
  REL.NUMMER = opening.relation;
  // An unknown customer is treated like none as far as REL goes: the cleared buffer gives a blank
  // name, no own codes and no currency of his own.
  if (opening.relation == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
  s->customer_name = rt::rtrimmed(REL.NAAM);
  s->customer_codes = for_customer(*s) && REL.ARTIKELCODEKLANTTONEN.value() != 0;
  // The currency given by the caller goes first, then the customer's own, then the
  // administration's.
  s->currency = !opening.currency.empty() ? opening.currency
                : !rt::rtrimmed(REL.VALUTA).empty() ? rt::rtrimmed(REL.VALUTA)
                                               : rt::rtrimmed(GLO::ADMINVALUTA.get());
  return s;
}

std::int32_t price_list_result(const PriceListState& state) { return state.result; }

// Runs the window to its end and returns the number of the document made, or 0. The state is held
// here as well, so it is still there to be read after the window has closed.
std::int32_t run_price_list(PriceListOpening opening, std::shared_ptr<const PriceListSide> side,
                            rt::ui::Request request) {
  opening.select = request == rt::ui::Request::Select;
  const std::shared_ptr<PriceListState> state = price_list_state(opening, std::move(side));
  const rt::ui::ListDecl decl = price_list(state);
  // The request is set again just before the list starts, because the entry procedure has already
  // taken it.
  ovlogic::set_request(request);
  ovlogic::run_list(decl, Ovtrade::settings());
  return price_list_result(*state);
}

// Describes the window for the list kit without opening it. The handlers share ownership of the
// state, but bound values refer directly to its members, so the state has to outlive the window.
rt::ui::ListDecl price_list(const std::shared_ptr<PriceListState>& state) {
  PriceListState& s = *state;
  const PriceListOpening& o = s.opening;
  // These two and the side decide nearly all the differences below. Picking can go together with a
  // customer, while a side rules the customer features out.
  const bool picking = o.kind != ' ', customer = for_customer(s);
  const PriceListSide* side = s.side.get();
  rt::ui::ListDecl b;
  // One name for the four uses: the kit keeps the window's place under the procedure's name.
  b.procedure = side ? side->procedure : "BrowsePrijslijst";
  b.access = Access::ARTIKEL;
  b.relate = Relate::ARTIKEL;
  b.caption = side ? side->caption : customer ? "Conditionele prijslijst | " + s.customer_name : "Prijslijst";
  b.select_caption = b.caption;
  b.icon = "Icons\\money_euro.ico";
  b.select_icon = b.icon;
  // The order must match the icon constants, which count from 1: the cart comes first as icon 1
  // and the world last as icon 12.
  b.icons = {"~Icons\\cart.ico",        "~Icons\\flag_blue.ico", "~Icons\\flag_green.ico", "~Icons\\flag_orange.ico",
             "~Icons\\flag_purple.ico", "~Icons\\flag_red.ico",  "~Icons\\flag_yellow.ico", "~Icons\\min.ico",
             "~Icons\\plus.ico",        "~Icons\\thumb_down.ico", "~Icons\\thumb_up.ico",  "~Icons\\world.ico"};
  // Outside picking the column is kept with width 0, so the columns keep their places in each use
  // of the list.
  rt::ui::ColumnDecl plus = icon_column(s, s.plus, picking ? 13 : 0);
  plus.on_click = [state](ListHandle&) { pick(*state, packing_step(*state)); };
  rt::ui::ColumnDecl minus = icon_column(s, s.minus, picking ? 13 : 0);
  minus.on_click = [state](ListHandle&) {
    // Minus does nothing when nothing is picked, so it cannot start a negative quantity.
    if (picked(state->picks, rt::rtrimmed(ART.CODE)) > Decimal(0)) pick(*state, Decimal(0) - packing_step(*state));
  };
  rt::ui::ColumnDecl web = icon_column(s, s.web, 14), online = icon_column(s, s.online, 14), flag = icon_column(s, s.flag, 14);
  // Sorting on the mark alone would leave the order within marked articles open; the code settles
  // it. The combination with the reversed mark is the one declared as web_order, so paging can
  // follow a key.
  web.sort_by = {&ART.WEB, &ART.CODE};
  web.sort_reversed = {&ART.WEB};
  online.sort_by = {&ART.ONLINE, &ART.CODE};
  online.sort_reversed = {&ART.ONLINE};
  flag.sort_by = {&ART.VLAG, &ART.CODE};
  flag.tooltip = rt::ui::bind(s.flag_tip);
  rt::ui::ColumnDecl favourite = icon_column(s, s.favourite, customer ? 14 : 0);
  favourite.tooltip = rt::ui::bind(s.favourite_tip);
  b.columns = {
      std::move(plus),
      std::move(minus),
      {.header = "Aantal", .value = rt::ui::bind(s.aantal), .width = picking ? 34 : 0, .picture = "@s11",
       .align = Align::Right, .on_edit = [state](ListHandle&, const std::string& text) { quantity_entered(*state, text); }},
      std::move(favourite),
      std::move(web),
      std::move(online),
      std::move(flag),
      {.header = "Code", .field = &ART.CODE, .width = 60, .sortable = true, .tooltip = rt::ui::bind(s.code_tip)},
      {.header = "Zoekcode", .field = &ART.ZOEKCODE, .width = 68, .sortable = true},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 180, .sortable = true},
      {.header = "EAN-code", .field = &ART.EAN, .width = 60, .picture = "@n_13b", .align = Align::Right,
       .sortable = true},
      {.header = "OEM-code", .field = &ART.OEM, .width = 60, .sortable = true},
      {.header = "Merk", .field = &MRK.NAAM, .width = 120},
      {.header = "Prijseenheid", .value = rt::ui::bind(s.prijseenheid), .width = 46, .picture = "@s10",
       .sort_by = {&ART.EENHEIDPRIJS}},
      {.header = "Verpakking", .value = rt::ui::bind(s.verpakking), .width = 46, .picture = "@s10"},
      {.header = "Garantie", .value = rt::ui::bind(s.garantie), .width = 32, .align = Align::Right},
      {.header = "Gewicht", .value = rt::ui::bind(s.gewicht), .width = 48, .align = Align::Right},
      {.header = "Volume", .value = rt::ui::bind(s.volume), .width = 48, .align = Align::Right},
      {.header = "Vervangend artikel", .field = &ART.VERVANGARTIKEL, .width = 56},
  };
  // The named article fields supply the values for the other table's key, so group and brand
  // arrive with the row and need no read of their own.
  b.joins = {{.table = Access::GROEP, .key = &GRP.NummerKey, .fields = {"GROEP"}},
             {.table = Access::MERK, .key = &MRK.NummerKey, .fields = {"MERK"}}};
  // The customer's favourite or dislike of each article comes with the page.
  if (customer)
    b.joins.push_back({.table = Access::FAVORIET, .key = &FAV.RelatieKey, .fields = {"CODE"},
                       .values = {std::int64_t{o.relation}}});
  // And his own code of it, where the codes' tips are shown.
  if (s.customer_codes)
    b.joins.push_back({.table = Access::RELATIEARTIKEL, .key = &RLA.RelatieKey, .fields = {"CODE"},
                       .values = {std::int64_t{o.relation}}});
  b.orders = {{"Algemeen", &ART.CodeKey}};
  b.rows_shown = 16;
  b.tips = {.change = side ? side->change_tip : "Wijzig de verkoopprijs van het geselecteerde artikel",
            .view = side ? side->view_tip : "Verkoopprijs raadplegen van het geselecteerde artikel",
            .select = "Kies het geselecteerde artikel"};
  b.print = false;
  // The list changes prices and leaves the articles alone; a new article has a button of its own
  // among the actions.
  b.adds_and_removes = false;
  b.button_rights = {
      {.button = rt::ui::ListButton::Change, .right = side ? side->change_right : right_price, .shown_disabled = true}};
  // The kit asks for the form through this handler, and price_form decides which record it opens
  // on.
  b.form_call = [state](rt::ui::Request request, ListHandle&) { return price_form(*state, request); };

  // Expired articles stay out; the search goes through the text search every article list
  // shares, an EAN code through its own condition.
  static const std::string no_search;
  // The conditions are set up once, but the EAN code is read from the state through lambdas, so a
  // later search takes effect at the next refill without building the list again.
  b.conditions = Filter::all({
      Ovlogic::SETARTIKELFILTER(s.vervallen, s.groep, s.merk, no_search),
      Filter::where(ART.EAN, Filter::Op::Eq, [state] { return Filter::Value(state->ean); }).only_if([state] {
        // Without a code the whole condition drops out; comparing with 0 would otherwise keep only
        // the articles that have no EAN code.
        return state->ean != 0;
      }),
      side ? side->condition : Filter(),
  });
  // The search uses the accepted text and not the entry itself, so half typed text or an EAN code
  // does not reach it.
  b.search = Ovlogic::article_text_search(s.searched);

  // One place for both ways of reaching a window by name. Sales history and stock are started;
  // purchase history, printing and the bulk change are called.
  const auto call_named = [state](std::string_view procedure, bool start, std::vector<std::string> arguments) {
    if (start) (void)ovbase::start_procedure(procedure, std::move(arguments));
    else (void)ovbase::call_procedure(procedure, arguments);
  };
  b.actions = {
      {.name = "?Nieuw", .text = "Nieuw", .icon = "Icons\\wizard.ico", .tooltip = "Een nieuw artikel toevoegen",
       .with_list =
           [](ListHandle& h) {
             // The new article is shown from the buffer the wizard leaves behind, and only if the
             // wizard was completed; after a cancel the list stays as it was.
             if (ovlogic::call_window([] { UpdateArtikelWizard(); }, rt::ui::Request::Insert) ==
                 rt::ui::Response::Completed)
               h.show_buffer_row();
           },
       .menu_text = "Nieuw", .allowed = [] { return allowed(right_article); }},
      {.name = "?HistorieVerkoop", .text = "Historie", .icon = "Icons\\clock.ico",
       .tooltip = "Toon verkoophistorie van geselecteerde artikel (F3)",
       .action =
           [state, call_named] {
             const std::string code = rt::rtrimmed(ART.CODE);
             // A customer's list opens that customer's purchases of the article, the general list
             // the article's whole sales history.
             if (for_customer(*state))
               call_named(sales_history_customer, true, {std::to_string(state->opening.relation), code});
             else
               call_named(sales_history, true, {code});
           },
       // The purchase side opens with its own history shown.
       .hidden = side != nullptr, .needs_rows = true, .menu_text = "Historie",
       .allowed =
           [state] {
             // Tests for the same window the action would open, so the button cannot be on while
             // its own window is missing.
             return allowed(right_sales_history) &&
                    ovbase::has_procedure(for_customer(*state) ? sales_history_customer : sales_history);
           },
       .loads_row = true, .key = rt::ui::plain(rt::ui::KeyCode::F3), .swap_key = rt::ui::ctrl(rt::ui::letter('I')),
       .swap_with = "?HistorieInkoop"},
      {.name = "?HistorieInkoop", .text = "Historie", .icon = "Icons\\clock_red.ico",
       .tooltip = "Toon inkoophistorie van geselecteerde artikel (F3)",
       .action = [call_named] { call_named(purchase_history, false, {rt::rtrimmed(ART.CODE)}); }, .hidden = side == nullptr,
       .needs_rows = true, .menu_text = "Historie ink.",
       .allowed = [] { return allowed(right_purchase_history) && ovbase::has_procedure(purchase_history); }, .loads_row = true,
       .key = rt::ui::plain(rt::ui::KeyCode::F3)},
      {.name = "?Voorraad", .text = "Voorraad", .icon = "Icons\\package.ico",
       .tooltip = "Toon actuele voorraad van geselecteerde artikel (F4)",
       .action = [call_named] { call_named(stock_info, true, {rt::rtrimmed(ART.CODE)}); }, .needs_rows = true,
       .menu_text = "Voorraad", .allowed = [] { return allowed(right_stock) && ovbase::has_procedure(stock_info); },
       .loads_row = true, .key = rt::ui::plain(rt::ui::KeyCode::F4)},
  };
  // Printing belongs to the sales list when no document is being filled, with or without a
  // customer.
  if (!picking && !side)
    b.actions.push_back({.name = "?AfdrukkenPrijslijst", .text = "Afdrukken", .icon = "Icons\\print.ico",
                         .tooltip = "Prijslijst afdrukken of exporteren (F5)",
                         .action =
                             [state, call_named] {
                               // Currency, group and brand are read when the button is pressed, so
                               // the print follows the filters as they stand then.
                               const PriceListState& st = *state;
                               call_named(print_procedure, false,
                                          {st.currency, std::to_string(st.opening.relation), std::to_string(st.groep),
                                           std::to_string(st.merk)});
                             },
                         .needs_rows = true, .menu_text = "Afdrukken",
                         .allowed = [] { return ovbase::has_procedure(print_procedure); },
                         .key = rt::ui::plain(rt::ui::KeyCode::F5)});
  if (picking)
    b.actions.push_back({.name = "?Order", .text = o.kind == 'O' ? "Offerte" : "Order", .icon = "Icons\\cart_go.ico",
                         .tooltip = side                ? side->order_tip
                                    : o.kind == 'O' ? "Maak offerte van geselecteerde artikelen"
                                                    : "Maak verkooporder aan van geselecteerde artikelen",
                         .with_list = [state](ListHandle& h) { order_pressed(*state, h); },
                         .allowed = [state] { return !state->picks.empty(); }});
  // Bulk changes of the list's prices, shown by Ctrl+B outside a lookup and without customer.
  if (!o.select && !customer && !side)
    b.actions.push_back({.name = "?WijzigenBulk", .text = "Wijzigen(bulk)", .icon = "Icons\\table_edit.ico",
                         .tooltip = "Wijzig de prijs van alle artikelen",
                         .action =
                             [state, call_named] {
                               call_named(bulk_procedure, false, {state->currency, std::to_string(state->groep)});
                             },
                         .hidden = true, .show_key = rt::ui::ctrl(rt::ui::letter('B')),
                         .allowed = [] { return allowed(right_price) && ovbase::has_procedure(bulk_procedure); }});
  // The right is asked once while the list is built, so a user without it does not get the three
  // buttons at all.
  if (customer && allowed(right_favourite)) {
    // The three buttons differ only in name, text, icon and status; each asks for the row to be
    // loaded because set_favourite reads the article code from the buffer.
    const auto favourite_action = [state](const char* name, const char* text, std::uint8_t status) {
      return rt::ui::ListAction{.name = name, .text = text,
                                .icon = status == 1   ? "Icons\\thumb_up.ico"
                                        : status == 2 ? "Icons\\thumb_down.ico"
                                                      : "Icons\\bullet_white.ico",
                                .action = [state, status] { set_favourite(*state, status); }, .needs_rows = true,
                                .menu_text = text, .loads_row = true};
    };
    b.actions.push_back(favourite_action("?Favoriet", "Favoriet", 1));
    b.actions.push_back(favourite_action("?Neutraal", "Neutraal", 0));
    b.actions.push_back(favourite_action("?Afkeer", "Afkeer", 2));
  }

  // The controls below ask for a refill after use, because each changes a value that the rows or
  // their prices depend on.
  const auto refill = ListControl::After::Refill;
  constexpr int icon_button = 20;
  b.controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Zoekstring", .text = "Zoek:", .value = rt::ui::bind(s.zoekstring),
       .picture = "@s20", .tooltip = "Zoek in artikel omschrijving", .after = refill,
       .accepted = [state] { search_taken(*state); },
       .on_enter = [state](ListHandle&) { return search_entered(*state); }},
      {.kind = ListControl::Kind::Button, .name = "?Zoeken", .text = "Zoeken", .icon = "Icons\\find.ico",
       .same_row = true, .after = refill, .accepted = [state] { search_taken(*state); }},
      {.kind = ListControl::Kind::Button, .name = "?WisZoeken", .tooltip = "Wis zoeken", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill,
       .accepted =
           [state] {
             // The text has to be emptied before search_taken runs, as that copies it. This also
             // ends a held EAN code, since blank text differs from the 13 digits.
             state->zoekstring.clear();
             search_taken(*state);
           },
       .enabled = [state] { return !state->zoekstring.empty(); }, .width = icon_button},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:Valuta", .text = "Valuta:", .value = rt::ui::bind(s.currency),
       .tooltip = "Toon prijslijst in gekozen valuta", .same_row = true, .after = refill,
       .enabled = [state] { return !state->opening.currency_given; }, .choice_text = &VAL.CODE,
       .choice_value = &VAL.CODE, .width = 40},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:Groepnaam", .text = "Groep:", .value = rt::ui::bind(s.groep),
       .tooltip = "Toon artikelen uit één artikelgroep", .after = refill, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter = [](rt::View& v) { v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, "A")); }, .width = 120},
      {.kind = ListControl::Kind::Button, .name = "?Groep", .tooltip = "Selecteer een artikelgroep",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
       .accepted =
           [state] {
             // The chosen group is taken from the GRP buffer, which the lookup window leaves on
             // the selected record; a cancelled lookup keeps the present group.
             if (ovlogic::call_window([] { BrowseGroep("A"); }, rt::ui::Request::Select) == rt::ui::Response::Completed)
               state->groep = static_cast<std::int16_t>(GRP.NUMMER.value());
           },
       .width = icon_button},
      {.kind = ListControl::Kind::Button, .name = "?WisGroep", .tooltip = "Wis groep", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill, .accepted = [state] { state->groep = 0; },
       .enabled = [state] { return state->groep != 0; }, .width = icon_button},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:Merknaam", .text = "Merk:", .value = rt::ui::bind(s.merk),
       .tooltip = "Toon artikelen van één merk", .same_row = true, .after = refill, .choice_text = &MRK.NAAM,
       .choice_value = &MRK.NUMMER, .width = 120},
      {.kind = ListControl::Kind::Button, .name = "?Merk", .tooltip = "Selecteer een merk",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
       .accepted =
           [state] {
             // Works like the group lookup, with the brand taken from the MRK buffer only after a
             // completed choice.
             if (ovlogic::call_window([] { BrowseMerk(); }, rt::ui::Request::Select) == rt::ui::Response::Completed)
               state->merk = static_cast<std::int32_t>(MRK.NUMMER.value());
           },
       .width = icon_button},
      {.kind = ListControl::Kind::Button, .name = "?WisMerk", .tooltip = "Wis merk", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill, .accepted = [state] { state->merk = 0; },
       .enabled = [state] { return state->merk != 0; }, .width = icon_button},
  };
  // A side's own controls come after the shared ones.
  if (side) b.controls.insert(b.controls.end(), side->controls.begin(), side->controls.end());
  // The customer's terms the panel keeps are read again after whatever may have changed them.
  b.on_reload = [state] { state->terms.clear(); };
  // Wraps the actions added so far, so it has to stay after the last one is pushed. The terms are
  // cleared before the work, so that a panel shown meanwhile reads them afresh, and again after
  // it, because that reading may be out of date by then.
  for (rt::ui::ListAction& a : b.actions) {
    if (a.with_list)
      a.with_list = [state, work = std::move(a.with_list)](ListHandle& h) {
        state->terms.clear();
        work(h);
        state->terms.clear();
      };
    else if (a.action)
      a.action = [state, work = std::move(a.action)] {
        // An action without a list handle gets the same treatment. The old function is moved into
        // the new one before it is replaced, so it is not lost.
        state->terms.clear();
        work();
        state->terms.clear();
      };
  }
  // Runs with the row and its joined records in the buffers, which row_cells relies on.
  b.on_row = [state] { row_cells(*state); };
  b.panel = rt::ui::ListPanel{
      .controls = panel_controls(s),
      .on_row = [state](ListHandle& h, bool has_row) { panel_row(*state, h, has_row); },
      .on_accepted = [state](ListHandle& h, const std::string& name) { panel_click(*state, h, name); }};
  return b;
}

}  // namespace ovtrade::prices

// Opens the sales price list by its procedure name. The result is the number of the document made,
// or 0 when there is none, the tables could not be opened or the choice of a customer was
// cancelled.
std::int32_t BrowsePrijslijst(std::string_view currency, std::string_view relation, std::string_view document) {
  using namespace ovtrade::prices;
  // Taken before anything else, because the customer lookup further down runs with a request of
  // its own.
  const rt::ui::Request request = ovlogic::take_request();
  // The tables the rows, the panel and the favourites read beside the articles.
  const rt::OpenGuard tables({Access::RELATIE, Access::GROEP, Access::MERK, Access::FAVORIET, Access::RELATIEARTIKEL,
                              Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::VOORRAAD, Access::VALUTA});
  // The guard keeps the tables open until this procedure returns, so the window can read them as
  // long as it runs.
  if (!tables) return 0;
  PriceListOpening opening = read_opening(currency, relation, document);
  // The letter D in place of a number lets the user choose the customer first. It is not a number,
  // so read_opening has not taken it as one.
  if (rt::strip(relation) == "D") {
    if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) != rt::ui::Response::Completed)
      return 0;
    // The lookup leaves the chosen customer in the REL buffer, and his number has to be copied
    // from it before the list uses that buffer itself.
    opening.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  }
  // No side is passed, which makes this the list with sales prices.
  return run_price_list(std::move(opening), nullptr, request);
}
