/*
 * Books the change in value of ledger balances and open items when a currency rate moves, and
 * supplies the window that starts it. ProcessValutaHerwaardering fills WindowValues; the window's
 * check validates them and asks for confirmation, and its save hands a fresh Revaluation to
 * book_revaluation. That starts a transaction in which a Booking runs the ticked parts; they
 * compute differences with revalued and post them through write. Record buffers such as DBJ, SCH
 * and DGB are shared state, filled just before the call that uses them. book_revaluation does not
 * repeat the checks, so check_revaluation has to come first.
 */
#include "ovcodes/finance/herwaardering.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/checks.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/open_items.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovcodes {

namespace {

namespace ui = rt::ui;
using rt::data::Status;

// Reads every row of `view` page by page.
template <class Table, class Take>
bool each_row(rt::View& view, Take take) {
  // A page shorter than this ends the walk. With exactly 4096 rows two full pages are read, and
  // the third read finds nothing; that status also counts as success, as it does for an empty
  // table. Any other status gives false, after `take` may already have seen part of the rows.
  // `Table` has to be the record type of the view's file, since the cast is unchecked.
  constexpr int page = 2048;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(static_cast<const Table&>(view.row(i)));
    if (view.size() < page) return true;
    st = view.after(view.position(view.size() - 1), page);
  }
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// Used for a failed prime_record and also passed to the posting, which gets one text for the
// document and one for its lines.
constexpr const char* no_document = "Journaalpost kan niet worden toegevoegd.";
constexpr const char* no_line = "Journaalregel kan niet worden toegevoegd.";

// One document under construction: its lines are written when the document is.
struct Line {
  std::int32_t account = 0;
  // Relation and invoice stay 0 on lines that belong to no open item: both lines of a ledger
  // document and the closing line of an open-items document.
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  // Signed, in the administration's currency; the lines of one document have to add up to zero.
  rt::Decimal amount{0};
};

// Computes and writes the documents of one revaluation. It starts no transaction itself:
// book_revaluation opens the files and the transaction around it and undoes everything when a part
// returns false. The parts report failure by returning false with `result.error` set, so they can
// be chained with &&.
class Booking {
public:
  explicit Booking(const Revaluation& r) : r_(r) {}

  // Writes a document with `lines` through the ledger's posting, which refuses one that does
  // not balance; false with the error text set.
  bool write(const std::vector<Line>& lines) {
    rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
    const int year = rt::year_of(r_.date);
    // The period is the calendar month of the booking date, the same month that check_revaluation
    // tests for being closed and that ledger_part passes when it reads a balance.
    const auto month = static_cast<std::uint8_t>(rt::month_of(r_.date));
    if (documents.prime_record() != rt::Severity::Benign) return fail(no_document);
    // A new document carries nothing of a record read before.
    DBJ.BOEKJAAR = static_cast<std::int16_t>(year);
    DBJ.DAGBOEK = r_.journal;
    // Set to 0 here and read back from the buffer after posting, when it holds the number reported
    // to the user.
    DBJ.STUKNUMMER = 0;
    DBJ.DATUM = r_.date;
    DBJ.PERIODE = month;
    DBJ.VALUTA = GLO::ADMINVALUTA.get();
    // As the entry form keeps a memorial entry of the administration's currency, so that the
    // form's OK changes nothing of it: rate 1, the difference account as counter account.
    DBJ.KOERS = rt::Decimal(1);
    // A counter account that cannot be determined does not stop the booking: the field is then
    // left alone, and the lines name their accounts themselves.
    if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('M', r_.journal, 0)) DBJ.REKENING = *closing;
    DBJ.OMSCHRIJVING = r_.description;
    std::vector<ovlogic::LedgerLine> posted;
    posted.reserve(lines.size());
    // Lines are numbered 1, 2, 3 in the order given, which is why the open-items part has to limit
    // how many it passes.
    int line_number = 0;
    for (const Line& l : lines)
      posted.push_back({.number = rt::Decimal(++line_number), .account = l.account, .amount = l.amount,
                        .foreign = rt::Decimal(0), .relation = l.relation, .invoice = l.invoice});
    // Only the lines and the error texts are passed, so the document's head has to be complete in
    // DBJ before this call.
    const ovlogic::Outcome<std::int32_t> id =
        ovlogic::post_journal_entry(posted, {.document = no_document, .line = no_line});
    if (!id) return fail(id.message);
    // Overwritten by each document, so after several the last one remains.
    result.journal = r_.journal;
    result.document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    return true;
  }

