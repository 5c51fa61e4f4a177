/*
 * Imports the statements of a CAMT file into one bank journal: the user picks a file, has a
 * proposal made for the entries of one statement and books that proposal as a ledger document. One
 * ImportState, shared by the callbacks of the form, carries everything between these steps, and
 * apply_states enables the buttons in that order. The entry procedure reads the journal into DGB
 * before the state is built, because the IBAN, the account and the balance come from that buffer.
 * Stored proposals are kept on a second tab. After the window closes, the suspense account and the
 * folder are saved as defaults and the work file is removed.
 */
#include "ovledger/receivables/receivable_reports.h"
#include "ovledger/receivables/statement_import.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/bank_import.h"
#include "ovledger/receivables/booking_proposal.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/open_items.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/clipboard.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

using rt::Decimal;
using Kind = rt::ui::FormField::Kind;

// Lives as long as the window and is changed by nearly all the functions below. `status` runs
// parallel to loaded.statements, and `proposals` belongs to the one statement that `statement`
// points at, so both must be renewed together with what they describe.
struct ImportState {
  std::uint8_t journal = 0;
  std::int16_t year = 0;
  std::uint8_t period = 0;
  std::string iban;  // the journal's, normal form
  // The form shows these strings through bindings, so they have to stay in place while the window
  // is open.
  std::string period_text, account_text, balance_text, file_text;
  Decimal balance;
  std::int32_t suspense = 0;
  std::string folder;
  camt::Loaded loaded;
  std::vector<std::uint8_t> status;  // per statement: 0 not booked, 1 booked, 2 failed
  // -1 as long as no file has been read; current() then gives null.
  int statement = -1;
  std::vector<EntryProposal> proposals;
  // Made at the first proposal and removed when the import ends; null when no proposal was asked
  // for.
  std::unique_ptr<ovlogic::OpenItemsFile> open_items;
  MatchBasis basis;
  // True once the open items have been read; later proposals in the same window use the same
  // basis.
  bool basis_read = false;
  // Not owned; null until the form is about to be shown.
  rt::ui::Window* window = nullptr;
};

