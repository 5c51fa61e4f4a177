// The ledger lists of the document library: the open items of debtors or creditors (a group
// per relation with its subtotal, the relation printed on its first line only, the disputed
// item, the orders by name and search name, the overdue items, the sheet with its coloured
// title row and its sums) and the debtor's or creditor's card (debit and credit, the balance
// marked D or C, the sheet with its totals row), on both stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/ovprint.h"
#include "ovprint/report_account_card.h"
#include "ovprint/report_goods_received.h"
#include "ovprint/report_open_items.h"
#include "ovprint/report_price_list.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "tests/program.h"
#include "tests/recording_opener.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovprint::testing {
namespace list_reports_tests {

using ovlogic::testing::dec;
using Texts = std::vector<std::string>;

constexpr std::int32_t bakker = 2001, jansen = 2002, bakker_zn = 2003, leverancier = 2501;
const rt::DateNum reference = rt::make_date(2026, 12, 1);

std::string stripped(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

Texts page_texts(const report::Page& page) {
  Texts out;
  for (const std::string& t : report::fixture::reading_order(page))
    if (!stripped(t).empty()) out.push_back(stripped(t));
  return out;
}

std::size_t occurrences(const Texts& texts, const std::string& t) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), t));
}

// The texts that stand among `wanted`, in the order printed.
Texts only(const Texts& texts, const Texts& wanted) {
  Texts out;
  for (const std::string& t : texts)
    if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) out.push_back(t);
  return out;
}

// A colour of the sheet's classic palette as the file writes it.
std::string palette_argb(std::int32_t palette) {
  char text[9];
  std::snprintf(text, sizeof text, "FF%06X", static_cast<unsigned>(Ovlogic::classic_palette_colour(palette)));
  return text;
}

// `n` texts from the first that reads `first` on.
Texts after_text(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n) + 1));
}

std::string cell(const rt::office::testing::XlsxSheet& s, const std::string& at) {
  return s.cell(at) != nullptr ? s.cell(at)->value : std::string("-");
}

