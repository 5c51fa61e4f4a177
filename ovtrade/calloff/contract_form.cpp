/*
 * Declares the form on which a sales call-off contract and its lines are entered, viewed and
 * changed. UpdateVerkoopAfroepContract runs the declaration that contract_document builds, and the
 * callbacks in it share one ContractForm. That state gets its window and grid only once the form
 * calls back, which is why many helpers test them for null. Edited lines stay in the grid until
 * the contract is saved. The form, the grid and the helpers work on the same record buffers, so
 * several helpers that borrow VAR or REG clone the buffer first and put it back afterwards.
 */
#include "ovtrade/calloff/contract_form.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/call_off.h"
#include "ovlogic/documents.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "ovpick/afleveradres.h"
#include "ovpick/persoon.h"
#include "ovpick/relatie.h"
#include "ovtrade/calloff/contract_line_form.h"
#include "ovtrade/calloff/contract_print.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/kept_document.h"
#include "runtime/ui/kit/party.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

namespace contract_doc {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

constexpr std::int16_t right_own_territory = 257, right_turnover = 214, right_open_items = 162;
// These procedures are started by name. states() asks has_procedure for each, so a button stays
// disabled where its procedure is absent.
constexpr std::string_view open_items = ovlogic::procedures::BrowseOpenposten;
constexpr std::string_view turnover_graph = ovlogic::procedures::WindowGrafiekOmzet;
constexpr std::string_view sales_history = ovlogic::procedures::BrowseArtikelVerkopen;
constexpr std::string_view stock_info = ovlogic::procedures::BrowseVoorraadInfo;

// The state of one open form. The grid and window are borrowed from the form and may not be
// deleted here; the document copies are owned and go when this object goes.
struct ContractForm {
  Request request = Request::None;
  std::function<bool(std::int16_t)> refused;
  std::shared_ptr<rt::ui::Party> party;  // the customer and his defaults
  // The delivery address the label was last built for; follow_address compares against it.
  std::int32_t saved_address = 0;
  std::string label, total;
  // The number of lines at the last refill, from which states() decides what is locked.
  int lines = 0;
  std::uint8_t show_deliveries = 0;  // "Toon leveringen"
  int shown_line = -1;               // the contract line whose deliveries the list holds
  bool unsaved = false;              // a line entered or removed since the contract was read
  std::unique_ptr<rt::ui::DocumentCopies> copies;  // of the kept document, opened from the form
  rt::ui::DocumentLines* grid = nullptr;
  rt::ui::Window* window = nullptr;
};

bool in_view(const ContractForm& st) { return st.request == Request::View; }
// Gives the control name by which states() and before_show address a field: a field named RELATIE
// becomes "?VAC:RELATIE".
std::string control_of(const rt::FieldBase& f) { return "?VAC:" + std::string(f.name()); }
// The label depends on both the customer and the delivery address, so it has to be filled again
// after either one changes.
void fill_label(ContractForm& st) {
  st.label = VAC.RELATIE.value() == 0
                 ? std::string()
                 : Ovlogic::GETADRESLABEL(VAC.RELATIE.value(), "T", VAC.AFLEVERADRES.value(), "");
}

// The selected line into VAR's buffer, as the grid read it.
bool load_selected(const ContractForm& st) {
  // Without a valid selection VAR is left as it was, so a caller must test the result before it
  // uses the buffer.
  if (st.grid == nullptr || st.grid->selected() < 0 || st.grid->selected() >= st.grid->size()) return false;
  st.grid->load(st.grid->selected());
  return true;
}

// VAR is put back because this runs while the control states are worked out, when the buffer may
// be in use for something else. No selection gives an empty text.
std::string selected_article(const ContractForm& st) {
  const std::unique_ptr<rt::Record> keep = VAR.clone();
  const std::string out = load_selected(st) ? rt::rtrimmed(VAR.ARTIKEL) : std::string();
  VAR.copy_from(*keep);
  return out;
}

void focus_lines(ContractForm& st) {
  if (st.window != nullptr) st.window->select(st.window->id_of("?Regels"));
}

// The address label when the delivery address changed (the party block follows the customer).
void follow_address(ContractForm& st) {
  if (VAC.AFLEVERADRES.value() != st.saved_address) {
    fill_label(st);
    st.saved_address = VAC.AFLEVERADRES.value();
  }
  // Contact persons are chosen per customer, so one cannot stay behind when the customer is
  // emptied.
  if (VAC.RELATIE.value() == 0) VAC.PERSOON = 0;
}

// The customer put in, as a contract takes him: a debtor.
std::string customer_refusal() {
  // A customer who is found stays in REL, and take_customer_defaults works from that buffer. An
  // empty answer means the customer is accepted.
  REL.clear();
  REL.NUMMER = VAC.RELATIE.value();
  const bool fits = VAC.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok &&
                    ovlogic::relation_fits(ovlogic::party_row(REL), ovlogic::TradeSide::Sales, false, {});
  return fits ? std::string() : std::string(rt::ui::refused_quietly);
}

// The position after the highest of the lines the form holds.
std::int16_t next_held_position(const ContractForm& st) {
  // Goes through the grid and not the table, because lines entered but not yet saved take up
  // positions too. Positions 1, 2 and 5 give 6, so gaps are not filled; an empty grid gives 1.
  std::int16_t highest = 0;
  if (st.grid != nullptr)
    st.grid->for_each([&highest] { highest = std::max(highest, static_cast<std::int16_t>(VAR.POSITIE.value())); });
  return static_cast<std::int16_t>(highest + 1);
}

// The line form on this thread, on the selected line or a new one. The form keeps what it
// answered and stores it with the contract, in one transaction.
void open_line_form(ContractForm& st, Request request) {
  if (st.grid == nullptr) return;
  // Taken before the line form runs, so that the answer goes back to the line it was opened on.
  const int at = st.grid->selected();
  if (request == Request::Insert) {
    // Clearing first keeps the values of the line last loaded out of the new one; only the
    // contract number is filled in.
    VAR.clear();
    VAR.CONTACT = VAC.NUMMER.value();
  } else if (!load_selected(st)) {
    return;
  }
  // Has to be a named object that lives through the call below, so that the line form can ask for
  // a position that is free among the lines held here.
  const ovtrade::calloff::HeldPositions held([&st] { return next_held_position(st); });
  // A viewed line is not stored back, whatever the line form answers.
  const bool kept = ovlogic::call_window(UpdateVerkoopAfroepRegel, request) == rt::ui::Response::Completed &&
                    request != Request::View;
  // The line form leaves its answer in VAR, and both add() and store() work from that buffer, so
  // nothing may load another line in between.
  if (kept && request == Request::Insert) {
    st.grid->add();
  } else if (kept) {
    st.grid->store(at);
    st.grid->reread();
  }
  // Once set, the mark stays: cancelling a later edit must not undo what an earlier one recorded,
  // since it holds back the print button.
  st.unsaved = st.unsaved || kept;
  focus_lines(st);
}

// A line that order lines call off stays: they keep its ID.
rt::ui::LineRemoval keep_called_off() {
  // A line with ID 0 has no ID yet that an order line could refer to, so it can go without a
  // search.
  if (VAR.ID.value() == 0) return {};
  const std::unique_ptr<rt::Record> keep = REG.clone();
  rt::View view(*Access::REGEL);
  view.order(&REG.AfroepKey);
  REG.clear();
  REG.AFROEPCONTRACT = VAR.ID.value();
  // The range is taken on the first key field, so REG must hold the contract line's ID before this
  // call.
  view.range(1);
  // One row is enough to know. Here an order line of any kind counts, also one that deliveries_of
  // would leave out, because it refers to the ID all the same.
  const bool called = view.open() == Status::Ok && view.first(1) == Status::Ok && view.size() > 0;
  view.close();
  REG.copy_from(*keep);
  if (!called) return {};
  return {.kind = rt::ui::LineRemoval::Kind::Refused,
          .message = "Deze contractregel kan niet worden verwijderd: er zijn orderregels die erop afroepen."};
}

// The order lines that call off the selected contract line: those delivered on a packing slip
// and those not on one yet.
std::vector<rt::ui::ListRow> deliveries_of(std::uint16_t line) {
  std::vector<rt::ui::ListRow> rows;
  if (line == 0) return rows;
  rt::View view(*Access::REGEL);
  view.order(&REG.AfroepKey);
  // REG serves as the key buffer and is not put back here; follow_deliveries clones and restores
  // it around the call.
  REG.clear();
  REG.AFROEPCONTRACT = line;
  view.range(1);
  if (view.open() != Status::Ok) return rows;
  // Rows are read 200 at a time, and a page that is not full is the last. With 450 order lines the
  // reads give 200, 200 and 50; with exactly 400 a third read finds nothing and ends the loop.
  constexpr int page = 200;
  Status read = view.first(page);
  while (read == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      // The view runs over Access::REGEL, so its rows are REGEL records, which is what the cast
      // relies on.
      const auto& r = static_cast<const REGEL&>(view.row(i));
      if (!ovlogic::call_off_counts(r.GELEVERD.value(), static_cast<std::int32_t>(r.VERKOOPPAKBON.value()))) continue;
      const rt::DateNum date = static_cast<rt::DateNum>(r.MAGAZIJNDATUM);
      // The cells must keep the order of the columns declared for "?Leveringen" in
      // contract_document: quantity, order, packing slip, date. A slip or date of 0 is shown as
      // blank.
      rows.push_back({.cells = {{.text = Ovlogic::DECIMAALNAARSTRING(r.GELEVERD.value())},
                                {.text = std::to_string(r.VERKOOPORDER.value())},
                                {.text = r.VERKOOPPAKBON.value() != 0 ? std::to_string(r.VERKOOPPAKBON.value()) : ""},
                                {.text = date != 0 ? rt::format("@d6-", Decimal(date)) : ""}}});
    }
    if (view.size() < page) break;
    // Goes on from the position of the last row read, so no row is skipped or read twice between
    // pages.
    read = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return rows;
}

// The deliveries list follows the selected line while it is shown.
void follow_deliveries(ContractForm& st) {
  if (st.window == nullptr || st.show_deliveries == 0) return;
  std::uint16_t line = 0;
  if (st.grid != nullptr && st.grid->selected() >= 0 && st.grid->selected() < st.grid->size()) {
    const std::unique_ptr<rt::Record> keep = VAR.clone();
    st.grid->load(st.grid->selected());
    line = static_cast<std::uint16_t>(VAR.ID.value());
    VAR.copy_from(*keep);
  }
  // Saves reading the order lines again while the same line stays selected. No selection and a
  // line without an ID both come here as 0 and give an empty list. The start value -1 equals no
  // 16-bit ID, so the first call fills the list.
  if (static_cast<int>(line) == st.shown_line) return;
  st.shown_line = line;
  const std::unique_ptr<rt::Record> keep = REG.clone();
  rt::ui::fill_rows(*st.window, "?Leveringen", deliveries_of(line), -1);
  REG.copy_from(*keep);
}

std::vector<std::pair<std::string, ControlState>> states(ContractForm& st) {
  // Asked again whenever the selected line changes: the deliveries list goes with it.
  follow_deliveries(st);
  const bool view = in_view(st);
  const bool customer = VAC.RELATIE.value() != 0;
  // Customer and currency are fixed as long as there are lines; taking out the last line frees
  // them again.
  const bool has_lines = st.lines > 0;
  bool stock_article = false;
  // The stock button needs an article that exists and has a VOORRAAD other than 0. ART is left
  // holding the article of the selected line.
  if (const std::string article = selected_article(st); !article.empty()) {
    ART.clear();
    ART.CODE = article;
    stock_article = Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok && ART.VOORRAAD.value() != 0;
  }
  return {
      {control_of(VAC.RELATIE), {.disabled = view || has_lines}},
      {control_of(VAC.VALUTA), {.disabled = view || has_lines}},
      {control_of(VAC.PERSOON), {.disabled = view || !customer}},
      {"?Regels", {.disabled = !customer}},
      {"?INSERT", {.disabled = view || !customer}},
      {"?CHANGE", {.disabled = view || !customer || !has_lines}},
      {"?DELETE", {.disabled = view || !customer || !has_lines}},
      {"?VIEW", {.disabled = !customer || !has_lines}},
      {"?BUTTON:HISTORIE", {.disabled = !customer || !ovbase::has_procedure(sales_history)}},
      {"?BUTTON:OMZET", {.disabled = !customer || st.refused(right_turnover) || !ovbase::has_procedure(turnover_graph)}},
      {"?BUTTON:OPENPOSTEN", {.disabled = !customer || st.refused(right_open_items) || !ovbase::has_procedure(open_items)}},
      {"?BUTTON:VOORRAAD", {.disabled = !stock_article || !ovbase::has_procedure(stock_info)}},
      {"?BUTTON:BEWAARDOC", {.disabled = view}},
      {"?BUTTON:DOCUMENT", {.disabled = rt::rtrimmed(VAC.DOCUMENTNAAM).empty()}},
      // The print reads the contract as stored: lines entered since wait for "OK".
      {"?BUTTON:AFDRUKKEN", {.disabled = !has_lines || st.unsaved}},
      // Deliveries exist only once a contract is in force.
      {"?LOC:Leveringen", {.hidden = VAC.STATUS.value() < 2}},
      {"?Leveringen", {.hidden = VAC.STATUS.value() < 2 || st.show_deliveries == 0}},
  };
}

// The document the user chooses, kept in the contract and saved with it.
void keep_document(ContractForm& st) {
  if (in_view(st)) return;
  // Writes into the contract's own fields, so the document reaches the table only when the
  // contract is saved.
  if (rt::ui::keep_document_from_file(VAC.DOCUMENTIMAGE, VAC.DOCUMENTNAAM, "Selecteer een bestand") &&
      st.window != nullptr) {
    // The button was disabled while the contract had no document name, so it is enabled here at
    // once.
    st.window->enable(st.window->id_of("?BUTTON:DOCUMENT"));
    st.window->display();
  }
}

// A copy of the kept document, opened with the desktop's program for it; the copies go when the
// form closes. A copy that cannot be written is not opened.
void open_document(ContractForm& st) {
  const std::string name = rt::rtrimmed(VAC.DOCUMENTNAAM);
  if (name.empty()) return;
  // Made at the first opening and used again for later ones, so one object looks after all copies
  // of this form.
  if (!st.copies) st.copies = std::make_unique<rt::ui::DocumentCopies>(std::filesystem::path(Ovlogic::GETTEMPFOLDER()));
  // The other program gets a copy, so what is changed there does not come back into the contract.
  if (const auto copy = st.copies->write(name, VAC.DOCUMENTIMAGE.bytes())) (void)Ovlogic::OPENDOCUMENT("", copy->string());
}

void start_side(ContractForm& st, std::string_view procedure, std::vector<std::string> arguments) {
  ovbase::start_procedure(procedure, std::move(arguments));
  focus_lines(st);
}

std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<ContractForm>& st) {
  ContractForm& s = *st;
  std::vector<rt::ui::FormField> f;
  // Marks the field that was pushed last, so it has to follow directly on its push_back. Within
  // this function it hides the in_view function of the same name. The contact person goes without
  // the mark because states() disables that field in view mode.
  const auto in_view = [&f] { f.back().read_only_in_view = true; };
  f.push_back(rt::ui::lookup({.prompt = "Klant:", .field = &VAC.RELATIE, .width = 10, .picture = "@n_8b",
                              .tooltip = "Geef hier een geldige klant op"},
                             {.argument = "K", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7), .blank_allowed = false,
                              .button_tip = "Selecteer een klant (F7)"}));
  in_view();
  // The customer goes before the address number in the key, so the number is looked up among that
  // customer's addresses only.
  f.push_back(rt::ui::lookup({.prompt = "Afleveradres:", .field = &VAC.AFLEVERADRES, .width = 7, .picture = "@n_6b",
                              .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"},
                             {.other = Access::AFLEVERADRES, .key = &AFL.RelatieKey,
                              .list_with = ovpick::select_afleveradres, .argument = "0",
                              .key_before = {&VAC.RELATIE}}));
  in_view();
  // The customer is read when the lookup is used, not when the form is built, because he may have
  // been changed in the meantime.
  f.push_back(rt::ui::lookup({.prompt = "Contactpersoon:", .field = &VAC.PERSOON, .width = 7, .picture = "@n_6b"},
                             {.other = Access::PERSOON, .key = &PER.NummerKey,
                              .list_with = [](std::string_view) { SelectPersoon(VAC.RELATIE.value()); },
                              .argument_of = [] { return std::to_string(VAC.RELATIE.value()); }}));
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &VAC.VALUTA, .width = 5}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Rayon / verkoper:", .field = &VAC.RAYON, .width = 4}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &VAC.BETALINGSCONDITIE, .width = 4},
                             {.argument = "V"}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &VAC.VERZENDWIJZE, .width = 4}));
  in_view();
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &VAC.REFERENTIE, .width = 30}));
  in_view();
  // Bound to a member of the shared state, which therefore has to last as long as the form; the
  // callbacks that hold st see to that.
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:ADRESLABEL", .value = rt::ui::bind(s.label),
               .new_column = true});
  f.push_back({.kind = Kind::Date, .prompt = "Datum:", .field = &VAC.DATUM, .width = 10, .history = true,
               .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  f.push_back({.kind = Kind::Date, .prompt = "Startdatum:", .field = &VAC.DATUMSTART, .width = 10, .history = true,
               .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  f.push_back({.kind = Kind::Date, .prompt = "Einddatum:", .field = &VAC.DATUMEIND, .width = 10, .history = true,
               .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  // The number after # is the value stored. states() shows the deliveries from 2 upwards, so a
  // closed contract, stored as 9, shows them as well as an active one.
  f.push_back({.kind = Kind::DropList, .prompt = "Status:", .field = &VAC.STATUS, .width = 14,
               .choices = "In voorbereiding|#0|Wacht op accoord|#1|Actief|#2|Gesloten|#9",
               .tooltip = "Selecteer hier de status van het afroepcontract", .history = true});
  // Setting shown_line to -1 makes follow_deliveries read again even if the selected line is the
  // one shown before: while the list was hidden, it was not kept up to date.
  f.push_back({.kind = Kind::Check, .prompt = "Toon leveringen", .name = "?LOC:Leveringen",
               .value = rt::ui::bind(s.show_deliveries), .accepted = [st] {
                 st->shown_line = -1;
                 if (st->window != nullptr)
                   st->window->hide(st->window->id_of("?Leveringen"), st->show_deliveries == 0);
                 // The description narrows to make room for the deliveries beside the lines.
                 if (st->grid != nullptr) st->grid->reread();
                 follow_deliveries(*st);
               }});
  // The box changes only what is displayed, so it stays usable when the contract is viewed.
  f.back().in_view = true;
  return f;
}

// The grid ties its lines to the contract through ContractKey and the header's NUMMER, and a line
// is opened in the line form. While deliveries are shown the mode is "L" and the description goes
// from 200 wide to 164; the empty mode leaves the declared widths. The removal check reads its
// line from VAR.
rt::ui::LineGrid line_grid(const std::shared_ptr<ContractForm>& st) {
  const auto right = rt::ui::Align::Right;
  return rt::ui::LineGrid{
      .name = "?Regels",
      .tab = "Algemeen",
      .lines = Access::VERKOOPAFROEPREGEL,
      .relate = Relate::VERKOOPAFROEPREGEL,
      .key = &VAR.ContractKey,
      .header_fields = {&VAC.NUMMER},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .field = &VAR.POSITIE, .width = 20, .picture = "@n4", .align = right},
              {.name = "Artikel", .title = "Artikel", .field = &VAR.ARTIKEL, .width = 60},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &VAR.OMSCHRIJVING, .width = 200},
              {.name = "Aantal", .title = "Aantal", .field = &VAR.AANTAL, .width = 40, .picture = "@n-10", .align = right},
              {.name = "Prijs", .title = "Prijs", .field = &VAR.PRIJS, .width = 50, .picture = "@n-12`2", .align = right},
              {.name = "Korting", .title = "%", .field = &VAR.KORTING, .width = 30, .picture = "@n6`2b", .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &VAR.BEDRAG, .width = 56, .picture = "@n-13`2", .align = right},
          },
      .looks = {{.mode = "L", .column = "Omschrijving", .width = 164}},
      .mode = [st] { return st->show_deliveries != 0 ? std::string("L") : std::string(); },
      .band = rt::ui::stripe_colour,
      .by_form = true,
      .opened = [st] { open_line_form(*st, in_view(*st) ? Request::View : Request::Change); },
      .removing = [](rt::ui::DocumentLines&) { return keep_called_off(); },
  };
}

}  // namespace contract_doc

namespace contract_doc {

// The customer's defaults over the header's own: payment condition, shipping method, currency,
// delivery address, contact person, and the territory of the user.
void take_customer_defaults() {
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Sales), ovlogic::TradeSide::Sales);
  VAC.BETALINGSCONDITIE = d.condition;
  VAC.VERZENDWIJZE = d.shipping;
  VAC.VALUTA = d.currency;
  VAC.AFLEVERADRES = d.delivery_address;
  VAC.PERSOON = d.contact;
  // When the right comes back as 0, the territory is the first two characters of the user name:
  // ABCD gives AB, and a shorter name is taken whole.
  VAC.RAYON = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), contract_doc::right_own_territory) == 0
                  ? GLO::USER.get().substr(0, 2)
                  : Ovlogic::GETRAYONVERKOPER();
}

}  // namespace contract_doc