namespace {

std::string amount_text(const Decimal& d) { return rt::stripped(rt::format("@n-14`2", d)); }

// "No" is the default, because these questions come before something is overwritten, booked or
// removed.
bool ask(const char* title, const std::string& text) {
  return ovlogic::ask({.title = title, .text = text, .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo, .default_answer = rt::MessageAnswer::No});
}
void tell(const char* title, const std::string& text, rt::MessageIcon icon = rt::MessageIcon::Stop) {
  ovlogic::tell({.title = title, .text = text, .icon = icon});
}

// The check covers both -1 and an empty list. The pointer goes into loaded.statements, so it must
// not be kept when another file is loaded.
const camt::LoadedStatement* current(const ImportState& s) {
  return s.statement >= 0 && s.statement < static_cast<int>(s.loaded.statements.size())
             ? &s.loaded.statements[static_cast<std::size_t>(s.statement)]
             : nullptr;
}

// Matches on the id of the entry, not on its place in the list. Null when no proposal has been
// made for it; the pointer holds until s.proposals changes.
const EntryProposal* proposal_of(const ImportState& s, std::int32_t entry) {
  for (const EntryProposal& p : s.proposals)
    if (p.entry == entry) return &p;
  return nullptr;
}

// Row, statement and status share one index, which is what lets the form hand a row number back as
// a statement number. The status doubles as the icon: 1 shows the tick, 2 the cross and 0 nothing.
void show_statements(ImportState& s) {
  std::vector<rt::ui::ListRow> rows;
  for (std::size_t i = 0; i < s.loaded.statements.size(); ++i) {
    const camt::LoadedStatement& st = s.loaded.statements[i];
    const camt::Balances b = camt::balances_of(st.head);
    rows.push_back({.cells = {{.icon = s.status[i]}, {.text = st.head.iban}, {.text = b.currency},
                              {.text = amount_text(b.opening)}, {.text = day_text(b.opening_date)},
                              {.text = amount_text(b.closing)}, {.text = day_text(b.closing_date)},
                              {.text = st.head.id}}});
  }
  rt::ui::fill_rows(*s.window, "?Afschriften", std::move(rows), s.statement);
}

// `row` is the place of the entry in the statement. With no statement or a row out of range the
// list is filled with nothing, which also clears the lines of an earlier entry. A line with a
// relation shows that relation and its invoice; with relation 0 it shows the ledger account, and
// the invoice column stays empty.
void show_proposal(ImportState& s, int row) {
  std::vector<rt::ui::ListRow> rows;
  const camt::LoadedStatement* st = current(s);
  if (st != nullptr && row >= 0 && row < static_cast<int>(st->entries.size()))
    if (const EntryProposal* p = proposal_of(s, st->entries[static_cast<std::size_t>(row)].id))
      for (const ProposalRow& r : p->rows)
        rows.push_back({.cells = {{.text = std::to_string(r.relation != 0 ? r.relation : r.account)},
                                  {.text = rt::stripped(r.relation != 0 ? Ovlogic::LOOKUPRELATIE(r.relation)
                                                                        : Ovlogic::LOOKUPREKENING(r.account))},
                                  {.text = r.relation != 0 && r.invoice != 0 ? std::to_string(r.invoice) : std::string()},
                                  {.text = amount_text(r.amount)}}});
  rt::ui::fill_rows(*s.window, "?Voorstelregels", std::move(rows), -1);
}

// The rows follow the order of st->entries, and show_proposal, cancel_proposal and copy_iban rely
// on that to find the entry again. An entry without a proposal gets icon 0. A negative amount is
// marked "AF", zero or more "BIJ".
void show_entries(ImportState& s, int selected) {
  std::vector<rt::ui::ListRow> rows;
  if (const camt::LoadedStatement* st = current(s))
    for (const camt::Entry& e : st->entries) {
      const EntryProposal* p = proposal_of(s, e.id);
      const camt::Counterparty party = camt::counterparty(e, st->head.iban);
      rows.push_back({.cells = {{.icon = p != nullptr ? static_cast<int>(p->status) : 0}, {.text = party.name},
                                {.text = party.iban}, {.text = day_text(e.booking_date)}, {.text = e.currency},
                                {.text = amount_text(e.amount)}, {.text = e.amount.sign() < 0 ? "AF" : "BIJ"},
                                {.text = camt::reference_of(e)}}});
    }
  rt::ui::fill_rows(*s.window, "?Mutaties", std::move(rows), selected);
  // The lines below always belong to the selected entry, so they are filled anew together with the
  // list.
  show_proposal(s, selected);
}

void apply_states(ImportState& s) {
  if (s.window == nullptr) return;
  rt::ui::Window& w = *s.window;
  // current() has to be tested first: with no statement the index would be -1. A booked or failed
  // statement is not open, which switches off both the proposal and the booking.
  const bool open = current(s) != nullptr && s.status[static_cast<std::size_t>(s.statement)] == 0;
  // Off as soon as statements have been loaded, so one window handles one file.
  w.enable(w.id_of("?Bestand"), s.loaded.statements.empty());
  w.enable(w.id_of("?Voorstel"), open);
  w.enable(w.id_of("?Afschrift"), open && !s.proposals.empty());
}

// Walks the whole table through the BKV buffer. The rows keep the order in which the records are
// read, and change_proposal counts on that to find a record by its row number. When the table does
// not open, the list becomes empty.
void show_proposals_list(ImportState& s) {
  std::vector<rt::ui::ListRow> rows;
  const rt::OpenGuard use(*Access::BOEKINGSVOORSTEL, {.report = false, .keep_position = true});
  if (use) {
    Access::BOEKINGSVOORSTEL->set();
    while (Access::BOEKINGSVOORSTEL->try_next() == rt::data::Status::Ok) {
      const auto relation = static_cast<std::int32_t>(BKV.RELATIE.value());
      const auto account = static_cast<std::int32_t>(BKV.REKENING.value());
      rows.push_back({.cells = {{.text = rt::stripped(BKV.IBAN.str())}, {.text = rt::stripped(BKV.KENMERK.str())},
                                {.text = std::to_string(relation != 0 ? relation : account)},
                                {.text = rt::stripped(relation != 0 ? Ovlogic::LOOKUPRELATIE(relation)
                                                                    : Ovlogic::LOOKUPREKENING(account))}}});
    }
  }
  if (s.window != nullptr) rt::ui::fill_rows(*s.window, "?Boekingsvoorstellen", std::move(rows), -1);
}

void choose_file(ImportState& s) {
  const std::optional<std::filesystem::path> file =
      rt::ui::ask_open_file("Selecteer een bestand", {{"XML", "*.XML *.xml"}}, s.folder);
  // The user cancelled; what was loaded before stays.
  if (!file) return;
  s.file_text = file->string();
  // Loaded into a local first: a file with a fault or without statements returns below with the
  // statements held untouched.
  camt::Loaded loaded = camt::load_file(*file);
  if (!loaded.result.ok()) {
    tell("Fout", loaded.result.message);
    return;
  }
  if (loaded.statements.empty()) {
    tell("Fout", "Er zijn geen afschrift gegevens gevonden");
    return;
  }
  s.loaded = std::move(loaded);
  // One status for each statement, renewed together with the list so that the indexes agree.
  s.status.assign(s.loaded.statements.size(), 0);
  // A statement booked before in this journal stays booked.
  for (std::size_t i = 0; i < s.loaded.statements.size(); ++i)
    if (booked_before({.journal = s.journal, .year = s.year}, s.loaded.statements[i]) != 0) s.status[i] = 1;
  // The list is not empty here, so the first statement can be selected straight away.
  s.statement = 0;
  s.proposals.clear();
  show_statements(s);
  show_entries(s, -1);
  apply_states(s);
}

void propose_all(ImportState& s) {
  const camt::LoadedStatement* st = current(s);
  if (st == nullptr) return;
  // Asks only when there is a proposal to lose. Lines the user has cancelled come back with a new
  // proposal, hence the question.
  if (!s.proposals.empty() && !ask("Bevestiging", "Weet u zeker dat u het huidige voorstel wilt overschrijven?")) return;
  if (!s.basis_read) {
    s.open_items = std::make_unique<ovlogic::OpenItemsFile>(Ovlogic::GETTEMPFILENAME(1));
    // Reads the open items as of today, then makes the basis from them. If either step fails,
    // basis_read stays false and the next attempt starts again with a new work file.
    if (!ovlogic::collect_open_items('B', rt::today(), *s.open_items) ||
        !read_match_basis(*s.open_items, s.suspense, s.basis)) {
      tell("Fout", "De openstaande posten kunnen niet worden gelezen.");
      return;
    }
    s.basis_read = true;
  }
  // The suspense account can be changed on the settings tab between two proposals, so it is taken
  // anew even when the basis is not.
  s.basis.suspense = s.suspense;
  s.proposals = propose(*st, s.basis, s.iban);
  // Selects the first entry, so its proposed lines show at once; a statement without entries
  // selects nothing.
  show_entries(s, st->entries.empty() ? -1 : 0);
  apply_states(s);
}

void book(ImportState& s) {
  const camt::LoadedStatement* st = current(s);
  if (st == nullptr) return;
  // s.iban is already in normal form, so the statement's number must be too; otherwise a
  // difference in notation alone would refuse the statement.
  if (ovlogic::iban_normal(st->head.iban) != s.iban) {
    tell("Foutief dagboek", "Het rekeningnummer komt niet overeen met het dagboek.");
    return;
  }
  const camt::Balances b = camt::balances_of(st->head);
  // One of two questions, never both. With 1450.00 on the ledger account and an opening balance of
  // 1500.00 the user is asked about the difference; when they agree it is the plain confirmation.
  // The ledger balance is the one read when the window was set up.
  const bool asked =
      b.opening != s.balance
          ? ask("Saldo komt niet overeen",
                "Het beginsaldo komt niet overeen met het saldo op de grootboekrekening, wilt u doorgaan?")
          : ask("Bevestiging", "Weet u zeker dat u het huidige voorstel wilt boeken?");
  if (!asked) return;
  // A closing date in another period than the list's is booked there only when the user says so.
  if (rt::month_of(b.closing_date) != s.period && rt::year_of(b.closing_date) == s.year &&
      !ask("Bevestiging", "De einddatum van het afschrift valt niet in periode " + std::to_string(s.period) +
                              "; wilt u het toch in deze periode boeken?"))
    return;
  // Gives the number of the document, or a message when the booking failed.
  const ovlogic::Outcome<std::int32_t> document =
      book_statement({.journal = s.journal, .year = s.year, .period = s.period, .suspense = s.suspense}, *st, s.proposals);
  // Either outcome makes the status something other than 0, so apply_states closes the statement
  // and the same button press cannot book it twice.
  auto& status = s.status[static_cast<std::size_t>(s.statement)];
  if (document) {
    status = 1;
    tell("Voltooid", "De mutaties zijn geïmporteerd in boekstuk " + std::to_string(*document),
         rt::MessageIcon::Information);
  } else {
    status = 2;
    tell("Fout", document.message);
  }
  show_statements(s);
  apply_states(s);
}

// Works on the list of entries: the row gives the entry, and its id gives the proposal.
void cancel_proposal(ImportState& s, int row) {
  const camt::LoadedStatement* st = current(s);
  if (st == nullptr || row < 0 || row >= static_cast<int>(st->entries.size())) return;
  if (!ask("Bevestig", "Weet u zeker dat u dit voorstel wilt verwijderen?")) return;
  const std::int32_t id = st->entries[static_cast<std::size_t>(row)].id;
  for (EntryProposal& p : s.proposals)
    if (p.entry == id) {
      // The proposal stays in the list without lines instead of being erased. s.proposals is then
      // not empty, so "Afschrift" remains enabled for the other entries.
      p.rows.clear();
      p.status = EntryStatus::None;
    }
  show_entries(s, row);
}

void copy_iban(const ImportState& s, int row) {
  const camt::LoadedStatement* st = current(s);
  if (st == nullptr || row < 0 || row >= static_cast<int>(st->entries.size())) return;
  // The journal's side is passed as the statement's own IBAN, so what is copied is the number of
  // the other party.
  rt::ui::copy_to_clipboard(camt::counterparty(st->entries[static_cast<std::size_t>(row)], st->head.iban).iban);
}

// Changing and deleting need the chosen record in BKV before the form opens, while inserting
// starts from an empty one. The list is read again afterwards, whatever the form's answer was.
void change_proposal(ImportState& s, rt::ui::Request request, int row) {
  if (request != rt::ui::Request::Insert) {
    const rt::OpenGuard use(*Access::BOEKINGSVOORSTEL, {.report = false});
    Access::BOEKINGSVOORSTEL->set();
    bool found = false;
    // The list holds no keys, so the record is found by counting. Row 2 reads three records and
    // sets found at the third; if the table has only two by now, found stays false and nothing
    // opens. With row -1, no selection, the loop does not run at all.
    for (int i = 0; i <= row && Access::BOEKINGSVOORSTEL->try_next() == rt::data::Status::Ok; ++i) found = i == row;
    if (!found) return;
  } else {
    BKV.clear();
  }
  (void)ovlogic::call_window([] { UpdateBoekingsvoorstel(); }, request);
  show_proposals_list(s);
}

}  // namespace