class ListReports : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previous_devices_ = report::set_devices(printer_);
    previous_opener_ = rt::office::set_document_opener(opener_);
    GLO::ADMINMUNT = "E";
    relation(bakker, "D", "Bakker", "BAKKER", "0511-111");
    relation(jansen, "D", "Jansen", "JANSEN", "0511-222");
    relation(bakker_zn, "D", "Bakker en Zn", "BAKKER", "0511-333");
    relation(leverancier, "C", "Groothandel", "GROOT", "");
    BTC.clear();
    BTC.CODE = 3;
    BTC.OMSCHRIJVING = "30 dagen netto";
    seed(*Access::BETALINGSCONDITIE);
    MMS.clear();
    MMS.CODE = "DVF";
    MMS.ID = 912;
    MMS.MEMO = "Levering betwist";
    seed(*Access::MEMOSYSTEEM);
  }
  void TearDown() override {
    if (work_) work_->remove();
    BST::OPENPOSTEN.clear();
    GLO::ADMINMUNT = "";
    rt::office::set_document_opener(previous_opener_);
    report::set_devices(previous_devices_);
    OrderDocumentTest::TearDown();
  }

  static void relation(std::int32_t number, const char* kind, const char* name, const char* search,
                       const char* phone) {
    relation_buffer(number, kind, name, search, phone);
    seed(*Access::RELATIE);
  }
  static void relation_buffer(std::int32_t number, const char* kind, const char* name, const char* search,
                              const char* phone) {
    REL.clear();
    REL.NUMMER = number;
    REL.SOORT = kind;
    REL.NAAM = name;
    REL.ZOEKNAAM = search;
    REL.TELEFOON = phone;
    REL.ADRES = "Dorpsstraat 1";
  }

  // The work table as PROCESSOPENPOSTEN leaves it: in the file BST:OPENPOSTEN names.
  void open_items() {
    work_ = std::make_unique<ovlogic::OpenItemsFile>("\\001\\OPPLIJST");
    ASSERT_TRUE(work_->usable());
    BST::OPENPOSTEN = work_->name();
    struct Item {
      std::int32_t relation;
      const char* name;
      const char* search;
      std::int32_t invoice;
      const char* balance;
      std::int16_t overdue;
    };
    // Added out of order: the sorts put them right.
    for (const Item& i : {Item{jansen, "Jansen", "JANSEN", 921, "30.00", 5}, Item{bakker, "Bakker", "BAKKER", 913, "-20.00", 0},
                          Item{bakker, "Bakker", "BAKKER", 911, "100.00", 0}, Item{bakker_zn, "Bakker en Zn", "BAKKER", 912, "10.00", 0},
                          Item{bakker, "Bakker", "BAKKER", 914, "50.00", 12}}) {
      OPP.clear();
      OPP.RELATIE = i.relation;
      OPP.NAAM = i.name;
      OPP.ZOEKNAAM = i.search;
      OPP.ID = i.invoice;
      OPP.FACTUUR = i.invoice;
      OPP.STUKNUMMER = i.invoice + 1000;
      OPP.BETALINGSCONDITIE = 3;
      OPP.DATUM = rt::make_date(2026, 10, 1);
      OPP.DAGENOUD = 61;
      OPP.VERVALDATUM = rt::make_date(2026, 10, 31);
      OPP.DAGENVERVALLEN = i.overdue;
      OPP.SALDO = dec(i.balance);
      OPP.DEBET = dec(i.balance) > dec("0") ? dec(i.balance) : dec("0");
      OPP.CREDIT = dec(i.balance) > dec("0") ? dec("0") : dec("0") - dec(i.balance);
      ASSERT_TRUE(work_->add(OPP));
    }
  }

  // The first page of the open items' print preview, on a thread of its own as the program
  // runs it, closed without printing.
  Texts previewed(const std::string& title, const std::string& kind, const std::string& sort, std::uint8_t overdue) {
    rt::ui::testing::Driver driver;
    const std::string file = BST::OPENPOSTEN;
    auto run = driver.start("ReportOpenposten", [file, kind, sort, overdue] {
      ovbase::init_thread_managers(ovtest::program_errors());
      BST::OPENPOSTEN = file;
      REL.clear();
      ReportOpenposten(kind, reference, sort, "P", overdue);
      ovbase::kill_thread_managers();
      return 0;
    });
    rt::ui::testing::Screen preview = driver.wait_for("Afdrukvoorbeeld " + title);
    const auto pages = report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0) texts = page_texts(*pages->page(0));
    preview.press("?Sluiten");
    run.result();
    return texts;
  }

  rt::office::testing::XlsxSheet last_sheet() {
    const auto opened = opener_->opened();
    EXPECT_FALSE(opened.empty());
    return opened.empty() ? rt::office::testing::XlsxSheet{} : rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  // Ledger lines of a relation in a year, each in an entry of the sales journal.
  static void ledger_line(std::int32_t id, std::int16_t year, std::int32_t relation, std::int32_t invoice,
                          const char* amount, const char* text) {
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = 7;
    DBJ.STUKNUMMER = id + 500;
    seed(*Access::DAGBOEKJOURNAAL);
    GBJ.clear();
    GBJ.ID = id;
    GBJ.REGEL = dec("1");
    GBJ.BOEKJAAR = year;
    GBJ.RELATIE = relation;
    GBJ.FACTUUR = invoice;
    GBJ.DATUM = rt::make_date(year, 3, static_cast<int>(id % 28) + 1);
    GBJ.OMSCHRIJVING = text;
    GBJ.BEDRAG = dec(amount);
    seed(*Access::GROOTBOEKJOURNAAL);
  }
  static void ledger() {
    DGB.clear();
    DGB.NUMMER = 7;
    DGB.NAAM = "Verkoopboek";
    seed(*Access::DAGBOEK);
    ledger_line(1, 2026, bakker, 911, "100.00", "Factuur 911");
    ledger_line(2, 2026, bakker, 912, "-150.00", "Betaling");
    ledger_line(3, 2026, bakker, 913, "0.00", "Nulregel");
    ledger_line(4, 2025, bakker, 800, "999.00", "Vorig jaar");
    ledger_line(5, 2026, jansen, 921, "75.00", "Andere klant");
    ledger_line(6, 2026, leverancier, 61, "-40.00", "Inkoop");
    ledger_line(7, 2026, leverancier, 62, "40.00", "Betaald");
  }
  // The relation in the buffer, as the card's caller leaves it.
  static void current(std::int32_t number) {
    if (number == bakker) relation_buffer(bakker, "D", "Bakker", "BAKKER", "0511-111");
    else relation_buffer(leverancier, "C", "Groothandel", "GROOT", "");
  }

  Texts printed() {
    Texts out;
    for (const report::Page& page : printer_->pages)
      for (const std::string& t : page_texts(page)) out.push_back(t);
    return out;
  }

  std::unique_ptr<ovlogic::OpenItemsFile> work_;
  std::shared_ptr<KeptPrinter> printer_ = std::make_shared<KeptPrinter>();
  std::shared_ptr<report::Devices> previous_devices_;
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// By number: each relation's number, name and phone on its first line only, a subtotal under
// each relation, the grand total, the disputed item's "X".
TEST_P(ListReports, OpenItemsGroupPerRelationWithItsSubtotalAndTheRelationOnItsFirstLineOnly) {
  open_items();
  const Texts page = previewed("Openstaandeposten debiteuren", "D", "U", 0);
  EXPECT_TRUE(std::find(page.begin(), page.end(), "Openstaandeposten debiteuren") != page.end());
  EXPECT_EQ(occurrences(page, "Peildatum: " + rt::format_date("@d17", reference)), 1u);
  EXPECT_EQ(only(page, {"911", "913", "914", "912", "921"}), (Texts{"911", "913", "914", "921", "912"}));
  EXPECT_EQ(occurrences(page, "Bakker"), 1u);
  EXPECT_EQ(occurrences(page, "0511-111"), 1u);
  EXPECT_EQ(occurrences(page, "2001"), 1u);
  EXPECT_EQ(occurrences(page, "Subtotaal: E"), 3u);
  // Bakker's three items add up to 130; the disputed item of Bakker en Zn is marked.
  EXPECT_EQ(only(page, {"130,00", "30,00", "10,00", "170,00"}), (Texts{"130,00", "30,00", "30,00", "10,00", "10,00", "170,00"}));
  EXPECT_EQ(occurrences(page, "X"), 1u);
  EXPECT_EQ(occurrences(page, "Totaal: E"), 1u);
  EXPECT_TRUE(std::find(page.begin(), page.end(), "Saldo in E") != page.end());
}

// Two relations of one search name keep their own items together; the overdue items of the
// debtors have a title of their own.
TEST_P(ListReports, OpenItemsBySearchNameKeepEachRelationTogetherAndOverdueOnesHaveTheirTitle) {
  open_items();
  Texts page = previewed("Openstaandeposten debiteuren", "D", "Z", 0);
  EXPECT_EQ(only(page, {"911", "913", "914", "912", "921"}), (Texts{"911", "913", "914", "912", "921"}));
  EXPECT_EQ(occurrences(page, "Subtotaal: E"), 3u);
  page = previewed("Openstaandeposten debiteuren", "D", "N", 0);
  EXPECT_EQ(only(page, {"911", "913", "914", "912", "921"}), (Texts{"911", "913", "914", "912", "921"}));

  page = previewed("Vervallen openstaandeposten debiteuren", "D", "U", 1);
  EXPECT_EQ(only(page, {"911", "913", "914", "912", "921"}), (Texts{"914", "921"}));
  EXPECT_TRUE(std::find(page.begin(), page.end(), "80,00") != page.end());
}

TEST_P(ListReports, TheOpenItemsSheetHasItsColouredTitlesItsDisputeNoteAndItsSums) {
  open_items();
  ReportOpenposten("D", reference, "U", "E", 0);
  const auto s = last_sheet();
  EXPECT_EQ(cell(s, "A1"), "Debiteur");
  EXPECT_EQ(cell(s, "Q1"), "Dispuut");
  EXPECT_EQ(cell(s, "P1"), "Betalingsconditie");
  ASSERT_NE(s.cell("P1"), nullptr);
  for (const char* title : {"A1", "F1", "G1", "O1", "P1"}) {
    EXPECT_EQ(s.cell(title)->fill, palette_argb(25)) << title;
    EXPECT_EQ(s.cell(title)->font_colour, palette_argb(2)) << title;
  }
  EXPECT_EQ(s.cell("Q1")->fill, "");
  EXPECT_EQ(s.cell("F1")->align, "");
  EXPECT_EQ(s.cell("G1")->align, "center");
  EXPECT_EQ(s.cell("O1")->align, "center");
  // Rows 2 to 6 by relation and invoice; Bakker en Zn's item is disputed.
  EXPECT_EQ(cell(s, "H2"), "911");
  EXPECT_EQ(cell(s, "H6"), "912");
  EXPECT_EQ(cell(s, "Q6"), "Levering betwist");
  EXPECT_EQ(cell(s, "Q2"), "-");
  EXPECT_EQ(s.row_heights, (std::map<int, double>{{6, 15}}));
  EXPECT_EQ(cell(s, "I2"), "1-10-2026");
  EXPECT_EQ(cell(s, "M3"), "-20");
  EXPECT_EQ(s.cell("M3")->type, "n");
  EXPECT_EQ(cell(s, "O3"), "20");
  EXPECT_EQ(cell(s, "N3"), "-") << "0 leaves the cell empty";
  EXPECT_EQ(cell(s, "P2"), "30 dagen netto");
  EXPECT_EQ(s.cell("M7")->formula, "SUM(M2:M6)");
  EXPECT_EQ(s.cell("N7")->formula, "SUM(N2:N6)");
  EXPECT_EQ(s.cell("O7")->formula, "SUM(O2:O6)");
  EXPECT_EQ(cell(s, "J7"), "-");

  ReportOpenposten("D", reference, "U", "E", 1);
  const auto overdue = last_sheet();
  EXPECT_EQ(cell(overdue, "H2"), "914");
  EXPECT_EQ(cell(overdue, "J4"), "Vervallen openstaandeposten");
  EXPECT_EQ(overdue.cell("M4")->formula, "SUM(M2:M3)");
}

TEST_P(ListReports, OpenItemsWithoutAnItemTellSoAndMakeNoSheet) {
  open_items();
  work_->remove();
  work_ = std::make_unique<ovlogic::OpenItemsFile>("\\001\\OPPLEEG");
  BST::OPENPOSTEN = work_->name();
  ReportOpenposten("D", reference, "U", "E", 0);
  ReportOpenposten("C", reference, "U", "P", 0);
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Geen items: Er zijn geen gegevens gevonden voor verwerking.",
                                               "Geen items: Er zijn geen gegevens gevonden voor verwerking."}));
}

