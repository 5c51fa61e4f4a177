#include "ovtrade/orders/order_lines_per_article.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel.h"
#include "ovtrade/orders/hand_over.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;
using Op = rt::Filter::Op;

namespace {

// The lines not yet on a packing slip (packing slip 0) by article: an article's open lines are a
// range of this key however many lines it has delivered, in the order of the article key (its
// last component) after the slip, which the list's filter fixes.
const std::string open_lines_key = rt::declared_sort<REGEL>({"VERKOOPPAKBON", "ARTIKEL"});

// The cross of a blocked order, icon 1 of the list.
constexpr int blocked_cross_icon = 1;

// What one open list keeps: the window's values and the computed cells of the row being filled.
struct LinesState {
  std::string article;      // LOC:Artikel
  std::string description;  // the article's, beside it
  std::uint8_t quotes = 0;  // "Offertes ook tonen"
  bool own_orders = false;
  // The row's cells.
  std::string quantity;   // LOC:Aantal
  rt::DateNum delivery = 0;  // LOC:Leverdatum
  int cross = 0;
  std::string cross_tip;
};

// The lines not yet on a packing slip of the article, in orders (quotes too when asked, then
// neither closed ones nor a line of no order), of the user's own region when he is held to it.
// The packing slip and the article lead the open lines' key, so the store reads this article's
// open lines alone, never its delivered ones.
Filter selection_of(LinesState* s) {
  const auto with_quotes = [s] { return s->quotes != 0; };
  const auto orders_only = [s] { return s->quotes == 0; };
  return Filter::all({
      Filter::where(REG.ARTIKEL, Op::Eq, [s] { return Filter::Value(s->article); }, true),
      Filter::where(REG.VERKOOPPAKBON, Op::Eq, 0),
      Filter::where(VKO.STATUS, Op::Ge, std::int64_t{status_web}).only_if(orders_only),
      Filter::where(VKO.STATUS, Op::Ge, std::int64_t{status_quote}).only_if(with_quotes),
      Filter::where(VKO.STATUS, Op::Le, std::int64_t{status_backorder}),
      Filter::where(VKO.SLUITEN, Op::Eq, 0).only_if(with_quotes),
      Filter::where(VKO.NUMMER, Op::Ne, 0).only_if(with_quotes),
      Filter::where(VKO.RAYON, Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }, true).only_if([s] {
        return s->own_orders;
      }),
  });
}

// The description beside the code follows the article at every reading.
void show_article(LinesState& s) {
  ART.clear();
  ART.CODE = s.article;
  s.description = !s.article.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok
                      ? trimmed(ART.OMSCHRIJVING.str())
                      : std::string();
}

// The article lookup from `start`: true with the chosen article in the ARTIKEL buffer.
bool look_up_article(const std::string& start) {
  ART.clear();
  ART.CODE = start;
  return ovlogic::call_window([] { SelectArtikel(""); }, Request::Select) == Response::Completed;
}

// A typed code: blank reads the list again; a code that is no article opens the lookup, whose
// choice replaces it and whose cancel leaves the list as it was, the focus on the code.
void article_accepted(LinesState& s, ListHandle& h) {
  s.article = trimmed(s.article);
  if (!s.article.empty()) {
    ART.clear();
    ART.CODE = s.article;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok) {
      s.article = trimmed(ART.CODE.str());
    } else if (look_up_article(s.article)) {
      s.article = trimmed(ART.CODE.str());
    } else {
      h.window().select(h.window().id_of("?LOC:Artikel"));
      return;
    }
  }
  h.refill();
}

void row_display(LinesState& s) {
  s.quantity = Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value() - REG.REEDSGELEVERD.value());
  s.delivery = REG.LEVERDATUM != 0 ? REG.LEVERDATUM : VKO.LEVERDATUM;
  const std::int64_t blocked = VKO.BLOKKADE.value();
  s.cross = blocked != 0 ? blocked_cross_icon : 0;
  s.cross_tip = blocked == 1 ? "Geblokkeerd" : "";
}

