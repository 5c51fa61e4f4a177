/*
 * Builds and runs the form for one line of a ledger entry, from the defaults of a new line to
 * saving and deleting it with its sub-lines. The data moves through shared record buffers: DBJ
 * holds the entry's header and must be filled before the form is built, GBJ holds the line, and
 * BTW, SCH, REL, GRP and DGB are lookup buffers that the helpers overwrite. What has no column in
 * GBJ, such as the amount as typed and an offered payment discount, lives in a LineState shared by
 * the form's callbacks. On opening, the typed amount is derived from the stored one; each accepted
 * field then corrects the fields that depend on it. Before storing, the typed amount becomes a net
 * amount in GBJ, and the save step turns GBJ into the line and sub-lines that the ledger core
 * writes in one transaction.
 */
#include "ovledger/ledger/line_form.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace line_form_detail {

using rt::Decimal;
using rt::data::Status;
using Kind = rt::ui::FormField::Kind;

std::string trimmed(std::string_view s) { return rt::stripped(s); }

// An entry without a currency counts as one in the administration's own currency. Both codes are
// trimmed, so blanks around a code do not make it foreign.
bool foreign_entry() {
  const std::string c = trimmed(DBJ.VALUTA.str());
  return !c.empty() && c != trimmed(GLO::ADMINVALUTA.get());
}

// Whole numbers are the entry's own lines, fractions their sub-lines: 3 equals its truncation and
// is whole, 3.01 is not.
bool whole(const Decimal& d) { return d == d.truncate(0); }

// What one open line form keeps.
struct LineState {
  // The journal's kind, read once when the form is built; a blank stands for an entry without a
  // journal.
  char kind = ' ';
  bool view = false;
  Decimal amount;              // LOC:BEDRAG: as typed, in the entry's currency, with VAT when inclusive
  Decimal opened_number;       // the line's number when the form opened: its sub-lines go with it
  // The values last dealt with. on_user_accepted compares against them, so accepting a field
  // without changing it does not repeat the checks or overwrite dependent fields.
  std::int32_t last_account = 0, last_relation = 0;
  std::uint8_t last_vat = 0;
  // Not owned. It is null until before_show runs, so code that uses it tests it first.
  rt::ui::Window* window = nullptr;
  // The payment discount offered for the open item chosen last, its last date, and whether
  // the user accepts it; the invoice it belongs to.
  Decimal discount;
  // 0 means no date and shows as blank.
  rt::DateNum discount_date = 0;
  std::uint8_t accept_discount = 0;
  std::int32_t discount_invoice = 0;
  // A line made from a received purchase invoice keeps its account and amount.
  bool from_received_invoice = false;
};

constexpr const char* open_items = "BrowseOpenposten";

// The day the open items are reckoned at: the end of a past book year, else the booking date.
rt::DateNum open_items_date() {
  // With today in 2024, a line in book year 2023 gives 31-12-2023. Book year 0, the current year
  // and a later one fall through to the booking date.
  const int year = static_cast<int>(GBJ.BOEKJAAR.value());
  return year != 0 && year < rt::year_of(rt::today()) ? rt::make_date(year, 12, 31) : GLO::BOEKINGSDATUM.load();
}

// The open items of the line's relation; the chosen one sets the amount that closes it, its
// invoice and description, and the payment discount it offers.
void choose_open_item(LineState& s) {
  // Without a relation there is nothing to list, and the window is called by name, so it has to be
  // registered. In both cases the line stays as it is.
  if (GBJ.RELATIE.value() == 0 || !ovbase::has_procedure(open_items)) return;
  // For a foreign entry the currency goes along with the prefix VV, for example VVUSD; for the own
  // currency the argument is empty.
  const std::string currency = foreign_entry() ? "VV" + trimmed(DBJ.VALUTA.str()) : std::string();
  const std::vector<std::string> arguments = {std::to_string(GBJ.RELATIE.value()), std::to_string(open_items_date()),
                                              currency};
  // Unless the window ends with a choice, the function stops before the first assignment, so
  // cancelling leaves the amount, invoice and earlier discount untouched.
  if (ovlogic::call_window([&arguments] { (void)ovbase::call_procedure(open_items, arguments); },
                           rt::ui::Request::Select) != rt::ui::Response::Completed)
    return;
  const bool foreign = foreign_entry();
  // The chosen item is read from the OPP buffer. Balance and discount must come from the same pair
  // of columns, foreign or own, because the amount on the form is in the entry's currency.
  const ovlogic::OpenItemOffer offer =
      ovlogic::open_item_offer(foreign ? OPP.SALDOVV.value() : OPP.SALDO.value(),
                               foreign ? OPP.BETALINGSKORTINGSALDOVV.value() : OPP.BETALINGSKORTINGSALDO.value());
  // Only the typed amount is set here; before_store later carries it over to GBJ.BEDRAG or
  // GBJ.BEDRAGVV.
  s.amount = offer.amount;
  s.discount = offer.discount;
  s.discount_date = s.discount.is_zero() ? 0 : OPP.BETALINGSKORTINGVERVALDATUM.get_int();
  // Acceptance belongs to one offer, so a tick given for an earlier item must not carry over to
  // this one.
  s.accept_discount = 0;
  const auto invoice = static_cast<std::int32_t>(OPP.FACTUUR.value());
  // Kept apart from GBJ.FACTUUR, which the user can still change: the discount stays tied to the
  // invoice that offered it.
  s.discount_invoice = invoice;
  GBJ.FACTUUR = invoice;
  // The sign follows the booking rule of the form: a negative amount is a credit and so a receipt,
  // the rest is described as a payment.
  GBJ.OMSCHRIJVING = (s.amount.sign() < 0 ? "Ontvangst factuur " : "Betaling factuur ") + std::to_string(invoice);
}