// Straight to the printer: the year's lines of the relation, a line of 0 blank under credit,
// the totals and the balance with its marker.
TEST_P(ListReports, TheCardPutsEachAmountUnderDebitOrCreditWithTheBalanceMarked) {
  ledger();
  current(bakker);
  ReportSubGrootboekkaart(bakker, 2026, 0, "P");
  ASSERT_EQ(printer_->pages.size(), 1u);
  const Texts page = printed();
  EXPECT_EQ(page.front(), "Debiteurenkaart");
  EXPECT_EQ(only(page, {"Factuur 911", "Betaling", "Nulregel", "Vorig jaar", "Andere klant"}),
            (Texts{"Factuur 911", "Betaling", "Nulregel"}));
  EXPECT_TRUE(std::find(page.begin(), page.end(), "Verkoopboek") != page.end());
  EXPECT_TRUE(std::find(page.begin(), page.end(), "Nummer: 2001  Bakker") != page.end());
  EXPECT_EQ(only(page, {"100,00", "150,00", "0,00"}), (Texts{"100,00", "150,00", "100,00", "150,00"}));
  EXPECT_EQ(occurrences(page, "Saldo: 50,00 C"), 1u);

  // A creditor's equal totals: balance 0, marked D.
  printer_->pages.clear();
  current(leverancier);
  ReportSubGrootboekkaart(leverancier, 2026, 0, "P");
  const Texts creditor = printed();
  EXPECT_EQ(creditor.front(), "Crediteurenkaart");
  EXPECT_EQ(occurrences(creditor, "Saldo: 0,00 D"), 1u);
}

