// The administration's settings load: keys into globals with their defaults, the records every
// administration needs, the user's reminders, and the signal that the load has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <functional>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "runtime/core/base64.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace ovadmin::testing {
namespace {

// Stores settings and records, opens an administration with INITADMIN, waits for the load that
// runs behind it, and then compares the globals and tables. The globals are shared by the whole
// process and outlive an opening, so several tests first put values in them to see whether the
// load replaces them. Table managers work on the administration whose file names were set last,
// which is why records for an administration that isn't open yet need
// set_administration_file_names first. The second fixture, at the end, repeats one opening on both
// kinds of store.
class SettingsLoad : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    sign_on("JAN");
  }
  // Returns INITADMIN's own result, but only after the load has ended, so a caller may read the
  // globals straight away.
  std::uint8_t open(std::int16_t number) {
    const std::uint8_t result = INITADMIN(number, "");
    wait_for_administration_settings();
    return result;
  }
  // The fiscal year follows today's date, so the administration has a current year whenever the
  // test is run.
  void add_admin(std::int16_t number) {
    add_administration(number, "Administratie " + std::to_string(number));
    add_fiscal_year(number, static_cast<std::int16_t>(rt::year_of(rt::today())));
  }
};

// Gives a function that reads the global when called, not its value now: the cases are built
// before the opening fills the globals. It keeps a reference, so it suits globals and not locals.
template <class T>
std::function<std::string()> read(const std::atomic<T>& global) {
  return [&global] { return std::to_string(global.load()); };
}
template <int N>
std::function<std::string()> read(const ovbase::Text<N>& global) {
  return [&global] { return global.get(); };
}

