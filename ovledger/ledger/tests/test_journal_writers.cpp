// Every program part that writes journal entries, in one table, on both stores: each writer
// posts a small case, and its entry then reads as one a bookkeeper made by hand in the entry
// form: the journal list shows its amount as for the hand-made one, the entry form opens it
// without a word and OK stores the rows as they were, the ledger cards add up to the lines, and
// the same figures entered by hand give the same rows but for the numbers.
//
// A later writer of journal entries adds its row to `writers()` below.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ledger/browse_journal.h"
#include "ovledger/ledger/copy_entry.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ledger/quick_entry.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/bank_import.h"
#include "ovledger/statements/journal_exchange.h"
#include "ovledger/statements/journal_exchange_file.h"
#include "ovledger/statements/year_end.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/posting.h"
#include "ovtrade/orders/processing.h"
#include "ovtrade/purchasing/direct_invoice.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/receipt.h"
#include "ovtrade/stock/import_posting.h"
#include "ovtrade/stock/mutation.h"
#include "ovtrade/stock/revaluation.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/kit/list.h"

namespace ovledger::testing {
namespace journal_writers_test {

using ovcodes::testing::strip;
using rt::Decimal;
using rt::data::Status;
using rt::ui::testing::Screen;

// The text has to be a valid number, because the parse result is dereferenced without a test; it
// is meant for literals in the cases below.
Decimal dec(const char* text) { return *Decimal::parse(text); }

constexpr std::uint8_t purchase_journal = 1, bank_journal = 2, sales_journal = 4, memorial_journal = 6;
constexpr std::int32_t creditor = 2001, debtor = 1001;
// SetUp puts these accounts in the chart, and some numbers return there as text: the setting
// RekeningSluit holds "1900", which has to stay equal to closing_account. The plain bank account
// 1100 has no constant and is written out where it is used.
constexpr std::int32_t bank_dollars = 1200, debtors_account = 1300, vat_account = 1500, creditors_account = 1600,
                       to_receive = 1650, closing_account = 1900, stock = 3000, costs = 4000, revenue = 8000,
                       exchange = 8900;
constexpr const char* bolts = "BOUT";  // kept in stock in warehouse 1, at 5.00

// A row of DAGBOEKJOURNAAL or GROOTBOEKJOURNAAL as text, but for the fields in `left_out`.
std::string row_text(const rt::Record& r, const std::set<std::string>& left_out = {}) {
  // Fields are written in record order as NAME=value|, so two rows of one table compare as plain
  // strings and a failing test shows which field differs. A name in left_out has to match the
  // field's name exactly.
  std::string out;
  for (const rt::FieldBase* f : r.fields())
    if (!left_out.contains(std::string(f->name()))) out += std::string(f->name()) + "=" + f->to_display() + "|";
  return out;
}

// Every row of both journal tables.
std::string journal_tables() {
  // The whole of both tables is taken rather than one entry, so a comparison before and after an
  // action also catches a row added to or changed in some other entry.
  std::string out;
  for (rt::FileManager* file : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
    EXPECT_EQ(file->open(), rt::Severity::Benign);
    file->set();
    while (file->try_next() == Status::Ok) out += row_text(file->buffer()) + "\n";
    file->close();
  }
  return out;
}

// The two line vectors run parallel: figures[i] holds the typed values of the row whose text is
// lines[i]. The texts serve the comparison with the twin entry, the figures serve the sums and the
// re-entry by hand.
struct Stored {
  std::string header;               // the header but its ID and document number
  std::vector<std::string> lines;   // each line but its ID, line 0 first
  std::vector<ovlogic::LedgerLine> figures;
};

// Entry `id` as it is stored; the header stays in DBJ's buffer.
Stored stored_entry(std::int32_t id) {
  Stored out;
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
  // With the rest of the buffer cleared, the read starts at the entry's lowest line. The key runs
  // on into the next entry, so the ID test in the loop is what ends it; an entry without lines
  // gives empty vectors.
  GBJ.clear();
  GBJ.ID = id;
  Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == id) {
    out.lines.push_back(row_text(GBJ, {"ID"}));
    // The fields are copied one by one, so a field added to LedgerLine that the hand-made twin
    // should carry over has to be added here too. Otherwise the twin is entered without it and its
    // rows differ from the writer's.
    out.figures.push_back({.number = GBJ.REGEL.value(),
                           .account = static_cast<std::int32_t>(GBJ.REKENING.value()),
                           .amount = GBJ.BEDRAG.value(),
                           .foreign = GBJ.BEDRAGVV.value(),
                           .relation = static_cast<std::int32_t>(GBJ.RELATIE.value()),
                           .invoice = static_cast<std::int32_t>(GBJ.FACTUUR.value()),
                           .description = std::string(GBJ.OMSCHRIJVING.str()),
                           .period = static_cast<std::uint8_t>(GBJ.PERIODE.value()),
                           .date = static_cast<std::int32_t>(GBJ.DATUM),
                           .vat_code = static_cast<std::uint8_t>(GBJ.BTWCODE.value()),
                           .vat_amount = GBJ.BTWBEDRAG.value(),
                           .vat_inclusive = GBJ.BTWINCLUSIEF.value() != 0,
                           .cost_centre = static_cast<std::int16_t>(GBJ.KOSTENPLAATS.value()),
                           .origin = static_cast<std::int32_t>(GBJ.ORGID.value())});
  }
  // The header is read after the lines and stays in DBJ when the files close. Callers take the
  // journal, document number, currency, relation and invoice from there, so they must do so before
  // anything else uses DBJ.
  DBJ.clear();
  DBJ.ID = id;
  EXPECT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), Status::Ok);
  // ID and document number are left out because a twin in the same journal gets its own. The other
  // header fields stay in, the counter account among them, so a writer that fills one differently
  // from the form is caught.
  out.header = row_text(DBJ, {"ID", "STUKNUMMER"});
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  return out;
}

