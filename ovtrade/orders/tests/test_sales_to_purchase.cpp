// From a sales order to a purchase order, on both stores: the quantities in whole order units,
// the lines copied by the options and language modes, the customer's EAN codes, the header and
// its lines stored together or not at all, and placing by right 303.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/article_language.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/orders/sales_to_purchase.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/transaction.h"

namespace ovtrade::orders::testing {
namespace {

// A creditor with a language of its own.
constexpr std::int32_t supplier = 600;

TEST(SalesToPurchase, TheQuantityCheckProposesWholeOrderUnitsRoundedUp) {
  // The proposal goes by what was sold: 25 sold at 12 to a unit is 2.08, rounded up to 3, and 24
  // is exactly 2. A minimum asks just when the quantity is below it. A packing gives its warning
  // even at a whole multiple, but then proposes 0, so there is nothing to ask. Terms that were not
  // found give neither a warning nor a proposal.
  const struct {
    OrderTerms terms;
    const char* quantity;
    const char* sold;
    const char* warning;
    const char* proposal;  // "0": no question
  } cases[] = {
      {{.found = true, .ratio = 12}, "25", "25", "Letop! De bestelverhouding is factor 12", "3"},
      // The ratio asks even when the quantity is the proposal already.
      {{.found = true, .ratio = 12}, "2", "24", "Letop! De bestelverhouding is factor 12", "2"},
      {{.found = true, .ratio = 6}, "6.01", "6.01", "Letop! De bestelverhouding is factor 6", "2"},
      {{.found = true, .minimum = 10}, "4", "4", "Letop! Minimum bestelaantal is 10", "10"},
      {{.found = true, .minimum = 10}, "10", "10", "", "0"},
      {{.found = true, .packing = 6}, "10", "10", "Letop! Dit artikel wordt verkocht per 6 eenheden", "12"},
      {{.found = true, .packing = 6}, "12", "12", "Letop! Dit artikel wordt verkocht per 6 eenheden", "0"},
      // A whole multiple sold is not raised by another packing.
      {{.found = true, .packing = 6}, "10", "12", "Letop! Dit artikel wordt verkocht per 6 eenheden", "12"},
      {{}, "7", "7", "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + "/" + c.sold);
    const QuantityAdvice a = advise_quantity(c.terms, dec(c.quantity), dec(c.sold));
    EXPECT_EQ(a.warning, c.warning);
    // Normalizing drops trailing zeros, so the comparison is on the value and not on the number of
    // decimals the calculation happened to leave.
    EXPECT_EQ(a.proposal.normalized().to_string(), c.proposal);
  }
  EXPECT_EQ(quantity_question(dec("12.00")), "Wilt u het bestelaantal wijzigen in 12");

  // Copying applies the same roundings without asking. A ratio turns pieces into order units, 25 /
  // 12 becoming 3, while a packing keeps pieces and fills up to a multiple, 12.5 becoming 18. The
  // article's own packing of 5 serves when the supplier's terms have none, so 7 becomes 10. A
  // minimum lifts even 0 to 10, and without any terms the fraction in 4.25 is kept.
  const struct {
    OrderTerms terms;
    std::int64_t article_packing;
    const char* to_order;
    const char* ordered;
  } copies[] = {
      {{.found = true, .ratio = 12}, 0, "25", "3"},
      {{.found = true, .ratio = 12}, 0, "24", "2"},
      {{.found = true, .packing = 6}, 0, "7.5", "12"},
      {{.found = true, .packing = 6}, 0, "12.5", "18"},
      {{.found = true}, 5, "7", "10"},
      {{.found = true, .minimum = 10}, 0, "0", "10"},
      {{.found = true}, 0, "4.25", "4.25"},
  };
  for (const auto& c : copies)
    EXPECT_EQ(copied_quantity(c.terms, c.article_packing, dec(c.to_order)).normalized().to_string(), c.ordered)
        << c.to_order;
}

// When both languages are the same there is nothing to choose and the text is empty. The mode
// follows from the box and the supplier's language: 0 keeps the sales line's own text, 1 takes the
// supplier's language, and 255 takes the standard text when the box is ticked but the supplier has
// no language. CopyOptions uses the same three numbers below.
TEST(SalesToPurchase, TheLanguageBoxNamesTheSuppliersLanguage) {
  EXPECT_EQ(language_choice_text("DE", ""), "Taal DE gebruiken");
  EXPECT_EQ(language_choice_text("", "FR"), "Standaard taal gebruiken");
  EXPECT_EQ(language_choice_text("DE", "FR"), "Taal DE gebruiken");
  EXPECT_EQ(language_choice_text("DE", "DE"), "");
  EXPECT_EQ(language_mode(false, "DE"), 0);
  EXPECT_EQ(language_mode(true, "DE"), 1);
  EXPECT_EQ(language_mode(true, ""), 255);
}

// Runs each test on both stores through its bool parameter. SetUp lays down the supplier and the
// articles, sales_order adds the order to copy from, store makes the purchase order, and
// purchase_lines reads it back as text. Tests with several cases call start_again before each one,
// since purchase_lines looks at the first purchase order it finds.
class SalesToPurchaseRun : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    // A skip raised in the base's SetUp returns from that function alone, so this one has to stop
    // by itself; the test bodies check it again.
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::ARTIKEL, Access::RELATIE, Access::PRIJSINKOOP, Access::PRIJSAFSPRAAK,
                                  Access::TAALARTIKEL})
      ASSERT_EQ(file->open(), rt::Severity::Benign);
    GLO::MAGAZIJN = 1;
    // The seeding below is left out when copied() says so. Opening the files and setting the
    // warehouse come before this point because they are needed either way.
    if (copied()) return;
    REL.clear();
    REL.NUMMER = supplier;
    REL.NAAM = "Leverancier";
    REL.SOORT = "C";
    REL.TAAL = "DE";
    seed(*Access::RELATIE);
    // Bolts and drill move to this supplier and the service article does not, so copying preferred
    // articles has something to leave out. Each article is fetched before it is changed, which
    // keeps its other fields. The new description is the standard text that the language modes are
    // told apart by.
    for (const char* code : {bolts, drill}) {
      ART.CODE = code;
      ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
      ART.LEVERANCIER = supplier;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    }
    // The bolts alone have a German text. In the supplier's language the drill therefore falls
    // back to its standard description.
    TLA.clear();
    TLA.ARTIKEL = bolts;
    TLA.TAAL = "DE";
    TLA.OMSCHRIJVING = "Schraube";
    seed(*Access::TAALARTIKEL);
    // The bolts alone have purchase terms, too: 3 a unit and 6 pieces to a unit. The drill is
    // ordered by the piece at price 0.
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.ARTIKEL = bolts;
    PRI.VALUTA = "EUR";
    PRI.PRIJS = dec("3");
    PRI.BESTELVERHOUDING = 6;
    seed(*Access::PRIJSINKOOP);
  }

  // Order 1: 4 bolts still to deliver, 7 drills to deliver now, a text, and an hour of service
  // (another supplier's).
  static void sales_order() {
    order({.number = 1, .status = 4, .lines = {}});
    // What has to be bought is the larger of what is open and what goes now: bolts 10 - 6 = 4
    // against 0, drills 10 - 6 = 4 against 7. The third line has no article and no quantity, just
    // a text.
    const struct {
      const char* number;
      const char* article;
      const char* ordered;
      const char* deliver;
      const char* already;
      const char* text;
    } lines[] = {
        {"1", bolts, "10", "0", "6", "Bouten uit de order"},
        {"2", drill, "10", "7", "6", "Boor"},
        {"3", "", "0", "0", "0", "Let op de kleur"},
        {"4", service, "2", "2", "0", "Montage"},
    };
    for (const auto& l : lines) {
      REG.clear();
      REG.VERKOOPORDER = 1;
      REG.VERKOOPORDERREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.MAGAZIJN = 1;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.deliver);
      REG.REEDSGELEVERD = dec(l.already);
      REG.OMSCHRIJVING = l.text;
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    // Leaves order 1 in the VKO record, where the copying code can find its header.
    VKO.NUMMER = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }

  // The purchase order as its window stores it, with the lines copied, in one transaction.
  static bool store(std::uint8_t status, CopyOptions options, LineCopyOutcome* out = nullptr) {
    // The transaction opens before the first write, and each early return leaves it without a
    // commit, so header and lines disappear together.
    rt::Transaction tx({Access::INKOOPORDER, Access::REGEL});
    if (tx.status() != Status::Ok) return false;
    IKO.clear();
    // The header is filled and inserted before the lines are copied, because the lines refer to it
    // by its ID.
    prime_purchase_order(status, supplier);
    if (!take_supplier_defaults() || Access::INKOOPORDER->try_insert() != Status::Ok) return false;
    const LineCopyOutcome copied = copy_sales_lines(1, options);
    // Handed out before the result is judged, so a caller can see the counts of a refused copy as
    // well.
    if (out != nullptr) *out = copied;
    // Copying no line at all counts as a failure, which prevents a purchase order without lines.
    if (copied.failed || copied.added == 0) return false;
    return tx.commit() == Status::Ok;
  }

  // "line:article:description:ordered:amount" of each line of the one purchase order.
  static std::vector<std::string> purchase_lines() {
    std::vector<std::string> out;
    // With the record cleared, reading starts at the lowest key, so the first row found is the
    // purchase order.
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    if (Access::INKOOPORDER->try_next() != Status::Ok) return out;
    const std::int64_t id = IKO.ID.value();
    REG.clear();
    // Starts at this order's first line in the key's order and stops at the first line with
    // another ID, so lines of other orders stay out.
    REG.INKOOPID = id;
    Access::REGEL->set_from(REG.InkoopKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id)
      out.push_back(REG.INKOOPREGEL.value().normalized().to_string() + ":" + trimmed(REG.ARTIKEL) + ":" +
                    trimmed(REG.OMSCHRIJVING) + ":" + REG.BESTELD.value().normalized().to_string() + ":" +
                    REG.BEDRAG.value().normalized().to_string());
    return out;
  }

  // The stock table is included, so a claim left behind by a refused order would show up in the
  // comparison as well.
  static std::string purchase_text() { return ovlogic::testing::tables_text({Access::INKOOPORDER, Access::REGEL, Access::VOORRAAD}); }
};

