/*
 * Builds and opens the account card of one debtor or creditor: the ledger journal rows of a book
 * year under a header with address, totals and credit room. One CardState, held through a shared
 * pointer by the controls, filters and callbacks, carries the kind, relation and year through the
 * whole window. A new relation is first checked and then refills the list, while the reload hook
 * recomputes the header texts. Relations are looked up and picked through the global REL record,
 * so its fields must be read before anything else uses it. The entry procedure settles relation
 * and kind, by number or by picker, before the card is declared.
 */
#include "ovtrade/accounts/account_card.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade::accounts {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::Filter;
using rt::data::Status;
using ListControl = ui::ListControl;

// Shared by the relation lookups here, which test the guard themselves: a file that does not open
// gives a zero limit, kind D or a refusal, depending on the caller.
constexpr rt::OpenGuard::Options card_quietly{.report = false, .keep_position = true};

// Strips the padding the picture adds, so that an amount can stand directly behind a prompt such
// as "Limiet: ".
std::string card_amount(const Decimal& d) { return rt::stripped(rt::format("@n-14`2", d)); }

// What one opening of the card keeps.
struct CardState {
  // D for a debtor, C for a creditor. Captions, icons, keys and the rights number are chosen from
  // it once, while the card is declared, so it must not change afterwards.
  std::string kind = "D";
  // Bound to the entry field, so it can hold an unchecked number until check_relation has run; 0
  // means no relation.
  std::int32_t relation = 0;
  std::int32_t previous = 0;  // the last relation that passed the check
  std::int16_t year = 0;
  std::string address;
  Decimal limit{0};
  std::string debit_text, credit_text, balance_text, limit_text, room_text;
  bool has_limit = false;
  // The row's cells.
  Decimal debit{0}, credit{0};
};

bool debtor_card(const CardState& s) { return s.kind == "D"; }

// The relation's address, limit and the year's totals, as one question of the store each.
void reload(CardState& s) {
  // Address and limit are emptied first, so that relation 0 or a failed lookup never shows those
  // of the relation before it.
  s.address.clear();
  s.limit = Decimal(0);
  {
    rt::FileManager& relations = *Access::RELATIE;
    const rt::OpenGuard use(relations, card_quietly);
    REL.clear();
    REL.NUMMER = s.relation;
    if (s.relation != 0 && use && relations.try_fetch(REL.NummerKey) == Status::Ok) s.limit = REL.KREDIETLIMIET.value();
  }
  if (s.relation != 0) s.address = Ovlogic::GETADRESLABEL(s.relation, "T", 0, "");
  // No totals for this year and relation count as zero on both sides.
  const auto totals = ovlogic::relation_card_totals(s.year, s.relation);
  const Decimal debit = totals ? totals->debit : Decimal(0), credit = totals ? totals->credit : Decimal(0);
  // Debit 1500 and credit 400 give a balance of 1100; with a limit of 2000 the room below is 900.
  // The room turns negative once the balance passes the limit.
  const Decimal balance = debit - credit;
  // A zero limit means that none was set, not that no credit is allowed; on_buttons hides both
  // credit texts for it.
  s.has_limit = !s.limit.is_zero();
  s.debit_text = card_amount(debit);
  s.credit_text = card_amount(credit);
  s.balance_text = card_amount(balance);
  // The prompts are part of the texts, so that the credit group shows and hides as one.
  s.limit_text = "Limiet: " + card_amount(s.limit);
  s.room_text = "Ruimte: " + card_amount(s.limit - balance);
}

// The check of a relation typed or picked: refused, the message and the previous relation again.
bool check_relation(CardState& s) {
  // An unchanged number passes without a lookup, so leaving the field again does not repeat the
  // message.
  if (s.relation == s.previous) return true;
  const std::string why = card_relation_refusal(s.relation, s.kind);
  if (!why.empty()) {
    Ovlogic::FOUTIEVEINVOER(why);
    // The field and the row filter both read this value, so putting the old number back keeps them
    // in step with the rows still on screen.
    s.relation = s.previous;
    return false;
  }
  s.previous = s.relation;
  return true;
}

// After a refusal the cursor returns to the entry and the list is not refilled, since its rows
// still belong to the restored relation.
void relation_accepted(CardState& s, ui::ListHandle& h) {
  if (!check_relation(s)) {
    h.window().select(h.window().id_of("?LOC:RELATIE"));
    return;
  }
  h.refill();
}