TEST_P(ListReports, TheCardSheetHoldsNumbersAndItsTotalsRowAndNoLinesGiveNothing) {
  ledger();
  current(bakker);
  ReportSubGrootboekkaart(bakker, 2026, 1, "E");
  const auto s = last_sheet();
  EXPECT_EQ(cell(s, "A1"), "Debiteur");
  EXPECT_EQ(cell(s, "I1"), "Credit");
  EXPECT_EQ(cell(s, "B2"), "Bakker");
  EXPECT_EQ(cell(s, "E2"), "Verkoopboek");
  EXPECT_EQ(cell(s, "H2"), "100");
  EXPECT_EQ(s.cell("H2")->type, "n");
  EXPECT_EQ(cell(s, "I2"), "-");
  EXPECT_EQ(cell(s, "I3"), "150");
  EXPECT_EQ(cell(s, "I4"), "-") << "a line of 0 stays empty";
  EXPECT_EQ(s.cell("H5")->formula, "SUM(H2:H4)");
  EXPECT_EQ(s.cell("I5")->formula, "SUM(I2:I4)");
  EXPECT_EQ(cell(s, "E5"), "Saldo");
  EXPECT_EQ(s.cell("F5")->formula, "SUM(H5-I5)");

  current(leverancier);
  ReportSubGrootboekkaart(leverancier, 2026, 1, "E");
  EXPECT_EQ(cell(last_sheet(), "A1"), "Crediteur");

  // No lines in the year: no card, no sheet, no message.
  const std::size_t sheets = opener_->opened().size();
  ReportSubGrootboekkaart(leverancier, 2024, 0, "E");
  ReportSubGrootboekkaart(leverancier, 2024, 0, "P");
  EXPECT_EQ(opener_->opened().size(), sheets);
  EXPECT_TRUE(printer_->pages.empty());
  EXPECT_TRUE(shown().empty());
}

// The ledger windows reach both by name with the arguments of the procedure table.
TEST_P(ListReports, BothAreExportedByNameWithTheirParameters) {
  for (const char* name : {"REPORTOPENPOSTEN", "REPORTSUBGROOTBOEKKAART"}) {
    const ovbase::Export* e = Ovprint::find_export(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "") << name;
  }
  ledger();
  current(bakker);
  (*Ovprint::find_export("REPORTSUBGROOTBOEKKAART"))({std::to_string(bakker), "2026", "0", "P"});
  EXPECT_EQ(printer_->pages.size(), 1u);
}

// The price list's world: the euro rounding nets to 0,05 and the dollar to 0,10; articles
// marked for the list (one expired, one left off it), a customer with an agreement on one.
class PriceList : public ListReports {
protected:
  void SetUp() override {
    ListReports::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    currency("EUR", "E", "0.05");
    currency("USD", "$", "0.10");
    GRP.clear();
    GRP.NUMMER = 5;
    GRP.SOORT = "A";
    GRP.NAAM = "Bevestiging";
    seed(*Access::GROEP);
    GRP.NUMMER = 6;
    GRP.NAAM = "Gereedschap";
    seed(*Access::GROEP);
    MRK.clear();
    MRK.NUMMER = 1;
    MRK.NAAM = "Stevig";
    seed(*Access::MERK);
    const rt::DateNum today = rt::today();
    article({.code = "BOUT", .text = "Bout M8", .group = 5, .extended = "Verzinkt, doos van 100"});
    price("BOUT", "EUR", "10.00", "12.50");
    price("BOUT", "USD", "10.00", "12.50");
    article({.code = "MOER", .text = "Moer M8", .group = 5});
    price("MOER", "EUR", "4.00", "5.00");
    article({.code = "RING", .text = "Ring M8", .group = 6, .per = "100"});
    price("RING", "EUR", "20.00", "0", "0", today + 10, 0);
    article({.code = "PLUG", .text = "Plug 6 mm", .group = 6, .per = "100", .times = 1});
    price("PLUG", "EUR", "3.00", "0", "2.50", today - 1, 0, "P");
    article({.code = "OUD", .text = "Vervallen", .group = 5, .expired = 1});
    price("OUD", "EUR", "1.00", "0");
    article({.code = "NIET", .text = "Niet op de lijst", .group = 5, .listed = 0});
    price("NIET", "EUR", "1.00", "0");

    relation(klant, "D", "Klant BV", "KLANT", "");
    agreement("BOUT", "20", 0);   // a discount of its own
    agreement("MOER", "5", 0);    // the same as the list's
    agreement("PLUG", "0", 2);    // the price of the second break
  }

  static constexpr std::int32_t klant = 3001;