  // Returns false so that a caller can set the text and leave in one statement.
  bool fail(std::string text) {
    result.error = std::move(text);
    return false;
  }

  // Every account kept in the currency with a balance whose value changes: a document each.
  bool ledger_part() {
    // The account numbers are collected first and the schema is closed again before anything is
    // posted, so reading balances and writing documents cannot disturb the walk through SCH.
    std::vector<std::int32_t> accounts;
    {
      rt::FileManager& schema = *Access::SCHEMA;
      const rt::OpenGuard use(schema, {.report = false, .keep_position = true});
      if (!use) return fail("Het rekeningschema kan niet worden gelezen.");
      // An empty buffer set on the number key puts the walk before the first account.
      SCH.clear();
      schema.set(&SCH.NummerKey);
      while (schema.try_next() == Status::Ok)
        if (rt::stripped(SCH.VALUTA.str()) == r_.currency) accounts.push_back(static_cast<std::int32_t>(SCH.NUMMER.value()));
    }
    const auto year = static_cast<std::int16_t>(rt::year_of(r_.date));
    const auto month = static_cast<std::uint8_t>(rt::month_of(r_.date));
    for (const std::int32_t account : accounts) {
      const std::optional<rt::Decimal> read = ovlogic::ledger_balance(year, account, 0, month);
      if (!read) return fail("Het saldo van rekening " + std::to_string(account) + " kan niet worden gelezen.");
      // Rounded before the subtraction, so that the difference is a whole number of cents. A
      // balance of 250.00 with the rate going from 1.25 to 1.20 becomes 240.00, a difference of
      // -10.00: the account gets -10.00 and the exchange-difference account 10.00.
      const rt::Decimal balance = read->round(2);
      const rt::Decimal difference = revalued(balance, r_.old_rate, r_.new_rate) - balance;
      // Small balances can round to no change: 0.01 from rate 1.25 to 1.26 gives 0.01008, again
      // 0.01. Skipping these avoids documents with two zero lines.
      if (balance.is_zero() || difference.is_zero()) continue;
      if (!write({{.account = r_.account, .amount = -difference}, {.account = account, .amount = difference}}))
        return false;
    }
    return true;
  }

