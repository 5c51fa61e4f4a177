/*
 * Runs the form of a sales invoice: header, grid of lines, totals and buttons, for an open, a
 * periodic or a numbered invoice. `UpdateVerkoopFactuur` has a new invoice inserted first, so that
 * lines have an ID to belong to, and `invoice_document` then assembles the form from callbacks.
 * These share one `InvoiceForm` and the thread's table buffers (VKF the header, REG a line, REL
 * the customer), so a helper that fetches a row changes what later code reads there. An accepted
 * field goes through the party block and `refresh_values`, a refill works out the totals, and
 * `states` decides which controls can be used. A numbered invoice can only be viewed.
 */
#include "ovtrade/invoicing/invoice_form.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/article_language.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/documents.h"
#include "ovlogic/icons.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovtrade/invoicing/invoice_rights.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/party.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {


namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

// A number ends this: a numbered invoice is not treated as periodic, even if it still has a
// template status.
bool periodic() { return VKF.NUMMER.value() == 0 && InvoiceStatus::is_template(static_cast<std::uint8_t>(VKF.STATUS.value())); }

std::string admin_setting(std::string_view key) { return ovtrade::orders::trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)); }

}  // namespace

// Reads VKF's buffer, so the invoice must be there first. A number outweighs the request: asked to
// change a numbered invoice, the caption still says "raadplegen".
std::string invoice_caption(Request request) {
  if (VKF.NUMMER.value() != 0)
    return "Factuur " + std::to_string(VKF.NUMMER.value()) + " van " +
           rt::format("@d6-", Decimal(VKF.DATUM.get_int())) + " raadplegen";
  if (periodic())
    return request == Request::View     ? "Periodieke factuur raadplegen"
           : request == Request::Insert ? "Nieuwe periodieke factuur aanmaken"
                                        : "Periodieke factuur wijzigen";
  return request == Request::View     ? "Factuur raadplegen"
         : request == Request::Insert ? "Nieuwe factuur aanmaken"
                                      : "Factuur wijzigen";
}

namespace {

// These windows are called by name through the procedure table. Where `present` does not find one,
// its button is disabled or its action does nothing.
constexpr const char* line_form = "UpdateVerkoopFactuurRegel";
constexpr const char* nutrient_form = "UpdateVerkoopFactuurRegelOvmineral";
constexpr const char* slip_info = "PakbonOrderInfo";
constexpr const char* copy_print = "PresetKopieFactuur";
constexpr const char* open_items = "BrowseOpenposten";
constexpr const char* turnover_graph = "WindowGrafiekOmzet";
constexpr const char* sales_history = "BrowseArtikelVerkopen";
constexpr const char* dossier_link = "CHECKPROJECT";
constexpr const char* dossier_unlink = "DOSSIERONTKOPPELEN";
constexpr const char* no_flag = "~Icons\\flag_grey.ico";

bool present(const char* procedure) { return ovbase::has_procedure(procedure); }

// What the form keeps while it runs.
struct InvoiceForm {
  // Null until `before_show`; helpers that redraw test it, since the form's callbacks may run
  // earlier.
  rt::ui::Window* window = nullptr;
  // The request the form really runs with: View for a numbered invoice, even when a change was
  // asked.
  Request request = Request::None;
  // True when the user is denied the right with this number.
  std::function<bool(std::int16_t)> refused;
  bool is_new = false;
  bool own_only = false;
  // The relation that stands for all passing customers; the real name and address come from the
  // delivery address chosen with it.
  std::int32_t one_time_debtor = 0;
  std::shared_ptr<rt::ui::Party> party;  // the customer, his defaults and the passing customers
  // The currency and shipping method that `refresh_values` handled last. It compares them with the
  // buffer, so each change is acted on once.
  std::string previous_currency;
  std::int32_t previous_method = 0;
  // Settled once on opening, so a discount entered or cleared later does not change it.
  bool discount_locked = false;
  bool shipping_shown = false;  // "Verzendwijze:" in sight (costs without method, or Ctrl+U)
  bool shipping_by_key = false;  // Ctrl+U: the method in place of the two check boxes
  std::uint8_t extended = 0;
  bool customer_codes = false;
  std::string label;
  // Null until `attached`, and not owned here. Code that may run before that tests it.
  rt::ui::DocumentLines* grid = nullptr;
  // The number of lines at the last refill.
  int lines = 0;
  // The total fields refer to this member, so `show_totals` assigns new values into it and the
  // object itself must stay in place.
  InvoiceTotals totals;
};

bool in_view(const InvoiceForm& st) { return st.request == Request::View; }

// Clears the buffer first, so that a missing or unknown customer never leaves the previous one's
// data in REL. False for customer 0, without a read.
bool fetch_relation() {
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  return VKF.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

bool relation_note() { return ovlogic::has_relation_note(VKF.RELATIE.value()); }

// The delivery address goes into the label only for a passing customer, whose own address it is;
// for the others 0 is passed.
void fill_label(InvoiceForm& st) {
  st.label = VKF.RELATIE.value() == 0
                 ? std::string()
                 : Ovlogic::GETADRESLABEL(VKF.RELATIE.value(), "T", st.party->passing() ? VKF.AFLEVERADRES.value() : 0, "");
}

void show_totals(InvoiceForm& st) { st.totals = invoice_totals(); }

// The lines come from the store again before the redraw, for use after something other than the
// grid has written them.
void reread(InvoiceForm& st) {
  if (st.grid != nullptr) st.grid->reread();
  if (st.window != nullptr) st.window->display();
}

void focus_lines(InvoiceForm& st) {
  if (st.window == nullptr) return;
  if (const rt::ui::ControlId id = st.window->find("?Regels"); id != 0) st.window->select(id);
  st.window->display();
}

// The selected line into REG's buffer as the store holds it; false when there is none.
bool fetch_selected(const InvoiceForm& st) { return st.grid != nullptr && st.grid->fetch_selected(); }

// Lets the user pick the address of a passing customer. Nothing on the invoice changes unless the
// list is completed.
void choose_one_time_address(InvoiceForm& st) {
  fetch_relation();
  // The list starts from the invoice's present customer and address.
  AFL.clear();
  AFL.RELATIE = VKF.RELATIE.value();
  AFL.NUMMER = VKF.AFLEVERADRES.value();
  if (ovlogic::call_window([] { SelectAfleveradres(1); }, Request::Select) == rt::ui::Response::Completed) {
    VKF.RELATIE = AFL.RELATIE.value();
    VKF.AFLEVERADRES = AFL.NUMMER.value();
    // The customer may have changed with the address, so his defaults are taken once the new
    // relation is in VKF.
    st.party->take();
  }
  fill_label(st);
  if (st.window != nullptr) st.window->display();
}

// The customer put in, as an invoice takes him: a debtor, in the user's own region when he is held
// to it.
std::string relation_refusal(const InvoiceForm& st) {
  // `fetch_relation` comes first because `relation_fits` judges the row in REL's buffer; an
  // unknown customer is refused without that test. The refusal carries no text of its own.
  const bool fits = fetch_relation() && ovlogic::relation_fits(ovlogic::party_row(REL), ovlogic::TradeSide::Sales, false,
                                                               st.own_only ? ovlogic::own_region() : std::string());
  return fits ? std::string() : std::string(rt::ui::refused_quietly);
}

// The customer's defaults. An invoice's shipping method and address are those of its packing
// slips: the customer does not bring them.
void take_relation(InvoiceForm& st) {
  // Expects the customer in REL's buffer, where `relation_refusal` has just put him. Only the
  // buffer of the invoice changes here; nothing is written to the store.
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Sales), ovlogic::TradeSide::Sales);
  VKF.BETALINGSCONDITIE = d.condition;
  VKF.VALUTA = d.currency;
  // The region does not come from the customer's defaults but from the salesperson's, cut to two
  // characters.
  VKF.RAYON = Ovlogic::GETRAYONVERKOPER().substr(0, 2);
  VKF.KORTING = d.discount;
  st.customer_codes = REL.ARTIKELCODEKLANTTONEN.value() != 0;
  // The customer's reminder opens by itself only when the setting asks for it and there is a note
  // to show.
  if (GLO::REMINDERRELATIEVERKOOP.load() != 0 && relation_note())
    Ovlogic::UPDATEMEMOSYSTEEM("REL", VKF.RELATIE.value());
}