bool pick_relation(const std::string& kind) {
  return ovlogic::call_window([&kind] { ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {kind}); },
                              ui::Request::Select) == ui::Response::Completed;
}

void relation_chosen(CardState& s, ui::ListHandle& h) {
  if (!pick_relation(s.kind)) return;
  // The picker leaves its choice in REL, so this must come directly after it. The number then goes
  // through the same check as a typed one.
  s.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  relation_accepted(s, h);
}

// The bindings refer to fields inside the state, and the handlers hold the shared pointer, so the
// state lives as long as the declaration that contains them.
std::vector<ListControl> card_controls(const std::shared_ptr<CardState>& state) {
  CardState& s = *state;
  const bool debtor = debtor_card(s);
  const auto shown = [](std::string& text) { return ui::bind(text); };
  // Only the relation entry and its button run the check; the year spin refills directly and
  // relies on its low and high bounds, which are read once, when the card is built.
  return {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:RELATIE", .text = debtor ? "&Debiteur:" : "&Crediteur:",
       .value = ui::bind(s.relation), .picture = Ovlogic::SETRELATIENUMMERSTRING(),
       .tooltip = debtor ? "Geef hier een geldig debiteurennummer op" : "Geef hier een geldig crediteurennummer op",
       .with_list = [state](ui::ListHandle& h) { relation_accepted(*state, h); }, .width = 10},
      {.kind = ListControl::Kind::Button, .name = "?Button:Relatie",
       .tooltip = debtor ? "Selecteer een debiteur (F7)" : "Selecteer een crediteur (F8)", .icon = "Icons\\magnifier.ico",
       .same_row = true, .with_list = [state](ui::ListHandle& h) { relation_chosen(*state, h); }, .width = 20,
       .key = ui::plain(debtor ? ui::KeyCode::F7 : ui::KeyCode::F8)},
      {.kind = ListControl::Kind::Spin, .name = "?LOC:BOEKJAAR", .text = "&Boekjaar:", .value = ui::bind(s.year),
       .picture = "@n4", .same_row = true, .after = ListControl::After::Refill, .width = 5,
       .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()},
      {.kind = ListControl::Kind::Display, .name = "?LOC:Adres", .value = shown(s.address), .picture = "@s200", .width = 160},
      {.kind = ListControl::Kind::Display, .name = "?LOC:DEBETTOTAAL", .text = "Debet:", .value = shown(s.debit_text),
       .picture = "@s20", .width = 60},
      {.kind = ListControl::Kind::Display, .name = "?LOC:CREDITTOTAAL", .text = "Credit:", .value = shown(s.credit_text),
       .picture = "@s20", .same_row = true, .width = 60},
      {.kind = ListControl::Kind::Display, .name = "?LOC:SALDO", .text = "Saldo:", .value = shown(s.balance_text),
       .picture = "@s20", .same_row = true, .width = 60},
      {.kind = ListControl::Kind::Display, .name = "?REL:Kredietlimiet", .value = shown(s.limit_text), .picture = "@s30",
       .width = 80},
      {.kind = ListControl::Kind::Display, .name = "?LOC:KREDIETRUIMTE", .value = shown(s.room_text), .picture = "@s30",
       .same_row = true, .width = 80},
  };
}

}  // namespace

// A relation that cannot be found counts as D, as does one of any kind other than C. The check in
// account_card is what then refuses an unknown number.
std::string relation_kind(std::int32_t relation) {
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, card_quietly);
  REL.clear();
  REL.NUMMER = relation;
  if (use && relations.try_fetch(REL.NummerKey) == Status::Ok && rt::stripped(REL.SOORT.str()) == "C") return "C";
  return "D";
}

// Returns an empty text when the relation may be shown. An unknown number, the wrong kind and
// another user's relation all give the same message, so the reason is not told apart.
std::string card_relation_refusal(std::int32_t relation, std::string_view kind) {
  const std::string message =
      std::string("U heeft een ongeldig ") + (kind == "D" ? "deb" : "cred") + "iteurennummer opgegeven.";
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, card_quietly);
  REL.clear();
  REL.NUMMER = relation;
  if (!use || relations.try_fetch(REL.NummerKey) != Status::Ok) return message;
  if (rt::stripped(REL.SOORT.str()) != kind) return message;
  // With this setting on, a relation is accepted only if its RAYON equals the user's code. Both
  // are stripped first, so padding makes no difference.
  if (GLO::ALLEENEIGENORDERSFACTUREN.load() != 0 && rt::stripped(REL.RAYON.str()) != rt::stripped(GLO::USER.get()))
    return message;
  return {};
}