// The entry with the figures of `entry` as a bookkeeper enters them: the header's fields as
// typed (the counter account as the form takes it for the kind), each main line with its
// sub-lines through the line form's save, then the form's OK. Its ID.
std::int32_t made_by_hand(std::int32_t entry) {
  // This read comes first because it also leaves the header in DBJ, from which the kind and the
  // copy below are taken.
  const Stored writer = stored_entry(entry);
  const char kind = ovlogic::journal_kind(static_cast<std::uint8_t>(DBJ.DAGBOEK.value()));
  // A copy is needed because DBJ is cleared and filled again below, while the writer's values are
  // still to be read from it.
  const std::unique_ptr<rt::Record> header = DBJ.clone();
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
  const auto& h = static_cast<const DAGBOEKJOURNAAL&>(*header);
  DBJ.clear();
  // These are the only fields handed over, matched by name. What is not listed is left to the
  // entry routines, so the comparison of the headers also tests that they arrive at the same
  // values as the writer. Adding a field here therefore weakens that test.
  for (const rt::FieldBase* typed : std::initializer_list<const rt::FieldBase*>{
           &h.BOEKJAAR, &h.DAGBOEK, &h.DATUM, &h.PERIODE, &h.RELATIE, &h.FACTUUR, &h.OMSCHRIJVING, &h.VALUTA,
           &h.KOERS, &h.VERVALDATUM, &h.BETALINGSCONDITIE, &h.INVOERCONTROLE, &h.BEGINSALDO, &h.EINDSALDO,
           // What marks the year transition's entries, which the form keeps as it finds it.
           &h.STATUS})
    for (rt::FieldBase* f : DBJ.fields())
      if (f->name() == typed->name()) f->copy_from(*typed);
  // A memorial or opening entry gets the closing account 1900, a sales entry 1300 and a purchase
  // entry 1600. For another kind, such as the bank journal's B, the account stays as cleared and
  // is left to the routines that follow.
  if (kind == 'M' || kind == 'O') DBJ.REKENING = closing_account;
  else if (kind == 'I' || kind == 'V') DBJ.REKENING = kind == 'V' ? debtors_account : creditors_account;
  const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
  EXPECT_TRUE(id) << id.message;
  for (const ovlogic::LedgerLine& main : writer.figures) {
    if (main.number.is_zero() || main.number.truncate(0) != main.number) continue;
    std::vector<ovlogic::LedgerLine> subs;
    for (const ovlogic::LedgerLine& sub : writer.figures)
      if (sub.number != main.number && sub.number.truncate(0) == main.number) subs.push_back(sub);
    const ovlogic::Outcome<Decimal> saved = ovlogic::save_entry_line(*id, main, subs);
    EXPECT_TRUE(saved) << saved.message;
  }
  // The header save takes no argument and works on the record in DBJ. The entry is therefore
  // fetched again by its ID after the line saves, which may have used or changed that buffer.
  DBJ.clear();
  DBJ.ID = *id;
  EXPECT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), Status::Ok);
  const ovlogic::Outcome<bool> saved = ovlogic::save_entry_header();
  EXPECT_TRUE(saved) << saved.message;
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  return *id;
}