// The rules of a refresh that change values: the currency's sign, the shipping costs of a
// changed method once the user agrees.
void refresh_values(InvoiceForm& st) {
  // This runs after every accepted field, so the comparison keeps the currency from being read
  // again when another field was changed.
  if (ovtrade::orders::trimmed(VKF.VALUTA) != st.previous_currency) {
    VAL.clear();
    VAL.CODE = ovtrade::orders::trimmed(VKF.VALUTA);
    // The sign follows the code. An unknown currency leaves the old sign, and is still remembered
    // below, so it is not looked up again at each field.
    if (Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok) VKF.MUNT = VAL.MUNT.get_text();
    st.previous_currency = ovtrade::orders::trimmed(VKF.VALUTA);
  }
  if (VKF.VERZENDWIJZE.value() != st.previous_method) {
    // An invoice with a number keeps its costs without a question. Otherwise the user decides,
    // with No as the default, because costs gathered from several packing slips would be replaced
    // by one new amount.
    if (VKF.NUMMER.value() == 0 &&
        ovlogic::ask({.title = "Bevestiging", .text = "Wilt u de verzendkosten opnieuw bepalen?|letop bij verzamelfacturen!",
                      .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                      .default_answer = rt::MessageAnswer::No})) {
      // The costs are based on the goods alone: with a total of 110 that includes 10 shipping, 100
      // is passed, so the present costs do not count towards the new ones.
      const ovlogic::ShippingCosts costs = ovlogic::unpack_shipping_costs(Ovlogic::GETVERZENDKOSTEN(
          VKF.RELATIE.value(), static_cast<std::uint8_t>(VKF.VERZENDWIJZE.value()),
          st.totals.total_excl - st.totals.shipping, Decimal(0)));
      VKF.VERZENDKOSTEN = costs.costs;
    }
    // Remembered after a No as well; otherwise the question would return at each following field.
    st.previous_method = static_cast<std::int32_t>(VKF.VERZENDWIJZE.value());
  }
}