TEST_P(SalesToPurchaseRun, TheOptionsAndLanguageModesChooseTheLinesAndTheirTexts) {
  if (IsSkipped()) return;
  // The status matters next to the options: a price request copies the same lines but puts no
  // price on the bolts, so their amount is 0. A text line comes along with zero_lines, and the
  // service line when preferred_only is off.
  const struct {
    const char* name;
    std::uint8_t status;
    CopyOptions options;
    std::vector<std::string> lines;
  } cases[] = {
      // 4 bolts in whole order units of 6 is 1, priced 3 a unit; the drill has no supplier row.
      {"preferred only", purchase_to_place, {},
       {"1:BOUT:Bouten uit de order:1:3", "2:BOOR:Boor:7:0"}},
      {"with texts", purchase_to_place, {.zero_lines = true},
       {"1:BOUT:Bouten uit de order:1:3", "2:BOOR:Boor:7:0", "3::Let op de kleur:0:0"}},
      {"every article", purchase_to_place, {.preferred_only = false},
       {"1:BOUT:Bouten uit de order:1:3", "2:BOOR:Boor:7:0", "3:UREN:Montage:2:0"}},
      {"supplier's language", purchase_to_place, {.language = 1},
       {"1:BOUT:Schraube:1:3", "2:BOOR:Artikel BOOR:7:0"}},
      {"standard texts", purchase_to_place, {.language = 255},
       {"1:BOUT:Artikel BOUT:1:3", "2:BOOR:Artikel BOOR:7:0"}},
      {"price request", purchase_price_request, {}, {"1:BOUT:Bouten uit de order:1:0", "2:BOOR:Boor:7:0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh start the previous case's purchase order would be the one read back.
    start_again();
    sales_order();
    ASSERT_TRUE(store(c.status, c.options));
    EXPECT_EQ(purchase_lines(), c.lines);
  }
}

TEST_P(SalesToPurchaseRun, TheCustomersEanFollowsItsArticleLine) {
  if (IsSkipped()) return;
  sales_order();
  // The EAN line depends on this setting; the other tests copy the same bolts without it and get
  // no such line.
  Ovlogic::PUTBASISVAR(1, "EanNaarInkoop", "1");
  PRA.clear();
  PRA.RELATIE = customer;
  PRA.VALUTA = "EUR";
  PRA.ARTIKEL = bolts;
  // Thirteen digits fit exactly in a double, so the code comes back without rounding.
  PRA.EAN = 8712345678906.0;
  seed(*Access::PRIJSAFSPRAAK);
  ASSERT_TRUE(store(purchase_to_place, {}));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1:BOUT:Bouten uit de order:1:3",
                                                        "2::EAN: 8712345678906:0:0", "3:BOOR:Boor:7:0"}));
  // The customer has no agreement for the drill, which gives 0 and so no EAN line behind it.
  EXPECT_EQ(Ovlogic::GETEANRELATIE(customer, drill, "EUR"), 0);
}

