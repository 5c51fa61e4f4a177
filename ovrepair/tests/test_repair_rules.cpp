// The rules of a repair over the store: lines a scanned barcode adds, a line deleted with its
// follow-up line, a new repair given up, the totals, the completion's questions and the priming
// of a new repair; after each write the stock claims equal what the stored lines say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovprint/mail_window.h"
#include "tests/recording_opener.h"
#include <fstream>
#include <random>
#include <sstream>
#include "ovrepair/repairs/repair_rules.h"
#include "ovrepair/tests/repair_fixture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/tests/failing_store.h"

namespace ovrepair::testing {
namespace {

using Lines = std::vector<std::string>;

// Runs each rule on both stores against repair 20 and four articles. The rules work on the repair
// in REP's buffer, so a test first loads it with on_repair, and again after anything that reads or
// seeds another repair through the same buffer.
class RepairRulesTest : public OnBothStores<RepairTest> {
protected:
  void SetUp() override {
    OnBothStores::SetUp();
    // Nothing may be seeded once the base has skipped the test, since the tables were not set up.
    if (IsSkipped()) return;
    customer(100, "Bakkerij De Korf");
    // ACCU names STATIEGELD as its follow-up article, in a quantity of 1, so one scan of ACCU
    // yields two lines. STATIEGELD has no barcode of its own.
    articles({{"LOSSE", 8711000000017.0, 0, false, "", "12.50"},
              {"DOOS5", 8711000000024.0, 5, true, "", "2.00"},
              {"ACCU", 8711000000031.0, 0, true, "STATIEGELD", "40.00"},
              {"STATIEGELD", 0, 0, false, "", "1.00"}});
    // Stock articles get warehouse 3 from this setting; lines of the other articles are stored
    // with warehouse 0.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn", "3"), 0);
    // In treatment: its lines claim stock.
    repair(20, status_treatment, 100);
  }

  // The repair in REP's buffer, its tables open on the test's thread.
  void on_repair(std::int32_t number) {
    ASSERT_EQ(Access::REPARATIE->open(), rt::Severity::Benign);
    REP.NUMMER = number;
    ASSERT_EQ(Access::REPARATIE->try_fetch(REP.NummerKey), rt::data::Status::Ok);
    // Closing the table leaves the fetched row in REP's buffer, and that is what the rules under
    // test read.
    Access::REPARATIE->close();
  }

  // A barcode scanned on repair `number`.
  std::string add_scanned_article_on(std::int32_t number, double ean) {
    // Loads the repair anew for each scan, because a caller that checks repair_stored in between
    // has used REP's buffer. A 13-digit barcode fits a double exactly, so the conversion to zero
    // decimals loses nothing.
    on_repair(number);
    return add_scanned_article(rt::Decimal::from_double(ean, 0));
  }