// Works out each control's state afresh from the buffers, the rights and the selected line. It
// keeps nothing, so it may run as often as the form redraws.
std::vector<std::pair<std::string, ControlState>> states(const InvoiceForm& st) {
  const bool view = in_view(st);
  const bool numbered = VKF.NUMMER.value() != 0;
  const bool has_lines = st.grid != nullptr && st.grid->size() > 0;
  const bool has_relation = VKF.RELATIE.value() != 0;
  const bool is_periodic = periodic();
  bool on_slip = false, has_article = false;
  // Without a selected line both flags stay false, and the buttons that need a slip or an article
  // are disabled.
  if (st.grid != nullptr) (void)st.grid->peek_selected([&] {
    on_slip = REG.VERKOOPPAKBON.value() != 0;
    has_article = !ovtrade::orders::trimmed(REG.ARTIKEL).empty();
  });
  // Invoicing needs the right, an invoice that is not blocked and no number yet. The proforma
  // button follows the same rule.
  const bool may_finalise = !st.refused(right_finalise) && VKF.BLOKKADE.value() == 0 && !numbered;
  // Lines are priced for the customer and the currency, so both are fixed once there is a line. A
  // field that is still empty stays open, or it could never be filled in.
  const bool lines_fixed = has_lines;
  std::vector<std::pair<std::string, ControlState>> out = {
      {rt::ui::control_of(VKF.RELATIE), {.disabled = lines_fixed && has_relation}},
      {rt::ui::control_of(VKF.VALUTA), {.disabled = lines_fixed && !ovtrade::orders::trimmed(VKF.VALUTA).empty()}},
      {rt::ui::control_of(VKF.BETALINGSCONDITIE), {.disabled = view || st.refused(right_payment_condition)}},
      {rt::ui::control_of(VKF.KORTING), {.disabled = view || st.discount_locked}},
      {rt::ui::control_of(VKF.STATUS), {.hidden = !is_periodic, .disabled = view}},
      {rt::ui::control_of(VKF.BLOKKADE), {.hidden = is_periodic || st.shipping_by_key}},
      {"?LOC:TOONUITGEBREIDEOMSCHRIJVING", {.hidden = st.shipping_by_key}},
      {rt::ui::control_of(VKF.VERZENDWIJZE), {.hidden = !st.shipping_shown}},
      {"?BUTTON:REMINDER", {.hidden = !relation_note()}},
      {"?BUTTON:PAKBONINFO", {.disabled = !on_slip || !present(slip_info)}},
      {"?MENU:PAKBONINFO", {.disabled = !on_slip || !present(slip_info)}},
      {"?BUTTON:OVMINERAL", {.hidden = !numbered, .disabled = !numbered || !has_article || !present(nutrient_form)}},
      {"?BUTTON:MARKER", {.disabled = view}},
      {"?BUTTON:DOSSIER", {.disabled = !present(dossier_link)}},
      {"?BUTTON:OPENPOSTEN", {.disabled = !has_relation || st.refused(right_open_items) || !present(open_items)}},
      {"?BUTTON:OMZET", {.disabled = !has_relation || st.refused(right_turnover) || !present(turnover_graph)}},
      {"?BUTTON:HISTORIE", {.disabled = !has_relation || !present(sales_history)}},
      {"?BUTTON:PROFORMA", {.hidden = numbered, .disabled = view || !has_lines || !may_finalise || !present(copy_print)}},
      {"?BUTTON:FACTUREREN", {.hidden = numbered || is_periodic, .disabled = view || !has_lines || !may_finalise}},
      {"?BUTTON:AFDRUKKEN", {.hidden = !(numbered && view), .disabled = !present(copy_print)}},
  };
  // The surcharge's note beside the discount.
  out.push_back({"?LOC:TOESLAG", {.hidden = VKF.KORTING.value() >= 0}});
  return out;
}

// Puts the stored flag and dossier on their buttons. GETICON sets the flag's icon itself; when it
// returns 0 the grey one takes its place.
void show_icons(InvoiceForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  if (const rt::ui::ControlId id = w.find("?BUTTON:MARKER");
      id != 0 && Ovlogic::GETICON(static_cast<std::uint8_t>(VKF.MARKER.value()), "VKF", w, id) == 0)
    w.change(id).icon = no_flag;
  if (const rt::ui::ControlId id = w.find("?BUTTON:DOSSIER"); id != 0)
    w.change(id).icon =
        std::string("~Icons\\") + (VKF.PROJECT.value() != 0 ? "file_manager.ico" : "file_manager_close.ico");
}

// The line form on this thread, on the selected line or a new one; it writes the line itself.
void open_line_form(InvoiceForm& st, Request request) {
  // The line form is a separate procedure; without it, or before the grid is attached, the request
  // is dropped.
  if (!present(line_form) || st.grid == nullptr) return;
  (void)st.grid->line_form(request, [request] {
    // The line form prices for the invoice's currency.
    VAL.clear();
    // The currency row must be in VAL's buffer before the line form opens, and is fetched each
    // time because other code uses that buffer too.
    VAL.CODE = ovtrade::orders::trimmed(VKF.VALUTA);
    (void)Access::VALUTA->try_fetch(VAL.CodeKey);
    (void)ovlogic::call_window([] { (void)ovbase::call_procedure(line_form, {}); }, request);
  });
  if (st.window != nullptr) st.window->display();
}

// The grid's delete: a packing-slip or repair line is refused or, once the user agrees,
// detached from the invoice instead of deleted; an own line goes to the line form.
rt::ui::LineRemoval line_removal(const InvoiceForm& st) {
  using Removal = rt::ui::LineRemoval;
  // The line has to be in REG's buffer first: both the decision and the detaching below work on it
  // and are not given a line.
  if (!fetch_selected(st)) return {.kind = Removal::Kind::Refused};
  // The right to credit and the setting for lapsed slip lines decide, together with the line
  // itself, which of the three ways applies.
  switch (ovlogic::invoice_line_delete(st.refused(right_credit), GLO::PAKBONREGELSVERVALLEN.load() != 0)) {
    case LineDelete::Refused:
      return {.kind = Removal::Kind::Refused, .message = slip_line_refusal};
    case LineDelete::Detach:
      // After a No the detaching is not tried; the error appears only when the user agreed and the
      // write failed.
      if (ovlogic::ask({.title = "Verwijderen factuurregel", .text = slip_line_question,
                        .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                        .default_answer = rt::MessageAnswer::No}) &&
          !ovlogic::detach_invoice_line())
        ovlogic::tell({.title = "Fout", .text = "De factuurregel kan niet worden vastgelegd.",
                       .icon = rt::MessageIcon::Stop});
      // Also returned after a No or a failed write: the grid must not delete the line itself, and
      // rereading shows what the store really holds.
      return {.kind = Removal::Kind::Handled, .reread = true};
    case LineDelete::Form:
      break;
  }
  // An own line is left to the grid's normal way, which opens the line form with the Delete
  // request.
  return {};
}