TEST_F(SettingsLoad, StoredSettingsFillTheirGlobalsAndAbsentOnesTheirDefaults) {
  struct Case {
    const char* key;
    const char* stored;  // nullptr: no setting
    // Called after the opening; see read() for why this is a function and not a value.
    std::function<std::string()> global;
    std::string expected;
  };
  const std::string admin_folder = (folder() / "ADM1").string();
  // Some results depend on more than their own key. "1234 ABCD" is cut to the seven characters its
  // global holds. WebMagazijn has no setting and takes the 3 of Standaardmagazijn, and
  // DocVoorwaardenInkoop likewise takes the document of DocVoorwaarden. The web export folder is
  // cut to 40 characters.
  const std::vector<Case> cases = {
      {"AangeverNaam", "Handelsonderneming De Vries", read(GLO::AANGEVERNAAM), "Handelsonderneming De Vries"},
      {"AangeverPostcode", "1234 ABCD", read(GLO::AANGEVERPOSTCODE), "1234 AB"},
      {"AangeverHuisnummer", "12", read(GLO::AANGEVERHUISNUMMER), "12"},
      {"AangeverKvKlocatie", "3", read(GLO::AANGEVERKVKLOCATIE), "3"},
      {"AangeverLand", nullptr, read(GLO::AANGEVERLAND), "NL"},
      {"AangeverGLN", "8712345678906", read(GLO::AANGEVERGLN), "8712345678906"},
      {"EDIportaal", "T", read(EDI::PORTAAL), "T"},
      {"EDIpaklijstGLN", "8712345678906", [] { return std::to_string(static_cast<long long>(EDI::PAKLIJSTGLN.load())); }, "8712345678906"},
      {"WebExportFolder", nullptr, read(GLO::MAPWEBEXPORT), (folder() / "ADM1" / "WebExport").string().substr(0, 40)},
      {"IntraStatCode", nullptr, read(GLO::INTRASTATCODE), "C"},
      {"VKFLegenda3", "Betaald", [] { return GLO::LEGENDA[2][3].get(); }, "Betaald"},
      {"REPLegenda5", nullptr, [] { return GLO::LEGENDA[5][5].get(); }, "Oranje"},
      {"TikkieMaxAmount", "750", read(GLO::TIKKIEMAXAMOUNT), "750"},
      {"TekstVlag6", "Actie", [] { return GLO::TEKSTFLAG[6].get(); }, "Actie"},
      {"OrderToeslag", "5", read(GLO::ORDERTOESLAG), "5"},
      {"Standaardmagazijn", "3", read(GLO::MAGAZIJN), "3"},
      {"WebMagazijn", nullptr, read(GLO::WEBMAGAZIJN), "3"},
      {"WCmagazijn", "5", read(WC::MAGAZIJN), "5"},
      {"ControleVrijeVoorraadBackorders", "1", read(GLO::VOORRAADCONTROLEBACKORDERS), "1"},
      {"ReminderVoorraadIndex", nullptr, read(GLO::REMINDERVOORRAADINDEX), "O"},
      {"ReminderVoorraadIndexDagen", nullptr, read(GLO::REMINDERVOORRAADINDEXDAGEN), "7"},
      {"WCsecret", "ck_geheim", read(WC::SECRET), "ck_geheim"},
      // The shop's authorisation is made from the key pair as it is loaded.
      {"WCkey", "ck_sleutel", [] { return WC::AUTH.get(); }, rt::base64("ck_sleutel:ck_geheim")},
      {"WCsyncIn", nullptr, read(WC::SYNCIN), "15"},
      {"WCdeleteIn", nullptr, read(WC::DELETEIN), "365"},
      {"B2BpopInterval", "30", read(B2B::POPINTERVAL), "30"},
      {"B2BnoEAN", nullptr, read(B2B::VERSIE22ACTIEF), "1"},
      {"TekstLabel2", "Prospect", [] { return GLO::TEKSTLABEL[2].get(); }, "Prospect"},
      {"TekstMarker1", nullptr, [] { return GLO::TEKSTMARKER[1].get(); }, "Paars"},
      {"TekstTraject2", "Offerte verstuurd", [] { return GLO::TEKSTTRAJECT[2].get(); }, "Offerte verstuurd"},
      {"ResetVlagReparatie", "1", read(GLO::RESETVLAGREPARATIE), "1"},
      {"DossierFactuur", "1", read(GLO::DOSSIERFACTUUR), "1"},
      {"GLSmap", nullptr, read(GLO::GLSMAP), (folder() / "ADM1" / "GLS").string()},
      {"SendParcelURL", nullptr, read(GLO::SENDPARCELURL), "https://api.sendparcel.nl/api/shipments"},
      {"ReminderPrijsafspraak", nullptr, read(GLO::REMINDERPRIJSAFSPRAAK), "N"},
      {"DocVoorwaarden", "voorwaarden.pdf", read(GLO::VOORWAARDENDOC), "voorwaarden.pdf"},
      {"DocVoorwaardenInkoop", nullptr, read(GLO::VOORWAARDENDOCINKOOP), "voorwaarden.pdf"},
      {"VoorwaardenAanvraag", "1", read(GLO::VOORWAARDENAANVRAAG), "1"},
  };
  // Everything is stored before the one opening, so values that lean on another key find it there.
  // Keys with nullptr are left out, which makes the load supply the default.
  for (const Case& c : cases) {
    if (c.stored) {
      ASSERT_EQ(Ovlogic::PUTBASISVAR(1, c.key, c.stored), 0) << c.key;
    }
  }

  ASSERT_EQ(open(1), 0);
  for (const Case& c : cases) EXPECT_EQ(c.global(), c.expected) << c.key;
}