  // The index row of each pair equals the walker over the stored lines.
  static void claims_follow_the_lines(std::initializer_list<std::pair<const char*, int>> pairs) {
    const rt::OpenGuard open({Access::REGEL, Access::VOORRAAD, Access::REPARATIE, Access::VERKOOPORDER,
                              Access::INKOOPORDER});
    for (const auto& [article, warehouse] : pairs) {
      SCOPED_TRACE(std::string(article) + " in " + std::to_string(warehouse));
      // The same claims are obtained in two independent ways: added up from the stored lines, and
      // read from the stock index kept up to date at each write. A write that forgets the index
      // makes them differ.
      const auto walked = ovlogic::stock_from_lines(article, static_cast<std::uint8_t>(warehouse));
      const auto index = ovlogic::stock_from_index(article, static_cast<std::uint8_t>(warehouse));
      // Both outcomes must hold a value before they are dereferenced below.
      ASSERT_TRUE(walked && index);
      EXPECT_EQ(index->sold, walked->sold);
      EXPECT_EQ(index->back_orders, walked->back_orders);
    }
  }
};

TEST_P(RepairRulesTest, AScannedBarcodeAddsALineAtOnceNumberedAfterTheHighest) {
  // One load serves all scans: stored_lines reads through REG's buffer only, so REP still holds
  // repair 20 in each round.
  on_repair(20);
  struct Scan {
    double ean;
    std::string refused;
    Lines lines;
  };
  // The cases build on each other, each listing all lines stored so far, so their order matters. A
  // sub-line is numbered 0.01 above its main line, as 4.01 after 4, and the refused barcode leaves
  // the list as it was.
  const Scan scans[] = {
      // Without a packing unit one piece, outside the warehouse: not a stock article.
      {8711000000017.0, "", {"1|LOSSE|1|0"}},
      // Five to a box, from the default warehouse.
      {8711000000024.0, "", {"1|LOSSE|1|0", "2|DOOS5|5|3"}},
      // The same again is a line of its own.
      {8711000000024.0, "", {"1|LOSSE|1|0", "2|DOOS5|5|3", "3|DOOS5|5|3"}},
      // Its follow-up article comes after it as a sub-line.
      {8711000000031.0, "", {"1|LOSSE|1|0", "2|DOOS5|5|3", "3|DOOS5|5|3", "4|ACCU|1|3", "4.01|STATIEGELD|1|0"}},
      {1234567.0, "EAN-code (1234567) niet gevonden.",
       {"1|LOSSE|1|0", "2|DOOS5|5|3", "3|DOOS5|5|3", "4|ACCU|1|3", "4.01|STATIEGELD|1|0"}},
  };
  for (const Scan& s : scans) {
    SCOPED_TRACE(std::to_string(s.ean));
    EXPECT_EQ(add_scanned_article(rt::Decimal::from_double(s.ean, 0)), s.refused);
    EXPECT_EQ(stored_lines(20), s.lines);
  }
  claims_follow_the_lines({{"DOOS5", 3}, {"ACCU", 3}});
}

TEST_P(RepairRulesTest, TheNextLineIsTheWholeOfTheHighestPlusOne) {
  struct Case {
    std::vector<const char*> numbers;
    const char* next;
  };
  // Decimals are cut off before one is added: 2.5 becomes 2 and gives 3, 1.02 becomes 1 and gives
  // 2. Sub-lines thus do not use up whole numbers, and a repair without lines starts at 1.
  for (const Case& c : {Case{{}, "1"}, Case{{"1", "2.5"}, "3"}, Case{{"1", "1.01", "1.02"}, "2"}}) {
    std::vector<RepairLine> lines;
    for (const char* n : c.numbers) lines.push_back({.number = *rt::Decimal::parse(n)});
    const ovlogic::Outcome<rt::Decimal> next = next_repair_line(lines);
    ASSERT_TRUE(next) << next.message;
    // Normalizing drops trailing zeros, so the text compares whatever scale the decimal carries.
    EXPECT_EQ(next->normalized().to_string(), c.next);
  }
}

TEST_P(RepairRulesTest, ALineGoesWithItsFollowUpAndAGivenUpRepairWithAllItsLines) {
  on_repair(20);
  ASSERT_EQ(add_scanned_article(rt::Decimal::from_double(8711000000031.0, 0)), "");
  ASSERT_EQ(add_scanned_article(rt::Decimal::from_double(8711000000024.0, 0)), "");
  ASSERT_EQ(stored_lines(20), (Lines{"1|ACCU|1|3", "1.01|STATIEGELD|1|0", "2|DOOS5|5|3"}));
  {
    // The delete works on tables its caller has opened, whereas the scans above ran without a
    // guard.
    const rt::OpenGuard open({Access::REGEL, Access::VOORRAAD, Access::REPARATIE});
    EXPECT_TRUE(delete_repair_line({.article = "ACCU", .warehouse = 3, .quantity = rt::Decimal(1),
                                    .number = rt::Decimal(1)}));
  }
  EXPECT_EQ(stored_lines(20), (Lines{"2|DOOS5|5|3"}));
  claims_follow_the_lines({{"ACCU", 3}, {"DOOS5", 3}});
  {
    const rt::OpenGuard open({Access::REGEL, Access::VOORRAAD, Access::REPARATIE});
    // Unlike the delete of a line, this takes the repair's number; the lines, their claims and the
    // repair row go in one call.
    EXPECT_TRUE(discard_repair(20));
  }
  EXPECT_EQ(stored_lines(20), Lines{});
  EXPECT_FALSE(repair_stored(20));
  // No line of DOOS5 is left, so its index row must have come down to what an empty set of lines
  // gives.
  claims_follow_the_lines({{"DOOS5", 3}});
}

TEST_P(RepairRulesTest, TheTotalsAreTheVatCalculatorsOverTheLinesAndTheShippingCosts) {
  // Two rates are needed to show that shipping is taxed at its own code, not at that of whichever
  // line comes first.
  vat_codes({{.code = 2, .omschrijving = "Hoog", .soort = "V", .percentage = "21"},
             {.code = 1, .omschrijving = "Laag", .soort = "V", .percentage = "9"}});
  put(Access::VERZENDWIJZE, [] {
    VZW.NUMMER = 4;
    VZW.OMSCHRIJVING = "Koerier";
    VZW.VERZENDKOSTEN = rt::Decimal(10);
    VZW.BTWCODE = 2;
  });
  line(20, "1", "LOSSE", "1", 0, "100.00", 2);
  line(20, "2", "DOOS5", "5", 0, "50.00", 1);
  on_repair(20);
  // Set in the buffer only and not stored. The 10.00 of shipping below therefore proves that the
  // totals follow the repair being edited, not the stored row.
  REP.VERZENDWIJZE = 4;
  const rt::OpenGuard open({Access::REGEL, Access::BTWCODE, Access::VERZENDWIJZE, Access::RELATIE, Access::VALUTA});
  // Shipping carries VAT code 2 and joins the line with that code: 21 % of 110.00 is 23.10, 9 % of
  // 50.00 is 4.50, together 27.60. With the 160.00 before VAT that makes 187.60.
  const ovlogic::Outcome<RepairTotals> t = repair_totals(repair_lines(20));
  ASSERT_TRUE(t) << t.message;
  EXPECT_EQ(t->subtotal.to_string(), "150.00");
  EXPECT_EQ(t->shipping.to_string(), "10.00");
  EXPECT_EQ(t->total_excl.to_string(), "160.00");
  // 21 % of 100 + 10, 9 % of 50.
  EXPECT_EQ(t->vat.to_string(), "27.60");
  EXPECT_EQ(t->total_incl.to_string(), "187.60");
}

TEST_P(RepairRulesTest, TheCompletionAsksWhatTheStatusAndReadyBoxSayAndChangesOnYes) {
  struct Case {
    const char* what;
    std::uint8_t status;
    // The date and the ready box are the input; `yes` is the answer to a question and plays no
    // part where none is asked.
    bool date_in, ready, yes;
    std::string asked;  // the question's title, empty: none
    std::uint8_t after;
    // `go` says whether the completion may proceed, `untick` whether the form has to clear its
    // ready box again.
    bool go, untick;
  };
  // A No does not have the same effect everywhere. It stops the completion for an RMA with a date
  // and for a repair ticked ready, but a ready repair without the tick simply stays ready and goes
  // on. The RMA without a date and the ready repair with its tick raise no question.
  const Case cases[] = {
      {"RMA without date", status_rma, false, false, true, "", status_rma, true, false},
      {"RMA booked in", status_rma, true, false, true, "Binnenmelden RMA", status_received, true, false},
      {"RMA not booked in", status_rma, true, false, false, "Binnenmelden RMA", status_rma, false, false},
      {"ready confirmed", status_treatment, false, true, true, "Bevestiging", status_ready, true, false},
      {"ready declined", status_treatment, false, true, false, "Bevestiging", status_treatment, false, true},
      {"back in treatment", status_ready, false, false, true, "Bevestiging", status_treatment, true, false},
      {"kept ready", status_ready, false, false, false, "Bevestiging", status_ready, true, false},
      {"ready stays ready", status_ready, false, true, true, "", status_ready, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    REP.clear();
    REP.STATUS = c.status;
    // A value other than 0, so that the last check can tell a cleared action from one left alone.
    REP.ACTIE = 4;
    if (c.date_in) REP.DATUMIN = 46100;
    std::string asked;
    // Stands in for the message box: it notes the title and gives the case's answer, so the rule
    // runs without a window.
    const Completion done = complete_repair(c.ready, [&](const rt::Message& m) {
      asked = m.title;
      return c.yes;
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(REP.STATUS.value(), c.after);
    EXPECT_EQ(done.go, c.go);
    EXPECT_EQ(done.untick_ready, c.untick);
    // The action is cleared only on the step from treatment to ready. A repair that was already
    // ready keeps its 4, and so does one going back to treatment.
    EXPECT_EQ(REP.ACTIE.value(), c.after == status_ready && c.status == status_treatment ? 0 : 4);
  }
}

TEST_P(RepairRulesTest, ANewRepairFromATabOtherThanRmaComesInAtOnce) {
  struct Case {
    std::uint8_t primed, status;
    bool date_in;
  };
  // The status primed by the tab survives only for RMA and received; treatment and ready both come
  // down to received. For an RMA the date in stays 0, which is what later lets the completion pass
  // without its question.
  for (const Case& c : {Case{status_rma, status_rma, false}, Case{status_received, status_received, true},
                        Case{status_treatment, status_received, true}, Case{status_ready, status_received, true}}) {
    SCOPED_TRACE(int{c.primed});
    REP.clear();
    REP.STATUS = c.primed;
    // Takes the day as a number. It always becomes the repair's date, and the date in as well
    // unless the repair is an RMA.
    prime_repair(46200);
    EXPECT_EQ(REP.DATUM.get_int(), 46200);
    EXPECT_EQ(REP.STATUS.value(), c.status);
    EXPECT_EQ(REP.DATUMIN.get_int(), c.date_in ? 46200 : 0);
  }
}

TEST_P(RepairRulesTest, ASerialNumberIsAddedOnYesAndASoldOneBringsItsArticleAndOnYesItsCustomer) {
  customer(200, "Drukkerij Van Dam");
  sale(5001, 200, 0, "PRINTER", "Laserprinter A4");
  serial("SN-SOLD", 5001);
  struct Case {
    const char* what;
    const char* number;
    // `typed` tells a number just entered in the field from one checked otherwise. For a sold
    // number it decides whether the article and the question about the customer come now or are
    // left for later.
    bool typed, yes;
    // Only declining to add an unknown number makes the check fail. A No to taking over the
    // customer still answers true and leaves the repair with customer 100.
    bool known;              // answered true
    std::vector<std::string> asked;
    std::int64_t customer;   // REP:RELATIE afterwards
    const char* article;
  };
  // The cases share one register, which the first adds to. The lower-case "sn-sold" must find
  // "SN-SOLD": a number is looked up regardless of case.
  const Case cases[] = {
      {"unknown, added", "SN-NEW", true, true, true, {"Onbekend serienummer"}, 100, ""},
      {"unknown, not added", "SN-NOT", true, false, false, {"Onbekend serienummer"}, 100, ""},
      {"sold elsewhere, kept", "SN-SOLD", false, false, true, {"Bevestiging"}, 100, "PRINTER"},
      {"sold elsewhere, taken over", "sn-sold", false, true, true, {"Bevestiging"}, 200, "PRINTER"},
      {"sold, typed: the article comes at the refresh", "SN-SOLD", true, true, true, {}, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The repair exists only in the buffer here; the check fills in customer and article there
    // without a stored row.
    REP.clear();
    REP.RELATIE = 100;
    REP.SERIENUMMER = c.number;
    std::vector<std::string> asked;
    const bool known = check_serial_number(c.typed, [&](const rt::Message& m) {
      asked.push_back(m.title);
      return c.yes;
    });
    EXPECT_EQ(known, c.known);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(REP.RELATIE.value(), c.customer);
    EXPECT_EQ(rt::rtrimmed(REP.ARTIKEL), c.article);
  }
  const std::vector<std::string> register_now = stored_serials();
  // The added number and the sold one are all there is: "SN-NOT" was declined and must not have
  // left a row. Reading by number puts "SN-NEW" before "SN-SOLD".
  EXPECT_EQ(register_now.size(), 2u);
  EXPECT_EQ(register_now[0].substr(0, 6), "SN-NEW");
}

TEST_P(RepairRulesTest, TheStatusMailGoesToTheContactOrTheCustomerWithItsPlaceholdersFilled) {
  // Row 4 supplies the text for [STATUS], chosen by the 4 that each case puts in REP.ACTIE.
  put(Access::REPARATIESTATUS, [] {
    RPS.NUMMER = 4;
    RPS.OMSCHRIJVING = "Wacht op onderdelen";
  });
  // Customer and contact have different addresses, so the recipient shows which of the two was
  // used.
  customer(300, "Drukkerij De Korf", "D", "info@dekorf.example");
  repair(30, status_treatment, 300);
  put(Access::PERSOON, [] {
    PER.NUMMER = 7;
    PER.RELATIE = 300;
    PER.NAAM = "Korf";
    PER.EMAIL = "piet@dekorf.example";
  });
  // Fills [AUTO_GEBRUIKER]. It is a global and is therefore emptied at the end of the test.
  GLO::USERNAME = "Jan Werkplaats";
  struct Case {
    const char* what;
    std::int32_t person;
    const char* text;
    std::string recipient, body;
  };
  const Case cases[] = {
      {"to the contact", 7, "[AUTO_GEBRUIKER]: reparatie [NUMMER] is [STATUS].", "piet@dekorf.example",
       "Jan Werkplaats: reparatie 30 is Wacht op onderdelen."},
      {"to the customer, no text", 0, "", "info@dekorf.example", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The body comes from this setting. With an empty text the mail still has its subject and
    // recipient, only no content.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocReparatieStatus", c.text), 0);
    on_repair(30);
    // Person 0 means no contact, and the customer's own address is used instead.
    REP.PERSOON = c.person;
    REP.ACTIE = 4;
    const rt::net::MailMessage mail = status_mail();
    EXPECT_EQ(mail.subject, "Status wijziging reparatieopdracht 30");
    EXPECT_EQ(mail.recipient, c.recipient);
    EXPECT_EQ(mail.html, c.body);
  }
  // The draft the mail program is handed, read back.
  const auto opener = std::make_shared<ovtest::RecordingOpener>();
  // The opener is shared by the whole program, so the previous one is put back before the first
  // ASSERT that could leave the test early.
  const auto previous = rt::office::set_document_opener(opener);
  // REP's buffer still holds the last case, the repair without a contact, which is why the draft
  // is expected to carry the customer's address.
  EXPECT_EQ(ovprint::hand_to_mail_program(status_mail()), "");
  rt::office::set_document_opener(previous);
  ASSERT_EQ(opener->opened().size(), 1u);
  std::ifstream in(opener->opened().front(), std::ios::binary);
  std::stringstream draft;
  draft << in.rdbuf();
  // This header makes a mail program open the file as a message still to be sent, not as one
  // received.
  EXPECT_NE(draft.str().find("X-Unsent: 1"), std::string::npos);
  EXPECT_NE(draft.str().find("Subject: Status wijziging reparatieopdracht 30"), std::string::npos) << draft.str();
  EXPECT_NE(draft.str().find("info@dekorf.example"), std::string::npos) << draft.str();
  GLO::USERNAME = "";
}

// Each write of a scan and of giving a repair up failed in turn: the lines, the repair and the
// stock index are as they were.
TEST_P(RepairRulesTest, AScanOrAGivenUpRepairThatAWriteFailsLeavesEverythingAsItWas) {
  ASSERT_EQ(add_scanned_article_on(20, 8711000000031.0), "");
  // Puts all that the operations may touch into one text: the lines, the presence of the repair
  // and the claim in each stock row. Read in key order, equal states give equal texts. It
  // overwrites REP's buffer, so the scan loads its repair again each time.
  const auto state = [this] {
    std::string out;
    for (const std::string& l : stored_lines(20)) out += l + ";";
    out += repair_stored(20) ? "repair;" : "none;";
    const rt::OpenGuard open(*Access::VOORRAAD);
    Access::VOORRAAD->set(&VRD.ArtikelKey);
    while (Access::VOORRAAD->try_next() == rt::data::Status::Ok)
      out += rt::rtrimmed(VRD.ARTIKEL) + ":" + VRD.VERKOPEN.value().to_string() + ";";
    return out;
  };
  struct Operation {
    const char* what;
    std::function<bool()> write;
  };
  const Operation operations[] = {
      {"scan", [this] { return add_scanned_article_on(20, 8711000000024.0).empty(); }},
      {"give up", [] {
         const rt::OpenGuard open({Access::REPARATIE, Access::REGEL, Access::VOORRAAD});
         return discard_repair(20);
       }},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.what);
    const std::string before = state();
    // Passes calls on to the real store and fails the chosen write. Both storages are pointed at
    // it, so no write gets past the count.
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Server, failing);
    rt::data::set_store(rt::Storage::Local, failing);
    // The first write failed, then the second, and so on until none is left to fail and the
    // operation goes through.
    int at = 1;
    // The bound keeps the test from running forever if the operation never gets through.
    for (; at < 200; ++at) {
      failing->fail_at(at);
      const bool done = op.write();
      // No failure happened, so the operation needs fewer than `at` writes and this run was a
      // complete one.
      if (!failing->failed()) {
        EXPECT_TRUE(done);
        break;
      }
      SCOPED_TRACE(at);
      EXPECT_FALSE(done);
      // Even when the last write fails, the earlier ones must have been undone, the index
      // included.
      EXPECT_EQ(state(), before);
    }
    // The loop stops one past the number of writes, so 3 means at least two were failed in turn.
    // Without this an operation that wrote almost nothing would pass.
    EXPECT_GE(at, 3) << "fewer writes than the operation needs";
    // The real store must be back before the next operation takes its snapshot.
    rt::data::set_store(rt::Storage::Server, store_);
    rt::data::set_store(rt::Storage::Local, store_);
    // Shows that the complete run really wrote something; it also fails if the loop ran to its
    // bound with each attempt undone.
    EXPECT_NE(state(), before);
  }
}

// Random repairs moved about: parts scanned, lines deleted, statuses changed, repairs given up
// and made again. After each step the claims of the pairs equal what the stored lines say, and
// no line is left without its repair.
TEST_P(RepairRulesTest, AfterAnyRunOfStepsTheClaimsFollowTheLinesAndNoLineLacksItsRepair) {
  // A new seed for each run; the trace prints it with a failure, so the same steps can be
  // repeated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Gives 0 up to and including n - 1, so n must not be 0; the lines are checked for being empty
  // before one is picked.
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  repair(21, status_ready, 100);
  const double eans[] = {8711000000017.0, 8711000000024.0, 8711000000031.0};
  const std::uint8_t statuses[] = {status_rma, status_received, status_treatment, status_ready, status_handled};
  for (int step = 0; step < 40; ++step) {
    const std::int32_t number = 20 + pick(2);
    // 0 scans a part, 1 deletes a line, 2 changes the status and 3 gives the repair up.
    const int what = pick(4);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(what) + " on " + std::to_string(number));
    // An earlier step may have given this repair up. It is made again with a random status, so
    // scans also happen on repairs in other statuses than treatment.
    if (!repair_stored(number)) repair(number, statuses[pick(5)], 100);
    const rt::OpenGuard open({Access::REPARATIE, Access::REGEL, Access::VOORRAAD, Access::ARTIKEL});
    if (what == 0) {
      on_repair(number);
      EXPECT_EQ(add_scanned_article(rt::Decimal::from_double(eans[pick(3)], 0)), "");
    } else if (what == 1) {
      const std::vector<RepairLine> lines = repair_lines(number);
      if (!lines.empty()) {
        const RepairLine& l = lines[static_cast<std::size_t>(pick(static_cast<int>(lines.size())))];
        on_repair(number);
        EXPECT_TRUE(delete_repair_line({.article = l.article, .warehouse = l.warehouse, .quantity = l.quantity,
                                        .number = l.number.truncate(0)}));
      }
    } else if (what == 2) {
      // The status and the claims are written in one transaction, because which lines claim stock
      // depends on the repair's status.
      rt::Transaction tx({Access::REPARATIE, Access::REGEL, Access::VOORRAAD});
      REP.NUMMER = number;
      ASSERT_EQ(Access::REPARATIE->try_fetch(REP.NummerKey), rt::data::Status::Ok);
      REP.STATUS = statuses[pick(5)];
      ASSERT_EQ(Access::REPARATIE->try_update(), rt::data::Status::Ok);
      // Must come after the status is updated: the lines themselves do not change, but what they
      // claim does.
      EXPECT_TRUE(refresh_repair_claims(repair_lines(number)));
      EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
    } else {
      EXPECT_TRUE(discard_repair(number));
    }
    claims_follow_the_lines({{"DOOS5", 3}, {"ACCU", 3}});
    // Goes over the lines of all repairs, not just the one of this step, so damage done to the
    // other repair shows as well.
    Access::REGEL->set(&REG.ReparatieKey);
    while (Access::REGEL->try_next() == rt::data::Status::Ok) {
      // Repair 0 means the line belongs to no repair.
      if (REG.REPARATIE.value() == 0) continue;
      const std::int64_t of = REG.REPARATIE.value();
      // Keeps the walk's place in the lines while the repair is looked up, so the loop goes on
      // from the same line.
      rt::FileManager::State kept = Access::REGEL->save_state();
      EXPECT_TRUE(repair_stored(static_cast<std::int32_t>(of))) << "a line of repair " << of << " without it";
      Access::REGEL->restore_state(kept);
    }
  }
}

TEST_P(RepairRulesTest, ATextFileIsAppendedReadAsUtf8Or1252AndRefusedNamedWhenItWouldNotFit) {
  const std::filesystem::path folder = folder_ / "teksten";
  std::filesystem::create_directories(folder);
  // Written in binary, so the bytes reach the file exactly as given, line breaks and code page
  // 1252 characters included.
  const auto file = [&folder](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  };
  struct Case {
    const char* what;
    std::string existing;
    std::filesystem::path file;
    std::string text;      // empty: refused
    std::string refusal;   // part of the message
  };
  // A line break at the end of the file is dropped, and existing text is joined to the new with
  // one of two characters. The lone byte E9 is not valid UTF-8, so that file is read as code page
  // 1252. The limit counts everything: 1990 + 2 + 17 = 2009 is refused, while 1994 + 2 + 4 = 2000
  // is accepted at the end of the test.
  const Case cases[] = {
      {"into an empty memo", "", file("a.ktxt", "Scherm blijft zwart\r\n"), "Scherm blijft zwart", ""},
      {"after what was there", "Valt uit", file("b.ktxt", "Maakt geluid"), "Valt uit\r\nMaakt geluid", ""},
      {"code page 1252", "", file("c.itxt", "Lader vervangen, caf\xe9 gesloten"), "Lader vervangen, caf\u00e9 gesloten", ""},
      {"UTF-8 kept", "", file("d.itxt", "Caf\u00e9 \u20ac 10"), "Caf\u00e9 \u20ac 10", ""},
      {"too long", std::string(1990, 'x'), file("e.ktxt", "Nog twaalf tekens"), "", "e.ktxt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ovlogic::Outcome<std::string> out = with_text_file(c.existing, c.file);
    if (c.text.empty()) {
      ASSERT_FALSE(out);
      // The message must name the file, so the user knows which one did not fit.
      EXPECT_NE(out.message.find(c.refusal), std::string::npos) << out.message;
    } else {
      ASSERT_TRUE(out) << out.message;
      EXPECT_EQ(*out, c.text);
    }
  }
  // Exactly full (the line break counts two) still fits.
  EXPECT_TRUE(with_text_file(std::string(1994, 'x'), file("f.ktxt", "1234")));
}

TEST_P(RepairRulesTest, TheCaptionSaysWhatTheFormDoesAndWhetherItIsAnRma) {
  // The mode chooses the verb and the status the noun: only the RMA status gives "RMA", the others
  // tried here give "reparatie".
  EXPECT_EQ(repair_caption(Mode::Insert, status_rma, 12), "Aanmaken nieuwe RMA 12");
  EXPECT_EQ(repair_caption(Mode::Change, status_treatment, 12), "Wijzigen reparatie 12");
  EXPECT_EQ(repair_caption(Mode::View, status_handled, 7), "Raadplegen reparatie 7");
}

// Both stores must give the same results, so each rule runs on the embedded one (false) and on the
// server (true).
INSTANTIATE_TEST_SUITE_P(Drivers, RepairRulesTest, ::testing::Values(false, true), store_name);

}  // namespace
}  // namespace ovrepair::testing