// The accounts of the chart, journals of the three kinds the writers book in, a creditor and a
// debtor in groups with their collective accounts, VAT of 21 % both ways, the dollar at 2 and
// the fiscal year 2026.
class JournalWriters : public JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  // The test parameter chooses the store. If the ledger can't be started the rest of the world is
  // not built, and the tests leave at once on started_.
  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    accounts({{1100, "Bank"}, {bank_dollars, "Bank dollars"}, {debtors_account, "Debiteuren"},
              {vat_account, "BTW"}, {creditors_account, "Crediteuren"}, {to_receive, "Te ontvangen facturen"},
              {closing_account, "Vraagposten"}, {stock, "Voorraad"}, {costs, "Kosten"}, {revenue, "Omzet"},
              {exchange, "Koersverschillen"}});
    // The account has to be in the chart already, as its record is fetched and changed; hence
    // after accounts().
    change_currency(bank_dollars, "USD");
    journals({{purchase_journal, "Inkoop", "I"}, {sales_journal, "Verkoop", "V"}, {memorial_journal, "Memoriaal", "M"}});
    vat_codes({{.code = 1, .omschrijving = "Hoog inkoop", .soort = "I", .percentage = "21", .rekening = vat_account},
               {.code = 2, .omschrijving = "Hoog verkoop", .soort = "V", .percentage = "21", .rekening = vat_account}});
    // A foreign amount times KOERS gives the amount in the books: 50.00 dollars at 2 are 100.00
    // euros. The euro itself stands at 1.
    for (const char* code : {"EUR", "USD"})
      insert(Access::VALUTA, [code] {
        VAL.CODE = code;
        VAL.KOERS = std::string(code) == "USD" ? Decimal(2) : Decimal(1);
      });
    put(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "C";
      GRP.REKENING = creditors_account;
      GRP.BTWCODE = 1;
    });
    put(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "D";
      GRP.REKENING = debtors_account;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = creditor;
      REL.SOORT = "C";
      REL.GROEP = 1;
      REL.NAAM = "Veevoer Oost";
      REL.REKENING = costs;
      REL.BETALINGSCONDITIE = 1;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = debtor;
      REL.SOORT = "D";
      REL.GROEP = 2;
      REL.NAAM = "Boerderij De Hoeve";
      REL.BETALINGSCONDITIE = 1;
    });
    // Thirty days is what the due dates in the cases follow: 10 March 2026 gives 9 April, and 20
    // March gives 19 April. Some cases pass the due date themselves, so a change of the term has
    // to be made there as well.
    put(Access::BETALINGSCONDITIE, [] {
      BTC.CODE = 1;
      BTC.TERMIJN = 30;
    });
    put(Access::BASISJAAR, [] {
      BAJ.NUMMER = 1;
      BAJ.JAAR = 2026;
    });
    // Settings are stored as text, so the constants are repeated here: 1900 is closing_account, 4
    // is sales_journal and 1 is purchase_journal. They have to change together.
    for (const auto& [key, value] : {std::pair{"RekeningSluit", "1900"}, std::pair{"DagboekVerkopen", "4"},
                                     std::pair{"DagboekInkopen", "1"}})
      Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), key, value);
  }
  void TearDown() override {
    // The currency is a global that outlives the fixture, so it is emptied here before the base
    // takes the rest down. The first test also calls this method itself, between two writers.
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }

  // Revenue and costs as profit-and-loss accounts, a capital account and a balance journal: the
  // world of the year transition.
  static constexpr std::uint8_t balance_journal = 7;
  static constexpr std::int32_t capital = 500;
  // The kind letters are read per table: V on an account marks costs here, while V on a journal
  // means sales. The assertions end this helper alone, so after a failure the calling case still
  // runs on and fails later.
  static void profit_and_loss() {
    rt::FileManager& f = *Access::SCHEMA;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    for (const auto& [account, kind] : {std::pair{revenue, "W"}, std::pair{costs, "V"}}) {
      // The account is fetched before its kind is set because the update writes the record in the
      // buffer; without the fetch the name and the other fields would be lost.
      SCH.clear();
      SCH.NUMMER = account;
      ASSERT_EQ(f.try_fetch(SCH.NummerKey), Status::Ok);
      SCH.SOORT = kind;
      EXPECT_EQ(f.update(), rt::Severity::Benign);
    }
    f.close();
    put(Access::SCHEMA, [] {
      SCH.NUMMER = capital;
      SCH.NAAM = "Eigen vermogen";
      SCH.SOORT = "B";
    });
    put(Access::DAGBOEK, [] {
      DGB.NUMMER = balance_journal;
      DGB.NAAM = "Balans";
      DGB.SOORT = "O";
    });
  }

  // Changes an account that exists already: the record is fetched whole, given the new currency
  // and written back, so its other fields stay as accounts() made them.
  static void change_currency(std::int32_t account, const char* currency) {
    rt::FileManager& f = *Access::SCHEMA;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    SCH.clear();
    SCH.NUMMER = account;
    ASSERT_EQ(f.try_fetch(SCH.NummerKey), Status::Ok);
    SCH.VALUTA = currency;
    EXPECT_EQ(f.update(), rt::Severity::Benign);
    f.close();
  }

  // The ID of the entry of `journal` with document number `number` in 2026.
  static std::int32_t entry_of(std::uint8_t journal, std::int32_t number) {
    // Year, journal and document number together find one entry, for writers that report a
    // document number and no ID. If there is none, the expectation fails and the result is 0, on
    // which the test stops.
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = journal;
    DBJ.STUKNUMMER = number;
    const bool found = f.try_fetch(DBJ.BoekjaarKey) == Status::Ok;
    f.close();
    EXPECT_TRUE(found) << "journal " << int{journal} << " document " << number;
    return found ? static_cast<std::int32_t>(DBJ.ID.value()) : 0;
  }
  // The newest entry.
  static std::int32_t last_entry() {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    // Walks the headers in the order of their ID and keeps the last one; an empty table gives 0.
    // It finds a writer's entry only as long as that writer booked nothing after it.
    std::int32_t id = 0;
    f.set(&DBJ.IDkey);
    while (f.try_next() == Status::Ok) id = static_cast<std::int32_t>(DBJ.ID.value());
    f.close();
    return id;
  }

  // A sales invoice as the invoice form leaves it, posted as number 500 on 10 March.
  static std::int32_t sales_invoice(const char* currency) {
    // The invoice ID and its line keys are fixed, so this can be called once in a world. VAT of 21
    // % on 133.33 is 27.9993, so the posting also has to round.
    put(Access::VERKOOPFACTUUR, [currency] {
      VKF.ID = 1;
      VKF.RELATIE = debtor;
      VKF.VALUTA = currency;
      VKF.BETALINGSCONDITIE = 1;
      VKF.REFERENTIE = "Levering maart";
    });
    for (const auto& [number, amount] : {std::pair{"1", "100.00"}, std::pair{"2", "33.33"}})
      put(Access::REGEL, [number, amount] {
        REG.VERKOOPFACTUUR = 1;
        REG.VERKOOPPAKBONREGEL = dec(number);
        REG.BEDRAG = dec(amount);
        REG.PRIJS = dec(amount);
        REG.GELEVERD = Decimal(1);
        REG.BTWCODE = 2;
        REG.REKENING = revenue;
      });
    // The posting is told only the document number and the date; the invoice it posts is the one
    // in the VKF buffer. That is why it is fetched by its ID first and the file is held open
    // during the call.
    EXPECT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
    VKF.clear();
    VKF.ID = 1;
    EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    const ovtrade::invoicing::PostingOutcome out = ovtrade::invoicing::post_sales_invoice(500, rt::make_date(2026, 3, 10));
    Access::VERKOOPFACTUUR->close();
    EXPECT_EQ(out.error, "");
    return entry_of(sales_journal, 500);
  }

  // An article kept in stock, its group booking stock on the stock account and its use on costs.
  static void stock_article() {
    // The group supplies both sides of a stock booking: 3000 for the stock and 4000 for its use.
    // The cases also name these two accounts themselves where a routine asks for them.
    put(Access::GROEP, [] {
      GRP.NUMMER = 10;
      GRP.SOORT = "A";
      GRP.REKENING = stock;
      GRP.REKENINGKOSTEN = costs;
    });
    put(Access::ARTIKEL, [] {
      ART.CODE = bolts;
      ART.OMSCHRIJVING = "Bouten";
      ART.GROEP = 10;
      // This marks the article as one that is stocked and is not a quantity: the revaluation case
      // adds ten bolts and then counts on ten.
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = Decimal(5);
    });
    // Only the warehouse is made, with nothing in it. A case that needs bolts in stock has to book
    // them first.
    put(Access::MAGAZIJN, [] { MAG.NUMMER = 1; });
  }

  // A purchase entry made by hand: 100.00 costs with its VAT, invoice 321.
  static std::int32_t hand_purchase() {
    return book_entry(
        [] {
          DBJ.DAGBOEK = purchase_journal;
          DBJ.RELATIE = creditor;
          DBJ.REKENING = creditors_account;  // as the form takes it from the relation's group
          DBJ.FACTUUR = 321;
          DBJ.OMSCHRIJVING = "Huur maart";
          DBJ.VERVALDATUM = rt::make_date(2026, 4, 9);
        },
        {{costs, 100}, {vat_account, 21}});
  }

  // The name appears in the trace of a failing check. post runs in a world built anew for it and
  // returns the entry's ID, or 0 if nothing was written, which ends the test.
  struct Writer {
    const char* name;
    std::function<std::int32_t(JournalWriters&)> post;  // the entry it wrote
  };
  static std::vector<Writer> writers();
  static std::map<std::int32_t, std::map<std::string, std::string>> list_rows(JournalWriters& t, std::uint8_t journal,
                                                                              const std::vector<std::int32_t>& numbers);
};