TEST_F(SettingsLoad, ANewAdministrationGetsTheColourNamesAndNoEarlierDocumentExchange) {
  // Of the administration opened before, which had a location number.
  EDI::PORTAAL = "T";
  // Set in the globals alone and not stored, so the opening finds no setting for them and has to
  // empty them itself.
  EDI::PAKLIJST = 1;
  EDI::MAPEXPORT = "/srv/edi/uit";
  ASSERT_EQ(open(1), 0);
  const char* colours[] = {"Paars", "Blauw", "Groen", "Geel", "Oranje", "Rood"};
  for (int n = 1; n <= 6; ++n) {
    // The names count from 1 and the array from 0: name 1 is Paars and name 6 is Rood, for all
    // five kinds of legend.
    for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(GLO::LEGENDA[kind][n].get(), colours[n - 1]);
    EXPECT_EQ(GLO::TEKSTFLAG[n].get(), colours[n - 1]);
    EXPECT_EQ(GLO::TEKSTLABEL[n].get(), colours[n - 1]);
    EXPECT_EQ(GLO::TEKSTMARKER[n].get(), colours[n - 1]);
    EXPECT_EQ(GLO::TEKSTTRAJECT[n].get(), "");
  }
  // With no standard warehouse stored there is nothing to fall back on, so these stay 0, where a
  // stored 3 would have given WEBMAGAZIJN a 3.
  EXPECT_EQ(GLO::WEBMAGAZIJN.load(), 0);
  EXPECT_EQ(WC::MAGAZIJN.load(), 0);
  EXPECT_EQ(GLO::VOORWAARDENDOCINKOOP.get(), "");
  EXPECT_EQ(EDI::PORTAAL.get(), "");
  EXPECT_EQ(EDI::PAKLIJST.load(), 0);
  EXPECT_EQ(EDI::MAPEXPORT.get(), "");
}

TEST_F(SettingsLoad, EveryAdministrationGetsItsCurrencySystemAccountsAndRepairStatusesOnce) {
  // The setting names the account and the load creates it when the chart lacks it, so the number
  // has to be stored before the opening.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(1, "RekeningPeriode", "1290"), 0);
  ASSERT_EQ(open(1), 0);
  // The second opening is the point of the test: it must find the records of the first and add
  // none.
  ASSERT_EQ(open(1), 0);

  EXPECT_EQ(count("VALUTA"), 1);
  // VAL is the table's record buffer. The code put in it is what try_fetch looks for, and the
  // fetch then fills the other fields.
  VAL.clear();
  VAL.CODE = "EUR";
  ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::VALUTA->try_fetch(VAL.CodeKey), rt::data::Status::Ok);
  EXPECT_EQ(VAL.NAAM.str(), "Euro");
  EXPECT_EQ(VAL.MUNT.str(), "€");
  EXPECT_EQ(VAL.KOERS.value(), rt::Decimal(1));
  EXPECT_EQ(VAL.AFRONDING.value(), rt::Decimal::from_scaled(1, 2));
  Access::VALUTA->close();

  // One account, because one account setting was stored.
  EXPECT_EQ(count("SCHEMA"), 1);
  SCH.clear();
  SCH.NUMMER = 1290;
  ASSERT_EQ(Access::SCHEMA->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::SCHEMA->try_fetch(SCH.NummerKey), rt::data::Status::Ok);
  EXPECT_EQ(SCH.NAAM.str(), "Periode tussenrekening");
  EXPECT_EQ(SCH.SOORT.str(), "B");
  Access::SCHEMA->close();

  std::vector<std::string> statuses;
  ASSERT_EQ(Access::REPARATIESTATUS->open(), rt::Severity::Benign);
  Access::REPARATIESTATUS->set(&RPS.NummerKey);
  while (Access::REPARATIESTATUS->next() == rt::Severity::Benign)
    statuses.push_back(std::to_string(RPS.NUMMER.value()) + " " + RPS.OMSCHRIJVING.str());
  Access::REPARATIESTATUS->close();
  EXPECT_EQ(statuses, (std::vector<std::string>{"1 In behandeling", "2 Wacht op akkoord klant",
                                                "3 Wacht op onderdeel", "4 Bij leverancier"}));

  // An administration with one status of its own gets none of the four.
  add_admin(2);
  // Points the table managers at administration 2 before it is opened; otherwise the status would
  // be added to administration 1.
  set_administration_file_names(2);
  ASSERT_EQ(Access::REPARATIESTATUS->open(), rt::Severity::Benign);
  RPS.clear();
  RPS.NUMMER = 9;
  RPS.OMSCHRIJVING = "Eigen status";
  ASSERT_EQ(Access::REPARATIESTATUS->try_insert(), rt::data::Status::Ok);
  Access::REPARATIESTATUS->close();
  ASSERT_EQ(open(2), 0);
  // The test is whether the table is empty, not which numbers it has: status 9 clashes with none
  // of the standard four and still keeps them out.
  EXPECT_EQ(count("REPARATIESTATUS"), 1);
  EXPECT_TRUE(shown().empty());
}