// Expects the journal's record in DGB, which the caller has to fetch first.
std::shared_ptr<ImportState> import_state(std::uint8_t journal, std::int16_t year, std::uint8_t period) {
  auto s = std::make_shared<ImportState>();
  s->journal = journal;
  s->year = year;
  s->period = period;
  const std::int16_t admin = GLO::ADMIN.load();
  // An account that was never set, or a text that is no number, becomes 0.
  s->suspense = std::atoi(Ovlogic::GETBASISVAR(admin, "RekeningVraagposten").c_str());
  s->folder = Ovlogic::GETBASISVAR(admin, "SepaFolderImport");
  s->iban = ovlogic::iban_normal(DGB.IBAN.str());
  const auto account = static_cast<std::int32_t>(DGB.REKENING.value());
  s->account_text = std::to_string(account) + " " + rt::stripped(Ovlogic::LOOKUPREKENING(account));
  // The balance of the journal's ledger account for this year and period; book() holds it against
  // the opening balance of the statement.
  s->balance = Ovlogic::GETGROOTBOEKSALDO(year, account, 0, period);
  s->balance_text = amount_text(s->balance);
  return s;
}

// The callbacks capture the shared pointer and the fields are bound to members of the same state,
// so the declaration can be handed on after this function returns.
rt::ui::FormDecl statement_import_form(const std::shared_ptr<ImportState>& state) {
  ImportState& s = *state;
  rt::ui::FormDecl f;
  f.procedure = "ImporterenDagafschriftCAMT";
  f.access = Access::DAGBOEK;
  f.relate = Relate::DAGBOEK;
  f.captions = {"Importeren bankmutaties", "Importeren bankmutaties", "Importeren bankmutaties"};
  // For texts that come from the state; the journal's own name and IBAN are shown straight from
  // their DGB fields.
  const auto shown = [](const char* prompt, std::string& text, const char* name) {
    return rt::ui::FormField{.kind = Kind::Display, .prompt = prompt, .name = name, .value = rt::ui::bind(text)};
  };
  s.period_text = std::to_string(s.year) + " / " + std::to_string(s.period);
  rt::ui::FormRows statements{.name = "?Afschriften",
                              .columns = {{.header = "", .width = 12}, {.header = "Rekening", .width = 90},
                                          {.header = "Valuta", .width = 24}, {.header = "Beginsaldo", .width = 50},
                                          {.header = "Datum", .width = 44}, {.header = "Eindsaldo", .width = 50},
                                          {.header = "Datum", .width = 44}, {.header = "Kenmerk", .width = 110}},
                              .rows_shown = 3,
                              .icons = {"~Icons\\tick.ico", "~Icons\\cross.ico"}};
  // Another statement is taken up only while the one held has not been booked or failed.
  statements.selected = [state](int row) {
    ImportState& st = *state;
    // Without a file the status list is empty and the statement is -1, so emptiness is tested
    // before the index is used. Filling the list again puts the selection back on the statement
    // that is held, and choosing that same row keeps its proposal.
    if (row == st.statement || st.status.empty() || st.status[static_cast<std::size_t>(st.statement)] != 0) {
      show_statements(st);
      return;
    }
    st.statement = row;
    // The proposals refer to entries of the previous statement and must not be shown or booked
    // with this one.
    st.proposals.clear();
    show_entries(st, -1);
    apply_states(st);
  };
  rt::ui::FormRows entries{.name = "?Mutaties",
                           .columns = {{.header = "", .width = 12}, {.header = "Naam", .width = 110},
                                       {.header = "IBAN", .width = 90}, {.header = "Datum", .width = 44},
                                       {.header = "Valuta", .width = 24}, {.header = "Bedrag", .width = 50},
                                       {.header = "", .width = 20}, {.header = "Referentie", .width = 160}},
                           .rows_shown = 8,
                           .icons = {"~Icons\\tick.ico", "~Icons\\cross.ico", "~Icons\\caution.ico"}};
  entries.selected = [state](int row) { show_proposal(*state, row); };
  entries.menu = {{.text = "Annuleer dit voorstel", .chosen = [state](int row) { cancel_proposal(*state, row); }},
                  {.text = "Kopieer IBAN", .chosen = [state](int row) { copy_iban(*state, row); }}};
  rt::ui::FormRows proposal{.name = "?Voorstelregels",
                            .columns = {{.header = "Nummer", .width = 40}, {.header = "Naam", .width = 140},
                                        {.header = "Factuur", .width = 40}, {.header = "Bedrag", .width = 50}},
                            .rows_shown = 3};
  rt::ui::FormRows stored{.name = "?Boekingsvoorstellen",
                          .columns = {{.header = "IBAN", .width = 90}, {.header = "Kenmerk", .width = 90},
                                      {.header = "Nummer", .width = 40}, {.header = "Naam", .width = 140}},
                          .rows_shown = 8};
  // Filled when the list is shown, so the table is not read for a user who stays on the first tab.
  stored.shown = [state] { show_proposals_list(*state); };
  stored.opened = [state](int row) { change_proposal(*state, rt::ui::Request::Change, row); };
  // Makes the three buttons under the settings. The window and the selected row are looked up when
  // the button is pressed, because neither exists yet when the form is declared.
  const auto proposal_button = [state](const char* name, const char* text, rt::ui::Request request) {
    return rt::ui::FormField{.kind = Kind::Button, .prompt = text, .name = name,
                             .accepted = [state, request] {
                               rt::ui::Window& w = *state->window;
                               change_proposal(*state, request, w.control(w.id_of("?Boekingsvoorstellen")).list.selected);
                             },
                             .same_line = request != rt::ui::Request::Insert, .in_view = true};
  };
  f.tabs = {{.text = "Algemeen",
             .fields = {{.kind = Kind::Display, .prompt = "Naam:", .field = &DGB.NAAM},
                        {.kind = Kind::Display, .prompt = "IBAN:", .field = &DGB.IBAN},
                        shown("Boekjaar / periode:", s.period_text, "?LOC:Periode"),
                        shown("T-rekening:", s.account_text, "?LOC:TEGENREKENINGNAAM"),
                        shown("Saldo:", s.balance_text, "?LOC:Saldo"), shown("Bestand:", s.file_text, "?BST:EXPORT")},
             .row_lists = {statements, entries, proposal}},
            {.text = "Instellingen",
             .fields = {{.kind = Kind::Lookup, .prompt = "Vraagposten:", .width = 8, .picture = "@n_8b",
                         .tooltip = "Boek onbekende mutaties op de hier opgegeven grootboekrekening",
                         .lookup = {.other = Access::SCHEMA, .button_tip = "Selecteer een grootboekrekening"},
                         .name = "?LOC:VRAAGPOST", .value = rt::ui::bind(s.suspense), .in_view = true},
                        // Longer than the 40 characters of old: a folder deep in a network share.
                        {.kind = Kind::Entry, .prompt = "Map:", .width = 40, .picture = "@s255",
                         .tooltip = "Geef hier de map op waar de importbestanden staan", .name = "?LOC:MAP",
                         .value = rt::ui::bind(s.folder), .in_view = true},
                        proposal_button("?Toevoegen", "Toevoegen", rt::ui::Request::Insert),
                        proposal_button("?Wijzigen", "Wijzigen", rt::ui::Request::Change),
                        proposal_button("?Verwijderen", "Verwijderen", rt::ui::Request::Delete)},
             .row_lists = {stored}}};
  f.top_buttons = {{.name = "?Bestand", .text = "Bestand", .tooltip = "Selecteer het te importeren bestand",
                    .action = [state] { choose_file(*state); }},
                   {.name = "?Voorstel", .text = "Voorstel", .tooltip = "Maak boekingsvoorstel voor bankmutaties",
                    .action = [state] { propose_all(*state); }},
                   {.name = "?Afschrift", .text = "Afschrift", .tooltip = "Geselecteerde afschrift importeren",
                    .action = [state] { book(*state); }}};
  f.before_show = [state](rt::ui::Window& w) {
    // From here on the list functions and apply_states have a window to work on. The call that
    // follows leaves only "Bestand" enabled, as nothing has been loaded.
    state->window = &w;
    apply_states(*state);
  };
  f.keep_placement = true;
  // Nothing of the window is stored by it: the booking is "Afschrift"'s.
  f.ok_tip = "Venster sluiten";
  return f;
}

}  // namespace ovledger::receivables