// Leaves the code's row in BTW when it returns true; callers read the percentage and accounts from
// there. Code 0 is answered without a read and leaves the buffer cleared.
bool fetch_vat(std::uint8_t code) {
  BTW.clear();
  BTW.CODE = code;
  return code != 0 && Access::BTWCODE->try_fetch(BTW.CodeKey) == Status::Ok;
}

// Looks the account up among the VAT codes by their account. It overwrites BTW, so a row fetched
// earlier with fetch_vat is gone afterwards.
bool account_is_vat_account(std::int32_t account) {
  BTW.clear();
  BTW.REKENING = account;
  return account != 0 && Access::BTWCODE->try_fetch(BTW.RekeningKey) == Status::Ok;
}

// Works on the typed amount rather than on GBJ.BEDRAG, which is only brought up to date in
// before_store. No code, or one that is not found, counts as 0 percent.
void compute_vat(LineState& s) {
  const auto code = static_cast<std::uint8_t>(GBJ.BTWCODE.value());
  const Decimal percentage = fetch_vat(code) ? BTW.PERCENTAGE.value() : Decimal(0);
  GBJ.BTWBEDRAG = ovlogic::vat_amount(s.amount, percentage, GBJ.BTWINCLUSIEF.value() != 0);
}

// The number after the entry's highest whole line; the buffer is left as it was.
Decimal next_whole_line(std::int32_t id) {
  // The loop reads into GBJ, the buffer the form is filling, so its contents are set aside and put
  // back at the end.
  const std::unique_ptr<rt::Record> keep = GBJ.clone();
  Decimal highest(0);
  GBJ.clear();
  GBJ.ID = id;
  // Starts at the first line of the entry, as the other fields were cleared, and stops at the
  // first row with another ID.
  Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == id)
    if (GBJ.REGEL.value().truncate(0) > highest) highest = GBJ.REGEL.value().truncate(0);
  GBJ.copy_from(*keep);
  return highest + Decimal(1);
}

void focus(LineState& s, const char* control) {
  if (s.window != nullptr) s.window->select(s.window->id_of(control));
}

}  // namespace line_form_detail

// Returns the message to show, or an empty text when the account may be booked on directly. Groups
// are checked first, then journals. SCH and GRP are left changed; the caller's DGB row is
// restored.
std::string direct_booking_refusal(std::int32_t account, bool entry_has_period) {
  using rt::data::Status;
  SCH.clear();
  SCH.NUMMER = account;
  // An unknown account is not refused here; its name is just left empty in the message.
  const std::string name =
      Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok ? line_form_detail::trimmed(SCH.NAAM.str()) : "";
  const std::string which = "U kunt niet direct op de grootboekrekening ( " + std::to_string(account) + " " + name + ") boeken, ";
  GRP.clear();
  GRP.REKENING = account;
  Access::GROEP->set_from(GRP.RekeningKey);
  // Several groups can share one account, so the groups on it are read until one of kind D or C is
  // found or the account changes.
  while (Access::GROEP->try_next() == Status::Ok && GRP.REKENING.value() == account) {
    const std::string kind(GRP.SOORT.str());
    if (kind == "D" || kind == "C") return which + "deze rekening is gekoppeld aan een sub-administratie.";
  }
  // An entry in period 0 skips the journal check, so it can be booked directly on the account of a
  // journal of kind B or K.
  if (!entry_has_period) return {};
  // The entry's own journal stays in the buffer.
  const std::unique_ptr<rt::Record> keep = DGB.clone();
  DGB.clear();
  DGB.REKENING = account;
  std::string out;
  Access::DAGBOEK->set_from(DGB.RekeningKey);
  while (Access::DAGBOEK->try_next() == Status::Ok && DGB.REKENING.value() == account) {
    const std::string kind(DGB.SOORT.str());
    if (kind == "B" || kind == "K") {
      out = which + "deze rekening is gekoppeld aan een dagboek.";
      // Leaves the loop instead of returning, because DGB still has to be restored below.
      break;
    }
  }
  DGB.copy_from(*keep);
  return out;
}