  // The open items of kind 'D' or 'C' in the currency: one document, a line per item on its
  // group's account, closed against the exchange-difference account.
  bool open_items_part(char kind) {
    // A work file that receives the open items; those in the currency are copied to memory, after
    // which the file is no longer needed.
    ovlogic::OpenItemsFile file(Ovlogic::GETTEMPFILENAME(1));
    struct Item {
      std::int32_t relation, invoice;
      rt::Decimal balance;
    };
    std::vector<Item> items;
    // The walk through the file runs only when collecting succeeded. Currency codes are compared
    // without padding, so `r_.currency` has to be stripped as well.
    const bool gathered = ovlogic::collect_open_items(kind, r_.date, file) && file.each([&](const OPENPOSTEN& o) {
      if (rt::stripped(o.VALUTA.str()) == r_.currency)
        items.push_back({static_cast<std::int32_t>(o.RELATIE.value()), static_cast<std::int32_t>(o.FACTUUR.value()),
                         o.SALDO.value()});
    });
    // Removed before the outcome is tested, so that a failed collection leaves no work file
    // behind.
    file.remove();
    if (!gathered) return fail("De openstaande posten kunnen niet worden bepaald.");

    // Relations and groups read once each, rather than fetched per item: on a data server
    // every fetch is a round trip.
    struct Relation {
      std::string kind;
      std::int16_t group = 0;
    };
    std::map<std::int32_t, Relation> relations;
    std::map<std::int16_t, std::int32_t> group_accounts;
    // One entry per relation, however many invoices it has, as emplace ignores a number already
    // present. The kind "?" means not found yet; what still has it after the table is read does
    // not exist.
    for (const Item& item : items) relations.emplace(item.relation, Relation{"?", 0});
    {
      rt::FileManager& file = *Access::RELATIE;
      const rt::OpenGuard use(file, {.report = false, .keep_position = true});
      if (!use) return fail("De relaties kunnen niet worden gelezen.");
      rt::View view(file);
      view.order(&REL.NummerKey);
      // The whole table passes by, but only relations that have an open item are filled in.
      if (!each_row<RELATIE>(view, [&](const RELATIE& r) {
            const auto it = relations.find(static_cast<std::int32_t>(r.NUMMER.value()));
            if (it != relations.end()) it->second = {rt::stripped(r.SOORT.str()), static_cast<std::int16_t>(r.GROEP.value())};
          }))
        return fail("De relaties kunnen niet worden gelezen.");
    }
    {
      rt::FileManager& file = *Access::GROEP;
      const rt::OpenGuard use(file, {.report = false, .keep_position = true});
      if (!use) return fail("De groepen kunnen niet worden gelezen.");
      rt::View view(file);
      // Every group is kept, with account 0 for one that has none; the loop over the items tells a
      // missing group from a group without an account.
      if (!each_row<GROEP>(view, [&](const GROEP& g) {
            group_accounts[static_cast<std::int16_t>(g.NUMMER.value())] = static_cast<std::int32_t>(g.REKENING.value());
          }))
        return fail("De groepen kunnen niet worden gelezen.");
    }
    std::vector<Line> lines;
    for (const Item& item : items) {
      const std::string relation = std::to_string(item.relation);
      const Relation& r = relations.at(item.relation);
      // These refusals come before the difference is computed, so a missing relation or group
      // stops the booking even for an item whose value would not change. Documents written earlier
      // in the run are rolled back by book_revaluation.
      if (r.kind == "?") return fail("Relatie " + relation + " bestaat niet; de herwaardering is niet geboekt.");
      // `kind` is a single character and SOORT a text, so 'D' is turned into "D" to compare. An
      // item whose relation is of the other kind is passed over without an error.
      if (r.kind != std::string(1, kind)) continue;
      const auto group = group_accounts.find(r.group);
      // Group 0 counts as no group, even if the table should hold a row with that number.
      if (r.group == 0 || group == group_accounts.end())
        return fail("De groep van relatie " + relation + " bestaat niet; de herwaardering is niet geboekt.");
      if (group->second == 0)
        return fail("De groep van relatie " + relation + " heeft geen grootboekrekening; de herwaardering is niet geboekt.");
      const rt::Decimal difference = revalued(item.balance, r_.old_rate, r_.new_rate) - item.balance;
      if (difference.is_zero()) continue;
      lines.push_back({.account = group->second, .relation = item.relation, .invoice = item.invoice, .amount = difference});
    }
    // A line number holds four digits before its decimal: a part with more items is booked as
    // several documents, each closed against the exchange-difference account.
    constexpr std::size_t items_per_document = 9998;
    // With 20000 lines this makes documents of 9998, 9998 and 4 items, and the closing line brings
    // the largest to 9999. Without lines the loop does not run: no document is written and the
    // part still succeeds.
    for (std::size_t from = 0; from < lines.size(); from += items_per_document) {
      std::vector<Line> document(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                 lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), from + items_per_document)));
      rt::Decimal sum{0};
      for (const Line& l : document) sum += l.amount;
      // The closing line takes the opposite of the sum: differences of 12.50 and -2.50 are closed
      // with -10.00. When they cancel out the document balances already and needs no such line.
      if (!sum.is_zero()) document.push_back({.account = r_.account, .amount = -sum});
      if (!write(document)) return false;
    }
    return true;
  }

  // Public because book_revaluation returns it, resets its number after a rollback and replaces it
  // when the commit fails.
  RevaluationResult result;

