/*
 * Shows the lines that hold one article as a list window, with the article's code and description
 * above the rows. run_article_lines settles the code, from its argument or a lookup, and hands it
 * to the caller's declare, which returns the list to run; article_lines_list and
 * article_lines_columns build the shared parts of such a list. Entry and lookup button change the
 * code in the ArticleLines state and refill. Lookups and fetches deliver through the one ARTIKEL
 * buffer, so its code is copied out right after success.
 */
#include "ovtrade/article_lines.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade {

using orders::trimmed;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;

namespace {

// The description beside the code follows the article at every reading.
void show_article(ArticleLines& s) {
  // An empty code skips the fetch, and an unknown one fails it; both blank the description, so
  // that of an earlier article never stays beside a new code.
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

// The callbacks hold the shared pointer, which keeps the state alive for as long as the controls
// can call them.
std::vector<ListControl> article_controls(const std::shared_ptr<ArticleLines>& state, bool lookup_on_f9) {
  ArticleLines& s = *state;
  ListControl lookup{.kind = ListControl::Kind::Button, .name = "?Button:Artikel",
                     .tooltip = lookup_on_f9 ? "Selecteer een artikel (F9)" : "Selecteer een artikel",
                     .icon = "Icons\\magnifier.ico", .same_row = true,
                     .with_list = [state](ListHandle& h) { article_chosen(state->article, h); },
                     .width = 20};
  if (lookup_on_f9) lookup.key = rt::ui::plain(rt::ui::KeyCode::F9);
  return {{.kind = ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "Artikel:",
           .value = rt::ui::bind(s.article), .picture = "@s14",
           .with_list = [state](ListHandle& h) { article_accepted(state->article, h); }, .width = 60},
          std::move(lookup),
          {.kind = ListControl::Kind::Display, .name = "?ART:Omschrijving", .value = rt::ui::bind(s.description),
           .picture = "@s40", .same_row = true, .width = 160}};
}

}  // namespace

// An empty entry goes straight to the refill. A code that is found takes the table's own spelling;
// one that is not, or a table that would not open, leads to the lookup, starting from what was
// typed.
void article_accepted(std::string& article, ListHandle& h) {
  article = trimmed(article);
  if (!article.empty()) {
    // The list may run where the article table is not open, and keeps its place where it is.
    const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
    ART.clear();
    ART.CODE = article;
    if (open && Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok) {
      article = trimmed(ART.CODE.str());
    } else if (look_up_article(article)) {
      article = trimmed(ART.CODE.str());
    } else {
      // Lookup left without a choice: focus returns to the entry and the rows are not refilled,
      // while the typed code stays in the article.
      h.window().select(h.window().id_of("?LOC:Artikel"));
      return;
    }
  }
  h.refill();
}

// Starts the lookup at the current code; leaving it without a choice changes neither the code nor
// the rows.
void article_chosen(std::string& article, ListHandle& h) {
  if (!look_up_article(article)) return;
  article = trimmed(ART.CODE.str());
  h.refill();
}

// Quantity and delivery date are bound to the state, not to a table field, so they show what was
// last put there. The two name columns read the REL buffer, which must hold the row's relation.
std::vector<rt::ui::ColumnDecl> article_lines_columns(ArticleLines& s, const ArticleLinesDocument& d) {
  using rt::ui::Align;
  const std::string number = "@n_8b";
  constexpr int date_width = 54;
  return {
      {.header = "Aantal", .value = rt::ui::bind(s.quantity), .width = 50, .picture = "@s11", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Order", .field = d.number, .width = 48, .picture = d.number_picture, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = d.date, .width = date_width, .picture = "@d6-b"},
      {.header = "Leverdatum", .value = rt::ui::bind(s.delivery), .width = date_width, .picture = "@d6-b"},
      {.header = d.relation_header, .field = d.relation, .width = d.relation_width, .picture = number,
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40"},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20"},
      {.header = "Referentie", .field = d.reference, .width = 160, .picture = "@s40"},
      {.header = "Opmerking", .field = d.remark, .width = 160, .picture = "@s40"},
  };
}

rt::ui::ListDecl article_lines_list(const std::shared_ptr<ArticleLines>& state, ArticleLinesFrame frame) {
  rt::ui::ListDecl b;
  b.procedure = std::move(frame.procedure);
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = frame.caption;
  // The caption is copied on the line before and moved only here; swapping the two would leave the
  // first caption without its text.
  b.select_caption = std::move(frame.caption);
  b.band = 16247003;
  b.rows_shown = 16;
  std::vector<ListControl> controls = article_controls(state, frame.lookup_on_f9);
  // The caller's extra controls come after the article's entry, button and description.
  for (ListControl& c : frame.more_controls) controls.push_back(std::move(c));
  b.orders = {{.tab = "Algemeen", .key = &REG.ArtikelKey, .controls = std::move(controls), .locator = false}};
  b.tips = {.change = "Geselecteerde order wijzigen", .view = "Geselecteerde order raadplegen"};
  b.print = false;
  b.adds_and_removes = false;
  b.close_text = "Venster sluiten";
  b.on_reload = [state] { show_article(*state); };
  return b;
}

void run_article_lines(std::string_view article, std::initializer_list<rt::OpenGuard::Table> tables,
                       const std::function<rt::ui::ListDecl(std::string_view)>& declare) {
  // Holds the tables open until the function returns, so through both the lookup and the list.
  const rt::OpenGuard open(tables);
  if (!open) {
    ovlogic::set_response(Response::Cancelled);
    return;
  }
  // The caller's request is the list's, not the lookup's that may come first.
  const Request request = ovlogic::take_request();
  std::string code = trimmed(article);
  if (code.empty()) {
    ART.clear();
    if (ovlogic::call_window([] { SelectArtikel(""); }, Request::Select) != Response::Completed) {
      ovlogic::set_response(Response::Cancelled);
      return;
    }
    code = trimmed(ART.CODE.str());
  }
  ovlogic::set_request(request);
  // The code passed to declare is a view of the local string: valid while the list runs, but to be
  // copied by whatever outlives this call.
  ovlogic::run_list(declare(code), Ovtrade::settings());
}

}  // namespace ovtrade