  static void currency(const char* code, const char* sign, const char* rounding) {
    // The trading world has the euro already: its rounding changes.
    ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
    VAL.clear();
    VAL.CODE = code;
    if (Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok) {
      VAL.MUNT = sign;
      VAL.AFRONDING = dec(rounding);
      EXPECT_EQ(Access::VALUTA->update(), rt::Severity::Benign);
      Access::VALUTA->close();
      return;
    }
    Access::VALUTA->close();
    VAL.clear();
    VAL.CODE = code;
    VAL.MUNT = sign;
    VAL.KOERS = dec("1");
    VAL.AFRONDING = dec(rounding);
    seed(*Access::VALUTA);
  }
  struct Article {
    const char* code;
    const char* text;
    std::int16_t group = 5;
    const char* extended = "";
    const char* per = "1";
    std::uint8_t times = 0;
    std::uint8_t expired = 0;
    std::uint8_t listed = 1;
  };
  static void article(const Article& a) {
    ART.clear();
    ART.CODE = a.code;
    ART.ZOEKCODE = std::string("Z") + a.code;
    ART.OMSCHRIJVING = a.text;
    ART.GROEP = a.group;
    ART.MERK = 1;
    ART.EENHEID = "ST";
    ART.EENHEIDPRIJS = dec(a.per);
    ART.EENHEIDPRIJSVERMENIGVULDIGING = a.times;
    ART.VERVALLEN = a.expired;
    ART.PRIJSLIJST = a.listed;
    ART.OMSCHRIJVINGUITGEBREID = a.extended;
    ART.OMSCHRIJVINGUITGEBREIDFACTUUR = std::string_view(a.extended).empty() ? 0 : 1;
    seed(*Access::ARTIKEL);
  }
  static void price(const char* article, const char* currency, const char* price, const char* discount,
                    const char* promotion = "0", rt::DateNum from = 0, rt::DateNum to = 0, const char* scheme = "G") {
    PRV.clear();
    PRV.ARTIKEL = article;
    PRV.VALUTA = currency;
    PRV.PRIJS = dec(price);
    PRV.KORTING = dec(discount);
    PRV.ADVIESPRIJS = dec("12.00");
    PRV.ACTIEPRIJS = dec(promotion);
    PRV.ACTIEDATUMIN = from;
    PRV.ACTIEDATUMUIT = to;
    PRV.STAFFELS = scheme;
    if (std::string_view(scheme) == "P") {
      PRV.STAFFEL2 = 10;
      PRV.PRIJS2 = dec("2.70");
    }
    seed(*Access::PRIJSVERKOOP);
  }
  static void agreement(const char* article, const char* discount, std::uint8_t level) {
    PRA.clear();
    PRA.RELATIE = klant;
    PRA.VALUTA = "";  // an agreement in a currency is a net price
    PRA.ARTIKEL = article;
    PRA.KORTING = dec(discount);
    PRA.STAFFEL = level;
    PRA.STAFFELS = "G";
    seed(*Access::PRIJSAFSPRAAK);
  }

  // The first page of the list's preview, on a thread of its own.
  Texts list_previewed(const std::string& title, std::int32_t customer, const char* currency = "EUR") {
    rt::ui::testing::Driver driver;
    auto run = driver.start("ReportPrijslijst", [customer, currency] {
      ovbase::init_thread_managers(ovtest::program_errors());
      ReportPrijslijst(currency, "C", 0, 0, 0, 0, 0, customer, "", "P", 0);
      ovbase::kill_thread_managers();
      return 0;
    });
    rt::ui::testing::Screen preview = driver.wait_for("Afdrukvoorbeeld " + title);
    const auto pages = report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0) texts = page_texts(*pages->page(0));
    preview.press("?Sluiten");
    run.result();
    return texts;
  }
};

// The standard list: the articles on it by code, the net price rounded to the currency's step,
// the price unit of several pieces, the extended text under its article; no agreement marks.
TEST_P(PriceList, TheStandardListPrintsNetPricesAndPriceUnits) {
  const Texts page = list_previewed("Prijslijst", 0);
  EXPECT_EQ(only(page, {"BOUT", "MOER", "RING", "PLUG", "OUD", "NIET"}), (Texts{"BOUT", "MOER", "PLUG", "RING"}));
  for (const char* t : {"Prijslijst", "Prijzen in E exclusief btw", "Verzinkt, doos van 100", "100 ST", "8,75", "3,80"})
    EXPECT_EQ(occurrences(page, t), 1u) << t;
  EXPECT_EQ(occurrences(page, "*"), 0u);
  EXPECT_EQ(occurrences(page, "* = prijs-/kortingafspraak"), 0u);
  // PLUG's price is per 100 but multiplied: its unit alone.
  EXPECT_EQ(occurrences(page, "ST"), 3u);

  // The dollar rounds to 0,10: 8,75 becomes 8,80. The articles without a dollar price stay on
  // the list, their prices blank, none taking another's.
  const Texts dollars = list_previewed("Prijslijst", 0, "USD");
  EXPECT_EQ(only(dollars, {"BOUT", "MOER", "RING", "PLUG"}), (Texts{"BOUT", "MOER", "PLUG", "RING"}));
  EXPECT_EQ(occurrences(dollars, "8,80"), 1u);
  EXPECT_EQ(occurrences(dollars, "Prijzen in $ exclusief btw"), 1u);
}

// For the customer: its own discount marked, the same discount unmarked, a further break's
// price marked with the standard price kept.
TEST_P(PriceList, TheConditionalListMarksTheCustomersAgreements) {
  const Texts page = list_previewed("Conditionele prijslijst", klant);
  EXPECT_EQ(occurrences(page, "Klant: 3001  Klant BV"), 1u);
  EXPECT_EQ(occurrences(page, "* = prijs-/kortingafspraak"), 1u);
  EXPECT_EQ(after_text(page, "BOUT", 7), (Texts{"BOUT", "ZBOUT", "Bout M8", "ST", "10,00", "20%", "8,00", "*"}));
  EXPECT_EQ(after_text(page, "MOER", 7), (Texts{"MOER", "ZMOER", "Moer M8", "ST", "4,00", "5%", "3,80", "PLUG"}));
  EXPECT_EQ(after_text(page, "PLUG", 6), (Texts{"PLUG", "ZPLUG", "Plug 6 mm", "ST", "3,00", "3,00", "*"}));
}