// The column functions read REG's buffer, which holds the row being drawn, and some fetch a
// related row. They must not write anything or move to another line.
rt::ui::LineGrid line_grid(const std::shared_ptr<InvoiceForm>& st) {
  const auto right = rt::ui::Align::Right;
  const char* amounts = "@n-14`2b";
  return rt::ui::LineGrid{
      .name = "?Regels",
      .tab = "Algemeen",
      .lines = Access::REGEL,
      .relate = Relate::REGEL,
      .key = &REG.FactuurKey,
      .header_fields = {&VKF.ID},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .value = [] {
                 // A hidden line shows "n.a." in place of its number; others show the number
                 // without decimals, so 3.00 becomes 3.
                 return REG.VERBERGEN.value() != 0 ? std::string("n.a.")
                                                   : REG.VERKOOPPAKBONREGEL.value().truncate(0).to_string();
               }, .width = 20},
              {.name = "Artikelcode", .title = "Artikelcode", .field = &REG.ARTIKEL, .width = 60,
               .tooltip = [st] {
                 // The customer's own article code, for a customer who wants it shown; for others
                 // the tooltip is empty.
                 return st->customer_codes ? Ovlogic::GETARTIKELRELATIE(VKF.RELATIE.value(), ovtrade::orders::trimmed(REG.ARTIKEL))
                                           : std::string();
               }},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &REG.OMSCHRIJVING,
               .second_line = [st] { return st->extended != 0 ? ovtrade::orders::trimmed(REG.OMSCHRIJVINGUITGEBREID.str()) : std::string(); },
               .width = 160},
              {.name = "Aantal", .title = "Aantal",
               .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()); }, .width = 40, .align = right},
              {.name = "Eenheid", .title = "", .field = &REG.EENHEID, .width = 18},
              {.name = "Prijs", .title = "Prijs", .field = &REG.PRIJS, .width = 56, .picture = "@n-13`2b", .align = right},
              {.name = "Korting", .title = "Korting",
               .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%"); }, .width = 32, .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &REG.BEDRAG, .width = 56, .picture = amounts, .align = right},
              {.name = "BTW", .title = "BTW", .value = [] {
                 // Stays empty until a percentage is found, so that a posted 0 percent is told
                 // apart from none.
                 std::optional<Decimal> p;
                 // A numbered invoice shows the percentage it was posted at.
                 if (VKF.NUMMER.value() != 0) {
                   // The posted VAT is held per invoice and VAT code, so both parts of the key are
                   // set.
                   VKB.clear();
                   VKB.FACTUUR = VKF.ID.value();
                   VKB.BTWCODE = REG.BTWCODE.value();
                   if (Access::VERKOOPFACTUURBTW->try_fetch(VKB.FactuurKey) == Status::Ok) p = VKB.PERCENTAGE.value();
                 }
                 // An open invoice, or a numbered one without a posted row for this code, takes
                 // the percentage that belongs to the code. If that is missing too, 0 is shown.
                 if (!p) p = ovlogic::vat_percentage(static_cast<std::int16_t>(REG.BTWCODE.value()));
                 return Ovlogic::DECIMAALNAARSTRING(p ? *p : Decimal(0), "%");
               }, .width = 26, .align = right},
              {.name = "Opbrengstrekening", .title = "Opbrengstrekening", .value = [] {
                 // Without an account the cell stays empty and no read is done.
                 if (REG.REKENING.value() == 0) return std::string();
                 SCH.clear();
                 SCH.NUMMER = REG.REKENING.value();
                 return Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok ? ovtrade::orders::trimmed(SCH.NAAM) : std::string();
               }, .width = 70},
              {.name = "Order", .title = "Order", .field = &REG.VERKOOPORDER, .width = 40, .picture = "@n_10b"},
              {.name = "Pakbon", .title = "Pakbon", .field = &REG.VERKOOPPAKBON, .width = 40, .picture = "@n_10b"},
              {.name = "Datum", .title = "Datum", .value = [] {
                 // Date 0 means no date and gives an empty cell instead of a formatted one.
                 return REG.MAGAZIJNDATUM.get_int() == 0 ? std::string()
                                                         : rt::format("@d6-", Decimal(REG.MAGAZIJNDATUM.get_int()));
               }, .width = 44},
          },
      .band = rt::ui::stripe_colour,
      .renumber = [st](rt::ui::DocumentLines& lines) {
        // Makes room at the selected line by moving line numbers; a view, or a grid without a
        // valid selection, has nothing to move.
        if (in_view(*st) || lines.selected() < 0 || lines.selected() >= lines.size()) return;
        // Brings the selected row into REG's buffer, which the slip test and the line number below
        // are read from.
        lines.load(lines.selected());
        // At a packing-slip line nothing is renumbered.
        if (REG.VERKOOPPAKBON.value() != 0) return;
        if (!ovlogic::make_room_in_invoice(VKF.ID.value(), REG.VERKOOPPAKBONREGEL.value()))
          ovlogic::tell({.title = "Fout", .text = "De factuurregels kunnen niet worden vastgelegd.",
                         .icon = rt::MessageIcon::Stop});
        // The numbers have changed in the store, not in the grid, so the lines are read again,
        // also after a failure.
        reread(*st);
      },
      .stored = true,
      .removing = [st](rt::ui::DocumentLines&) { return line_removal(*st); },
  };
}