ui::ListDecl account_card(std::int32_t relation, std::string_view kind) {
  auto state = std::make_shared<CardState>();
  CardState& s = *state;
  // Anything but C becomes D, so the rest of the card has just two cases to handle.
  s.kind = std::string(kind) == "C" ? "C" : "D";
  s.relation = relation;
  // Starts at the session's book year; the spin then changes only this card's copy.
  s.year = GLO::BOEKJAAR.load();
  // A relation the check refuses at opening shows an empty card.
  if (s.relation != 0 && !check_relation(s)) s.relation = 0;
  const bool debtor = debtor_card(s);
  const ui::Align right = ui::Align::Right;

  ui::ListDecl d;
  d.procedure = "BrowseSubgrootboekkaart";
  d.access = Access::GROOTBOEKJOURNAAL;
  d.relate = Relate::GROOTBOEKJOURNAAL;
  d.caption = debtor ? "Debiteurenkaart" : "Crediteurenkaart";
  d.select_caption = d.caption;
  d.icon = "Icons\\book_open.ico";
  // The ledger stores one signed amount, so Debet and Credit show values worked out in on_row and
  // both sort on that same field.
  d.columns = {
      {.header = "", .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; }), .width = 14,
       .resizable = false,
       .states = {{"~Icons\\star.ico", "Handmatig afgeletterd", [] { return GBJ.ORGFACTUUR.value() != 0; }}}},
      {.header = "Per", .field = &GBJ.PERIODE, .width = 20, .picture = "@n3", .align = right, .header_align = right,
       .sort_by = {&GBJ.PERIODE}},
      {.header = "Factuur", .field = &GBJ.FACTUUR, .width = 45, .picture = "@n_10b", .align = right, .header_align = right,
       .sort_by = {&GBJ.FACTUUR}},
      {.header = "Datum", .field = &GBJ.DATUM, .width = 45, .picture = "@d06-b", .sort_by = {&GBJ.DATUM}},
      {.header = "Stuknr.", .field = &DBJ.STUKNUMMER, .width = 40, .picture = "@n_9b", .align = right, .header_align = right},
      {.header = "Dagboek", .field = &DGB.NAAM, .width = 70},
      {.header = "Omschrijving", .field = &GBJ.OMSCHRIJVING, .width = 120, .sort_by = {&GBJ.OMSCHRIJVING}},
      {.header = "Debet", .value = ui::bind(s.debit), .width = 55, .picture = "@n-14`2b", .align = right,
       .header_align = right, .sort_by = {&GBJ.BEDRAG}},
      {.header = "Credit", .value = ui::bind(s.credit), .width = 55, .picture = "@n-14`2b", .align = right,
       .header_align = right, .sort_by = {&GBJ.BEDRAG}},
      {.header = "", .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; }), .width = 4},
  };
  // The document number and the daybook's name are not in the ledger row: the first join finds the
  // journal entry, the second its daybook.
  d.joins = {{.table = Access::DAGBOEKJOURNAAL, .key = &DBJ.IDkey, .fields = {"ID"}},
             {.table = Access::DAGBOEK, .key = &DGB.NummerKey, .fields = {"DAGBOEK"}, .left = 1}};
  d.orders = {{.tab = "Algemeen", .key = &GBJ.BoekjaarRelatieKey, .controls = card_controls(state), .locator = false}};
  // The values are read through the state when the filter asks for them, so a new year or relation
  // needs a refill and no new declaration. Relation 0 still filters, on rows with relation 0.
  d.conditions = Filter::all({
      Filter::where(GBJ.BOEKJAAR, Filter::Op::Eq, [state] { return Filter::Value(std::int64_t{state->year}); }),
      Filter::where(GBJ.RELATIE, Filter::Op::Eq, [state] { return Filter::Value(std::int64_t{state->relation}); }),
  });
  d.on_row = [state] {
    // An amount of 125.00 gives debit 125.00 and credit 0; -80.00 gives debit 0 and credit 80.00.
    // The b in the column pictures leaves the zero side blank.
    const Decimal amount = GBJ.BEDRAG.value();
    state->debit = amount > Decimal(0) ? amount : Decimal(0);
    state->credit = amount > Decimal(0) ? Decimal(0) : -amount;
  };
  d.on_reload = [state] { reload(*state); };
  // The open items of debtors and creditors have separate rights; the button is allowed when
  // GETBEVOEGDHEID answers 0 for the one chosen here.
  const std::int16_t right_open_items = debtor ? 162 : 182;
  d.actions = {
      {.name = "?Openposten", .text = "Openposten", .icon = debtor ? "Icons\\coins_green.ico" : "~Icons\\coins_red.ico",
       .tooltip = "Openstaande posten weergeven",
       .action = [state] {
         // The number is taken from the state at the click, so it follows the relation now on the
         // card and not the one it opened with.
         ovbase::start_procedure(ovlogic::procedures::BrowseOpenposten, {std::to_string(state->relation), "", ""});
       },
       .needs_rows = true,
       .allowed = [right_open_items] { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_open_items) == 0; }},
      {.name = "?Afletteren", .text = "Afletteren", .icon = "Icons\\page_white_star.ico", .tooltip = "Posten handmatig afletteren",
       .action = [] {
         (void)ovlogic::call_window([] { ovbase::call_procedure(ovlogic::procedures::UpdateSubgrootboekkaart, {}); },
                                    ui::Request::Change);
       },
       .needs_rows = true, .loads_row = true, .on_row_open = true},
      {.name = "?PrintKaart", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = "Afdrukken of exporteren (F5)",
       .action = [state] {
         ovbase::call_procedure(ovlogic::procedures::PresetSubGrootboekkaart,
                                {std::to_string(state->relation), std::to_string(state->year)});
       },
       .needs_rows = true, .menu_text = "Afdrukken", .key = ui::plain(ui::KeyCode::F5)},
  };
  d.on_buttons = [state](ui::ListHandle& h) {
    ui::Window& w = h.window();
    // Afletteren takes the place of the standard change button and also runs when a row is opened.
    w.hide(w.id_of("?Wijzigen"), true);
    // The credit group only for a relation with a limit.
    for (const char* name : {"?REL:Kredietlimiet", "?LOC:KREDIETRUIMTE"}) w.hide(w.id_of(name), !state->has_limit);
  };
  // The list has no edit form of its own, so each request for one is answered as cancelled.
  d.form_call = [](ui::Request, ui::ListHandle&) { return ui::Response::Cancelled; };
  d.print = false;
  d.adds_and_removes = false;
  d.view_button = false;
  d.hide_unoffered = true;
  d.close_text = "Sluiten";
  d.rows_shown = 14;
  return d;
}

}  // namespace ovtrade::accounts