namespace contract_doc {

// Calls each once per stored line of the contract, with that line in VAR. The file manager's state
// and VAR are saved first and restored at the end, so a caller can be in the middle of its own
// reading. The callback must not move this file manager itself, because the loop steps on from its
// position.
template <class Each>
void each_line(std::int32_t number, Each each) {
  rt::FileManager& lines = *Access::VERKOOPAFROEPREGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = VAR.clone();
  // Clearing the buffer leaves the rest of the key empty, so that the reading starts at the
  // contract's first line.
  VAR.clear();
  VAR.CONTACT = number;
  // Sets only where the reading starts, not where it ends; the loop therefore stops itself at the
  // first line with another contract number.
  lines.set_from(VAR.ContractKey);
  while (lines.try_next() == Status::Ok && VAR.CONTACT.value() == number) each();
  // VAR is copied back last, so it ends up with the caller's record whatever restoring the state
  // does to the buffer.
  lines.restore_state(kept);
  VAR.copy_from(*buffer);
}

}  // namespace contract_doc

// Adds up the lines as stored. The total on the form is summed from the grid instead, so the two
// can differ while there are unsaved lines.
rt::Decimal contract_total(std::int32_t number) {
  rt::Decimal sum;
  contract_doc::each_line(number, [&sum] { sum = sum + VAR.BEDRAG.value(); });
  return sum;
}