// Reads the journal from DBJ at once, so the kind and the VAT lookup's argument are fixed for the
// life of the returned form. The callbacks read the other header values when they run.
rt::ui::FormDecl line_form() {
  using namespace line_form_detail;
  // Shared ownership keeps the state alive as long as the form's callbacks. The bindings that take
  // a bare pointer or a reference to it rely on those callbacks holding it.
  auto st = std::make_shared<LineState>();
  st->kind = ovlogic::journal_kind(static_cast<std::uint8_t>(DBJ.DAGBOEK.value()));
  rt::ui::FormDecl f;
  f.procedure = "UpdateGrootboekJournaal";
  f.access = Access::GROOTBOEKJOURNAAL;
  f.relate = Relate::GROOTBOEKJOURNAAL;
  f.captions = {"Boekingsregel raadplegen", "Nieuwe boekingsregel aanmaken", "Boekingsregel wijzigen"};
  std::vector<rt::ui::FormField> fields;
  fields.push_back({.kind = Kind::Display, .prompt = "R&egel:", .field = &GBJ.REGEL, .picture = "@n_6`1"});
  fields.push_back(rt::ui::spin({.prompt = "&Periode:", .field = &GBJ.PERIODE, .width = 4, .picture = "@n2",
                                 .tooltip = "Geef hier de boekingsperiode op", .low = 0, .high = 13}));
  // Works on the field pushed last, so this line has to stay directly behind its push_back when
  // fields are moved or inserted.
  fields.back().read_only_in_view = true;
  fields.push_back({.kind = Kind::Lookup, .prompt = "&Rekening:", .field = &GBJ.REKENING,
                    .picture = Ovlogic::SETSCHEMANUMMERSTRING(), .tooltip = "Geef hier een geldige grootboekrekening op",
                    .history = true, .read_only_in_view = true,
                    .lookup = {.name_text = [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(GBJ.REKENING.value())); },
                               .button_tip = "Selecteer een grootboekrekening (F6)"}});
  fields.push_back(rt::ui::lookup({.prompt = "&Debiteur/crediteur:", .field = &GBJ.RELATIE, .width = 10,
                                   .picture = Ovlogic::SETRELATIENUMMERSTRING(),
                                   .tooltip = "Geef hier een geldig debiteurennummer op"},
                                  {.other = Access::RELATIE, .key = &REL.NummerKey, .argument = "B", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7),
                                   .button_tip = "Selecteer een debiteur of crediteur (F7)"}));
  fields.back().read_only_in_view = true;
  fields.push_back(rt::ui::lookup({.prompt = "&Kostenplaats:", .field = &GBJ.KOSTENPLAATS, .width = 6,
                                   .picture = "@n4b", .tooltip = "Geef hier een kostenplaats op"},
                                  {.other = Access::KOSTENPLAATS, .key = &KST.NummerKey, .button_tip = "Selecteer een kostenplaats"}));
  fields.back().read_only_in_view = true;
  fields.push_back(rt::ui::entry({.prompt = "D&atum:", .field = &GBJ.DATUM, .width = 10, .picture = "@d6-b",
                                  .tooltip = "Geef hier de datum van het boekstuk op"}));
  fields.back().read_only_in_view = true;
  fields.push_back(rt::ui::entry({.prompt = "&Omschrijving:", .field = &GBJ.OMSCHRIJVING, .width = 30,
                                  .tooltip = "Geef hier een korte omschrijving van het boekstuk op"}));
  fields.back().read_only_in_view = true;
  fields.push_back(rt::ui::entry({.prompt = "&Factuur:", .field = &GBJ.FACTUUR, .width = 10, .picture = "@n_10b",
                                  .tooltip = "Geef hier het factuurnummer i.v.m. afletteren van openstaande posten"}));
  fields.back().read_only_in_view = true;
  fields.push_back({.kind = Kind::Button, .prompt = "Openstaande post", .width = 70,
                    .tooltip = "Selecteer een openstaande post", .name = "?BUTTON:OPENPOSTEN",
                    .accepted = [st] {
                      // The choice changes values behind the window's back, so the window has to
                      // be redrawn to show them.
                      choose_open_item(*st);
                      if (st->window != nullptr) st->window->display();
                    }});
  // Bound to the state and not to a column: the user types in the entry's currency and possibly
  // with VAT, while the table keeps the net amount.
  fields.push_back({.kind = Kind::Entry, .prompt = "&Bedrag:", .width = 14, .picture = "@n-14`2b",
                    .tooltip = "Geef hier het te boeken bedrag op (+ is debet , - is credit)",
                    .read_only_in_view = true, .name = "?LOC:BEDRAG", .value = rt::ui::bind(st->amount),
                    .new_column = true});
  fields.push_back(rt::ui::check({.prompt = "Inclusief BTW", .field = &GBJ.BTWINCLUSIEF,
                                  .tooltip = "Geef aan of het bedrag inclusief BTW is"}));
  fields.push_back(rt::ui::lookup({.prompt = "B&TW-code:", .field = &GBJ.BTWCODE, .width = 4, .picture = "@n2b"},
                                  {.other = Access::BTWCODE, .key = &BTW.CodeKey,
                                   // The journal's kind; none before an entry names its journal.
                                   .argument = st->kind == ' ' ? std::string() : std::string(1, st->kind),
                                   .button_tip = "Selecteer een BTW-code"}));
  fields.back().read_only_in_view = true;
  fields.push_back(rt::ui::entry({.prompt = "BT&W-bedrag:", .field = &GBJ.BTWBEDRAG, .width = 14, .picture = "@n-14`2b",
                                  .tooltip = "Geef hier het te boeken BTW-bedrag op (+ is debet , - is credit)"}));
  fields.back().read_only_in_view = true;
  fields.push_back({.kind = Kind::Check, .prompt = "Betalingskorting accepteren",
                    .tooltip = "Betalingskorting accepteren en boeken", .name = "?LOC:BETALINGSKORTINGACCEPTEREN",
                    .value = rt::ui::bind(st->accept_discount)});
  // The display fields below are computed, so their setter accepts the text and does nothing with
  // it.
  fields.push_back({.kind = Kind::Display, .prompt = "Vervaldatum:", .name = "?LOC:BETALINGSKORTINGVERVALDATUM",
                    .value = rt::ui::bind([s = st.get()] {
                      return s->discount_date == 0 ? std::string() : rt::format("@d6-", Decimal(s->discount_date));
                    }, [](std::string_view) { return true; })});
  fields.push_back({.kind = Kind::Display, .prompt = "Betalingskorting:", .name = "?LOC:BETALINGSKORTING",
                    .value = rt::ui::bind([s = st.get()] {
                      return s->discount.is_zero() ? std::string() : rt::format("@n-11`2", s->discount);
                    }, [](std::string_view) { return true; })});
  // The second text is for kinds B and K, since the for_kinds table shows this hint just for B, K
  // and V.
  fields.push_back({.kind = Kind::Display, .prompt = "Let op !", .name = "?LOC:LETOP",
                    .value = rt::ui::bind([kind = st->kind] {
                      return kind == 'V' ? std::string("Verkoop opbrengsten boekt u credit.")
                                         : std::string("Betalingen boekt u debet, ontvangsten credit.");
                    }, [](std::string_view) { return true; })});
  f.tabs = {{.text = "Algemeen", .fields = std::move(fields)}};
  // The one-letter text returned here is matched against the lists in for_kinds, where the entry
  // without a journal is the blank.
  f.kind_of = [kind = st->kind] { return std::string(1, kind); };
  f.for_kinds = {
      {.control = "?GBJ:RELATIE", .shown = {"B", "K", "T", "M", "O", " "}, .enabled = {}, .required = {}},
      {.control = "?GBJ:DATUM", .shown = {"B", "K", "T", "M", "O", " "}, .enabled = {}, .required = {}},
      {.control = "?GBJ:FACTUUR", .shown = {"B", "K", "T", "M", "O", " "}, .enabled = {}, .required = {}},
      {.control = "?GBJ:BTWCODE", .shown = {"B", "K", "T", "M", "I", "V", " "}, .enabled = {}, .required = {}},
      {.control = "?GBJ:BTWBEDRAG", .shown = {"B", "K", "T", "M", "I", "V", " "}, .enabled = {}, .required = {}},
      {.control = "?GBJ:BTWINCLUSIEF", .shown = {"B", "K", "T", "M", "I", "V", " "}, .enabled = {}, .required = {}},
      {.control = "?LOC:LETOP", .shown = {"B", "K", "V"}, .enabled = {}, .required = {}},
      {.control = "?GBJ:PERIODE", .shown = {}, .enabled = {"B", "K", "T", "M", "I", "V", " "}, .required = {}},
  };
  // Fills a new line from the entry's header. The number comes from next_whole_line, so a new line
  // starts as a whole line and not as a sub-line.
  f.prime = [kind = st->kind] {
    GBJ.ID = DBJ.ID.value();
    GBJ.REGEL = next_whole_line(static_cast<std::int32_t>(DBJ.ID.value()));
    GBJ.BOEKJAAR = DBJ.BOEKJAAR.value();
    GBJ.DATUM = DBJ.DATUM.get_int();
    GBJ.PERIODE = DBJ.PERIODE.value();
    if (kind == 'M' || kind == 'O' || kind == 'I' || kind == 'V') GBJ.OMSCHRIJVING = DBJ.OMSCHRIJVING.str();
    if ((kind == 'I' || kind == 'V') && DBJ.RELATIE.value() != 0) {
      REL.clear();
      REL.NUMMER = DBJ.RELATIE.value();
      if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
        if (kind == 'I') GBJ.REKENING = REL.REKENING.value();
        GRP.clear();
        GRP.NUMMER = REL.GROEP.value();
        if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) GBJ.BTWCODE = GRP.BTWCODE.value();
      }
    }
    if (kind == 'O') {
      GBJ.BTWCODE = 0;
      GBJ.BTWBEDRAG = Decimal(0);
    }
  };
  f.before_show = [st](rt::ui::Window& w) { st->window = &w; };
  f.on_open = [st] {
    // Remembered because on_save has to say which stored line, with its sub-lines, the new version
    // replaces.
    st->opened_number = GBJ.REGEL.value();
    st->amount = foreign_entry() ? GBJ.BEDRAGVV.value() : GBJ.BEDRAG.value();
    if (GBJ.BTWCODE.value() != 0 && GBJ.BTWBEDRAG.value() == Decimal(0)) compute_vat(*st);
    // The reverse of the subtraction in before_store: a stored net amount of 100 with 21 VAT shows
    // as 121 when the line is inclusive. The VAT amount has to be filled in before this step.
    if (GBJ.BTWINCLUSIEF.value() != 0) st->amount += GBJ.BTWBEDRAG.value();
    // Starting from the stored values keeps an untouched account, relation or VAT code from being
    // treated as a change.
    st->last_account = static_cast<std::int32_t>(GBJ.REKENING.value());
    st->last_relation = static_cast<std::int32_t>(GBJ.RELATIE.value());
    st->last_vat = static_cast<std::uint8_t>(GBJ.BTWCODE.value());
    // A line booked from a received invoice clears that invoice's account: its account and
    // amount stay as they were made.
    const std::int32_t order = ovlogic::received_order_of(static_cast<std::int32_t>(GBJ.ID.value()), GBJ.REGEL.value());
    // The account and amount are locked when three things hold: the order's received invoice
    // exists, it has an account, and this is a whole line. The callback sets the flag while the
    // row is read, the condition after it reads that value, and the assignment then stores the
    // combined result.
    st->from_received_invoice = order != 0 && ovlogic::read_row(
        Access::TEONTVANGENFACTUREN, TOF, &TEONTVANGENFACTUREN::InkoopKey,
        [order](TEONTVANGENFACTUREN& r) { r.INKOOPORDER = order; },
        [st](const TEONTVANGENFACTUREN& r) { st->from_received_invoice = r.REKENING.value() != 0; }) &&
        st->from_received_invoice && whole(GBJ.REGEL.value());
  };
  // Works the states out afresh from the buffers and keeps nothing between calls. It overwrites
  // BTW and SCH on the way.
  f.control_states = [st]() -> std::vector<std::pair<std::string, rt::ui::ControlState>> {
    const auto account = static_cast<std::int32_t>(GBJ.REKENING.value());
    const bool relation = GBJ.RELATIE.value() != 0;
    const bool no_vat = relation || account_is_vat_account(account);
    // Must come after the VAT account test, which uses the same BTW buffer; the percentage read
    // here is that of the line's own code. A code at 0 percent leaves the VAT amount and the
    // inclusive box disabled.
    const bool vat_rate = !no_vat && fetch_vat(static_cast<std::uint8_t>(GBJ.BTWCODE.value())) &&
                          BTW.PERCENTAGE.value() != Decimal(0);
    SCH.clear();
    SCH.NUMMER = account;
    // An account that is not found does not count as a balance account, so the cost centre stays
    // open for it.
    const bool balance_account =
        Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok && trimmed(SCH.SOORT.str()) == "B";
    const bool view = st->view;
    const bool locked = st->from_received_invoice;
    const bool offered = !st->discount.is_zero();
    // With a relation the account follows from its group and is locked, but it stays open while it
    // is still 0, so that a line whose group gave no account can be completed. The invoice needs a
    // relation; the period and VAT fields need a line without one.
    return {
        {"?BUTTON:OPENPOSTEN", {.disabled = view || !relation || !ovbase::has_procedure(open_items)}},
        {"?LOC:BETALINGSKORTINGACCEPTEREN", {.hidden = !offered, .disabled = view}},
        {"?LOC:BETALINGSKORTINGVERVALDATUM", {.hidden = !offered}},
        {"?LOC:BETALINGSKORTING", {.hidden = !offered}},
        {"?LOC:BEDRAG", {.disabled = view || locked}},
        {"?GBJ:BTWCODE", {.disabled = view || no_vat}},
        {"?GBJ:BTWBEDRAG", {.disabled = view || !vat_rate}},
        {"?GBJ:BTWINCLUSIEF", {.disabled = view || !vat_rate || locked}},
        {"?GBJ:PERIODE", {.disabled = view || relation || st->kind == 'O'}},
        {"?GBJ:REKENING", {.disabled = view || (relation && account != 0) || locked}},
        {"?GBJ:FACTUUR", {.disabled = view || !relation}},
        {"?GBJ:KOSTENPLAATS", {.disabled = view || balance_account}},
    };
  };
  // Fields are recognised by address, so the tests hold only for the members of the global GBJ
  // buffer. The branches handle the changed field; the steps after them apply to each accepted
  // field and have the last word on VAT and invoice.
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    LineState& s = *st;
    if (&field == &GBJ.REKENING) {
      const auto account = static_cast<std::int32_t>(GBJ.REKENING.value());
      if (account != s.last_account) {
        // The last argument tells whether the entry has a period, which decides if accounts tied
        // to a journal are refused too.
        const std::string why = direct_booking_refusal(account, DBJ.PERIODE.value() != 0);
        if (!why.empty()) {
          Ovlogic::FOUTIEVEINVOER(why);
          GBJ.REKENING = 0;
          focus(s, "?GBJ:REKENING");
        }
        // Taken after a possible reset to 0, so typing the same refused account again is a change
        // and is checked again.
        s.last_account = static_cast<std::int32_t>(GBJ.REKENING.value());
      }
    } else if (&field == &GBJ.RELATIE) {
      const auto relation = static_cast<std::int32_t>(GBJ.RELATIE.value());
      if (relation != s.last_relation) {
        REL.clear();
        REL.NUMMER = relation;
        // Clearing the relation or giving an unknown one also clears the account, since that may
        // be the collective account of the previous relation.
        if (relation == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) {
          GBJ.RELATIE = 0;
          GBJ.REKENING = 0;
        } else {
          // A relation's line is booked on its group's collective account, in the entry's period.
          GBJ.PERIODE = DBJ.PERIODE.value();
          GRP.clear();
          GRP.NUMMER = REL.GROEP.value();
          if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) GBJ.REKENING = GRP.REKENING.value();
          // The open item it pays or receives is matched by its invoice; its VAT was booked with it.
          GBJ.BTWCODE = 0;
          GBJ.BTWBEDRAG = Decimal(0);
          GBJ.BTWINCLUSIEF = 0;
        }
        s.last_relation = static_cast<std::int32_t>(GBJ.RELATIE.value());
        // The account was set by code, not typed. Recording it keeps a later accept of the account
        // field from running the direct booking check, which refuses the collective account of a
        // group of kind D or C.
        s.last_account = static_cast<std::int32_t>(GBJ.REKENING.value());
      }
    } else if (&field == &GBJ.DATUM) {
      const rt::DateNum date = GBJ.DATUM.get_int();
      // Kind O may carry dates from other years, and an empty date is accepted. For the other
      // kinds a date of 2-1-2024 in book year 2023 is refused and emptied.
      if (s.kind != 'O' && date != 0 && rt::year_of(date) != static_cast<int>(GBJ.BOEKJAAR.value())) {
        Ovlogic::FOUTIEVEINVOER("De boekingsdatum valt niet binnen het huidige boekjaar.");
        GBJ.DATUM = 0;
        focus(s, "?GBJ:DATUM");
      }
    } else if (&field == &GBJ.BTWCODE) {
      const auto code = static_cast<std::uint8_t>(GBJ.BTWCODE.value());
      if (code != s.last_vat) {
        if ((s.kind == 'I' || s.kind == 'V') && code != 0 && fetch_vat(code) &&
            trimmed(BTW.SOORT.str()) != std::string(1, s.kind)) {
          Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige BTW-code opgegeven.");
          GBJ.BTWCODE = 0;
          focus(s, "?GBJ:BTWCODE");
        }
        compute_vat(s);
        s.last_vat = static_cast<std::uint8_t>(GBJ.BTWCODE.value());
      }
    } else if (&field == &GBJ.BTWINCLUSIEF) {
      compute_vat(s);
    }
    // The discount is accepted once the line is as it will be booked.
    if (&field == &GBJ.REKENING || &field == &GBJ.RELATIE || &field == &GBJ.KOSTENPLAATS || &field == &GBJ.DATUM)
      s.accept_discount = 0;
    // A line of a relation or on a VAT account carries no VAT of its own.
    const auto account = static_cast<std::int32_t>(GBJ.REKENING.value());
    if (GBJ.RELATIE.value() != 0 || account_is_vat_account(account)) {
      GBJ.BTWCODE = 0;
      GBJ.BTWBEDRAG = Decimal(0);
      GBJ.BTWINCLUSIEF = 0;
    }
    // An invoice number serves to match open items of a relation, so without a relation it does
    // not stay on the line.
    if (GBJ.RELATIE.value() == 0) GBJ.FACTUUR = 0;
    // The steps above may have changed several fields besides the one accepted, so the whole
    // window is redrawn.
    if (s.window != nullptr) s.window->display();
  };
  f.before_store = [st]() -> rt::ui::Verdict {
    // The period is checked only when it differs from the entry's own. A result other than 0 means
    // closed; the message is given here, so the refusal passes just the control to return to.
    if (GBJ.PERIODE.value() != DBJ.PERIODE.value() &&
        Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(GBJ.BOEKJAAR.value()),
                                      static_cast<std::uint8_t>(GBJ.PERIODE.value())) != 0) {
      ovlogic::tell({.title = "Boekingsperiode gesloten!", .text = "U kunt niet boeken in de opgegeven periode.",
                     .icon = rt::MessageIcon::Stop});
      return rt::ui::refuse("?GBJ:PERIODE", "");
    }
    // The amount stored is net of VAT; a foreign entry's at its rate.
    Decimal net = st->amount;
    // Typed 121 inclusive with 21 VAT gives a net of 100; an exclusive amount is stored as typed.
    if (GBJ.BTWINCLUSIEF.value() != 0) net -= GBJ.BTWBEDRAG.value();
    if (foreign_entry()) {
      GBJ.BEDRAGVV = net;
      // Converted from the net amount, after the VAT is taken off, so that both columns describe
      // the same net line.
      GBJ.BEDRAG = ovlogic::converted(net, DBJ.KOERS.value());
    } else {
      GBJ.BEDRAG = net;
      // An own-currency line has no foreign amount. Kind O is the exception and keeps what
      // BEDRAGVV already holds.
      if (st->kind != 'O') GBJ.BEDRAGVV = Decimal(0);
    }
    return rt::ui::passed();
  };
  // The line with its sub-lines through the core, in the form's transaction: in place of what
  // the line was, and refused whole when the entry would not balance or an account lacks.
  f.on_save = [st] {
    // Copies the line out of GBJ into a plain value, with the amounts before_store has just made
    // net.
    const auto id = static_cast<std::int32_t>(GBJ.ID.value());
    ovlogic::LedgerLine line{.number = GBJ.REGEL.value(),
                             .account = static_cast<std::int32_t>(GBJ.REKENING.value()),
                             .amount = GBJ.BEDRAG.value(),
                             .foreign = GBJ.BEDRAGVV.value(),
                             .relation = static_cast<std::int32_t>(GBJ.RELATIE.value()),
                             .invoice = static_cast<std::int32_t>(GBJ.FACTUUR.value()),
                             .description = trimmed(GBJ.OMSCHRIJVING.str()),
                             .period = static_cast<std::uint8_t>(GBJ.PERIODE.value()),
                             .date = static_cast<std::int32_t>(GBJ.DATUM.get_int()),
                             .vat_code = static_cast<std::uint8_t>(GBJ.BTWCODE.value()),
                             .vat_amount = GBJ.BTWBEDRAG.value(),
                             .vat_inclusive = GBJ.BTWINCLUSIEF.value() != 0,
                             .cost_centre = static_cast<std::int16_t>(GBJ.KOSTENPLAATS.value()),
                             .origin = static_cast<std::int32_t>(GBJ.ORGID.value())};
    // The number the line had on opening, so a line opened as 3 is replaced as 3. If it had none,
    // the line's present number is used.
    const Decimal replaces = st->opened_number == Decimal(0) ? GBJ.REGEL.value() : st->opened_number;
    ovlogic::Outcome<Decimal> saved = ovlogic::Outcome<Decimal>::refused("");
    // A sub-line opened by itself, such as 2.01, is saved alone; deriving sub-lines from it would
    // give it sub-lines of its own.
    if (!whole(line.number)) {
      saved = ovlogic::save_single_line(id, line, replaces);
    } else {
      // Stays at its defaults when the line has no code or the code is not found. The values are
      // copied out of BTW at once because that buffer is shared.
      ovlogic::VatOfLine vat;
      if (line.vat_code != 0 && fetch_vat(line.vat_code))
        vat = {.code = line.vat_code, .fictitious = BTW.FICTIEF.value() != 0,
               .account = static_cast<std::int32_t>(BTW.REKENING.value()),
               .fictitious_payable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGAFDRACHT.value()),
               .fictitious_receivable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGVORDERING.value())};
      const std::string admin_period = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "RekeningPeriode"));
      // Derives the sub-lines without handing anything to the save functions yet, so a refusal
      // here can return straight away. A rate of 0 is passed as 1, and an unset period account
      // becomes 0 through atol.
      const ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> subs = ovlogic::sub_lines(
          line, {.entry_period = static_cast<std::uint8_t>(DBJ.PERIODE.value()),
                 .foreign_entry = foreign_entry(),
                 .rate = DBJ.KOERS.value() == Decimal(0) ? Decimal(1) : DBJ.KOERS.value(),
                 .vat = vat,
                 .fictitious_by_vat_amount = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "FictieveBTW")) == "B",
                 .period_account = static_cast<std::int32_t>(std::atol(admin_period.c_str()))});
      if (!subs) {
        ovlogic::tell({.title = "Fout", .text = subs.message, .icon = rt::MessageIcon::Stop});
        return false;
      }
      saved = ovlogic::save_entry_line(id, line, *subs, replaces);
      // An accepted payment discount is its own line, in the same transaction: without its
      // account nothing of the line is kept.
      if (saved && st->accept_discount != 0 && !st->discount.is_zero()) {
        const ovlogic::Outcome<ovlogic::LedgerLine> discount = ovlogic::payment_discount_line(
            st->discount, st->discount_invoice, foreign_entry(), DBJ.KOERS.value());
        if (!discount) {
          ovlogic::tell({.title = "Fout", .text = discount.message, .icon = rt::MessageIcon::Stop});
          return false;
        }
        ovlogic::LedgerLine booked = *discount;
        // The discount line takes the entry's period, not the line's own, which may differ, but it
        // does take the line's date.
        booked.period = static_cast<std::uint8_t>(DBJ.PERIODE.value());
        booked.date = line.date;
        const ovlogic::Outcome<Decimal> discount_saved = ovlogic::save_single_line(id, booked, Decimal(0));
        // Turning the result into a refusal sends it through the common exit below, where the
        // message is shown and false is returned for the line as a whole.
        if (!discount_saved) saved = ovlogic::Outcome<Decimal>::refused(discount_saved.message);
      }
    }
    if (saved) return true;
    ovlogic::tell({.title = "Fout", .text = saved.message, .icon = rt::MessageIcon::Stop});
    return false;
  };
  // A line goes with its sub-lines, through the core.
  f.delete_record = [] {
    const ovlogic::Outcome<bool> gone =
        ovlogic::delete_entry_line(static_cast<std::int32_t>(GBJ.ID.value()), GBJ.REGEL.value());
    if (gone) return true;
    ovlogic::tell({.title = "Fout", .text = gone.message, .icon = rt::MessageIcon::Stop});
    return false;
  };
  st->view = false;
  return f;
}

}  // namespace ovledger

// Opens the line form for the line in GBJ, with the tables it reads and writes named for
// run_window. The entry's header has to be in DBJ beforehand.
void UpdateGrootboekJournaal() {
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL, Relate::SCHEMA, Relate::RELATIE, Relate::GROEP, Relate::KOSTENPLAATS,
                       Relate::BTWCODE, Relate::DAGBOEK},
                      Ovledger::settings(), [](const rt::ui::Call& call) {
    rt::ui::FormDecl f = ovledger::line_form();
    const rt::ui::Response answer = rt::ui::run_form(f, call);
    // Viewing changes nothing, so it is reported as cancelled however the form was closed.
    return call.request == rt::ui::Request::View ? rt::ui::Response::Cancelled : answer;
  });
}
