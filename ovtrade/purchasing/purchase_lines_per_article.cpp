#include "ovtrade/purchasing/purchase_lines_per_article.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_form.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/purchase_rights.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;

namespace per_article {

using Op = rt::Filter::Op;

// What one open list keeps: the window's values and the computed cells of the row being filled.
struct LinesState {
  std::string article;      // LOC:Artikel
  std::string description;  // the article's, beside it
  std::string quantity;     // LOC:Aantal
  rt::DateNum delivery = 0;  // LOC:Leverdatum
};

// The article's lines on documents to place or to receive; a line of another kind of document
// joins no purchase document and falls out with them.
Filter selection_of(LinesState* s) {
  return Filter::all({
      Filter::where(REG.ARTIKEL, Op::Eq, [s] { return Filter::Value(s->article); }, true),
      Filter::where(IKO.STATUS, Op::Ge, std::int64_t{status_to_place}),
      Filter::where(IKO.STATUS, Op::Le, std::int64_t{status_to_receive}),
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

// Until the order is placed the supplier has not confirmed a quantity: "n.t.b.".
void row_display(LinesState& s) {
  s.quantity = IKO.STATUS.value() == status_to_receive
                   ? Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value() - REG.REEDSGELEVERD.value())
                   : std::string("n.t.b.");
  s.delivery = REG.LEVERDATUM != 0 ? REG.LEVERDATUM : IKO.LEVERDATUM;
}

std::vector<ListControl> article_controls(const std::shared_ptr<LinesState>& state) {
  LinesState& s = *state;
  return {{.kind = ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "Artikel:",
           .value = rt::ui::bind(s.article), .picture = "@s14",
           .with_list = [state](ListHandle& h) { article_accepted(*state, h); }, .width = 60},
          {.kind = ListControl::Kind::Button, .name = "?Button:Artikel", .tooltip = "Selecteer een artikel",
           .icon = "Icons\\magnifier.ico", .same_row = true,
           .with_list =
               [state](ListHandle& h) {
                 if (!look_up_article(state->article)) return;
                 state->article = trimmed(ART.CODE.str());
                 h.refill();
               },
           .width = 20},
          {.kind = ListControl::Kind::Display, .name = "?ART:Omschrijving", .value = rt::ui::bind(s.description),
           .picture = "@s40", .same_row = true, .width = 160}};
}

// The document of the selected line in the purchase order form; the list shown in view mode
// opens none.
Response open_document(Request request, ListHandle& h) {
  if (h.request() == Request::View) return Response::Cancelled;
  const std::int64_t id = REG.INKOOPID.value();
  IKO.clear();
  IKO.ID = id;
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != rt::data::Status::Ok) return Response::Cancelled;
  return ovlogic::call_window([] { UpdateInkoopOrder(); },
                              request == Request::Change ? Request::Change : Request::View);
}

}  // namespace per_article

rt::ui::ListDecl purchase_lines_per_article(std::string_view article) {
  auto state = std::make_shared<per_article::LinesState>();
  state->article = trimmed(article);
  per_article::LinesState& s = *state;

  rt::ui::ListDecl b;
  b.procedure = "BrowseInkoopOrderArtikelen";
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = "Inkooporders per artikel";
  b.select_caption = "Inkooporders per artikel";
  b.band = 16247003;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  constexpr int date_width = 54;
  b.columns = {
      {.header = "Aantal", .value = rt::ui::bind(s.quantity), .width = 50, .picture = "@s11", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Order", .field = &IKO.NUMMER, .width = 48, .picture = "@n_8", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &IKO.DATUM, .width = date_width, .picture = "@d6-b"},
      {.header = "Leverdatum", .value = rt::ui::bind(s.delivery), .width = date_width, .picture = "@d6-b"},
      {.header = "Leverancier", .field = &IKO.RELATIE, .width = 48, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40"},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20"},
      {.header = "Referentie", .field = &IKO.REFERENTIE, .width = 160, .picture = "@s40"},
      {.header = "Opmerking", .field = &IKO.OPMERKING, .width = 160, .picture = "@s40"},
  };
  b.joins = {{.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}, .inner = true},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1}};
  b.orders = {
      {.tab = "Algemeen", .key = &REG.ArtikelKey, .controls = per_article::article_controls(state), .locator = false}};

  b.tips = {.change = "Geselecteerde order wijzigen", .view = "Geselecteerde order raadplegen"};
  b.print = false;
  b.adds_and_removes = false;
  b.close_text = "Venster sluiten";
  b.button_rights = {{.button = rt::ui::ListButton::Change, .right = right_purchase_orders, .shown_disabled = true}};

  b.conditions = per_article::selection_of(state.get());
  b.on_reload = [state] { per_article::show_article(*state); };
  b.on_row = [state] { per_article::row_display(*state); };
  b.form_call = [](Request request, ListHandle& h) { return per_article::open_document(request, h); };
  return b;
}

}  // namespace ovtrade::purchasing

void BrowseInkoopOrderArtikelen(std::string_view article) {
  using rt::ui::Request;
  using rt::ui::Response;
  const rt::OpenGuard tables({Access::INKOOPORDER, Access::RELATIE, Access::ARTIKEL});
  if (!tables) {
    ovlogic::set_response(Response::Cancelled);
    return;
  }
  // The caller's request is the list's, not the lookup's that may come first.
  const Request request = ovlogic::take_request();
  std::string code = ovtrade::purchasing::trimmed(article);
  if (code.empty()) {
    ART.clear();
    if (ovlogic::call_window([] { SelectArtikel(""); }, Request::Select) != Response::Completed) {
      ovlogic::set_response(Response::Cancelled);
      return;
    }
    code = ovtrade::purchasing::trimmed(ART.CODE.str());
  }
  ovlogic::set_request(request);
  ovlogic::run_list(ovtrade::purchasing::purchase_lines_per_article(code), Ovtrade::settings());
}