// The rows don't depend on one another, since the world is rebuilt before each, so they may reuse
// the same keys and document numbers. The entry returned has to lie in 2026, because the ledger
// checks read that year. Only rows that drive a window or write a file need the fixture argument.
std::vector<JournalWriters::Writer> JournalWriters::writers() {
  return {
      {"the sales invoice posting", [](JournalWriters&) { return sales_invoice("EUR"); }},
      {"the sales invoice posting in dollars", [](JournalWriters&) { return sales_invoice("USD"); }},
      {"the direct purchase invoice",
       [](JournalWriters&) {
         // The files are opened round the booking and closed again after it, so the test that
         // follows starts with its own opens and closes in balance.
         for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::INKOOPORDER,
                                    Access::BTWCODE, Access::RELATIE, Access::GROEP})
           EXPECT_EQ(f->open(), rt::Severity::Benign);
         const ovtrade::purchasing::DirectInvoice invoice{
             .relation = creditor, .creditor_account = creditors_account, .account = costs,
             .date = rt::make_date(2026, 3, 10), .due = rt::make_date(2026, 4, 9), .currency = "EUR",
             .payment = 1, .vat_code = 1, .description = "Inkooporder 12-01", .amount = dec("80.00"),
             .invoice = 4711};
         const ovlogic::Outcome<std::int32_t> id = ovtrade::purchasing::book_direct_invoice(0, invoice);
         EXPECT_TRUE(id) << id.message;
         for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::INKOOPORDER,
                                    Access::BTWCODE, Access::RELATIE, Access::GROEP})
           f->close();
         return id ? *id : 0;
       }},
      {"the order processing's memo entry",
       [](JournalWriters&) {
         // Six bolts delivered: their warehouse value from stock onto costs.
         stock_article();
         // The processing is not passed a journal, so this setting has to name the memorial
         // journal before it runs.
         Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Dagboekmemo", std::to_string(memorial_journal));
         put(Access::VERKOOPORDER, [] {
           VKO.NUMMER = 1;
           VKO.RELATIE = debtor;
           VKO.VALUTA = "EUR";
           VKO.BETALINGSCONDITIE = 1;
           VKO.STATUS = 4;
         });
         put(Access::REGEL, [] {
           REG.VERKOOPORDER = 1;
           REG.VERKOOPORDERREGEL = 1;
           REG.ARTIKEL = bolts;
           REG.MAGAZIJN = 1;
           // The memo entry concerns the warehouse value, six at 5.00 or 30.00, and not the 48.00
           // at which the bolts are sold. The two prices differ so that a mix-up shows in the
           // amounts.
           REG.BESTELD = Decimal(6);
           REG.GELEVERD = Decimal(6);
           REG.PRIJS = Decimal(8);
           REG.BEDRAG = Decimal(48);
           REG.BTWCODE = 2;
         });
         // The callback answers false to whatever message the processing raises, so the case runs
         // without a window.
         const ovtrade::orders::ProcessOutcome out = ovtrade::orders::process_sales_order(
             {.order = 1, .slip = 500, .date = rt::make_date(2026, 3, 10)}, [](const rt::Message&) { return false; });
         EXPECT_EQ(out.error, "");
         // No entry was booked in this world before, so the newest one comes from the processing.
         return last_entry();
       }},
      {"the goods receipt",
       [](JournalWriters&) {
         // Ten bolts received at 7.00 against a warehouse price of 5.00: the difference on costs.
         stock_article();
         // At 7.00 the ten bolts cost 70.00, at the warehouse price they are worth 50.00, so 20.00
         // is left as price difference. It needs an account of its own, which this setting names.
         Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(costs));
         put(Access::INKOOPORDER, [] {
           IKO.ID = 1;
           IKO.NUMMER = 1234;
           IKO.RELATIE = creditor;
           IKO.VALUTA = "EUR";
           IKO.STATUS = ovtrade::purchasing::status_to_receive;
         });
         put(Access::REGEL, [] {
           REG.INKOOPID = 1;
           REG.INKOOPREGEL = 1;
           REG.ARTIKEL = bolts;
           REG.MAGAZIJN = 1;
           REG.BESTELD = Decimal(10);
           REG.GELEVERD = Decimal(10);
           REG.PRIJS = Decimal(7);
           REG.EENHEIDPRIJS = Decimal(1);
           REG.BEDRAG = Decimal(70);
         });
         // The guard holds the files until the lambda returns, so the open and close inside
         // last_entry fall within it. Each file the receipt touches is meant to be in this list.
         const rt::OpenGuard open({Access::INKOOPORDER, Access::REGEL, Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                   Access::PRIJSINKOOP, Access::VOORRAAD, Access::MEMOSYSTEEM, Access::DAGBOEKJOURNAAL,
                                   Access::GROOTBOEKJOURNAAL, Access::TEONTVANGENFACTUREN, Access::RELATIE, Access::VALUTA,
                                   Access::GROEP, Access::SCHEMA, Access::DAGBOEK});
         EXPECT_TRUE(open.all_open());
         // The receipt gets no order number; it works on the order in the IKO buffer, which is
         // therefore fetched here.
         IKO.clear();
         IKO.ID = 1;
         EXPECT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
         const ovtrade::purchasing::ReceiptOutcome out =
             ovtrade::purchasing::book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'M',
                                                .to_receive_account = to_receive, .journal = memorial_journal,
                                                .description = "Inkooporder 1234"});
         EXPECT_TRUE(out.written) << out.error;
         return last_entry();
       }},
      {"the stock mutation's memo entry",
       [](JournalWriters&) {
         // Five bolts taken out of stock at 5.00: the stock account credited, the correction
         // account debited.
         stock_article();
         const rt::OpenGuard open({Access::REGEL, Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                   Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
                                   Access::SCHEMA, Access::DAGBOEK, Access::MAGAZIJN});
         EXPECT_TRUE(open.all_open());
         ovtrade::stock::StockMutation m;
         m.kind = ovtrade::stock::remove_stock;
         m.article = bolts;
         // A removal names its warehouse in from, an addition, as in the revaluation case, in to;
         // warehouse is filled in both.
         m.warehouse = m.from = 1;
         // Five at the warehouse price of 5.00 make an entry of 25.00.
         m.quantity = Decimal(5);
         m.date = GLO::BOEKINGSDATUM.load();
         m.description = "Correctie artikel BOUT";
         m.journal = memorial_journal;
         m.stock_account = stock;
         m.correction_account = costs;
         const ovlogic::Outcome<ovtrade::stock::MutationPosted> posted = ovtrade::stock::post_mutation(m);
         EXPECT_TRUE(posted) << posted.message;
         return posted ? posted->entry : 0;
       }},
      {"the stock import's memo entry",
       [](JournalWriters&) {
         // Ten bolts counted in, two out again: 40.00 onto stock against costs.
         stock_article();
         const rt::OpenGuard open({Access::REGEL, Access::ARTIKEL, Access::GROEP, Access::VOORRAAD,
                                   Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::SCHEMA, Access::DAGBOEK});
         EXPECT_TRUE(open.all_open());
         ovtrade::stock::StockImport run{.warehouse = 1, .date = GLO::BOEKINGSDATUM.load(), .journal = memorial_journal,
                                         .counter_account = costs, .description = "Telling"};
         // import_row gives nothing for a row it can't make, and such a row is passed over here;
         // the count of two below then fails. The quantities net to eight, and eight at 5.00 make
         // the 40.00.
         for (const int quantity : {10, -2})
           if (const auto row = ovtrade::stock::import_row(bolts, Decimal(quantity))) run.rows.push_back(*row);
         EXPECT_EQ(run.rows.size(), 2u);
         const ovlogic::Outcome<ovtrade::stock::ImportPosted> posted = ovtrade::stock::post_import(run);
         EXPECT_TRUE(posted) << posted.message;
         return posted ? posted->entry : 0;
       }},
      {"the warehouse-price revaluation",
       [](JournalWriters&) {
         // Ten bolts in stock at 5.00, revalued at 6.00: 10.00 onto stock against costs.
         stock_article();
         const rt::OpenGuard open({Access::REGEL, Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                   Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
                                   Access::SCHEMA, Access::DAGBOEK, Access::MAGAZIJN, Access::GROEP});
         EXPECT_TRUE(open.all_open());
         // The bolts have to be in stock before the price changes, since the revaluation is worth
         // the quantity times the difference: 10 x (6.00 - 5.00) = 10.00.
         ovtrade::stock::StockMutation m;
         m.kind = ovtrade::stock::add_stock;
         m.article = bolts;
         m.warehouse = m.to = 1;
         m.quantity = Decimal(10);
         m.date = GLO::BOEKINGSDATUM.load();
         m.description = "Beginstand";
         m.journal = memorial_journal;
         m.stock_account = stock;
         m.correction_account = costs;
         m.correction_booking = false;
         const ovlogic::Outcome<ovtrade::stock::MutationPosted> added = ovtrade::stock::post_mutation(m);
         EXPECT_TRUE(added) << added.message;
         // The article is read again after the mutation, so that the update below writes back the
         // record as it stands now, with only the new price changed.
         ART.clear();
         ART.CODE = bolts;
         EXPECT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
         // The new price waits in MUTATIEPRIJS beside the current MAGAZIJNPRIJS of 5.00; the
         // revaluation below is given no price of its own.
         ART.MUTATIEPRIJS = Decimal(6);
         EXPECT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
         const ovlogic::Outcome<ovtrade::stock::Revaluation> run =
             ovtrade::stock::revalue({.definitive = true, .date = GLO::BOEKINGSDATUM.load(), .journal = memorial_journal,
                                      .account = costs, .description = "Mutatie magazijnprijs"});
         EXPECT_TRUE(run) << run.message;
         return run ? run->entry : 0;
       }},
      {"the currency revaluation",
       [](JournalWriters&) {
         // 100 dollars in the bank at 2, revalued at 2.50.
         book_entry([] { DBJ.DAGBOEK = memorial_journal; DBJ.VALUTA = "EUR"; DBJ.OMSCHRIJVING = "Storting"; },
                    {{bank_dollars, 200}, {revenue, -200}});
         const ovcodes::RevaluationResult out =
             ovcodes::book_revaluation({.date = rt::make_date(2026, 3, 10), .account = exchange,
                                        .journal = memorial_journal, .currency = "USD", .debtors = false,
                                        .creditors = false, .old_rate = Decimal(2), .new_rate = dec("2.5")});
         EXPECT_EQ(out.error, "");
         // The result carries a document number instead of an ID, with 0 for no entry, so the
         // entry is looked up by its number in the memorial journal.
         return out.document == 0 ? 0 : entry_of(memorial_journal, out.document);
       }},
      {"the quick booking",
       [](JournalWriters& t) {
         // The year and the journal are not typed in the form but set in the DBJ buffer before it
         // opens, which is what the last lambda is for.
         auto form = t.run("InsertDagboekJournaal", [] { InsertDagboekJournaal(0); }, 1, [] {
           Relate::DAGBOEKJOURNAAL->open();
           DBJ.clear();
           DBJ.BOEKJAAR = 2026;
           DBJ.DAGBOEK = purchase_journal;
         });
         Screen f = form.screen();
         // No cost account and no VAT code are typed in this case; the fixture has account 4000 on
         // the creditor and VAT code 1 on its group.
         f.type("?DBJ:RELATIE", std::to_string(creditor));
         f.type("?DBJ:DATUM", "10-03-2026");
         f.type("?DBJ:FACTUUR", "555");
         f.type("?DBJ:OMSCHRIJVING", "Kantoorartikelen");
         // With VAT included, 121,00 stands for 100.00 of costs and 21.00 of VAT at 21 %.
         f.type("?LOC:BEDRAG", "121,00");
         f.check("?LOC:BTWINCLUSIEF", true);
         f.press("?OK");
         EXPECT_EQ(form.result(), 1);
         return last_entry();
       }},
      {"the bank statement import",
       [](JournalWriters&) {
         // The invoice is posted first so that the first statement entry has an open invoice 500
         // to pay. Its 100.00 is less than the invoice, which makes it a part payment.
         sales_invoice("EUR");
         put(Access::DAGBOEK, [] {
           DGB.NUMMER = bank_journal;
           DGB.NAAM = "Bank";
           DGB.SOORT = "B";
           DGB.REKENING = 1100;
           DGB.IBAN = "NL91ABNA0417164300";
         });
         camt::LoadedStatement s;
         s.head = {.id = "AFS-2026-03", .iban = "NL91ABNA0417164300"};
         s.entries = {{.id = 1, .amount = dec("100.00"), .currency = "EUR", .booking_date = rt::make_date(2026, 3, 20),
                       .remittance = "Factuur 500"},
                      {.id = 2, .amount = dec("-60.50"), .currency = "EUR", .booking_date = rt::make_date(2026, 3, 21),
                       .remittance = "Kantoorhuur"},
                      {.id = 3, .amount = dec("-5.00"), .currency = "EUR", .booking_date = rt::make_date(2026, 3, 22),
                       .remittance = "Kosten"}};
         // The balances have to fit the entries: 0 + 100.00 - 60.50 - 5.00 = 34.50. Whoever
         // changes an amount above changes the closing balance too.
         s.head.balances = {{.code = "OPBD", .amount = dec("0"), .currency = "EUR", .date = rt::make_date(2026, 3, 31)},
                            {.code = "CLBD", .amount = dec("34.50"), .currency = "EUR", .date = rt::make_date(2026, 3, 31)}};
         // The three entries take three different ways: the first against a debtor's invoice, the
         // second on costs with VAT, where 60.50 is 50.00 plus 10.50, and the third without a
         // proposal, which leaves its 5.00 for the suspense account passed below.
         const std::vector<receivables::EntryProposal> proposals = {
             {.entry = 1, .rows = {{.relation = debtor, .invoice = 500, .amount = dec("100.00")}}},
             {.entry = 2, .rows = {{.account = costs, .vat_code = 1, .amount = dec("-60.50")}}}};
         const ovlogic::Outcome<std::int32_t> document = receivables::book_statement(
             {.journal = bank_journal, .year = 2026, .period = 3, .suspense = closing_account}, s, proposals);
         EXPECT_TRUE(document) << document.message;
         return document ? entry_of(bank_journal, *document) : 0;
       }},
      {"the year transition's result entry",
       [](JournalWriters&) {
         // A profit of 500 in 2026 moved from revenue onto capital on 31 December.
         profit_and_loss();
         GLO::BOEKINGSDATUM = rt::make_date(2026, 12, 31);
         book_entry([] { DBJ.DAGBOEK = memorial_journal; DBJ.VALUTA = "EUR"; DBJ.OMSCHRIJVING = "Verkoop contant"; },
                    {{1100, 500}, {revenue, -500}});
         // Credits are negative in the ledger, so a profit comes out below zero: the 500 credited
         // on revenue gives -500. The transition is passed the result with that sign.
         const std::optional<Decimal> result = statements::year_result(2026);
         EXPECT_EQ(result, Decimal(-500));
         const ovlogic::Outcome<statements::Transitioned> done = statements::run_year_transition(
             {.year = 2026, .journal = balance_journal, .is_concept = false, .book_result = true,
              .result = result.value_or(Decimal(0)), .result_account = revenue, .capital_account = capital,
              .result_journal = memorial_journal});
         EXPECT_TRUE(done) << done.message;
         // One transition can write two entries and reports both IDs; this case takes the result
         // entry, the next one the opening balance.
         return done ? done->result : 0;
       }},
      {"the year transition's opening balance",
       [](JournalWriters&) {
         // Two open invoices of 2025, one in dollars, carried into 2026 after the result was
         // booked: line 0 evens the foreign amount only.
         profit_and_loss();
         // Posts an invoice straight into 2025 as two lines that cancel out, debtors against
         // revenue, within its own transaction. The foreign amounts cancel in the same way, so the
         // entry is even in both currencies.
         const auto book_2025 = [](std::int32_t invoice, const char* currency, const char* rate, const char* amount,
                                   const char* foreign) {
           for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
           rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
           DBJ.clear();
           DBJ.BOEKJAAR = 2025;
           DBJ.DAGBOEK = memorial_journal;
           DBJ.DATUM = rt::make_date(2025, 6, 1);
           DBJ.PERIODE = 6;
           DBJ.VALUTA = currency;
           DBJ.KOERS = dec(rate);
           DBJ.REKENING = closing_account;
           DBJ.OMSCHRIJVING = "Factuur " + std::to_string(invoice);
           const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
               {{.number = Decimal(1), .account = debtors_account, .amount = dec(amount), .foreign = dec(foreign),
                 .relation = debtor, .invoice = invoice},
                {.number = Decimal(2), .account = revenue, .amount = -dec(amount), .foreign = -dec(foreign)}});
           EXPECT_TRUE(id) << id.message;
           EXPECT_EQ(tx.commit(), Status::Ok);
           for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
         };
         // The euro invoice carries no foreign amount; the dollar invoice has 50.00 at a rate of
         // 2, which makes 100.00 in the books.
         book_2025(31, "EUR", "1", "121.00", "0");
         book_2025(32, "USD", "2", "100.00", "50.00");
         GLO::BOEKINGSDATUM = rt::make_date(2026, 1, 1);
         const std::optional<Decimal> result = statements::year_result(2025);
         // Both invoices are credited on revenue, 121.00 and 100.00, so the year's result is a
         // profit of 221 with a negative sign.
         EXPECT_EQ(result, Decimal(-221));
         const ovlogic::Outcome<statements::Transitioned> done = statements::run_year_transition(
             {.year = 2025, .journal = balance_journal, .is_concept = true, .book_result = true,
              .result = result.value_or(Decimal(0)), .result_account = revenue, .capital_account = capital,
              .result_journal = memorial_journal});
         EXPECT_TRUE(done) << done.message;
         return done ? done->opening : 0;
       }},
      {"the journal exchange import",
       [](JournalWriters& t) {
         // A memorial entry from another administration's file: 75.00 onto stock against costs.
         namespace ex = ovledger::statements::exchange;
         ex::Entry e;
         e.journal = memorial_journal;
         e.journal_kind = "M";
         e.document = 77;
         e.period = 3;
         e.date = rt::make_date(2026, 3, 10);
         e.currency = "EUR";
         e.rate = Decimal(1);
         e.description = "Overgenomen";
         // The counter account the entry form gives a memorial entry, as its export carries it.
         e.account = closing_account;
         // The closing line is made from these totals, so the entry and each line have to be
         // counted as they are written, before closing_line is called.
         ex::Totals totals;
         // The order of the file is the header, the entry, that entry's lines and the totals at
         // the end.
         std::vector<std::string> lines = {ex::header_line(GLO::ADMIN.load(), 2026), ex::entry_line(e)};
         totals.add_entry();
         int n = 0;
         for (const auto& [account, amount] : std::vector<std::pair<std::int32_t, const char*>>{{stock, "75.00"}, {costs, "-75.00"}}) {
           ex::Line l;
           l.number = Decimal(++n);
           l.period = 3;
           l.date = e.date;
           l.account = account;
           l.description = e.description;
           l.amount = dec(amount);
           lines.push_back(ex::line_line(l));
           totals.add_line(l.amount);
         }
         lines.push_back(totals.closing_line());
         const std::string path = (t.folder_ / "overgenomen.txt").string();
         {
           // Binary mode keeps the written carriage return and line feed as they are on each
           // platform. The block ends the stream's life, so the file is complete on disk before
           // the import opens it.
           std::ofstream out(path, std::ios::binary);
           for (const std::string& l : lines) out << l << "\r\n";
         }
         // The import stops on its closing message, which has to be answered before run.result()
         // can return. The caption is checked first, so any other message fails with its own text.
         auto run = t.driver_->start("ProcessImporterenJournaalposten", [path] {
           BST::EXPORT = path;
           return static_cast<int>(ProcessImporterenJournaalposten(2026, 0, "P", "P"));
         });
         Screen done = run.screen();
         EXPECT_EQ(done.caption(), "Importeren voltooid") << done.message().text;
         done.answer(rt::MessageAnswer::No);
         EXPECT_EQ(run.result(), 0);
         return entry_of(memorial_journal, 77);
       }},
      {"the entry copy",
       [](JournalWriters&) {
         const std::int32_t source = hand_purchase();
         for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
         std::int32_t copy = 0;
         {
           // The transaction is committed and gone before the files are closed, hence the inner
           // block. The ID is carried out of it in copy, which stays 0 if the copying failed.
           rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
           const ovlogic::Outcome<std::int32_t> id =
               copy_entry(source, {.year = 2026, .period = 3, .date = rt::make_date(2026, 3, 20),
                                   .due = rt::make_date(2026, 4, 19), .invoice = 322, .description = "Huur april"});
           EXPECT_TRUE(id) << id.message;
           EXPECT_EQ(tx.commit(), Status::Ok);
           copy = id ? *id : 0;
         }
         for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
         return copy;
       }},
  };
}