std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<InvoiceForm>& st) {
  // The label and the check for long descriptions are bound to members of this object, so it must
  // live as long as the form; the callbacks that hold `st` see to that.
  InvoiceForm& s = *st;
  // A surcharge is a negative discount, so this setting decides whether the discount field accepts
  // values below 0.
  const bool surcharges = GLO::ORDERTOESLAGTOESTAAN.load() == 1;
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::lookup({.prompt = "Klant:", .field = &VKF.RELATIE, .width = 10,
                              .picture = Ovlogic::SETRELATIENUMMERSTRING(),
                              .tooltip = "Geef hier een geldig klantnummer op"},
                             {.argument = "K", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7), .blank_allowed = false,
                              .button_tip = "Selecteer een klant (F7)"}));
  f.back().read_only_in_view = true;
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:ADRESLABEL", .value = rt::ui::bind(s.label)});
  // An address number counts only within its customer: the key is filled with VKF:RELATIE first,
  // so the same number of another customer is not found.
  f.push_back(rt::ui::lookup({.prompt = "Afleveradres:", .field = &VKF.AFLEVERADRES, .width = 7, .picture = "@n_6b",
                              .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"},
                             {.other = Access::AFLEVERADRES, .key = &AFL.RelatieKey,
                              .list_with = ovpick::select_afleveradres, .argument = "0",
                              .key_before = {&VKF.RELATIE}}));
  // The party block names this button in `choose_address`, so both names must change together.
  f.push_back({.kind = Kind::Button, .prompt = "Eenmalige debiteur", .name = "?CALLLOOKUP:EENMALIGEDEBITEUR",
               .accepted = [st] { choose_one_time_address(*st); }, .same_line = true});
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &VKF.VALUTA, .width = 5,
                              .tooltip = "Geef hier een geldige valutasoort op"}));
  f.push_back(rt::ui::lookup({.prompt = "Rayon / &verkoper:", .field = &VKF.RAYON, .width = 4}));
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &VKF.BETALINGSCONDITIE, .width = 4,
                              .tooltip = "Geef hier een geldige betalingsconditie op"},
                             {.argument = "V"}));
  // With surcharges allowed the range is -99 to 100 and the picture has room for the sign;
  // otherwise it starts at 0. A value of -5 also brings up the surcharge note through `states`.
  f.push_back({.kind = Kind::Spin, .prompt = "Korting:", .field = &VKF.KORTING, .width = 6,
               .picture = surcharges ? "@n-4~%~b" : "@n4~%~b", .low = surcharges ? -99 : 0, .high = 100,
               .tooltip = "Geef hier de factuurkorting op", .history = true, .read_only_in_view = true});
  // A fixed text: whether it is seen is decided in `states`, and anything written to it is
  // ignored.
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:TOESLAG",
               .value = rt::ui::bind([] { return std::string("= toeslag !"); }, [](std::string_view) { return true; }),
               .same_line = true});
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &VKF.REFERENTIE, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Opmerking:", .field = &VKF.OPMERKING, .width = 30}));
  f.back().new_column = false;
  f.push_back(rt::ui::check({.prompt = "Factuur blokkeren voor verwerking", .field = &VKF.BLOKKADE}));
  f.back().new_column = true;
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &VKF.VERZENDWIJZE, .width = 4}));
  f.push_back(rt::ui::entry({.prompt = "Verzendkosten:", .field = &VKF.VERZENDKOSTEN, .width = 10,
                             .picture = "@n-10`2b"}));
  // The list stores the status itself: "Maand" writes 5 and "Jaar" 7. `states` shows it for
  // periodic invoices only, so that an ordinary invoice does not become a template here.
  f.push_back({.kind = Kind::DropList, .prompt = "Periodiek:", .field = &VKF.STATUS, .width = 10,
               .choices = "Week|#4|Maand|#5|Kwartaal|#6|Jaar|#7", .history = true});
  f.push_back({.kind = Kind::Check, .prompt = "Uitgebreide omschrijving tonen", .name = "?LOC:TOONUITGEBREIDEOMSCHRIJVING",
               .value = rt::ui::bind(s.extended), .accepted = [st] {
                 // The choice is kept outside the form, and `attached` reads it back the next
                 // time.
                 Ovlogic::keep_extended_description_choice(st->extended);
                 // The second line of the description column depends on this choice, so the rows
                 // are built again.
                 reread(*st);
                 focus_lines(*st);
               }});
  // It changes only what is shown, so it can be used on a numbered invoice too.
  f.back().in_view = true;
  return f;
}

// The focus goes back to the lines after each of them, where the user goes on.
rt::ui::FormButton form_button(const char* name, const char* text, const char* tip, std::function<void()> action,
                               const char* icon = "", bool changes = false) {
  // `changes` must be true for an action that alters VKF's buffer, so that the form treats the
  // record as changed.
  return {.name = name, .text = text, .tooltip = tip, .action = std::move(action), .icon = icon,
          .changes_record = changes, .focus_after = "?Regels"};
}

