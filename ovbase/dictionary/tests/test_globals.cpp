/*
 * Checks the program's global variables in their two kinds: process-wide ones that threads share,
 * and per-thread ones that start blank in a new thread. Each test writes values, calls a clear or
 * reset function or starts a second thread, and then reads back what survived. The other cases pin
 * down how fixed-length texts are cut and compared, which array subscripts are accepted, and that
 * shared values can be read while another thread writes them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "tests/wait.h"

namespace {

// Both kinds of globals outlive a test, so they are blanked before and after each one. The
// concurrency test relies on this: it expects its first reminder to land in row 0 of an empty
// queue.
class Globals : public ::testing::Test {
protected:
  void SetUp() override {
    ovbase::clear_process_globals();
    ovbase::reset_thread_globals();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Globals, ClearingTheProcessGlobalsBlanksEveryGroupButLeavesThreadValues) {
  GLO::ADMIN = 3;
  GLO::ADMINNAME = "Akkerbouw Noord";
  GLO::USERBEVOEGDHEID[257] = 1;
  GLO::WACHTTHREAD[5] = 1;
  GLO::LEGENDA[5][6] = "Spoed";
  GLO::APPUSERS.add({"JAN", "Jan Smit", 7});
  GLO::HERINNERING.add({.NUMMER = 12, .ONDERWERP = "Terugbellen"});
  CON::VOORKEUREN = "C:\\OVRIM\\appset.ini";
  IP::POORT = 2339;
  IP::WACHTWOORD = "geheim";
  IPDRV::OWNER = "server,2339,ovrim";
  SMTP::SERVER = "mail.example.nl";
  SMTP::PORT = 587;
  EDI::PAKLIJSTGLN = 8712345678906.0;
  B2B::POPINTERVAL = 15;
  B2B::QUEUEWINKELWAGEN.add({.PERSONID = 4, .ARTICLEID = "A100", .QUANTITY = "2"});
  WC::DELETEIN = 365;
  WC::AUTH = "Basic abc";
  BST::RELATIE = "\\001\\REL001";
  // This and the next assignment set per-thread values, which must still be there after the
  // process-wide clear.
  GLO::STARTCHANGE = 99;
  BST::EXPORT = "uit.pdf";

  ovbase::clear_process_globals();

  EXPECT_EQ(GLO::ADMIN, 0);
  EXPECT_EQ(GLO::ADMINNAME.get(), "");
  EXPECT_EQ(GLO::USERBEVOEGDHEID[257], 0);
  EXPECT_EQ(GLO::WACHTTHREAD[5], 0);
  EXPECT_EQ(GLO::LEGENDA[5][6].get(), "");
  EXPECT_EQ(GLO::APPUSERS.size(), 0u);
  EXPECT_EQ(GLO::HERINNERING.size(), 0u);
  EXPECT_EQ(CON::VOORKEUREN.get(), "");
  EXPECT_EQ(IP::POORT, 0);
  EXPECT_EQ(IP::WACHTWOORD.get(), "");
  EXPECT_EQ(IPDRV::OWNER.get(), "");
  EXPECT_EQ(SMTP::SERVER.get(), "");
  EXPECT_EQ(SMTP::PORT, 0);
  EXPECT_EQ(EDI::PAKLIJSTGLN, 0.0);
  EXPECT_EQ(B2B::POPINTERVAL, 0);
  EXPECT_EQ(B2B::QUEUEWINKELWAGEN.size(), 0u);
  EXPECT_EQ(WC::DELETEIN, 0);
  EXPECT_EQ(WC::AUTH.get(), "");
  EXPECT_EQ(BST::RELATIE.get(), "");
  // The calling thread's own values are not the load step's business.
  EXPECT_EQ(GLO::STARTCHANGE, 99);
  EXPECT_EQ(BST::EXPORT, "uit.pdf");
  // Constants are not cleared.
  EXPECT_EQ(CON::VERSIE.to_string(), "2.73");
  EXPECT_EQ(CON::APPLICATIE, "Ovrim");
}

TEST_F(Globals, TextsAreCutToTheirLengthOnAssignment) {
  struct Case {
    const char* what;
    std::function<void(std::string_view)> assign;
    std::function<std::string()> read;
    std::string input, expected;
  };
  // Longer than the 80 characters that the connection string keeps, so the copies further down
  // start from a text that was already cut.
  const std::string long_connect(100, 'x');
  const std::vector<Case> cases = {
      {"STRING(8) cut", [](auto v) { GLO::USER = v; }, [] { return GLO::USER.get(); },
       "ABCDEFGHIJK", "ABCDEFGH"},
      {"exact length kept", [](auto v) { GLO::ADMINVALUTA = v; },
       [] { return GLO::ADMINVALUTA.get(); }, "EUR", "EUR"},
      {"a character of two bytes counts once", [](auto v) { GLO::ADMINMUNT = v; },
       [] { return GLO::ADMINMUNT.get(); }, "€uro", "€"},
      {"accented letters are not split", [](auto v) { GLO::AANGEVERLAND = v; },
       [] { return GLO::AANGEVERLAND.get(); }, "éèê", "éè"},
      {"trailing spaces dropped", [](auto v) { GLO::ADMINNAME = v; },
       [] { return GLO::ADMINNAME.get(); }, "Jansen   ", "Jansen"},
      {"cut at a space leaves no padding", [](auto v) { SMTP::SECURE = v; },
       [] { return SMTP::SECURE.get(); }, " T", ""},
      {"array element", [](auto v) { GLO::TEKSTTRAJECT[6] = v; },
       [] { return GLO::TEKSTTRAJECT[6].get(); }, std::string(31, 'z'), std::string(30, 'z')},
      {"from a longer text", [](auto v) { IP::CONNECTSTRING = v; },
       [] { return IP::CONNECTSTRING.get(); }, long_connect, std::string(80, 'x')},
  };
  // Cutting comes before dropping trailing spaces: " T" is first cut to a single space, which is
  // then dropped, leaving an empty text. Lengths count characters, so "éèê" keeps two whole
  // letters, which take four bytes in UTF-8.
  for (const Case& c : cases) {
    c.assign(c.input);
    EXPECT_EQ(c.read(), c.expected) << c.what;
  }

  // Text to text: the copy the libraries make of the connection string, and back into a
  // shorter one.
  IPDRV::OWNER = IP::CONNECTSTRING;
  EXPECT_EQ(IPDRV::OWNER.get(), std::string(80, 'x'));
  // The target's own length decides: the 80 characters held by the source shrink to 20 here.
  IP::SERVER = IPDRV::OWNER;
  EXPECT_EQ(IP::SERVER.get(), std::string(20, 'x'));

  GLO::ADMINNAME = "Jansen";
  // Trailing spaces don't count in a comparison, but a mere prefix is not equal.
  EXPECT_TRUE(GLO::ADMINNAME == "Jansen   ");
  EXPECT_FALSE(GLO::ADMINNAME == "Janse");
}

TEST_F(Globals, ThreadValuesBelongToTheirThreadAndResetLeavesProcessValues) {
  GLOBALREQUEST = 2;
  GLO::STARTCHANGE = 42;
  // 12500 with three decimals, so 12.5.
  GLO::GEWICHT = rt::Decimal::from_scaled(12500, 3);
  GLO::TAGQUEUE.push_back({.RELATIETAG = 1001, .PERSOONTAG = 3});
  B2B::SAVELAND = "NL";
  B2B::SAVEPRIJSAFRPAAKKEY.SAVEARTIKEL = "A100";
  WC::SAVEAFBEELDING2 = "foto.jpg";
  BST::EXPORT = "uit.pdf";
  BST::OPENPOSTEN = "\\001\\OP1234";
  IPx.KEEPALIVELAST = 500;
  GLO::ADMINNAME = "Akkerbouw Noord";

  // The new thread calls no reset before these checks, so they prove that its values start blank
  // and are not copied from the thread that started it.
  std::thread other([] {
    EXPECT_EQ(GLOBALREQUEST, 0);
    EXPECT_EQ(GLO::STARTCHANGE, 0);
    EXPECT_TRUE(GLO::GEWICHT.is_zero());
    EXPECT_TRUE(GLO::TAGQUEUE.empty());
    EXPECT_EQ(B2B::SAVELAND, "");
    EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEARTIKEL, "");
    EXPECT_EQ(BST::EXPORT, "");
    EXPECT_EQ(BST::OPENPOSTEN, "") << "each thread's open items go to a work file of its own";
    EXPECT_EQ(IPx.KEEPALIVELAST, 0);
    EXPECT_EQ(GLO::ADMINNAME.get(), "Akkerbouw Noord");  // process-wide: seen everywhere
    // A value of its own followed by a reset; the checks after the join show that neither reached
    // the first thread, which still holds 42.
    GLO::STARTCHANGE = 7;
    ovbase::reset_thread_globals();
  });
  other.join();
  EXPECT_EQ(GLO::STARTCHANGE, 42);
  EXPECT_EQ(B2B::SAVELAND, "NL");

  ovbase::reset_thread_globals();
  EXPECT_EQ(GLOBALREQUEST, 0);
  EXPECT_EQ(GLO::STARTCHANGE, 0);
  EXPECT_TRUE(GLO::GEWICHT.is_zero());
  EXPECT_TRUE(GLO::TAGQUEUE.empty());
  EXPECT_EQ(B2B::SAVELAND, "");
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEARTIKEL, "");
  EXPECT_EQ(WC::SAVEAFBEELDING2, "");
  EXPECT_EQ(BST::EXPORT, "");
  EXPECT_EQ(BST::OPENPOSTEN, "");
  EXPECT_EQ(IPx.KEEPALIVELAST, 0);
  EXPECT_EQ(GLO::ADMINNAME.get(), "Akkerbouw Noord");
}

TEST_F(Globals, ArraysAreNumberedFromOne) {
  GLO::USERBEVOEGDHEID[1] = 1;
  // 1 and 999 are the outermost valid subscripts; their neighbours are read to show that each
  // write hit one element only.
  GLO::USERBEVOEGDHEID[999] = 1;
  EXPECT_EQ(GLO::USERBEVOEGDHEID[2], 0);
  EXPECT_EQ(GLO::USERBEVOEGDHEID[998], 0);
  GLO::WACHTTHREAD[static_cast<int>(ovbase::max_worker_threads)] = 1;
  GLO::LEGENDA[1][6] = "Betaald";
  // [1][6] is the last element of the first row, so a wrong row width or offset could make
  // "Betaald" turn up here.
  EXPECT_EQ(GLO::LEGENDA[2][1].get(), "");

  struct Outside {
    const char* what;
    std::function<void()> touch;
  };
  const std::vector<Outside> outside = {
      {"right 0", [] { GLO::USERBEVOEGDHEID[0] = 1; }},
      {"right 1000", [] { GLO::USERBEVOEGDHEID[1000] = 1; }},
      {"right -1", [] { (void)GLO::USERBEVOEGDHEID[-1].load(); }},
      {"thread 0", [] { GLO::WACHTTHREAD[0] = 1; }},
      {"thread beyond the last",
       [] { GLO::WACHTTHREAD[static_cast<int>(ovbase::max_worker_threads) + 1] = 1; }},
      {"colour 7", [] { GLO::LEGENDA[1][7] = "x"; }},
      {"kind 6", [] { GLO::LEGENDA[6][1] = "x"; }},
  };
  // The bounds are checked on reading as well as writing, as the case with -1 shows, and for both
  // subscripts of the two-dimensional array.
  for (const Outside& o : outside) EXPECT_THROW(o.touch(), std::out_of_range) << o.what;
}

// Built with ThreadSanitizer in CI: a race here fails the build.
TEST_F(Globals, ProcessValuesAreReadSafelyWhileAnotherThreadWritesThem) {
  // The names differ in length and content, so a half-written mixture would equal neither.
  const std::string first = "Akkerbouw Noord";
  const std::string second = "Veehouderij Zuid en Oost B.V.";
  // Must be a valid subscript of the array: the out_of_range it would otherwise raise in the
  // writer thread would end the process.
  constexpr int worker = 64;
  constexpr int rounds = 2000;

  std::atomic<bool> reading{false};
  std::thread writer([&] {
    // Holds the writer back until one full pass of reads is done, so that reading and writing
    // overlap. The check is not fatal: leaving the lambda here would mean the finish flag is never
    // set and the reading loop never ends.
    EXPECT_TRUE(ovtest::eventually([&] { return reading.load(); }));
    for (int i = 0; i < rounds; ++i) {
      const bool odd = i % 2 != 0;
      GLO::ADMINNAME = odd ? second : first;
      GLO::ADMIN = static_cast<std::int16_t>(odd ? 2 : 1);
      GLO::HERINNERING.add({.NUMMER = i});
    }
    GLO::WACHTTHREAD[worker] = 1;  // the worker's last act
  });

  do {
    // Name and number are separate values with no common lock here, so each is checked alone and
    // never against the other. Blank and 0 are valid until the first write.
    const std::string name = GLO::ADMINNAME;
    EXPECT_TRUE(name.empty() || name == first || name == second) << name;
    const int admin = GLO::ADMIN;
    EXPECT_TRUE(admin >= 0 && admin <= 2) << admin;
    // Reminders are added as 0, 1, 2 and so on, so the rows read at any moment must be numbered by
    // position, however many there are.
    const auto rows = GLO::HERINNERING.rows();
    bool in_order = true;
    for (std::size_t r = 0; r < rows.size(); ++r)
      in_order = in_order && rows[r].NUMMER == static_cast<int>(r);
    EXPECT_TRUE(in_order);
    reading = true;
  } while (GLO::WACHTTHREAD[worker] == 0);
  writer.join();
  // The last round is 1999, which is odd, so the second name remains.
  EXPECT_EQ(GLO::ADMINNAME.get(), second);
  EXPECT_EQ(GLO::HERINNERING.size(), static_cast<std::size_t>(rounds));
  // Of the numbers 0 to 1999 the 1000 even ones go, and the count removed is returned; the first
  // row left is then number 1.
  EXPECT_EQ(GLO::HERINNERING.remove_if([](const ovbase::Reminder& r) { return r.NUMMER % 2 == 0; }),
            static_cast<std::size_t>(rounds / 2));
  EXPECT_EQ(GLO::HERINNERING.rows().front().NUMMER, 1);
}

}  // namespace
