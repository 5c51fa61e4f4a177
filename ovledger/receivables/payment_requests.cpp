/*
 * Shows the payment requests in a list with two tabs, one filtered by status and one by debtor,
 * and describes the form that displays a single request. The builders return declarations whose
 * callbacks read the current row from the global TIK and REL buffers and keep the window's choices
 * in a shared ListState. Refreshing collects the tokens of the listed rows, asks the service for
 * them one at a time inside a process window, and reports the failures after that window has
 * closed.
 */
#include "ovledger/receivables/payment_requests.h"

#include <memory>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovledger/ovledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/process_window.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;

namespace {

constexpr std::size_t general_tab = 0, debtor_tab = 1;

// What the list keeps beside its rows: the tab showing, the status its first tab lists, the
// debtor its second lists, and the status text of the row shown.
struct ListState {
  // Holds the tab as it was before the last switch until on_tab has compared it with the new one.
  std::size_t tab = general_tab;
  // Starts at 1, "Open", so the first tab opens on the open requests.
  std::uint8_t status = 1;
  std::int32_t relation = 0;
  std::string relation_name;
  std::string status_text;
};

// Keeps number and name together, so the name beside the button belongs to the debtor filtered on.
// Number 0 empties the name without a lookup.
void take_debtor(ListState& s, std::int32_t relation) {
  s.relation = relation;
  s.relation_name = relation == 0 ? std::string() : rt::stripped(Ovlogic::LOOKUPRELATIE(relation));
}

// The selection window leaves its choice in the REL buffer, which counts only after Completed. On
// another response the earlier debtor and name stay as they were.
void choose_debtor(ListState& s) {
  const rt::ui::Response r = ovlogic::call_window([] { SelectRelatie("D"); }, rt::ui::Request::Select);
  if (r == rt::ui::Response::Completed) take_debtor(s, static_cast<std::int32_t>(REL.NUMMER.value()));
}

// Every listed request asked of the service in a window of its own, which the user may stop
// ("Annuleren") between two requests; the ones it could not tell are named once, at the end,
// also after a stop.
void refresh(ListHandle& h) {
  // The tokens are copied out before the first question, so the work runs over a fixed series and
  // does not walk the list while the answers are being written to its table.
  std::vector<std::string> tokens;
  h.each_row([&tokens](const rt::Record& row) {
    tokens.push_back(rt::stripped(static_cast<const TIKKIE&>(row).PAYMENTREQUESTTOKEN.str()));
    return true;
  });
  // Asked one by one on this thread, whose tables the service writes; what it could not tell
  // is kept for the end.
  auto failed = std::make_shared<std::vector<std::string>>();
  // start_at_once lets the work begin as the window opens, without a press on "Verversen".
  rt::ui::ProcessWindowDecl d{.procedure = "VerversenTikkie",
                              .caption = "Tikkie betaalverzoeken verversen",
                              .start_text = "Verversen",
                              .start_at_once = true,
                              .busy_status = "De status van de betaalverzoeken wordt opgehaald...",
                              .failed_status = "Verversen mislukt",
                              .stopped_status = "Verversen gestopt",
                              .stop_title = "Verversen stoppen",
                              .stop_question = "Wilt u het ophalen van de status van de betaalverzoeken stoppen?",
                              .failure_title = "Tikkie betaalverzoeken"};
  // Begins afresh each time it is called: the failures are emptied and the position goes back to
  // 0, so a second start does not name a token twice. `tokens` may be captured by reference
  // because it outlives the window; `next` is shared because it has to survive from one step to
  // the next.
  d.prepare = [&tokens, failed](rt::ui::Window&) {
    failed->clear();
    auto next = std::make_shared<std::size_t>(0);
    // One step asks for one token, which gives the window its chance to stop between two requests.
    // The step returns whether there is more to do: three tokens give true, true, false. Without
    // tokens the first step asks nothing and returns false.
    return rt::ui::ProcessWork{.step = [&tokens, failed, next](std::string&) {
                                 if (*next < tokens.size()) {
                                   const std::vector<std::string> one{tokens[(*next)++]};
                                   // Goes through refresh_payment_requests with a series of one,
                                   // so its result is either empty or holds just this token.
                                   for (const std::string& token : refresh_payment_requests(one)) failed->push_back(token);
                                 }
                                 return *next < tokens.size();
                               },
                               .steps = static_cast<int>(tokens.size())};
  };
  (void)rt::ui::run_process_window(d, {.settings = Ovledger::settings()});
  // Read after the window has closed, so the failures gathered before a stop are reported as well.
  // Tokens not yet asked are not among them.
  if (failed->empty()) return;
  std::string text = failed->size() == 1 ? "De status van dit betaalverzoek kon niet worden opgehaald:"
                                         : "De status van deze betaalverzoeken kon niet worden opgehaald:";
  // A request without a token would leave an empty line in the message, so it is named "(zonder
  // token)".
  for (const std::string& token : *failed) text += "|" + (token.empty() ? std::string("(zonder token)") : token);
  ovlogic::tell({.title = "Tikkie betaalverzoeken", .text = text, .icon = rt::MessageIcon::Exclamation});
}

}  // namespace