// The journal list's row of each entry, as a column header -> cell text, the document number
// left out; from the booking date's month tab.
std::map<std::int32_t, std::map<std::string, std::string>> JournalWriters::list_rows(
    JournalWriters& t, std::uint8_t journal, const std::vector<std::int32_t>& numbers) {
  std::map<std::int32_t, std::map<std::string, std::string>> out;
  // The journal to list is not passed to the list but read into the DGB buffer by the last lambda,
  // before the window opens.
  auto list = t.run("BrowseDagboekJournaal", [] { ovlogic::run_list(journal_entries_list(), Ovledger::settings()); }, 0,
                    [journal] {
                      for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::DAGBOEK,
                                                 Access::RELATIE, Access::MEMOSYSTEEM})
                        f->open();
                      DGB.clear();
                      DGB.NUMMER = journal;
                      Access::DAGBOEK->fetch(DGB.NummerKey);
                    });
  Screen l = list.screen();
  const rt::ui::ListData data = l.list("?Browse");
  for (const rt::ui::ListRow& row : data.rows) {
    std::map<std::string, std::string> cells;
    std::int32_t number = 0;
    // The loop stops at the shorter of the row and the column list, so a row with fewer cells is
    // read as far as it goes.
    for (std::size_t c = 0; c < row.cells.size() && c < data.columns.size(); ++c) {
      // The leading zero lets an empty cell read as 0 where std::stoi would throw; a cell with 500
      // becomes "0500" and still reads as 500.
      if (data.columns[c].header == "Stuknr.") number = std::stoi("0" + strip(row.cells[c].text));
      else if (data.columns[c].width != 0) cells[data.columns[c].header + "#" + std::to_string(c)] = strip(row.cells[c].text);
    }
    // Rows of other entries in the journal are dropped. A number the list doesn't show is simply
    // missing from the map, which the caller notices by its size.
    for (const std::int32_t n : numbers)
      if (n == number) out[n] = cells;
  }
  // The list runs until it is closed, so this press has to come before the wait for its result.
  l.press("?Sluiten");
  list.result();
  return out;
}