TEST_F(SettingsLoad, MailGoesThroughTheAdministrationsServerOrElseTheWorkstationsAgain) {
  // These are the workstation's own settings, and they have to be in place before INITAPPLICATIE
  // reads them.
  put_appset("SMTPserver", "smtp.werkplek.nl");
  put_appset("SMTPport", "2525");
  ASSERT_EQ(INITAPPLICATIE(), 0);
  add_admin(2);
  for (auto [key, value] : {std::pair{"SMTP:Server", "smtp.eigen.nl"}, std::pair{"SMTP:Port", "465"},
                            std::pair{"SMTP:Secure", "S"}, std::pair{"SMTP:SenderAddress", "info@eigen.nl"}})
    ASSERT_EQ(Ovlogic::PUTBASISVAR(2, key, value), 0);

  ASSERT_EQ(open(2), 0);
  EXPECT_EQ(SMTP::SERVER.get(), "smtp.eigen.nl");
  EXPECT_EQ(SMTP::PORT.load(), 465);
  EXPECT_EQ(SMTP::SECURE.get(), "S");
  EXPECT_EQ(SMTP::SENDERADDRESS.get(), "info@eigen.nl");

  // Administration 1 has no mail server stored, so the workstation's must come back instead of
  // administration 2's staying behind: the port goes from 465 to 2525. SECURE was never set for
  // the workstation and returns to G.
  ASSERT_EQ(open(1), 0);
  EXPECT_EQ(SMTP::SERVER.get(), "smtp.werkplek.nl");
  EXPECT_EQ(SMTP::PORT.load(), 2525);
  EXPECT_EQ(SMTP::SECURE.get(), "G");

  // A user who sends from his own address does so where he has one.
  GLO::USERAFZENDER = 1;
  // The switch is on but the user has no address yet, so the administration's sender stays.
  ASSERT_EQ(open(2), 0);
  EXPECT_EQ(SMTP::SENDERADDRESS.get(), "info@eigen.nl");
  GLO::USEREMAIL = "jan@eigen.nl";
  // The sender is chosen during the load, so a changed address needs another opening to take
  // effect.
  ASSERT_EQ(open(2), 0);
  EXPECT_EQ(SMTP::SENDERADDRESS.get(), "jan@eigen.nl");
}