// No line for the supplier, or a write failing anywhere: no purchase order and no line is left.
TEST_P(SalesToPurchaseRun, APurchaseOrderIsStoredWithAllItsLinesOrNotAtAll) {
  if (IsSkipped()) return;
  sales_order();
  // Taken after the sales order is in, so the comparison sees just what the refused purchase order
  // might have left.
  const std::string before = purchase_text();
  // With no supplier on either article, and the service line belonging to another, nothing
  // preferred remains; the text line does not count without zero_lines.
  for (const char* code : {bolts, drill}) {
    ART.CODE = code;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.LEVERANCIER = 0;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  }
  LineCopyOutcome none;
  EXPECT_FALSE(store(purchase_to_place, {}, &none));
  EXPECT_EQ(none.added, 0);
  EXPECT_EQ(purchase_text(), before);

  // Gives both articles their supplier back, as the failing writes need an order that would
  // otherwise succeed.
  start_again();
  // The three functions prepare the data, do the storing, and check what is left. Copying the text
  // line too adds one more write that can fail.
  each_failed_write([this] { sales_order(); }, [] { return store(purchase_to_place, {.zero_lines = true}); },
                    [this] {
                      EXPECT_TRUE(purchase_lines().empty());
                      // purchase_lines is empty both without an order and for an order without
                      // lines, so the header is looked for separately.
                      IKO.clear();
                      Access::INKOOPORDER->set_from(IKO.IDkey);
                      EXPECT_NE(Access::INKOOPORDER->try_next(), Status::Ok);
                    });
}