// The side windows: on threads of their own, the form goes on at once.
void start_side(const char* procedure, std::vector<std::string> arguments) {
  // The other thread cannot use this thread's buffers, so all it needs is passed along as text.
  ovbase::start_procedure(procedure, std::move(arguments));
}

// Looks at the selected line only in passing; without one the article is empty and the history
// gets the customer alone.
std::string selected_article(const InvoiceForm& st) {
  std::string out;
  if (st.grid != nullptr) (void)st.grid->peek_selected([&out] { out = ovtrade::orders::trimmed(REG.ARTIKEL); });
  return out;
}

std::vector<rt::ui::FormButton> buttons(const std::shared_ptr<InvoiceForm>& st) {
  // A plain pointer is enough here, since other callbacks of the same form hold the shared one and
  // keep the object alive.
  InvoiceForm* s = st.get();
  return {
      form_button("?BUTTON:REMINDER", "", "Aan klant gerelateerde herinnering",
                  [] { Ovlogic::UPDATEMEMOSYSTEEM("REL", VKF.RELATIE.value()); }, "Icons\\bell.ico"),
      form_button("?BUTTON:MARKER", "", "Markeer factuur met een vlag", [s] {
        if (s->window == nullptr) return;
        rt::ui::Window& w = *s->window;
        const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
        // The flag goes in with 100 added, so 3 is passed as 103, where `show_icons` passes the
        // plain 3. What comes back is stored as the new flag.
        VKF.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(VKF.MARKER.value() + 100), "VKF", w, id);
        // Flag 0 has no icon of its own, so the grey one is put back.
        if (VKF.MARKER.value() == 0) w.change(id).icon = no_flag;
      }, no_flag, true),
      form_button("?BUTTON:MEMO", "Notitie", "Bewerk notitie", [] { Ovlogic::UPDATEMEMOSYSTEEM("VKF", VKF.ID.value()); },
                  "Icons\\note.ico"),
      form_button("?BUTTON:DOSSIER", "Dossier", "Documentbeheer", [s] {
        const rt::ui::Result linked = ovbase::call_procedure(
            dossier_link, {"VKF", std::to_string(VKF.PROJECT.value()), std::to_string(VKF.NUMMER.value()), "0"});
        // An empty answer leaves the present dossier as it is; otherwise the returned number
        // replaces it.
        if (!linked.empty()) VKF.PROJECT = linked.as_long();
        show_icons(*s);
      }, "~Icons\\file_manager_close.ico"),
      form_button("?BUTTON:OPENPOSTEN", "Openposten", "Toon openstaande posten van klant", [] {
        start_side(open_items, {std::to_string(VKF.RELATIE.value()), std::to_string(GLO::BOEKINGSDATUM.load()), ""});
      }, "Icons\\coins_green.ico"),
      form_button("?BUTTON:OMZET", "Omzet", "Toon omzet in grafiek van klant",
                  [] { start_side(turnover_graph, {std::to_string(VKF.RELATIE.value()), "", ""}); }, "Icons\\chart_bar.ico"),
      {.name = "?BUTTON:HISTORIE", .text = "Historie", .tooltip = "Toon verkoop historie (F3)",
       .key = rt::ui::plain(rt::ui::KeyCode::F3), .action = [s] {
         start_side(sales_history, {std::to_string(VKF.RELATIE.value()), selected_article(*s)});
       }, .icon = "Icons\\database_go.ico", .focus_after = "?Regels"},
      // The proforma works its figures out from the header and the lines itself.
      form_button("?BUTTON:PROFORMA", "Proforma", "Proforma factuur afdrukken",
                  [] { (void)ovbase::call_procedure(copy_print, {std::to_string(VKF.ID.value())}); }, "Icons\\printer.ico"),
      // The invoice list processes the invoice once the form closed on this save.
      {.name = "?BUTTON:FACTUREREN", .text = "Factureren", .tooltip = "Factuur verwerken en afdrukken",
       .icon = "Icons\\page_go.ico", .changes_record = true, .saves_and_closes = true,
       .flag = [](bool stored) { GLO::STARTPROCESS = stored ? 1 : 0; }},
      form_button("?BUTTON:AFDRUKKEN", "Afdrukken", "Kopie factuur afdrukken",
                  [] { (void)ovbase::call_procedure(copy_print, {std::to_string(VKF.ID.value())}); }, "Icons\\printer.ico"),
  };
}

}  // namespace