TEST_F(SettingsLoad, TheReminderListIsRebuiltFromTheUsersActivities) {
  // This first opening readies administration 1, so that the records below go into its tables.
  ASSERT_EQ(open(1), 0);
  // Belongs to no stored activity, so it can only disappear if the list is emptied before it is
  // filled.
  GLO::HERINNERING.add({.NUMMER = 99, .ONDERWERP = "van een vorige administratie"});
  add_user("PIET", "Piet Peters");
  ASSERT_EQ(Access::ACTIVITEITSOORT->open(), rt::Severity::Benign);
  ASR.clear();
  ASR.NUMMER = 1;
  ASR.OMSCHRIJVING = "Telefoon";
  ASSERT_EQ(Access::ACTIVITEITSOORT->try_insert(), rt::data::Status::Ok);
  Access::ACTIVITEITSOORT->close();
  ASSERT_EQ(Access::ACTIVITEIT->open(), rt::Severity::Benign);
  // Number, user and reminder flag. Number 2 is another user's and number 3 has no reminder;
  // number 4 counts for JAN although its user is in small letters.
  for (auto [number, user, reminder] : {std::tuple{1, "JAN", 1}, std::tuple{2, "PIET", 1},
                                        std::tuple{3, "JAN", 0}, std::tuple{4, "jan", 1}}) {
    ACT.clear();
    ACT.NUMMER = number;
    ACT.GEBRUIKER = user;
    ACT.SOORT = 1;
    ACT.HERINNERING = reminder;
    ACT.DATUMSTART = rt::make_date(2026, 5, 1);
    ACT.TIJDSTART = rt::make_time(9, 0, 0);
    ASSERT_EQ(Access::ACTIVITEIT->try_insert(), rt::data::Status::Ok);
  }
  Access::ACTIVITEIT->close();

  ASSERT_EQ(open(1), 0);
  std::vector<std::int32_t> numbers;
  for (const auto& r : GLO::HERINNERING.rows()) numbers.push_back(r.NUMMER);
  // Sorted so that the test doesn't depend on the order in which the load adds the reminders.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 4}));
}

TEST_F(SettingsLoad, ReadersWaitUntilTheLoadHasEnded) {
  // Before any opening in this test there is no load under way, and that counts as ready.
  EXPECT_TRUE(administration_settings_ready());
  ASSERT_EQ(Ovlogic::PUTBASISVAR(1, "AangeverNaam", "Handelsonderneming De Vries"), 0);
  // Another writer keeps the administration's tables busy, so the load cannot finish: it has
  // to make the administration's currency first.
  set_administration_file_names(1);
  ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
  {
    // Holds the currency table for writing until the rollback. The load waits on it, which gives
    // the test time to look at the state in between.
    rt::Transaction busy({Access::VALUTA});
    ASSERT_EQ(busy.status(), rt::data::Status::Ok);
    // Succeeds although the load is held up, because opening doesn't wait for the settings.
    ASSERT_EQ(INITADMIN(1, ""), 0);
    EXPECT_FALSE(administration_settings_ready());
    // With a time limit the wait gives up and answers false instead of blocking the test.
    EXPECT_FALSE(wait_for_administration_settings(std::chrono::milliseconds(100)));
    // Still empty, since the settings reach their globals after the currency has been made.
    EXPECT_EQ(GLO::AANGEVERNAAM.get(), "");
    // Lets the load go on. Waiting without a limit while the transaction was still open would hold
    // both sides up.
    busy.rollback();
  }
  Access::VALUTA->close();
  wait_for_administration_settings();
  EXPECT_TRUE(administration_settings_ready());
  EXPECT_EQ(GLO::AANGEVERNAAM.get(), "Handelsonderneming De Vries");
  // The load made its currency after the wait, and made it once.
  EXPECT_EQ(count("VALUTA"), 1);
}