// A failure does not end the loop: the remaining tokens are still asked, and the failed ones come
// back in the order given. A token that occurs twice is asked twice.
std::vector<std::string> refresh_payment_requests(const std::vector<std::string>& tokens) {
  std::vector<std::string> failed;
  for (const std::string& token : tokens)
    if (!ovbase::query_payment_request(token)) failed.push_back(token);
  return failed;
}

// The columns and controls are bound to members of `state`, and the callbacks hold the shared
// pointer that keeps those members in existence after this function has returned.
rt::ui::ListDecl payment_request_list() {
  auto state = std::make_shared<ListState>();
  rt::ui::ListDecl b;
  b.procedure = "BrowseTikkie";
  b.access = Access::TIKKIE;
  b.relate = Relate::TIKKIE;
  b.caption = "Tikkie betaalverzoeken";
  b.select_caption = b.caption;
  b.band = 16247003;
  b.rows_shown = 14;
  const std::string amount = "@n-12`2b";
  // The status column has no field of its own: it shows status_text, which on_row fills for the
  // row at hand. The other columns read their fields straight from the TIK and REL buffers.
  b.columns = {
      {.header = "Status", .value = rt::ui::bind(state->status_text), .width = 46},
      {.header = "Gemaakt op", .field = &TIK.DATUMAANMAAK, .width = 46, .picture = "@d6-b", .sortable = true},
      {.header = "Vervalt op", .field = &TIK.DATUMVERVAL, .width = 46, .picture = "@d6-b", .sortable = true},
      {.header = "Debiteur", .field = &TIK.RELATIE, .width = 36, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Naam", .field = &REL.NAAM, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Factuur", .field = &TIK.FACTUUR, .width = 36, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Bedrag", .field = &TIK.BEDRAG, .width = 50, .picture = amount, .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Betaald", .field = &TIK.BETAALD, .width = 50, .picture = amount, .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Referentie", .field = &TIK.REFERENTIE, .width = 120, .picture = "@s35", .sortable = true},
      {.header = "Token", .field = &TIK.PAYMENTREQUESTTOKEN, .width = 140, .picture = "@s40", .sortable = true},
  };
  // Brings the debtor's row into REL by the request's RELATIE; without it the "Naam" column would
  // have nothing to show.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  // Two sets of widths over the same columns, taken from the declarations above and so filled
  // after them. The first tab lists a single status, so its status column gets width 0: 0, 46, 46,
  // 36 and so on, against 46, 46, 46, 36 on the debtor tab.
  std::vector<int> hidden_status(b.columns.size(), 0), shown_status;
  for (const rt::ui::ColumnDecl& c : b.columns) shown_status.push_back(c.width);
  for (std::size_t i = 1; i < b.columns.size(); ++i) hidden_status[i] = b.columns[i].width;
  // The position of a tab here is the number list.tab() gives, so general_tab and debtor_tab must
  // follow this order. The droplist pairs a text with the value stored for it, "Gedeeltelijk" with
  // 6 for example; 4 and 5 have a status text but are not offered as a filter. Both the droplist
  // and the debtor button refill the list, since the filter reads what they change.
  b.orders = {
      {.tab = "Algemeen", .key = &TIK.StatusKey, .widths = hidden_status,
       .controls = {{.kind = ListControl::Kind::DropList, .name = "?LOC:Status", .text = "Filter:",
                     .value = rt::ui::bind(state->status), .after = ListControl::After::Refill,
                     .choices = "Open|#1|Gesloten|#2|Verlopen|#3|Gedeeltelijk|#6|Betaald|#7", .width = 80}},
       .locator = false},
      {.tab = "Debiteur", .key = &TIK.RelatieKey, .widths = shown_status,
       .controls = {{.kind = ListControl::Kind::Display, .name = "?LOC:RelatieNaam", .text = "Debiteur:",
                     .value = rt::ui::bind(state->relation_name), .picture = "@s40", .width = 160},
                    {.kind = ListControl::Kind::Button, .name = "?SelecteerDebiteur", .tooltip = "Selecteer een debiteur",
                     .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Refill,
                     .accepted = [state] { choose_debtor(*state); }, .width = 20}},
       .locator = false},
  };
  // Tests the row in the TIK buffer against the choice of the tab that shows. The status chosen on
  // the first tab plays no part on the second, and the other way round.
  b.filter = [state] {
    return state->tab == debtor_tab ? TIK.RELATIE.value() == state->relation : TIK.STATUS.value() == state->status;
  };
  // The old tab is compared before it is overwritten, so the debtor is taken over on entering the
  // debtor tab and not again while it stays in front. Entering it anew replaces a debtor chosen
  // with the button; an empty list leaves the earlier one in place.
  b.on_tab = [state](ListHandle& h) {
    // The debtor tab opens on the debtor of the request the user was on.
    if (h.tab() == debtor_tab && state->tab != debtor_tab)
      if (const rt::Record* row = h.selected_row())
        take_debtor(*state, static_cast<std::int32_t>(static_cast<const TIKKIE&>(*row).RELATIE.value()));
    state->tab = h.tab();
  };
  // Has to run for a row before its status column is drawn, as that column shows just this text.
  b.on_row = [state] { state->status_text = DISPLAYTIKKIESTATUS(static_cast<std::uint8_t>(TIK.STATUS.value())); };
  b.tips = {.insert = "Nieuw betaalverzoek toevoegen",
            .change = "Geselecteerde betaalverzoek wijzigen",
            .remove = "Geselecteerde betaalverzoek verwijderen",
            .view = "Geselecteerde betaalverzoek raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  b.form = UpdateTikkie;
  // Works on the rows listed under the current tab and filter, not on the whole table, and
  // therefore needs rows. It is allowed only while payment_requests_available() holds.
  b.actions = {{.name = "?Verversen", .text = "Verversen", .icon = "Icons\\arrow_refresh.ico",
                .tooltip = "Check de huidige status van de Tikkie(s) online",
                .with_list = [](ListHandle& h) { refresh(h); },
                .needs_rows = true, .menu_text = "Verversen",
                .allowed = [] { return ovbase::payment_requests_available(); }}};
  return b;
}

// Describes three tabs over the row in TIK: the values of the request, and the stored texts
// VERZONDEN and ONTVANGEN as memos.
rt::ui::FormDecl payment_request_form() {
  using Kind = rt::ui::FormField::Kind;
  rt::ui::FormDecl f;
  f.procedure = "UpdateTikkie";
  f.access = Access::TIKKIE;
  f.relate = Relate::TIKKIE;
  f.captions = {"Tikkie raadplegen", "Tikkie", "Tikkie"};
  // The rows are the service's: this form only shows them, and a delete is local.
  f.refused_requests = {rt::ui::Request::Insert, rt::ui::Request::Change};
  // Builds a read-only entry. It keeps the address of the field, so it must be given a field that
  // outlives the form, as those of TIK do here.
  const auto shown = [](rt::FieldBase& field, const char* prompt, int width, const char* picture = "") {
    return rt::ui::FormField{.kind = Kind::Entry, .prompt = prompt, .field = &field, .width = width,
                             .picture = picture, .read_only_in_view = true};
  };
  // One key for both text tabs, Ctrl+U.
  const rt::ui::Keystroke texts_key = rt::ui::ctrl(rt::ui::letter('U'));
  // The status is worked out from TIK.STATUS when it is read, by the same function the list uses.
  // Its binding has no setter, since there is nothing to write back.
  f.tabs = {{.text = "Algemeen",
             .fields = {shown(TIK.RELATIE, "&Debiteur:", 8, "@n_8b"), shown(TIK.FACTUUR, "&Factuur:", 8, "@n_8b"),
                        shown(TIK.REFERENTIE, "&Referentie:", 35), shown(TIK.BEDRAG, "&Bedrag:", 12, "@n-12`2"),
                        shown(TIK.BETAALD, "Betaald:", 12, "@n-12`2"),
                        shown(TIK.PAYMENTREQUESTTOKEN, "Token:", 40), shown(TIK.URL, "Link:", 60),
                        {.kind = Kind::Display, .prompt = "Status:", .name = "?LOC:Status",
                         .value = rt::ui::bind([] { return DISPLAYTIKKIESTATUS(static_cast<std::uint8_t>(TIK.STATUS.value())); },
                                               nullptr)}}},
            {.text = "Verzonden",
             .fields = {{.kind = Kind::Memo, .field = &TIK.VERZONDEN, .width = 60, .read_only_in_view = true, .lines = 14}},
             .name = "?TabVerzonden", .shown_by = texts_key},
            {.text = "Ontvangen",
             .fields = {{.kind = Kind::Memo, .field = &TIK.ONTVANGEN, .width = 60, .read_only_in_view = true, .lines = 14}},
             .name = "?TabOntvangen", .shown_by = texts_key}};
  f.ok_tip = "Gegevens opslaan en scherm sluiten";
  return f;
}

}  // namespace ovledger::receivables

// The range is tested before the table is indexed: 1 reads texts[0] and 7 reads texts[6], while 0
// would point before the table. The order of the texts is therefore the numbering of the statuses.
std::string DISPLAYTIKKIESTATUS(std::uint8_t status) {
  static constexpr const char* texts[] = {"Open",       "Gesloten",     "Verlopen", "max.waarde",
                                          "max.aantal", "Gedeeltelijk", "Betaald"};
  return status >= 1 && status <= 7 ? texts[status - 1] : "Onbekend";
}

// Takes an argument to fit its declared signature but does not use it.
void BrowseTikkie(std::string_view) { ovlogic::run_list(ovledger::receivables::payment_request_list(), Ovledger::settings()); }

void UpdateTikkie() { ovlogic::run_form(ovledger::receivables::payment_request_form(), Ovledger::settings()); }