// Expects the invoice in VKF's buffer already, since the request, the captions and the view rule
// are taken from it.
rt::ui::DocumentDecl invoice_document(const rt::ui::Call& call, std::uint8_t status) {
  (void)status;
  // All callbacks below share this one object; it lives as long as one of them holds it.
  auto st = std::make_shared<InvoiceForm>();
  // A numbered invoice runs as a view (FormDecl::view_only below).
  st->request = VKF.NUMMER.value() != 0 && call.request == Request::Change ? Request::View : call.request;
  // Captures a copy of the call, because the rights are asked for long after this function has
  // returned.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  st->own_only = GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
  st->one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load()));

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateVerkoopFactuur";
  f.access = Access::VERKOOPFACTUUR;
  f.relate = Relate::VERKOOPFACTUUR;
  f.captions = {invoice_caption(Request::View), invoice_caption(Request::Insert), invoice_caption(Request::Change)};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st)}};
  f.buttons = buttons(st);
  f.keep_placement = true;
  using rt::ui::modifier::Ctrl;
  using rt::ui::modifier::Shift;
  f.hot_keys = {
      {.key = {rt::ui::letter('U'), Ctrl}, .action = [st] {
         // Without a method there is nothing to show. With one, both flags are set: `states`
         // brings up the method and hides the two check boxes in whose place it comes, until the
         // form closes.
         if (VKF.VERZENDWIJZE.value() == 0) return;
         st->shipping_shown = true;
         st->shipping_by_key = true;
         if (st->window != nullptr) st->window->display();
       }},
      {.key = {rt::ui::letter('D'), Ctrl | Shift}, .action = [st] {
         // Nothing happens without a linked dossier or without the procedure that unlinks it.
         if (VKF.PROJECT.value() == 0 || !present(dossier_unlink)) return;
         // The unlink asks and answers the dossier number left: 0 once the user agreed.
         const rt::ui::Result left = ovbase::call_procedure(dossier_unlink, {std::to_string(VKF.PROJECT.value())});
         // An empty answer keeps the link; 0 is an answer and removes it.
         if (!left.empty()) VKF.PROJECT = left.as_long();
         show_icons(*st);
       }},
  };
  // The window is kept before anything else, since `show_icons` needs it. An invoice that has a
  // customer starts in its lines, one without starts at the customer field.
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    w.select(w.id_of(VKF.RELATIE.value() != 0 ? "?Regels" : "?VKF:RELATIE"));
    show_icons(*st);
  };
  f.on_open = [st] {
    // The setting locks the discount only while it is 0: an invoice that already has one can still
    // have it changed.
    st->discount_locked = admin_setting("GeenOrderFactuurKorting") == "1" && VKF.KORTING.value() == 0;
    // The starting values are those of the invoice itself, so the first accepted field does not
    // set off a currency lookup or the question about shipping costs.
    st->previous_currency = ovtrade::orders::trimmed(VKF.VALUTA);
    st->previous_method = static_cast<std::int32_t>(VKF.VERZENDWIJZE.value());
    // Costs without a method would otherwise give no hint of the method field, so it is shown from
    // the start.
    st->shipping_shown = !VKF.VERZENDKOSTEN.value().is_zero() && VKF.VERZENDWIJZE.value() == 0;
    // Also leaves the customer in REL's buffer. Without a known customer the article tooltips stay
    // empty.
    st->customer_codes = fetch_relation() && REL.ARTIKELCODEKLANTTONEN.value() != 0;
  };
  // The delivery address is not handled by the party block's own steps, so its label is renewed
  // here; the value rules then run for every field.
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    if (&field == &VKF.AFLEVERADRES) fill_label(*st);
    refresh_values(*st);
    if (st->window != nullptr) st->window->display();
  };
  f.control_states = [st] { return states(*st); };
  // A debtor's defaults; the passing customers' relation asks for its customer at once.
  rt::ui::PartyBlock party = ovlogic::party_block(ovlogic::TradeSide::Sales, VKF.RELATIE, VKF.BETALINGSCONDITIE);
  // These functions take a plain pointer on purpose: the party they become part of is stored in
  // `st->party`, and a shared pointer back to `st` would keep the two alive for ever.
  party.fits = [s = st.get()] { return relation_refusal(*s); };
  // Depends on REL's buffer as `fits` left it, so the customer must have been tested before his
  // defaults are taken.
  party.take = [s = st.get()] { take_relation(*s); };
  party.settled = [s = st.get()](bool) { fill_label(*s); };
  party.passing = [s = st.get()] { return std::int64_t{s->one_time_debtor}; };
  party.choose_address = "?CALLLOOKUP:EENMALIGEDEBITEUR";
  party.address = &VKF.AFLEVERADRES;
  party.viewing = [s = st.get()] { return in_view(*s); };
  party.opened = [s = st.get()](bool) { fill_label(*s); };
  // `fill_label` and `choose_one_time_address` use the party without a test, so it has to be set
  // before the form opens.
  st->party = rt::ui::add_party_block(f, std::move(party));
  // A numbered invoice is only looked at, whatever was asked.
  f.view_only = [] { return VKF.NUMMER.value() != 0; };
  // Read again once reserved, so that a stale buffer is never written back.
  ovlogic::reserve_document(f, "VKF", VKF.ID, &VKF.IDkey);
  // A new invoice with lines asks before it is given up.
  f.save_pending = [st] { return st->is_new && st->lines > 0; };

  d.grid = line_grid(st);
  // The totals follow the header's discount, costs, method and customer at once.
  d.refill_after = {&VKF.KORTING, &VKF.VERZENDKOSTEN, &VKF.VERZENDWIJZE, &VKF.RELATIE, &VKF.VALUTA};
  // From here on the grid can be used; before this, `states` and the other helpers take the
  // invoice as having no lines.
  d.attached = [st](rt::ui::DocumentLines& lines) {
    st->grid = &lines;
    st->extended = Ovlogic::extended_description_choice();
  };
  // Runs after the lines were read and after a change of a field in `refill_after`, so count and
  // totals are renewed together.
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    st->lines = lines.size();
    show_totals(*st);
  };
  const auto figure = [](const char* name, const char* prompt, std::shared_ptr<rt::ui::Binding> value) {
    return rt::ui::TotalField{.name = name, .prompt = prompt, .value = std::move(value), .width = 60,
                              .group = "?GROEP:TOTAAL", .group_text = "Totaal"};
  };
  // A reference into `st`: the figures are read when they are drawn, so a refill needs only new
  // values in `totals`.
  const InvoiceTotals& t = st->totals;
  const char* money = "@n-14`2";
  d.totals = {
      figure("?LOC:SUBTOTAAL", "Subtotaal:", rt::ui::figure_of(t.subtotal, money)),
      // Shown as the amount it adds: negative for a discount, positive for a surcharge.
      figure("?LOC:KORTING", "Korting:", rt::ui::figure_of([&t] { return -t.discount; }, money)),
      figure("?LOC:TOTAALEXCLUSIEF", "Totaal excl. BTW:", rt::ui::figure_of(t.total_excl, money)),
      figure("?LOC:VERZENDKOSTEN", "Verzendkosten:", rt::ui::figure_of(t.shipping, money)),
      figure("?LOC:BTWTOTAAL", "BTW:", rt::ui::figure_of(t.vat, money)),
      figure("?LOC:TOTAALINCLUSIEF", "Totaal inclusief BTW:", rt::ui::figure_of(t.total_incl, money)),
  };
  // Captures `d` by reference, so it may only be used before this function returns and must not be
  // stored in a callback.
  const auto grid_button = [&d](const char* name, const char* text, const char* tip, std::function<void()> action,
                                bool in_view, const char* menu) {
    d.grid.buttons.push_back(
        {.name = name, .text = text, .tooltip = tip, .action = std::move(action), .in_view = in_view, .menu_text = menu});
  };
  // The order and slip numbers are read from the line as stored; without a selected line only the
  // focus moves.
  grid_button("?BUTTON:PAKBONINFO", "Pakbon info", "", [st] {
    if (fetch_selected(*st))
      (void)ovbase::call_procedure(slip_info, {std::to_string(REG.VERKOOPORDER.value()),
                                               std::to_string(REG.VERKOOPPAKBON.value())});
    focus_lines(*st);
  }, true, "");
  // A line is added for the customer and currency it is priced for; a packing-slip line is
  // refused or detached without the line form.
  d.grid.line_form = {.open = [st](Request r) { open_line_form(*st, r); }, .there = [] { return present(line_form); },
                      .insertable = [] { return VKF.RELATIE.value() != 0 && !ovtrade::orders::trimmed(VKF.VALUTA).empty(); },
                      .any_line = true};
  // The order matters: Delete comes last, and the next statement marks the last button as the one
  // that removes.
  for (const Request r : {Request::View, Request::Insert, Request::Change, Request::Delete})
    d.grid.buttons.push_back(rt::ui::line_button(r));
  d.grid.buttons.back().removes = true;
  // The nutrient form works on the buffers, so the line and its customer are fetched first. It
  // writes outside the grid, hence the reread.
  grid_button("?BUTTON:OVMINERAL", "Ovmineral", "Ovmineral informatie bewerken", [st] {
    if (!fetch_selected(*st)) return;
    (void)fetch_relation();
    (void)ovlogic::call_window([] { (void)ovbase::call_procedure(nutrient_form, {}); }, Request::Change);
    reread(*st);
  }, true, "Ovmineral");
  // In the menu after the nutrient item, as the buttons' order gives it.
  grid_button("?MENU:PAKBONINFO", "Pakbon info", "", [st] {
    if (fetch_selected(*st))
      (void)ovbase::call_procedure(slip_info, {std::to_string(REG.VERKOOPORDER.value()),
                                               std::to_string(REG.VERKOOPPAKBON.value())});
    focus_lines(*st);
  }, true, "Pakbon info");
  // Applies to the button added last, so it must follow the menu item directly; any button put in
  // between would disappear from the form.
  d.grid.buttons.back().menu_only = true;
  st->is_new = false;
  return d;
}

}  // namespace ovtrade::invoicing