TEST_P(PriceList, ThePriceSheetHas35ColumnsWithBreaksPromotionsAndTheLegend) {
  ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, klant, "", "E", 0);
  const auto s = last_sheet();
  EXPECT_EQ(cell(s, "AI1"), "Uw code");
  EXPECT_EQ(cell(s, "AJ1"), "-");
  EXPECT_EQ(cell(s, "J1"), "Staffel2");
  EXPECT_EQ(cell(s, "L1"), "Staffel 3");
  EXPECT_EQ(cell(s, "K1"), "Pr./Kort.2");
  // Rows by code: BOUT, MOER, PLUG, RING.
  EXPECT_EQ(cell(s, "A2"), "BOUT");
  EXPECT_EQ(cell(s, "E2"), "10");
  EXPECT_EQ(s.cell("E2")->type, "n");
  EXPECT_EQ(cell(s, "G2"), "8");
  EXPECT_EQ(cell(s, "H2"), "*");
  EXPECT_EQ(cell(s, "Z2"), "Bevestiging");
  EXPECT_EQ(cell(s, "AA2"), "Stevig");
  EXPECT_EQ(cell(s, "AD2"), "Verzinkt, doos van 100");
  EXPECT_EQ(cell(s, "A4"), "PLUG");
  EXPECT_EQ(cell(s, "I4"), "P");
  EXPECT_EQ(cell(s, "J4"), "10");
  EXPECT_EQ(cell(s, "K4"), "2.7");
  EXPECT_EQ(cell(s, "Q4"), "2.5") << "a promotion in force";
  EXPECT_EQ(cell(s, "Z4"), "Gereedschap") << "each article's own group";
  EXPECT_EQ(cell(s, "A5"), "RING");
  EXPECT_EQ(cell(s, "Q5"), "-") << "a promotion that starts later is not in force yet";
  EXPECT_EQ(cell(s, "G6"), "* = prijs-/kortingafspraak");
  EXPECT_EQ(cell(s, "A6"), "-");
}

// One group's list in code order, read from that group's part of the group-and-code key: the
// group's rows of the whole list, in its order and cell for cell (the joined price row with
// them), none of another group's, whose codes lie between them.
TEST_P(PriceList, OneGroupsListInCodeOrderHoldsThatGroupsRowsOfTheWholeList) {
  article({.code = "ANKER", .text = "Anker", .group = 6});
  price("ANKER", "EUR", "7.00", "10");
  article({.code = "SCHROEF", .text = "Schroef", .group = 5});
  price("SCHROEF", "EUR", "0.50", "0");
  const auto row_of = [](const rt::office::testing::XlsxSheet& s, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < 35; ++c) {
      const std::string column = c < 26 ? std::string(1, static_cast<char>('A' + c))
                                         : std::string("A") + static_cast<char>('A' + c - 26);
      cells.push_back(cell(s, column + std::to_string(row)));
    }
    return cells;
  };
  ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, klant, "", "E", 0);
  const auto whole = last_sheet();
  std::map<std::string, std::vector<std::string>> by_code;
  for (int row = 2; cell(whole, "A" + std::to_string(row)) != "-"; ++row)
    by_code[cell(whole, "A" + std::to_string(row))] = row_of(whole, row);
  ASSERT_EQ(by_code.size(), 6u);

  const std::pair<std::int16_t, std::vector<std::string>> cases[] = {
      {5, {"BOUT", "MOER", "SCHROEF"}},
      {6, {"ANKER", "PLUG", "RING"}},
  };
  for (const auto& [group, codes] : cases) {
    ReportPrijslijst("EUR", "C", group, 0, 0, 0, 0, klant, "", "E", 0);
    const auto s = last_sheet();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int row = static_cast<int>(i) + 2;
      EXPECT_EQ(row_of(s, row), by_code[codes[i]]) << "group " << group << ", row " << row;
    }
    EXPECT_EQ(cell(s, "A" + std::to_string(codes.size() + 2)), "-") << "group " << group;
  }
}