// Counts stored lines only; those an open form still holds are not in it.
int contract_line_count(std::int32_t number) {
  int n = 0;
  contract_doc::each_line(number, [&n] { ++n; });
  return n;
}

// Puts the whole form together without showing it: the header with its tabs and buttons, the
// customer block, then the line grid with its buttons and total. The callbacks run later, after
// this function has returned, so what they need is captured by value or through the shared state.
rt::ui::DocumentDecl contract_document(const rt::ui::Call& call) {
  using namespace contract_doc;
  auto st = std::make_shared<ContractForm>();
  st->request = call.request;
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  // VAC must already hold the contract, or the number proposed for a new one, because the captions
  // are fixed here.
  const std::string number = std::to_string(VAC.NUMMER.value());

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateVerkoopAfroepContract";
  f.access = Access::VERKOOPAFROEPCONTRACT;
  f.relate = Relate::VERKOOPAFROEPCONTRACT;
  // The captions stand in the order view, add, change.
  f.captions = {"Raadplegen afroepcontract " + number, "Toevoegen afroepcontract " + number,
                "Wijzigen afroepcontract " + number};
  rt::ui::FormRows deliveries{.name = "?Leveringen",
                              .columns = {{.header = "Aantal", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Order", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Pakbon", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Datum", .width = 50}},
                              .rows_shown = 6};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st), .row_lists = {std::move(deliveries)}},
            {.text = "Contract tekst",
             .fields = {{.kind = rt::ui::FormField::Kind::Memo, .prompt = "", .field = &VAC.OPMERKINGEXTERN,
                         .width = 80, .history = true, .lines = 14}}},
            {.text = "Notitie",
             .fields = {{.kind = rt::ui::FormField::Kind::Memo, .prompt = "", .field = &VAC.OPMERKINGINTERN,
                         .width = 80, .history = true, .lines = 14}}}};
  // The button actions hold a bare pointer; other callbacks in the same declaration own the state
  // and keep it alive.
  ContractForm* s = st.get();
  // Each action reads the customer and the selected line when it is pressed, so it follows later
  // changes. "Bewaar doc" carries changes_record because it writes into the contract.
  f.buttons = {
      {.name = "?BUTTON:OPENPOSTEN", .text = "Openposten", .tooltip = "Toon openstaande posten van klant",
       .action = [s] {
         start_side(*s, open_items, {std::to_string(VAC.RELATIE.value()), std::to_string(GLO::BOEKINGSDATUM.load()), ""});
       }, .icon = "Icons\\coins_green.ico"},
      {.name = "?BUTTON:OMZET", .text = "Omzet", .tooltip = "Toon omzet in grafiek van klant",
       .action = [s] { start_side(*s, turnover_graph, {std::to_string(VAC.RELATIE.value()), "", ""}); },
       .icon = "Icons\\chart_bar.ico"},
      {.name = "?BUTTON:HISTORIE", .text = "Historie", .tooltip = "Toon verkoop historie (F3)",
       .key = rt::ui::plain(rt::ui::KeyCode::F3),
       .action = [s] { start_side(*s, sales_history, {std::to_string(VAC.RELATIE.value()), selected_article(*s)}); },
       .icon = "Icons\\database_go.ico"},
      {.name = "?BUTTON:VOORRAAD", .text = "Voorraad", .tooltip = "Toon actuele voorraad (F4)",
       .key = rt::ui::plain(rt::ui::KeyCode::F4),
       .action = [s] { start_side(*s, stock_info, {selected_article(*s)}); }, .icon = "Icons\\package.ico"},
      {.name = "?BUTTON:BEWAARDOC", .text = "Bewaar doc", .tooltip = "Een document bij het contract bewaren",
       .action = [s] { keep_document(*s); }, .icon = "Icons\\page_white_edit.ico", .changes_record = true},
      {.name = "?BUTTON:DOCUMENT", .text = "Document", .tooltip = "Het bewaarde document openen",
       .action = [s] { open_document(*s); }, .icon = "Icons\\page_go.ico"},
      {.name = "?BUTTON:AFDRUKKEN", .text = "Afdrukken", .tooltip = "Afroepcontract afdrukken (F5)",
       .key = rt::ui::plain(rt::ui::KeyCode::F5),
       .action = [s] {
         (void)PresetAfroepContract();
         focus_lines(*s);
       }, .icon = "Icons\\printer.ico"},
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    // The line grid is disabled until there is a customer, so a contract without one starts on the
    // customer field.
    w.select(w.id_of(VAC.RELATIE.value() != 0 ? "?Regels" : control_of(VAC.RELATIE)));
  };
  f.on_open = [st] {
    // A new contract starts from 0, so the first address filled in counts as a change and rebuilds
    // the label.
    st->saved_address = st->request == Request::Insert ? 0 : VAC.AFLEVERADRES.value();
    fill_label(*st);
  };
  // Which field was accepted does not matter, since follow_address does its own comparison.
  f.on_user_accepted = [st](const rt::FieldBase&) {
    if (in_view(*st)) return;
    follow_address(*st);
    if (st->window != nullptr) st->window->display();
  };
  f.control_states = [st] { return states(*st); };
  // A contract being changed keeps the defaults it has; a new one takes its customer's.
  rt::ui::PartyBlock party = ovlogic::party_block(ovlogic::TradeSide::Sales, VAC.RELATIE, VAC.BETALINGSCONDITIE);
  party.is_new = [s = st.get()] { return s->request == Request::Insert; };
  party.fits = [] { return customer_refusal(); };
  party.take = [] { take_customer_defaults(); };
  // Records the address that came with the customer as already shown, so follow_address does not
  // build the same label a second time.
  party.settled = [s = st.get()](bool) {
    fill_label(*s);
    s->saved_address = VAC.AFLEVERADRES.value();
  };
  party.viewing = [s = st.get()] { return in_view(*s); };
  st->party = rt::ui::add_party_block(f, std::move(party));

  d.grid = line_grid(st);
  d.refill_after = {&VAC.RELATIE};
  d.attached = [st](rt::ui::DocumentLines& lines) { st->grid = &lines; };
  // Works from the lines in the grid, saved or not, so the total and the buttons follow each edit:
  // lines of 100.00 and 25.50 give 125.50 before anything is stored.
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    st->lines = lines.size();
    rt::Decimal sum;
    lines.for_each([&sum] { sum = sum + VAR.BEDRAG.value(); });
    st->total = rt::format("@n-15`2", sum);
  };
  d.totals = {{.name = "?LOC:TOTAAL", .prompt = "Totaal ex. BTW:", .value = rt::ui::bind(st->total), .width = 60}};
  // Captures d by reference, so it can be used only inside this function. A shortcut key is set
  // through back() and must therefore be given before the next button is added.
  const auto grid_button = [&d](const char* name, const char* text, std::function<void()> action, bool in_view,
                                const char* menu) {
    d.grid.buttons.push_back(
        {.name = name, .text = text, .action = std::move(action), .in_view = in_view, .menu_text = menu});
  };
  grid_button("?INSERT", "Toevoegen", [st] { open_line_form(*st, Request::Insert); }, false, "&Toevoegen");
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::Insert);
  grid_button("?CHANGE", "Wijzigen", [st] { open_line_form(*st, Request::Change); }, false, "&Wijzigen");
  grid_button("?DELETE", "Verwijderen", [st] {
    if (st->grid == nullptr) return;
    // The removal can be refused by keep_called_off, so the sizes are compared: going from 5 lines
    // to 4 marks the contract as unsaved, staying at 5 does not.
    const int before = st->grid->size();
    st->grid->remove(st->grid->selected());
    st->unsaved = st->unsaved || st->grid->size() != before;
    focus_lines(*st);
  }, false, "&Verwijderen");
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::Delete);
  grid_button("?VIEW", "Raadplegen", [st] { open_line_form(*st, Request::View); }, true, "&Raadplegen");
  return d;
}

}  // namespace ovtrade::calloff

void UpdateVerkoopAfroepContract() {
  using namespace ovtrade::calloff;
  using rt::ui::Request;
  using rt::ui::Response;
  // The tables for the contract, its lines and the lookups are named here, so that they are ready
  // before the callback primes a record or builds the form.
  ovlogic::run_window({Relate::VERKOOPAFROEPCONTRACT, Relate::VERKOOPAFROEPREGEL, Relate::RELATIE, Relate::AFLEVERADRES,
                       Relate::PERSOON, Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VALUTA, Relate::RAYON,
                       Relate::ARTIKEL},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    // The number a new contract is proposed, for its caption; the form primes the same one.
    if (call.request == Request::Insert) (void)Access::VERKOOPAFROEPCONTRACT->prime_record();
    // The contract and its lines are written together when the form is saved, or not at all.
    const Response answer = rt::ui::run_document(contract_document(call), call);
    // Viewing is reported as cancelled whatever the form answered, so a caller does not take it
    // for a change.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