// Opens the tables that the form and its column functions read, then runs the form. A new invoice
// is created with `status`, and is taken away again through `discard` when it is given up.
void UpdateVerkoopFactuur(std::uint8_t status) {
  using namespace ovtrade::invoicing;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPFACTUUR, Relate::REGEL, Relate::RELATIE, Relate::AFLEVERADRES,
                       Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VALUTA, Relate::MEMOSYSTEEM,
                       Relate::ARTIKEL, Relate::BTWCODE, Relate::SCHEMA, Relate::VERKOOPFACTUURBTW, Relate::GROEP,
                       Relate::RAYON},
                      Ovtrade::settings(), [status](const rt::ui::Call& call) {
    // The ID of the new invoice, shared by the steps below; 0 until `create` has succeeded.
    const auto made = std::make_shared<std::int32_t>(0);
    return rt::ui::run_document(
        rt::ui::StoredAtOnce{
            .create = [status, made] {
              // An empty text means success. On failure the message goes back to the caller and
              // `made` is 0.
              const ovlogic::Outcome<std::int32_t> id = insert_new_invoice(status);
              *made = id ? *id : 0;
              return id ? std::string() : id.message;
            },
            // The form turns a numbered invoice into a view itself.
            .declare = [status, made](const rt::ui::Call& c) -> std::optional<rt::ui::DocumentDecl> {
              rt::ui::DocumentDecl d = invoice_document(c, status);
              const bool is_new = c.request == Request::Insert;
              // Set after `invoice_document`, so it takes the place of the rule made there. It
              // counts the lines in the store under the new ID, and a new invoice without lines
              // can be closed without a question.
              d.header.save_pending = [is_new, made] { return is_new && invoice_line_count(*made) > 0; };
              return d;
            },
            .closed = [](Response answer) {
              // The "Factureren" button sets this flag when the save succeeded. Any other ending
              // clears it, so the invoice list does not process an invoice whose form was
              // cancelled.
              if (answer != Response::Completed) GLO::STARTPROCESS = 0;
            },
            .discard = [made] {
              // Removes the invoice that `create` stored; a text is returned only when that fails.
              return discard_invoice(*made) ? std::string() : "De nieuwe factuur kan niet worden verwijderd.";
            },
        },
        call);
  });
}