// The list reads of an article only the fields it shows: each of them, filled in, reaches its
// column on both sheets (the codes, texts, figures and pictures of the article, its group's and
// its brand's names).
TEST_P(PriceList, EachArticleFieldTheSheetsShowReachesItsColumn) {
  ART.clear();
  ART.CODE = "KABEL";
  ART.ZOEKCODE = "ZKABEL";
  ART.OMSCHRIJVING = "Kabel 3x2,5";
  ART.GROEP = 6;
  ART.MERK = 1;
  ART.EENHEID = "M";
  ART.EENHEIDPRIJS = dec("1");
  ART.PRIJSLIJST = 1;
  ART.OMSCHRIJVINGUITGEBREID = "Op haspel";
  ART.EENHEIDVERPAKKING = 50;
  ART.CATALOGUS = 312;
  ART.GARANTIE = 24;
  ART.EAN = 8712345678906.0;
  ART.OEM = "OEM-77";
  ART.HSCODE = 85444995.0;
  ART.GEWICHT = dec("0.125");
  ART.VOLUME = dec("0.002");
  ART.AFBEELDING1 = "kabel1.jpg";
  ART.AFBEELDING2 = "kabel2.jpg";
  ART.AFBEELDING3 = "kabel3.jpg";
  ART.WEB = 1;
  ART.ONLINE = 1;
  seed(*Access::ARTIKEL);
  price("KABEL", "EUR", "2.00", "0");

  struct Case {
    std::uint8_t warehouse;
    std::vector<std::pair<const char*, const char*>> cells;  // column, text in KABEL's row
  };
  const Case cases[] = {
      {0, {{"B", "ZKABEL"}, {"C", "Kabel 3x2,5"}, {"R", "M"}, {"T", "50"}, {"U", "312"}, {"V", "24"},
           {"W", "8712345678906"}, {"X", "OEM-77"}, {"Y", "85444995"}, {"Z", "Gereedschap"}, {"AA", "Stevig"},
           {"AB", "0.125"}, {"AC", "0.002"}, {"AD", "Op haspel"}, {"AE", "kabel1.jpg"}, {"AF", "kabel2.jpg"},
           {"AG", "kabel3.jpg"}, {"AH", "Beide"}}},
      {1, {{"B", "ZKABEL"}, {"J", "8712345678906"}, {"K", "OEM-77"}, {"L", "85444995"}, {"M", "Gereedschap"},
           {"N", "Stevig"}, {"O", "312"}, {"P", "0.125"}, {"Q", "0.002"}}},
  };
  for (const Case& c : cases) {
    ReportPrijslijst("EUR", "C", 0, 0, 0, c.warehouse, 0, 0, "", "E", 0);
    const auto s = last_sheet();
    ASSERT_EQ(cell(s, "A3"), "KABEL") << "after BOUT";
    for (const auto& [column, text] : c.cells)
      EXPECT_EQ(cell(s, std::string(column) + "3"), text) << "warehouse " << int{c.warehouse} << ", " << column;
  }
}

// With a warehouse the 18 stock columns; positive stock only leaves out the articles without
// stock, and without a warehouse no article has any.
TEST_P(PriceList, TheStockSheetHas18ColumnsAndPositiveStockOnlyLeavesOutArticlesWithout) {
  ReportPrijslijst("EUR", "Z", 5, 0, 0, 1, 0, 0, "", "E", 0);
  const auto s = last_sheet();
  EXPECT_EQ(cell(s, "I1"), "Beschikbare voorraad");
  EXPECT_EQ(cell(s, "R1"), "Uw code");
  EXPECT_EQ(cell(s, "S1"), "-");
  EXPECT_EQ(cell(s, "A2"), "BOUT");
  EXPECT_EQ(cell(s, "A3"), "MOER");
  EXPECT_EQ(cell(s, "A4"), "-") << "one group";
  EXPECT_EQ(cell(s, "M2"), "Bevestiging");

  const std::size_t sheets = opener_->opened().size();
  ReportPrijslijst("EUR", "C", 0, 0, 0, 1, 1, 0, "", "E", 0);
  ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 1, 0, "", "E", 0);
  EXPECT_EQ(opener_->opened().size(), sheets);
}

// The stock sheet in code order takes every article's free stock from one walk through the
// lines: each figure is the one the article's own question answers, in the warehouse asked, and
// when the workstation keeps the index the figures come from the index as that answer's do.
TEST_P(PriceList, TheStockSheetGivesEachArticleTheFreeStockItsOwnQuestionGives) {
  const auto mutation = [](const char* article, std::uint8_t warehouse, const char* quantity) {
    REG.clear();
    REG.ARTIKEL = article;
    REG.MAGAZIJN = warehouse;
    REG.GELEVERD = dec(quantity);
    REG.MAGAZIJNDATUM = rt::make_date(2026, 11, 2);
    seed(*Access::REGEL);
  };
  mutation("BOUT", 1, "12");
  mutation("BOUT", 2, "5");
  mutation("MOER", 1, "3");
  mutation("PLUG", 1, "-2");
  mutation("RING", 2, "7");
  seed_order(4);
  seed_line({.number = "1", .article = "BOUT", .text = "Bout M8", .deliver = "4"});
  seed_line({.number = "2", .article = "RING", .text = "Ring M8", .deliver = "1", .warehouse = 2});

  struct Case {
    std::uint8_t warehouse, index_kept, positive_only;
    std::vector<std::pair<const char*, const char*>> rows;  // code, free stock ("-": none, an empty cell)
  };
  const Case cases[] = {
      {1, 0, 0, {{"BOUT", "8"}, {"MOER", "3"}, {"PLUG", "-2"}, {"RING", "-"}}},
      {2, 0, 0, {{"BOUT", "5"}, {"MOER", "-"}, {"PLUG", "-"}, {"RING", "6"}}},
      {1, 0, 1, {{"BOUT", "8"}, {"MOER", "3"}}},
      // No index row has been written: the index has no stock for any of them.
      {1, 1, 0, {{"BOUT", "-"}, {"MOER", "-"}, {"PLUG", "-"}, {"RING", "-"}}},
  };
  for (const Case& c : cases) {
    GLO::REALTIMESYNCVOORRAADINDEX = c.index_kept;
    ReportPrijslijst("EUR", "C", 0, 0, 0, c.warehouse, c.positive_only, 0, "", "E", 0);
    const auto s = last_sheet();
    const std::string what = "warehouse " + std::to_string(c.warehouse) + ", index " + std::to_string(c.index_kept) +
                             ", positive only " + std::to_string(c.positive_only);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::string row = std::to_string(i + 2);
      const auto& [code, free] = c.rows[i];
      EXPECT_EQ(cell(s, "A" + row), code) << what;
      EXPECT_EQ(cell(s, "I" + row), free) << what << ": " << code;
      const std::string own = Ovlogic::DECIMAALNAARSTRING(Ovlogic::GETVOORRAADBESCHIKBAAR(c.warehouse, code));
      EXPECT_EQ(cell(s, "I" + row), own.empty() ? "-" : own) << what << ": " << code;
    }
    EXPECT_EQ(cell(s, "A" + std::to_string(c.rows.size() + 2)), "-") << what;
  }
  GLO::REALTIMESYNCVOORRAADINDEX = 0;
}