TEST_P(JournalWriters, EachWritersEntryReadsAsOneMadeByHand) {
  if (!started_) return;
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    // The framework has already built a world before the test starts, so it is taken down first. A
    // new one for each writer keeps the fixed keys and document numbers of the cases apart and
    // makes the newest entry the writer's own.
    TearDown();
    SetUp();
    const std::int32_t id = w.post(*this);
    // A failed ASSERT leaves the whole test, so the writers further down the table are then not
    // run; the EXPECT checks let the loop go on.
    ASSERT_NE(id, 0);
    const Stored written = stored_entry(id);
    // These values come from the DBJ buffer that stored_entry left filled, and they are kept in
    // variables because the form, the twin and the list below use that buffer again.
    const auto journal = static_cast<std::uint8_t>(DBJ.DAGBOEK.value());
    const char kind = ovlogic::journal_kind(journal);
    const auto number = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    const bool foreign = strip(DBJ.VALUTA.str()) != "EUR";
    // A purchase or sales entry keeps its counter-booking as line 0, on the relation's account.
    if (kind == 'I' || kind == 'V') {
      ASSERT_FALSE(written.figures.empty());
      EXPECT_TRUE(written.figures.front().number.is_zero()) << written.lines.front();
      EXPECT_EQ(written.figures.front().account, kind == 'V' ? debtors_account : creditors_account);
      EXPECT_EQ(written.figures.front().relation, static_cast<std::int32_t>(DBJ.RELATIE.value()));
      EXPECT_EQ(written.figures.front().invoice, static_cast<std::int32_t>(DBJ.FACTUUR.value()));
    }

    // The entry form opens it without a word, as it shows no warning of the counter-booking;
    // OK without a change stores the rows as they were.
    const std::string before = journal_tables();
    {
      // The block ends the form before the tables are read again.
      auto form = open_entry(id, 2);
      Screen f = form.screen();
      ASSERT_EQ(f.kind(), rt::ui::WindowKind::Normal) << f.message().text;
      EXPECT_TRUE(f.hidden("?SAVETOTAAL")) << f.text("?SAVETOTAAL");
      f.press("?OK");
      EXPECT_EQ(form.result(), 1);
    }
    EXPECT_EQ(journal_tables(), before);

    // The ledger card of each account shows its lines' amounts, and its balance is their sum.
    std::map<std::int32_t, Decimal> debit, credit;
    for (const ovlogic::LedgerLine& l : written.figures) {
      // A line counts on one side by its sign: -21.00 adds 21.00 to the credit. A line of zero
      // adds nothing but still puts its account in the map, so an account with only a foreign
      // amount is checked too.
      debit[l.account] += l.amount.sign() > 0 ? l.amount : Decimal(0);
      credit[l.account] += l.amount.sign() > 0 ? Decimal(0) : -l.amount;
    }
    for (const auto& [account, debits] : debit) {
      SCOPED_TRACE(account);
      // What else the account holds: the entries a writer books upon.
      Decimal other_debit(0), other_credit(0);
      {
        rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
        ASSERT_EQ(f.open(), rt::Severity::Benign);
        f.set();
        while (f.try_next() == Status::Ok)
          if (GBJ.REKENING.value() == account && GBJ.ID.value() != id && GBJ.BOEKJAAR.value() == 2026) {
            if (GBJ.BEDRAG.value().sign() > 0) other_debit += GBJ.BEDRAG.value();
            else other_credit -= GBJ.BEDRAG.value();
          }
        f.close();
      }
      // The card's figures are read from a file the caller holds open, while the balance below is
      // asked for after it is closed again.
      ASSERT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
      const CardFigures card = account_card_figures(2026, account, card_periods(0), false);
      Access::GROOTBOEKJOURNAAL->close();
      EXPECT_EQ(card.debit, debits + other_debit);
      EXPECT_EQ(card.credit, credit[account] + other_credit);
      // Periods 0 to 13 take in the whole year, with the opening period and the one after
      // December, so the balance covers the same rows as the card.
      const std::optional<Decimal> balance = ovlogic::ledger_balance(2026, account, 0, 13);
      ASSERT_TRUE(balance);
      EXPECT_EQ(*balance, card.balance);
      EXPECT_EQ(*balance, debits + other_debit - credit[account] - other_credit);
    }

    // The same figures by hand: the same rows, but for the entry's numbers.
    const std::int32_t twin = made_by_hand(id);
    const Stored hand = stored_entry(twin);
    const auto twin_number = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    EXPECT_EQ(written.header, hand.header);
    EXPECT_EQ(written.lines, hand.lines);

    // The list shows the writer's entry as it shows the one made by hand, its amount with it.
    const auto rows = list_rows(*this, journal, {number, twin_number});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows.at(number), rows.at(twin_number));
    if (kind == 'I' || kind == 'V') {
      const ovlogic::LedgerLine& counter = written.figures.front();
      // An entry in another currency is listed with its foreign amount, taken from the counter
      // line, which carries the total of the entry.
      const Decimal shown = foreign ? counter.foreign : counter.amount;
      std::string amounts;
      // The amount stands in either the debit or the credit column and the other is empty, so
      // joining the two gives the one amount. The side shows the sign, which is why the expected
      // text is formatted without it.
      for (const auto& [column, text] : rows.at(number))
        if (column.starts_with("Debet#") || column.starts_with("Credit#")) amounts += text;
      EXPECT_EQ(amounts, strip(rt::format("@n13`2b", shown.sign() < 0 ? -shown : shown)));
      // Checked separately, because two empty texts would also have passed as equal.
      EXPECT_FALSE(amounts.empty()) << "the list shows the entry's amount";
    }
  }
}

