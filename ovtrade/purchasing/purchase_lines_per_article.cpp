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
#include "ovtrade/article_lines.h"
#include "ovtrade/purchasing/purchase_form.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/purchase_rights.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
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
struct LinesState : ArticleLines {};

// The article's lines on documents to place or to receive; a line of another kind of document
// joins no purchase document and falls out with them.
Filter selection_of(LinesState* s) {
  return Filter::all({
      Filter::where(REG.ARTIKEL, Op::Eq, [s] { return Filter::Value(s->article); }, true),
      Filter::where(IKO.STATUS, Op::Ge, std::int64_t{status_to_place}),
      Filter::where(IKO.STATUS, Op::Le, std::int64_t{status_to_receive}),
  });
}

// Until the order is placed the supplier has not confirmed a quantity: "n.t.b.".
void row_display(LinesState& s) {
  s.quantity = IKO.STATUS.value() == status_to_receive
                   ? Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value() - REG.REEDSGELEVERD.value())
                   : std::string("n.t.b.");
  s.delivery = REG.LEVERDATUM != 0 ? REG.LEVERDATUM : IKO.LEVERDATUM;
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

  rt::ui::ListDecl b =
      article_lines_list(state, {.procedure = "BrowseInkoopOrderArtikelen", .caption = "Inkooporders per artikel"});
  b.columns = article_lines_columns(s, {.number = &IKO.NUMMER, .number_picture = "@n_8", .date = &IKO.DATUM,
                                        .relation_header = "Leverancier", .relation = &IKO.RELATIE,
                                        .relation_width = 48, .reference = &IKO.REFERENTIE, .remark = &IKO.OPMERKING});
  b.joins = {{.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}, .inner = true},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1}};

  b.button_rights = {{.button = rt::ui::ListButton::Change, .right = right_purchase_orders, .shown_disabled = true}};

  b.conditions = per_article::selection_of(state.get());
  b.on_row = [state] { per_article::row_display(*state); };
  b.form_call = [](Request request, ListHandle& h) { return per_article::open_document(request, h); };
  return b;
}

}  // namespace ovtrade::purchasing

void BrowseInkoopOrderArtikelen(std::string_view article) {
  ovtrade::run_article_lines(article, {Access::INKOOPORDER, Access::RELATIE, Access::ARTIKEL},
                             ovtrade::purchasing::purchase_lines_per_article);
}