TEST_P(PriceList, IsExportedByNameWithItsParameters) {
  const ovbase::Export* e = Ovprint::find_export("REPORTPRIJSLIJST");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "");
  (*e)({"EUR", "C", "0", "0", "0", "0", "0", "0", "", "E", "0"});
  EXPECT_EQ(cell(last_sheet(), "A5"), "RING");
}

// The goods received on purchase order 1234, sequence 1: three lines in two warehouses, one
// with nothing received yet, one with a memo; and order 1235 with nothing received at all.
class GoodsReceived : public ListReports {
protected:
  void SetUp() override {
    ListReports::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    line(77, "1", "BOUT", "Bout M8", "10", 2, "Pallet 3, achter in de hal");
    line(77, "2", "MOER", "Moer M8", "0", 1, "");
    line(77, "3", "RING", "Ring M8", "5", 1, "");
    line(78, "1", "PLUG", "Plug 6 mm", "0", 1, "");
    stock("BOUT", 2, "B-07");
    stock("MOER", 1, "A-02");
    stock("RING", 1, "A-01");
  }
  static void line(std::int32_t order, const char* number, const char* article, const char* text, const char* received,
                   std::uint8_t warehouse, const char* memo) {
    REG.clear();
    REG.INKOOPID = order;
    REG.INKOOPREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = text;
    REG.EENHEID = "st";
    REG.GELEVERD = dec(received);
    REG.MAGAZIJN = warehouse;
    REG.OMSCHRIJVINGUITGEBREID = memo;
    seed(*Access::REGEL);
  }
  static void stock(const char* article, std::uint8_t warehouse, const char* place) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
    VRD.LOCATIE = place;
    seed(*Access::VOORRAAD);
  }
  // The order and its supplier in the buffers, as the print window leaves them.
  static void order(std::int32_t id) {
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id == 77 ? 1234 : 1235;
    IKO.VOLGNUMMER = 1;
    IKO.RELATIE = leverancier;
    IKO.REFERENTIE = "Levering week 50";
    IKO.OPMERKING = "Via achteringang";
    REL.clear();
    REL.NUMMER = leverancier;
    REL.NAAM = "Groothandel";
  }
  Texts articles() {
    return only(printed(), {"BOUT", "MOER", "RING", "PLUG"});
  }
};

TEST_P(GoodsReceived, ListsTheOrdersLinesWithTheirPlacesInLineOrderOrByWarehouse) {
  order(77);
  EXPECT_EQ(ReportOntvangenGoederen(1, "R", 0), 1);
  ASSERT_EQ(printer_->pages.size(), 1u);
  EXPECT_EQ(articles(), (Texts{"BOUT", "MOER", "RING"}));
  const Texts page = printed();
  for (const char* t : {"Ontvangen goederen", "Inkooporder: 1234-01", "Leverancier: 2501  Groothandel",
                        "Referentie: Levering week 50", "Opmerking: Via achteringang", "Pallet 3, achter in de hal"})
    EXPECT_EQ(occurrences(page, t), 1u) << t;
  EXPECT_EQ(after_text(page, "BOUT", 4), (Texts{"BOUT", "Bout M8", "10", "st", "B-07"}));

  printer_->pages.clear();
  // By warehouse, then by place within it (A-01 before A-02), whatever the lines' order.
  EXPECT_EQ(ReportOntvangenGoederen(1, "L", 0), 1);
  EXPECT_EQ(articles(), (Texts{"RING", "MOER", "BOUT"}));

  printer_->pages.clear();
  EXPECT_EQ(ReportOntvangenGoederen(1, "R", 1), 1);
  EXPECT_EQ(articles(), (Texts{"BOUT", "RING"}));
  EXPECT_TRUE(shown().empty());
}

TEST_P(GoodsReceived, AnswersZeroWithoutAReceivedLineAndWhenThePreviewClosesUnprinted) {
  order(78);
  EXPECT_EQ(ReportOntvangenGoederen(1, "R", 1), 0);
  EXPECT_TRUE(printer_->pages.empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Geen items: Er zijn geen gegevens gevonden voor verwerking."}));

  rt::ui::testing::Driver driver;
  auto run = driver.start("ReportOntvangenGoederen", [] {
    ovbase::init_thread_managers(ovtest::program_errors());
    order(77);
    const std::uint8_t answer = ReportOntvangenGoederen(0, "R", 0);
    ovbase::kill_thread_managers();
    return int{answer};
  });
  rt::ui::testing::Screen preview = driver.wait_for("Afdrukvoorbeeld Ontvangen goederen");
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 0);

  const ovbase::Export* e = Ovprint::find_export("REPORTONTVANGENGOEDEREN");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "");
  order(77);
  EXPECT_EQ((*e)({"1", "R", "0"}).as_byte(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ListReports, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "postgres" : "sqlite"; });

INSTANTIATE_TEST_SUITE_P(Drivers, PriceList, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "postgres" : "sqlite"; });

INSTANTIATE_TEST_SUITE_P(Drivers, GoodsReceived, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace list_reports_tests
}  // namespace ovprint::testing