std::vector<ListControl> article_controls(const std::shared_ptr<LinesState>& state) {
  LinesState& s = *state;
  return {{.kind = ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "Artikel:",
           .value = rt::ui::bind(s.article), .picture = "@s14",
           .with_list = [state](ListHandle& h) { article_accepted(*state, h); }, .width = 60},
          {.kind = ListControl::Kind::Button, .name = "?Button:Artikel", .tooltip = "Selecteer een artikel (F9)",
           .icon = "Icons\\magnifier.ico", .same_row = true,
           .with_list =
               [state](ListHandle& h) {
                 if (!look_up_article(state->article)) return;
                 state->article = trimmed(ART.CODE.str());
                 h.refill();
               },
           .width = 20, .key = rt::ui::plain(rt::ui::KeyCode::F9)},
          {.kind = ListControl::Kind::Display, .name = "?ART:Omschrijving", .value = rt::ui::bind(s.description),
           .picture = "@s40", .same_row = true, .width = 160},
          {.kind = ListControl::Kind::Check, .name = "?LOC:Offertes", .text = "Offertes ook tonen",
           .value = rt::ui::bind(s.quotes), .after = ListControl::After::Refill,
           .with_list = [](ListHandle& h) { h.window().select(h.window().id_of("?Browse")); }}};
}

// The order of the selected line in the order form; the list shown in view mode opens none.
Response open_order(Request request, ListHandle& h) {
  if (h.request() == Request::View) return Response::Cancelled;
  const std::int32_t number = REG.VERKOOPORDER.value();
  VKO.clear();
  VKO.NUMMER = number;
  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != rt::data::Status::Ok) return Response::Cancelled;
  return hand_over(request == Request::Change ? Request::Change : Request::View);
}

}  // namespace

rt::ui::ListDecl order_lines_per_article(std::string_view article) {
  auto state = std::make_shared<LinesState>();
  state->article = trimmed(article);
  LinesState& s = *state;

  rt::ui::ListDecl b;
  b.procedure = "BrowseVerkoopOrderArtikelen";
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = "Verkooporders per artikel";
  b.select_caption = "Verkooporders per artikel";
  b.icons = {"~Icons\\cross.ico"};
  b.band = 16247003;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  constexpr int date_width = 54;
  b.columns = {
      {.header = "Aantal", .value = rt::ui::bind(s.quantity), .width = 50, .picture = "@s11", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Order", .field = &REG.VERKOOPORDER, .width = 48, .picture = number, .align = Align::Right,
       .header_align = Align::Right, .icon = rt::ui::bind(s.cross), .tooltip = rt::ui::bind(s.cross_tip)},
      {.header = "Datum", .field = &VKO.DATUM, .width = date_width, .picture = "@d6-b"},
      {.header = "Leverdatum", .value = rt::ui::bind(s.delivery), .width = date_width, .picture = "@d6-b"},
      {.header = "Klant", .field = &VKO.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40"},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20"},
      {.header = "Referentie", .field = &VKO.REFERENTIE, .width = 160, .picture = "@s40"},
      {.header = "Opmerking", .field = &VKO.OPMERKING, .width = 160, .picture = "@s40"},
  };
  b.joins = {{.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"VERKOOPORDER"}, .inner = true},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1}};
  b.orders = {{.tab = "Algemeen", .key = &REG.ArtikelKey, .controls = article_controls(state), .locator = false}};

  b.tips = {.change = "Geselecteerde order wijzigen", .view = "Geselecteerde order raadplegen"};
  b.print = false;
  b.adds_and_removes = false;
  b.close_text = "Venster sluiten";
  b.button_rights = {{.button = rt::ui::ListButton::Change, .right = right_orders, .shown_disabled = true}};

  b.conditions = selection_of(state.get());
  b.first_tab = [state] {
    state->own_orders = ovlogic::held_to_own_region();
    return std::size_t{0};
  };
  b.on_reload = [state] { show_article(*state); };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [state](Request request, ListHandle& h) { return open_order(request, h); };
  return b;
}

}  // namespace ovtrade::orders

void BrowseVerkoopOrderArtikelen(std::string_view article) {
  using rt::ui::Request;
  using rt::ui::Response;
  const rt::OpenGuard tables({Access::VERKOOPORDER, Access::RELATIE, Access::ARTIKEL});
  if (!tables) {
    ovlogic::set_response(Response::Cancelled);
    return;
  }
  // The caller's request is the list's, not the lookup's that may come first.
  const Request request = ovlogic::take_request();
  std::string code = ovtrade::orders::trimmed(article);
  if (code.empty()) {
    ART.clear();
    if (ovlogic::call_window([] { SelectArtikel(""); }, Request::Select) != Response::Completed) {
      ovlogic::set_response(Response::Cancelled);
      return;
    }
    code = ovtrade::orders::trimmed(ART.CODE.str());
  }
  ovlogic::set_request(request);
  ovlogic::run_list(ovtrade::orders::order_lines_per_article(code), Ovtrade::settings());
}