// The single line: its header and line together; placing asks only with right 303 and books the
// claims on order in stock units by the ratio.
TEST_P(SalesToPurchaseRun, TheSingleLineIsPlacedOnlyWithRight303) {
  if (IsSkipped()) return;
  const auto single = [] {
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = dec("1");
    if (Access::REGEL->try_fetch(REG.OrderKey) != Status::Ok) return false;
    // The sales line is copied out of the REG record first, because the purchase line is written
    // through that same record.
    const SalesLineCopy sales = copy_of_sales_line();
    rt::Transaction tx({Access::INKOOPORDER, Access::REGEL});
    IKO.clear();
    prime_purchase_order(purchase_to_place, supplier);
    if (!take_supplier_defaults() || Access::INKOOPORDER->try_insert() != Status::Ok) return false;
    // The commit is reached just when the line was written; otherwise the header goes with it.
    return write_single_line(sales, dec("2"), false) && tx.commit() == Status::Ok;
  };
  // The question needs both the right and a placing window; lacking either, the user is told the
  // number instead. Answering no, or a print that returns 0, leaves the order at status 2 with
  // nothing on order. Placing raises it to 4 and books 2 order units of 6 pieces, which is 12.
  const struct {
    const char* name;
    bool refused;
    bool present;
    bool yes;
    std::uint8_t placed;
    std::vector<std::string> told;
    std::int64_t status;
    const char* on_order;
  } cases[] = {
      {"no right", true, true, true, 1, {"Geslaagd: De inkooporder is aangemaakt onder nummer 100-00."}, 2, "0"},
      {"no placing window", false, false, true, 1, {"Geslaagd: De inkooporder is aangemaakt onder nummer 100-00."}, 2, "0"},
      {"no", false, true, false, 1, {"Inkooporder plaatsen?"}, 2, "0"},
      {"print cancelled", false, true, true, 0, {"Inkooporder plaatsen?"}, 2, "0"},
      {"placed", false, true, true, 1, {"Inkooporder plaatsen?"}, 4, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();
    sales_order();
    // Fixes the first purchase number, so the message and the stored number can be compared
    // literally.
    Ovlogic::PUTBASISVAR(1, "EersteInkooporder", "100");
    ASSERT_TRUE(single());
    // Two units at 3 make 6; the quantity given is already in order units and is not divided by
    // the ratio again.
    EXPECT_EQ(purchase_lines(), std::vector<std::string>{"1:BOUT:Artikel BOUT:2:6"});
    std::vector<std::string> told;
    // The callbacks stand in for the user. Questions are noted with a question mark and messages
    // with their text, so one list shows which of the two was used. An empty place function stands
    // for having no placing window.
    offer_placing({.refused = [&c](std::int16_t right) { return right == 303 && c.refused; },
                   .ask = [&](const rt::Message& m) {
                     told.push_back(m.title + "?");
                     return c.yes;
                   },
                   .tell = [&](const rt::Message& m) { told.push_back(m.title + ": " + m.text); },
                   .place = c.present ? std::function<std::uint8_t()>([&c] { return c.placed; }) : nullptr});
    EXPECT_EQ(told, c.told);
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    ASSERT_EQ(Access::INKOOPORDER->try_next(), Status::Ok);
    EXPECT_EQ(IKO.NUMMER.value(), 100);
    EXPECT_EQ(IKO.STATUS.value(), c.status);
    // The bit with value 2 in the printed mark goes together with the placed status and stays off
    // in the other cases.
    EXPECT_EQ((IKO.AFGEDRUKT.value() & 2) != 0, c.status == 4);
    const std::optional<ovlogic::StockFigures> f = ovlogic::stock_from_index(bolts, 1);
    // An article without stock figures counts as nothing on order.
    EXPECT_EQ(f ? f->on_order.normalized().to_string() : "0", c.on_order);
  }
  start_again();
  // The same check as for the copied lines, with the single line's own steps: a failure at any
  // write leaves neither header nor line.
  each_failed_write([this] { sales_order(); }, single, [this] {
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    EXPECT_NE(Access::INKOOPORDER->try_next(), Status::Ok);
    EXPECT_TRUE(purchase_lines().empty());
  });
}

// The parameter picks the store, and the name makes a failing run show which of the two it was.
INSTANTIATE_TEST_SUITE_P(Drivers, SalesToPurchaseRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