private:
  // A reference, so the Revaluation has to outlive the Booking; in book_revaluation it is the
  // caller's argument.
  const Revaluation& r_;
};

}  // namespace

// Goes back to the foreign amount and then forward at the new rate, rounding only once at the end:
// 100.00 at 1.25 is 80 in the currency, and at 1.50 becomes 120.00. Rounding the intermediate
// amount would shift cents. The old rate must not be zero, which check_revaluation ensures for the
// window.
rt::Decimal revalued(const rt::Decimal& amount, const rt::Decimal& old_rate, const rt::Decimal& new_rate) {
  return (amount / old_rate * new_rate).round(2);
}

// Validates what book_revaluation relies on, from the date to the rates. Each refusal names a
// control of the window, which the window's check hands on with the message. The lookups go
// through SCH and DGB and leave those buffers changed.
std::optional<RevaluationRefusal> check_revaluation(const Revaluation& r) {
  const int year = rt::year_of(r.date);
  // A date of zero or less gets the same message as one outside the year of the session's booking
  // date.
  if (r.date <= 0 || year != rt::year_of(GLO::BOEKINGSDATUM.load()))
    return RevaluationRefusal{"?LOC:DATUM", "U kunt niet in een ander boekjaar boeken."};
  if (!ovlogic::fiscal_year_exists(static_cast<std::int16_t>(year)))
    return RevaluationRefusal{"?LOC:DATUM", "Het boekjaar " + std::to_string(year) + " bestaat niet in deze administratie."};
  if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(year), static_cast<std::uint8_t>(rt::month_of(r.date))) != 0)
    return RevaluationRefusal{"?LOC:DATUM", "De opgegeven datum valt binnen een afgesloten periode."};
  {
    rt::FileManager& schema = *Access::SCHEMA;
    const rt::OpenGuard use(schema, {.report = false, .keep_position = true});
    // The number is set after clearing, as the fetch searches by what the key field in the buffer
    // holds.
    SCH.clear();
    SCH.NUMMER = r.account;
    // The test on `use` stands first, so no fetch is tried on a file that did not open; account 0
    // is refused without a search.
    if (!use || r.account == 0 || schema.try_fetch(SCH.NummerKey) != Status::Ok)
      return RevaluationRefusal{"?LOC:REKENING", "Geef een geldige rekening koersverschillen op."};
    // From here SCH holds the account just fetched, so both tests have to stay after the fetch and
    // inside this block.
    if (SCH.VERVALLEN.value() != 0)
      return RevaluationRefusal{"?LOC:REKENING", "U kunt niet boeken op een vervallen rekening."};
    if (rt::stripped(SCH.SOORT.str()) == "B")
      return RevaluationRefusal{"?LOC:REKENING", "U kunt niet boeken op een balansrekening."};
  }
  {
    rt::FileManager& journals = *Access::DAGBOEK;
    const rt::OpenGuard use(journals, {.report = false, .keep_position = true});
    DGB.clear();
    DGB.NUMMER = r.journal;
    // One message covers a journal that is zero, unreadable, unknown or of another kind than "M".
    if (!use || r.journal == 0 || journals.try_fetch(DGB.NummerKey) != Status::Ok || rt::stripped(DGB.SOORT.str()) != "M")
      return RevaluationRefusal{"?LOC:DAGBOEK", "U bent verplicht een memoriaal dagboek op te geven."};
  }
  // Negative rates are refused too, and a zero old rate would make revalued divide by zero. The
  // refusal names the date, since both rate entries in the window are disabled.
  if (r.old_rate <= rt::Decimal(0) || r.new_rate <= rt::Decimal(0))
    return RevaluationRefusal{"?LOC:DATUM", "Een koers van 0 kan niet worden herwaardeerd."};
  return std::nullopt;
}