// Administrations posted before the debtor line became line 0: the sales entries written the
// old way (the debtor line last, with or without the 0,00 line 0 the entry form added) get it
// as line 0; any other entry stays as it is.
TEST_P(JournalWriters, TheMendRenumbersOnlyTheDebtorLinesPostedTheOldWay) {
  if (!started_) return;
  // As the posting wrote them: the accounts' lines 1 and 2, the debtor line 3.
  const auto old_posting = [](std::int32_t invoice, bool form_added_zero) {
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = sales_journal;
    DBJ.STUKNUMMER = invoice;
    DBJ.FACTUUR = invoice;
    DBJ.RELATIE = debtor;
    DBJ.REKENING = debtors_account;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    std::vector<ovlogic::LedgerLine> lines{
        {.number = Decimal(1), .account = vat_account, .amount = dec("-21.00")},
        {.number = Decimal(2), .account = revenue, .amount = dec("-100.00")},
        {.number = Decimal(3), .account = debtors_account, .amount = dec("121.00"), .relation = debtor, .invoice = invoice}};
    // The zero line is added at the end of the vector but has number 0, so it is read back as the
    // first line of the entry.
    if (form_added_zero)
      lines.push_back({.number = Decimal(0), .account = debtors_account, .relation = debtor, .invoice = invoice});
    const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(lines);
    EXPECT_TRUE(id) << id.message;
    EXPECT_EQ(tx.commit(), Status::Ok);
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
    return id ? *id : 0;
  };
  const std::int32_t plain = old_posting(600, false), opened = old_posting(601, true);
  const std::int32_t today = sales_invoice("EUR");
  // A sales entry by hand whose last line happens to be on the debtors' account, for another
  // relation's invoice: not the posting's.
  const std::int32_t by_hand = book_entry(
      [] {
        DBJ.DAGBOEK = sales_journal;
        DBJ.RELATIE = debtor;
        DBJ.REKENING = debtors_account;
        DBJ.FACTUUR = 900;
      },
      {{revenue, -50}, {debtors_account, 50}});
  // Both are noted before the mend runs, so that the entries it must leave alone can be compared
  // with themselves afterwards.
  const std::vector<std::string> untouched = entry_lines(today, line_account_amount),
                                 hand = entry_lines(by_hand, line_account_amount);
  EXPECT_EQ(entry_lines(opened, line_account_amount),
            (std::vector<std::string>{"0:1300:0", "1:1500:-21", "2:8000:-100", "3:1300:121"}));

  EXPECT_EQ(ovlogic::mend_old_sales_counter_lines(), 2);
  for (const std::int32_t id : {plain, opened}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(entry_lines(id, line_account_amount), (std::vector<std::string>{"0:1300:121", "1:1500:-21", "2:8000:-100"}));
    const Stored mended = stored_entry(id);
    EXPECT_EQ(mended.figures.front().relation, debtor);
    // The invoice number to compare with is the header's, which stored_entry has just left in DBJ.
    EXPECT_EQ(mended.figures.front().invoice, static_cast<std::int32_t>(DBJ.FACTUUR.value()));
  }
  EXPECT_EQ(entry_lines(today, line_account_amount), untouched);
  EXPECT_EQ(entry_lines(by_hand, line_account_amount), hand);
  // Done once: nothing is left to mend.
  EXPECT_EQ(ovlogic::mend_old_sales_counter_lines(), 0);
}

// SetUp compares the text with "postgres" alone, so a misspelt name would quietly run on the other
// store.
INSTANTIATE_TEST_SUITE_P(Stores, JournalWriters, ::testing::Values("sqlite", "postgres"));

}  // namespace journal_writers_test
}  // namespace ovledger::testing