// Takes a relation number or a kind: "1200" opens that relation's card, "C" starts with the
// creditor picker, and any other text, blank included, with the debtor picker.
void BrowseSubgrootboekkaart(std::string_view who) {
  const std::string w = rt::stripped(std::string(who));
  std::int32_t relation = 0;
  std::string kind = w == "C" ? "C" : "D";
  // The empty test is needed because all_of is true for an empty range; without it a blank
  // argument would count as a number and skip the picker.
  const bool numeric = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (numeric) {
    // A number too large for 32 bits leaves relation at 0, and the card then opens without a
    // relation.
    std::from_chars(w.data(), w.data() + w.size(), relation);
    kind = ovtrade::accounts::relation_kind(relation);
  } else {
    // The card of a kind picks its relation first; no pick, no window.
    const rt::ui::Request request = static_cast<rt::ui::Request>(GLOBALREQUEST);
    const bool picked = ovlogic::call_window(
                            [&kind] { ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {kind}); },
                            rt::ui::Request::Select) == rt::ui::Response::Completed;
    if (!picked) {
      // Tells the caller that the call was cancelled and leaves no request behind for a later
      // window.
      GLOBALREQUEST = 0;
      GLOBALRESPONSE = static_cast<std::uint8_t>(rt::ui::Response::Cancelled);
      return;
    }
    relation = static_cast<std::int32_t>(REL.NUMMER.value());
    // The picker ran under its own Select request, so the caller's request, saved before it, is
    // put back for the card.
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
  }
  const rt::ui::ListDecl card = ovtrade::accounts::account_card(relation, kind);
  ovlogic::run_list(card, Ovtrade::settings());
}