// Runs the ticked parts as one unit and returns either the last document or an error text. Callers
// have to look at `error` first: document 0 without an error means that nothing changed in value.
RevaluationResult book_revaluation(const Revaluation& r) {
  Booking booking(r);
  rt::FileManager* documents = Access::DAGBOEKJOURNAAL;
  rt::FileManager* ledger = Access::GROOTBOEKJOURNAAL;
  // The parts dereference the managers of the schema, relations and groups without testing them,
  // so these are checked here, before any work starts.
  if (documents == nullptr || ledger == nullptr || Access::SCHEMA == nullptr || Access::RELATIE == nullptr ||
      Access::GROEP == nullptr) {
    booking.fail("Er kan geen transactieframe worden opgebouwd.");
    return booking.result;
  }
  // Both files are opened before the transaction is built on them. Being declared earlier, the
  // guards are also destroyed after it, so the files stay open until the transaction is finished.
  const rt::OpenGuard use_documents(*documents, {.report = false, .keep_position = true});
  const rt::OpenGuard use_ledger(*ledger, {.report = false, .keep_position = true});
  if (!use_documents || !use_ledger) {
    booking.fail("Er kan geen transactieframe worden opgebouwd.");
    return booking.result;
  }
  rt::Transaction tx({documents, ledger}, std::chrono::seconds(1));
  if (tx.status() != Status::Ok) {
    booking.fail("Er kan geen transactieframe worden opgebouwd.");
    return booking.result;
  }
  // A part that is not ticked counts as done. The && stops at the first failure, so with a failing
  // debtors part the creditors are not tried.
  const bool booked = (!r.ledger || booking.ledger_part()) && (!r.debtors || booking.open_items_part('D')) &&
                      (!r.creditors || booking.open_items_part('C'));
  if (!booked) {
    tx.rollback();
    // An earlier part may have stored a number already, say from the ledger before the debtors
    // failed. That document no longer exists after the rollback, so its number must not be
    // reported.
    booking.result.document = 0;
    return booking.result;
  }
  if (tx.commit() != Status::Ok) {
    // Replaces the whole result, so the journal and document number of the uncommitted booking
    // disappear with it.
    booking.result = {.error = "De herwaardering kan niet worden vastgelegd."};
    return booking.result;
  }
  return booking.result;
}

namespace {

// What the controls of the window are bound to. It has to stay alive as long as the window runs,
// since the declaration refers to it instead of copying it.
struct WindowValues {
  Revaluation r;
  std::int32_t date = 0;
  std::int32_t account = 0;
  std::int32_t journal = 0;
  std::string description;
  // Numbers for the check boxes: nonzero is ticked, and all three start ticked.
  std::uint8_t ledger = 1, debtors = 1, creditors = 1;
  std::string currency;
  rt::Decimal old_rate{0}, new_rate{0};
  // Set by the window's check and read by its save; it tells whether the question was answered
  // with yes.
  bool confirmed = false;

  // Takes a snapshot of the controls. Check and save each call it, so both work from the values as
  // they stand at that moment.
  Revaluation values() const {
    Revaluation v;
    v.date = date;
    v.account = account;
    v.journal = static_cast<std::uint8_t>(journal);
    v.description = rt::stripped(description);
    v.currency = currency;
    v.ledger = ledger != 0;
    v.debtors = debtors != 0;
    v.creditors = creditors != 0;
    v.old_rate = old_rate;
    v.new_rate = new_rate;
    return v;
  }
};

// A setting that does not parse as a number gives 0. The window then opens with 0, and
// check_revaluation refuses it if nothing else is entered.
std::int32_t setting_number(std::string_view key) {
  const std::optional<rt::Decimal> n = rt::Decimal::parse(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key));
  return n ? static_cast<std::int32_t>(n->to_int()) : 0;
}

