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
#include "ovtrade/article_lines.h"
#include "ovtrade/orders/hand_over.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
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
struct LinesState : ArticleLines {
  std::uint8_t quotes = 0;  // "Offertes ook tonen"
  bool own_orders = false;
  // The row's cross of a blocked order.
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

void row_display(LinesState& s) {
  s.quantity = Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value() - REG.REEDSGELEVERD.value());
  s.delivery = REG.LEVERDATUM != 0 ? REG.LEVERDATUM : VKO.LEVERDATUM;
  const std::int64_t blocked = VKO.BLOKKADE.value();
  s.cross = blocked != 0 ? blocked_cross_icon : 0;
  s.cross_tip = blocked == 1 ? "Geblokkeerd" : "";
}

// "Offertes ook tonen" beside the article: reads the list again and goes back to its rows.
ListControl quotes_control(LinesState& s) {
  return {.kind = ListControl::Kind::Check, .name = "?LOC:Offertes", .text = "Offertes ook tonen",
          .value = rt::ui::bind(s.quotes), .after = ListControl::After::Refill,
          .with_list = [](ListHandle& h) { h.window().select(h.window().id_of("?Browse")); }};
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

  rt::ui::ListDecl b = article_lines_list(state, {.procedure = "BrowseVerkoopOrderArtikelen",
                                                 .caption = "Verkooporders per artikel",
                                                 .lookup_on_f9 = true,
                                                 .more_controls = {quotes_control(s)}});
  b.icons = {"~Icons\\cross.ico"};
  b.columns = article_lines_columns(s, {.number = &REG.VERKOOPORDER, .number_picture = "@n_8b", .date = &VKO.DATUM,
                                        .relation_header = "Klant", .relation = &VKO.RELATIE, .relation_width = 40,
                                        .reference = &VKO.REFERENTIE, .remark = &VKO.OPMERKING});
  b.columns[1].icon = rt::ui::bind(s.cross);
  b.columns[1].tooltip = rt::ui::bind(s.cross_tip);
  b.joins = {{.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"VERKOOPORDER"}, .inner = true},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1}};

  b.button_rights = {{.button = rt::ui::ListButton::Change, .right = right_orders, .shown_disabled = true}};

  b.conditions = selection_of(state.get());
  b.first_tab = [state] {
    state->own_orders = ovlogic::held_to_own_region();
    return std::size_t{0};
  };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [state](Request request, ListHandle& h) { return open_order(request, h); };
  return b;
}

}  // namespace ovtrade::orders

void BrowseVerkoopOrderArtikelen(std::string_view article) {
  ovtrade::run_article_lines(article, {Access::VERKOOPORDER, Access::RELATIE, Access::ARTIKEL},
                             ovtrade::orders::order_lines_per_article);
}