// An administration whose sales entries were posted with the debtor line last, on the embedded
// store and on the data server: its first opening mends them and says how many, once.
class OldSalesEntries : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
  static constexpr std::int16_t admin = 2;
  static constexpr std::uint8_t sales_journal = 4;
  // The debtor is the relation's number; the other three are ledger accounts.
  static constexpr std::int32_t debtor = 1001, debtors = 1300, vat = 1500, revenue = 8000;

  void SetUp() override {
    SessionTest::SetUp();
    if (GetParam()) {
      // Without a data server the rest is left out and started_ stays false, which tells the test
      // body to stop as well.
      if (!use_data_server()) return;
      add_user("JAN", "Jan Jansen");
    }
    started_ = true;
    add_administration(admin, "Tweede");
    add_fiscal_year(admin, static_cast<std::int16_t>(rt::year_of(rt::today())));
    sign_on("JAN");
  }
  void open() {
    ASSERT_EQ(INITADMIN(admin, ""), 0);
    wait_for_administration_settings();
  }

  // A sales entry as the invoice posting wrote it before: the accounts' lines 1 and 2, the
  // debtor line 3 with the relation and invoice the header carries.
  static std::int32_t old_posting(std::int32_t invoice) {
    // Both tables are opened before the transaction that spans them, and closed after it has
    // ended.
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL})
      EXPECT_EQ(f->open(), rt::Severity::Benign);
    std::int32_t id = 0;
    {
      rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
      // The header travels in this buffer and not as an argument, so it must be complete before
      // post_journal_entry is called.
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = sales_journal;
      DBJ.STUKNUMMER = invoice;
      DBJ.FACTUUR = invoice;
      DBJ.RELATIE = debtor;
      DBJ.REKENING = debtors;
      DBJ.DATUM = rt::make_date(2026, 3, 10);
      DBJ.PERIODE = 3;
      const ovlogic::Outcome<std::int32_t> posted = ovlogic::post_journal_entry(
          {{.number = rt::Decimal(1), .account = vat, .amount = rt::Decimal(-21)},
           {.number = rt::Decimal(2), .account = revenue, .amount = rt::Decimal(-100)},
           {.number = rt::Decimal(3), .account = debtors, .amount = rt::Decimal(121), .relation = debtor,
            .invoice = invoice}},
          {}, {{vat, false}, {revenue, false}, {debtors, false}});
      EXPECT_TRUE(posted) << posted.message;
      EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
      // 0 stands for a posting that failed; the test checks for it before going on.
      id = posted ? *posted : 0;
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
    return id;
  }
  // The lines of entry `id` as "regel:rekening:bedrag".
  static std::vector<std::string> lines_of(std::int32_t id) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id;
    f.set_from(GBJ.IDkey);
    // Reading goes on into the next entry, so the loop stops as soon as the id changes. Amounts
    // are normalised before printing, which gives 121 and not 121.00.
    while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id)
      out.push_back(GBJ.REGEL.value().normalized().to_string() + ":" + std::to_string(GBJ.REKENING.value()) + ":" +
                    GBJ.BEDRAG.value().normalized().to_string());
    f.close();
    return out;
  }

  bool started_ = false;
};

TEST_P(OldSalesEntries, TheFirstOpeningMendsTheirDebtorLinesAndSaysHowManyOnce) {
  if (!started_) return;
  // The administration as an earlier version left it: a sales journal and two entries.
  set_administration_file_names(admin);
  // The table managers already point at administration 2, so the journal lands there although it
  // hasn't been opened.
  ASSERT_EQ(Access::DAGBOEK->open(), rt::Severity::Benign);
  DGB.clear();
  DGB.NUMMER = sales_journal;
  DGB.NAAM = "Verkoop";
  DGB.SOORT = "V";
  ASSERT_EQ(Access::DAGBOEK->try_insert(), rt::data::Status::Ok);
  Access::DAGBOEK->close();
  const std::int32_t first = old_posting(600), second = old_posting(601);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);

  open();
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Administratie openen: Bij 2 verkoopboekingen is de debiteurregel hersteld als "
                         "tegenboeking (regel 0)."}));
  for (const std::int32_t id : {first, second})
    EXPECT_EQ(lines_of(id), (std::vector<std::string>{"0:1300:121", "1:1500:-21", "2:8000:-100"})) << id;

  // Opened again, even with an entry of the old way written since by an older workstation: the
  // mend has been done, nothing is told and nothing touched.
  const std::int32_t later = old_posting(602);
  open();
  EXPECT_EQ(shown().size(), 1U);
  // This stored setting is what keeps a later opening from mending again.
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "HerstelTegenboekingVerkoop"), "1");
  EXPECT_EQ(lines_of(later), (std::vector<std::string>{"1:1500:-21", "2:8000:-100", "3:1300:121"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, OldSalesEntries, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The names appear in the test's full name, so a failure tells which
                           // store it was on.
                           return info.param ? "DataServer" : "Embedded";
                         });

}  // namespace
}  // namespace ovadmin::testing