void ImporterenDagafschriftCAMT(std::int16_t journal, std::int16_t year, std::uint8_t period) {
  // Any result other than 0 ends the import before a table is opened.
  if (Ovlogic::CHECKBOEKINGSPERIODE(year, period, 1) != 0) return;
  // Held open for the whole import, so the guards further down open tables that are already in
  // use.
  const rt::OpenGuard tables({Relate::DAGBOEK, Access::SCHEMA, Access::RELATIE, Access::BOEKINGSVOORSTEL, Access::BTWCODE,
                              Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  if (!tables) return;
  // The buffer is emptied before the key is set, so no field of another journal remains when the
  // fetch finds nothing.
  DGB.clear();
  DGB.NUMMER = static_cast<std::uint8_t>(journal);
  (void)Access::DAGBOEK->try_fetch(DGB.NummerKey);
  const auto state =
      ovledger::receivables::import_state(static_cast<std::uint8_t>(journal), year, period);
  // Viewing only: the form shows the journal's record but must not change it.
  ovlogic::set_request(rt::ui::Request::View);
  ovlogic::run_form(ovledger::receivables::statement_import_form(state), Ovledger::settings());
  // The folder of the file read becomes the default when none was set.
  std::string folder = state->folder;
  // A folder the user typed goes first. With an empty one, a file read as import/maart.xml gives
  // "import".
  if (folder.empty() && !state->file_text.empty()) folder = std::filesystem::path(state->file_text).parent_path().string();
  const std::int16_t admin = GLO::ADMIN.load();
  // Saved however the window was closed, also when nothing was booked.
  Ovlogic::PUTBASISVAR(admin, "RekeningVraagposten", std::to_string(state->suspense));
  Ovlogic::PUTBASISVAR(admin, "SepaFolderImport", folder);
  if (state->open_items) state->open_items->remove();
}