// Builds the window around `v` and `call`, both held by reference in the handlers, so they must
// outlive the returned declaration.
ui::SettingsFormDecl window_decl(WindowValues& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "ProcessValutaHerwaardering", .caption = "Herwaarderen vreemde valuta rekening(en)"};
  d.ok_tip = "Herwaardering boeken";
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::image("?Info", "Icons\\information.ico"),
                   ui::group("", {ui::string("?Uitleg1", "Na een wijziging van een valutakoers moeten ook de"),
                                  ui::string("?Uitleg2", "grootboekrekeningen, debiteuren en crediteuren in deze"),
                                  ui::string("?Uitleg3", "valuta worden herwaardeerd.")})}),
          ui::row({ui::prompt("&Boekingsdatum:", "?LOC:DATUM:Prompt"),
                   ui::entry("?LOC:DATUM", ui::bind(v.date), "@d6-").width(60)}),
          ui::row({ui::prompt("&Rekening:", "?LOC:REKENING:Prompt"),
                   ui::entry("?LOC:REKENING", ui::bind(v.account), account_picture)
                       .width(50)
                       .tip("Geef hier de rekening koersverschillen op"),
                   ui::button("?ZoekRekening", "").icon("Icons\\magnifier.ico").tip("Selecteer een grootboekrekening").width(14).lookup(),
                   ui::string("?RekeningNaam", ui::bind([&v] { return Ovlogic::LOOKUPREKENING(v.account); }, nullptr))}),
          ui::row({ui::prompt("&Dagboek:", "?LOC:DAGBOEK:Prompt"),
                   ui::entry("?LOC:DAGBOEK", ui::bind(v.journal), "@n2b").width(20).tip("Geef hier een memoriaal dagboek op"),
                   ui::button("?ZoekDagboek", "").icon("Icons\\magnifier.ico").tip("Selecteer een dagboek").width(14).lookup(),
                   ui::string("?DagboekNaam", ui::bind([&v] {
                     return Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(v.journal));
                   }, nullptr))}),
          ui::row({ui::prompt("&Omschrijving:", "?LOC:OMSCHRIJVING:Prompt"),
                   ui::entry("?LOC:OMSCHRIJVING", ui::bind(v.description), "@s30")
                       .width(160)
                       .tip("Geef hier de omschrijving van het boekstuk op")}),
          ui::row({ui::prompt("&Valuta:", "?LOC:VALUTA:Prompt"),
                   ui::entry("?LOC:VALUTA", ui::bind(v.currency), "@s3").width(24).disabled()}),
          ui::group("Herwaarderen", {ui::row({ui::check("?LOC:GROOTBOEK", "Grootboek", ui::bind(v.ledger)),
                                              ui::check("?LOC:DEBITEUREN", "Debiteuren", ui::bind(v.debtors)),
                                              ui::check("?LOC:CREDITEUREN", "Crediteuren", ui::bind(v.creditors))})}),
          ui::row({ui::prompt("Oude koers:", "?LOC:KOERSOUD:Prompt"),
                   ui::entry("?LOC:KOERSOUD", ui::bind(v.old_rate), "@n10`6").width(60).disabled()}),
          ui::row({ui::prompt("Nieuwe koers:", "?LOC:KOERSNIEUW:Prompt"),
                   ui::entry("?LOC:KOERSNIEUW", ui::bind(v.new_rate), "@n10`6").width(60).disabled()}),
      })};

  // A number not found opens the list; a chosen row replaces it, a cancelled one keeps the focus.
  const auto choose_account = [&v, &call](ui::Window& w, bool only_unknown) {
    // `only_unknown` is true after typing in the entry and false for the button. A typed 0 or a
    // number with a name returns at once; the button opens the list in either case.
    if (only_unknown && (v.account == 0 || !Ovlogic::LOOKUPREKENING(v.account).empty())) return;
    // SCH carries the number both ways: the current one goes in before the list is called, and the
    // chosen one is read from it afterwards.
    SCH.clear();
    SCH.NUMMER = v.account;
    if (call.call_procedure([] { BrowseSchema(); }, ui::Request::Select) == ui::Response::Completed)
      v.account = static_cast<std::int32_t>(SCH.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:REKENING"));
    // Shows the new number and refreshes the name beside it, which is looked up from the number.
    w.display();
  };
  const auto choose_journal = [&v, &call](ui::Window& w, bool only_unknown) {
    // Works as choose_account does, with DGB as the buffer and the journal number narrowed to the
    // type its lookup and key field take.
    if (only_unknown && (v.journal == 0 || !Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(v.journal)).empty())) return;
    DGB.clear();
    DGB.NUMMER = static_cast<std::uint8_t>(v.journal);
    if (call.call_procedure(BrowseDagboek, ui::Request::Select) == ui::Response::Completed)
      v.journal = static_cast<std::int32_t>(DGB.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:DAGBOEK"));
    w.display();
  };
  // The two choosers are copied into the handler because they are locals of window_decl and would
  // be gone by the time the window runs.
  d.on_accepted = [choose_account, choose_journal](ui::Window& w, const std::string& name) {
    if (name == "?LOC:REKENING") choose_account(w, true);
    if (name == "?ZoekRekening") choose_account(w, false);
    if (name == "?LOC:DAGBOEK") choose_journal(w, true);
    if (name == "?ZoekDagboek") choose_journal(w, false);
  };
  d.check = [&v]() -> ui::Verdict {
    // Cleared first, so that a yes from an earlier attempt cannot survive a later refusal.
    v.confirmed = false;
    if (const std::optional<RevaluationRefusal> refusal = check_revaluation(v.values())) {
      Ovlogic::FOUTIEVEINVOER(refusal->message);
      return ui::refuse(refusal->field);
    }
    // Answering no also passes the check; the save that follows then books nothing and reports no
    // error.
    v.confirmed = ovlogic::ask({.title = "Bevestiging",
                                .text = "Weet u zeker dat u de herwaardering wilt doorvoeren?",
                                .icon = rt::MessageIcon::Question,
                                .buttons = rt::MessageButtons::YesNo});
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    if (!v.confirmed) return ui::passed();
    const RevaluationResult result = book_revaluation(v.values());
    if (!result.error.empty()) {
      ovlogic::tell({.title = "Fout",
                     .text = result.error,
                     .icon = rt::MessageIcon::Stop});
      // A failed booking is refused on the date field; as everything was rolled back, a new
      // attempt starts from unchanged books.
      return ui::refuse("?LOC:DATUM");
    }
    // Without a document there was nothing to revalue, and the window ends without a message.
    // After several documents only the last number is mentioned.
    if (result.document != 0)
      ovlogic::tell({.title = "Voltooid",
                     .text = "De herwaardering is geboekt in dagboek " + std::to_string(result.journal) +
                             " onder stuknummer " + std::to_string(result.document),
                     .icon = rt::MessageIcon::Information});
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovcodes

// Fills in the starting values and runs the window. Currency and rates come from the caller and
// cannot be edited; date, account, journal and description are proposals the user may change.
void ProcessValutaHerwaardering(std::string_view currency, const rt::Decimal& old_rate, const rt::Decimal& new_rate) {
  ovlogic::run_window({Relate::DAGBOEK, Relate::SCHEMA}, Ovcodes::settings(), [&](const rt::ui::Call& call) {
    ovcodes::WindowValues v;
    v.date = GLO::BOEKINGSDATUM.load();
    v.account = ovcodes::setting_number("RekeningKoersen");
    v.journal = ovcodes::setting_number("DagBoekMemo");
    v.description = "Herwaardering valutasoort";
    // Cut to the three characters the entry shows and stripped, because the parts compare it for
    // equality with stripped codes. A shorter code is taken whole.
    v.currency = rt::stripped(currency.substr(0, 3));
    v.old_rate = old_rate;
    v.new_rate = new_rate;
    return rt::ui::run_settings_form(ovcodes::window_decl(v, call), call);
  });
}
