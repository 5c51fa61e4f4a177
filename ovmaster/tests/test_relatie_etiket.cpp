// Address labels: the sheets' rows as the relations arrive, the single label on its named
// printer, and the options window of one relation's label.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/tests/relatie_etiket_world.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::ui::testing::Screen;

// The pages go nowhere but into these devices, which keep what each print job asked for; the
// workstation's own printer is "Kantoor".
class LabelDevices final : public report::Devices {
public:
  struct Job {
    report::PrinterRequest request;
    std::vector<report::Page> pages;
  };

  std::unique_ptr<report::TextMetrics> metrics() override { return std::make_unique<report::FixedMetrics>(); }
  std::unique_ptr<report::PageSink> pdf(const fs::path&, const report::DocumentInfo&, std::string&) override {
    return nullptr;
  }
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest& request, std::string&) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back({.request = request, .pages = {}});
    return std::make_unique<Sink>(*this, jobs_.size() - 1);
  }
  fs::path choose_pdf_file(const std::string&) override { return {}; }
  std::string default_printer() override { return "Kantoor"; }
  bool has_printer() override { return true; }

  std::vector<Job> jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

private:
  struct Sink final : report::PageSink {
    Sink(LabelDevices& d, std::size_t job) : devices(d), index(job) {}
    void add(report::Page page) override {
      std::lock_guard lock(devices.mutex_);
      devices.jobs_[index].pages.push_back(std::move(page));
    }
    bool finish() override { return true; }
    void abort() override {}
    LabelDevices& devices;
    std::size_t index;
  };

  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
};

// Every text of the page stands in the label its tag names (label 1 in the first place),
// and the labels that have texts are the first `labels` of the sheet.
void expect_labels_in_place(const PublishedSheet& s, const report::Page& page, int first, int labels) {
  std::vector<int> filled;
  for (const report::TextItem& t : report::fixture::texts(page)) {
    const double x = (t.box.x + 1) * 25.4 / 1000, y = (t.box.y + 1) * 25.4 / 1000;
    const int at = label_at(s, x, y);
    const auto tagged = t.text.find('L');
    ASSERT_NE(tagged, std::string::npos) << t.text;
    const int label = std::stoi(t.text.substr(tagged + 1, 2)) - first;
    EXPECT_EQ(at, label) << t.text << " at " << x << ", " << y << " mm";
    if (std::find(filled.begin(), filled.end(), at) == filled.end()) filled.push_back(at);
  }
  std::sort(filled.begin(), filled.end());
  std::vector<int> expected;
  for (int i = 0; i < labels; ++i) expected.push_back(i);
  EXPECT_EQ(filled, expected);
}

class RelatieEtiketTest : public EtiketTest {
protected:
  void SetUp() override {
    EtiketTest::SetUp();
    previous_ = report::set_devices(devices_);
  }
  void TearDown() override {
    EtiketTest::TearDown();
    report::set_devices(previous_);
    CON::VOORKEUREN = "";
    GLO::USERBEVOEGDHEID[257] = 0;
  }

  // The sheet's preview pages after a run over the debtors, by name.
  std::vector<report::Page> sheet_pages(const PublishedSheet& s) {
    auto run = driver_->start(std::string("ReportRelatieAvery") + s.sheet, [&s] {
      s.report("D", "", "N", "B", RelatieKeuze{});
      return int{GLOBALRESPONSE};
    });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Etiketten");
    std::vector<report::Page> pages;
    if (const auto store = report::preview_pages(preview.ref().id()))
      for (int i = 0; i < store->count(); ++i) pages.push_back(*store->page(i));
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
    return pages;
  }

  // Rows of three and of two, and a run without relations, by name over the debtors only.
  void expect_rows() {
    struct Case {
      int sheet;  // of published_sheets
      int relations;
    };
    for (const Case& c : {Case{0, 7}, Case{3, 4}, Case{0, 0}}) {
      const PublishedSheet& s = published_sheets[c.sheet];
      SCOPED_TRACE(std::string(s.sheet) + " with " + std::to_string(c.relations));
      no_relations();
      debtors(c.relations);
      const std::vector<report::Page> pages = sheet_pages(s);
      ASSERT_EQ(pages.size(), 1u);
      // The texts of a row stand where that row's labels are; the expired debtor and the
      // creditor are on no label, and a run without relations prints an empty page.
      expect_labels_in_place(s, pages[0], 1, c.relations);
      EXPECT_EQ(pages[0].width, report::mm(210));
      EXPECT_EQ(pages[0].height, report::mm(297));
    }
  }

  std::shared_ptr<LabelDevices> devices_ = std::make_shared<LabelDevices>();

private:
  std::shared_ptr<report::Devices> previous_;
};

TEST_F(RelatieEtiketTest, RowsArePrintedAsTheyFillAndTheLastPartlyFilledRowAloneAndOnlyOnce) { expect_rows(); }

// The same rows read from the data server, whose store evaluates the filter and the order.
class RelatieEtiketOnDataServer : public RelatieEtiketTest {
protected:
  RelatieEtiketOnDataServer() { on_data_server_ = true; }
};

TEST_F(RelatieEtiketOnDataServer, RowsArePrintedAsTheyFillAndTheLastPartlyFilledRowAloneAndOnlyOnce) {
  expect_rows();
}

// The relation list's print options hand the labels on: a sheet in the preview, by the choices.
TEST_F(RelatieEtiketTest, ThePrintOptionsLabelChoiceRunsTheChosenSheet) {
  debtors(4);
  // Not held to the region of his own.
  GLO::USERBEVOEGDHEID[257] = 1;
  auto run = driver_->start("PresetRelatie", [] {
    PresetRelatie("D", 0);
    return int{GLOBALRESPONSE};
  });
  Screen options = run.screen();
  options.choose("?Uitvoer", "Etiketten");
  options.choose("?LOC:ETIKET", "Avery L7162");
  options.choose("?LOC:SORTEER", "Naam");
  options.press("?OK");
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Etiketten");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->count(), 1);
  expect_labels_in_place(published_sheets[2], *pages->page(0), 1, 4);
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

TEST_F(RelatieEtiketTest, TheSingleLabelGoesToTheNamedPrinterCountTimesAndLeavesTheWorkstationsPrinter) {
  debtors(2);
  struct Case {
    const char* printer;
    int count;
    const char* requested;  // the printer the job asked for; empty: the current one
  };
  for (const Case& c : {Case{"Etiketten magazijn", 3, "Etiketten magazijn"}, Case{"  ", 1, ""}}) {
    SCOPED_TRACE(c.printer);
    const std::size_t before = devices_->jobs().size();
    auto run = driver_->start("ReportRelatieEtiket", [&c] {
      REL.NUMMER = 1;  // the caller's buffer, as the options window leaves it
      ReportRelatieEtiket("1", "0", "", "P", RelatieKeuze{}, c.printer, c.count);
      return int{GLOBALRESPONSE};
    });
    EXPECT_EQ(run.result(), 1);
    const std::vector<LabelDevices::Job> jobs = devices_->jobs();
    ASSERT_EQ(jobs.size(), before + 1);
    const LabelDevices::Job& job = jobs.back();
    EXPECT_EQ(job.request.printer, c.requested);
    EXPECT_FALSE(job.request.ask) << "straight to the printer, no dialog and no preview";
    EXPECT_TRUE(job.request.label) << "the named printer or none, on the label's paper";
    EXPECT_EQ(job.request.info.title, "Adreslabel 89x36mm");
    ASSERT_EQ(job.pages.size(), static_cast<std::size_t>(c.count));
    for (const report::Page& page : job.pages) {
      EXPECT_EQ(page.width, report::mm(89));
      EXPECT_EQ(page.height, report::mm(36));
      // Relation 1 is the last by name: tagged L02.
      EXPECT_EQ(report::fixture::reading_order(page),
                (std::vector<std::string>{"Naam-L02", "Extra-L02", "Straat-L02", "PL02  Plaats-L02"}));
    }
    EXPECT_EQ(devices_->default_printer(), "Kantoor");
  }
}

// From the print options ("Dymo 89x36mm"): a label for every debtor that passes, in the order
// every relation print shares; the expired debtor and the creditor get none.
TEST_F(RelatieEtiketTest, TheLabelPrinterRunGivesEachPassingRelationItsLabelsInThePrintsOrder) {
  debtors(3);
  struct Case {
    const char* sort;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"N", {"Naam-L01", "Naam-L02", "Naam-L03"}}, Case{"U", {"Naam-L03", "Naam-L02", "Naam-L01"}}}) {
    SCOPED_TRACE(c.sort);
    auto run = driver_->start("ReportRelatieEtiket", [&c] {
      ReportRelatieEtiket("D", "", c.sort, "P", RelatieKeuze{}, "Etiketten", 1);
      return int{GLOBALRESPONSE};
    });
    EXPECT_EQ(run.result(), 1);
    const LabelDevices::Job job = devices_->jobs().back();
    std::vector<std::string> names;
    for (const report::Page& page : job.pages) names.push_back(report::fixture::reading_order(page).at(0));
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(RelatieEtiketTest, ASingleLabelOfAnExpiredOrUnknownRelationIsRefusedWithAMessage) {
  debtors(1);
  struct Case {
    const char* relation;
    const char* message;
  };
  for (const Case& c : {Case{"900", "Relatie 900 (Naam-VERVALLEN) is vervallen; er is geen adreslabel afgedrukt."},
                        Case{"77", "Relatie 77 bestaat niet; er is geen adreslabel afgedrukt."}}) {
    auto run = driver_->start("ReportRelatieEtiket", [&c] {
      ReportRelatieEtiket(c.relation, "", "", "P", RelatieKeuze{}, "Etiketten", 1);
      return int{GLOBALRESPONSE};
    });
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.message().title, "Adreslabel afdrukken");
    EXPECT_EQ(box.message().text, c.message);
    box.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  EXPECT_TRUE(devices_->jobs().empty());
}

// The options window for relation 1, which has two persons (the second its default contact)
// and three delivery addresses, one of them expired.
class PresetEtiketTest : public RelatieEtiketTest {
protected:
  void SetUp() override {
    RelatieEtiketTest::SetUp();
    debtors(2);
    {
      const rt::OpenGuard use(Access::RELATIE);
      REL.NUMMER = 1;
      ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), rt::data::Status::Ok);
      REL.CONTACTPERSOON = 6;
      ASSERT_EQ(Access::RELATIE->try_update(), rt::data::Status::Ok);
    }
    for (const auto& [number, first, surname] : {std::tuple{5, "Kees", "Akker"}, std::tuple{6, "Anna", "Berg"}})
      insert(Access::PERSOON, [&] {
        PER.NUMMER = number;
        PER.RELATIE = 1;
        PER.VOORNAAM = first;
        PER.NAAM = surname;
        PER.GESLACHT = "M";
        PER.TITEL = "D";
      });
    for (const auto& [number, street, expired] :
         {std::tuple{11, "Havenweg", 0}, std::tuple{12, "Kade", 0}, std::tuple{13, "Oude weg", 1}})
      insert(Access::AFLEVERADRES, [&] {
        AFL.RELATIE = 1;
        AFL.NUMMER = number;
        AFL.NAAM = "Magazijn " + std::to_string(number);
        AFL.ADRES = street;
        AFL.HUISNUMMER = number;
        AFL.POSTCODE = "1000 AA";
        AFL.PLAATS = "Loosdrecht";
        AFL.LAND = "NL";
        AFL.VERVALLEN = static_cast<std::uint8_t>(expired);
      });
    ini_ = folder_ / "appset.ini";
    CON::VOORKEUREN = ini_.string();
    std::ofstream(ini_) << "[AppSet]\nLabelprinter=Etiketten kantine\n[Gebruiker:JAN     ]\nPostBezoekAdres=B\n";
  }

  // The window for relation `number` in the buffer, as the relation list opens it.
  rt::ui::testing::Run<int> open(int number) {
    return driver_->start("PresetRelatieEtiket", [number] {
      {
        const rt::OpenGuard use(Access::RELATIE);
        REL.NUMMER = number;
        Access::RELATIE->try_fetch(REL.NummerKey);
      }
      PresetRelatieEtiket("D");
      return int{GLOBALRESPONSE};
    });
  }

  std::string stored_choice() const {
    const rt::IniFile ini(ini_);
    return ini.get("Gebruiker:JAN     ", "PostBezoekAdres");
  }

  static std::vector<std::string> choices(const Screen& s, const char* name) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control(name).choices) out.push_back(c.text + "=" + c.value);
    return out;
  }

  fs::path ini_;
};

TEST_F(PresetEtiketTest, TheWindowOpensWithTheUsersChoiceTheCurrentAddressesAndTheDefaultContact) {
  auto run = open(1);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Adreslabel afdrukken");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\print.ico");
  EXPECT_EQ(s.value("?LOC:ADRES"), "B");
  EXPECT_EQ(s.value("?LOC:LABELPRINTER"), "Etiketten kantine");
  EXPECT_EQ(strip(s.value("?LOC:AANTAL")), "1");
  EXPECT_EQ(s.tooltip("?LookupLabelprinter"), "Selecteer een printer");
  EXPECT_EQ(choices(s, "?LOC:AFLEVERADRES"),
            (std::vector<std::string>{"Havenweg 11  1000 AA  Loosdrecht=11", "Kade 12  1000 AA  Loosdrecht=12"}));
  EXPECT_FALSE(s.enabled("?LOC:AFLEVERADRES"));
  EXPECT_EQ(choices(s, "?LOC:PERSOON"), (std::vector<std::string>{"Kees Akker=5", "Anna Berg=6"}));
  EXPECT_EQ(s.value("?LOC:PERSOON"), "6");
  EXPECT_TRUE(s.enabled("?LOC:CONTACTPERSOONAFDRUKKEN"));
  EXPECT_FALSE(s.enabled("?LOC:PERSOON"));
  s.check("?LOC:CONTACTPERSOONAFDRUKKEN", true);
  EXPECT_TRUE(s.enabled("?LOC:PERSOON"));

  // The printer dialog names the label printer; nothing of it goes back to appset.ini.
  s.press("?LookupLabelprinter");
  Screen dialog = run.screen();
  EXPECT_EQ(dialog.dialog().title, "Selecteer een labelprinter");
  dialog.answer(rt::ui::DialogAnswer{.chosen = true, .printer = "Etiketten expeditie"});
  EXPECT_EQ(s.value("?LOC:LABELPRINTER"), "Etiketten expeditie");
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
  EXPECT_TRUE(devices_->jobs().empty());
  EXPECT_EQ(stored_choice(), "B");
  EXPECT_EQ(rt::IniFile(ini_).get("AppSet", "Labelprinter"), "Etiketten kantine");
}

// The relation list's "Label" opens the window for the selected relation, which the list puts
// in the buffer first.
TEST_F(PresetEtiketTest, TheRelationListsLabelButtonOpensItForTheSelectedRelation) {
  auto run = driver_->start("BrowseRelatie", [] {
    GLOBALREQUEST = 0;
    BrowseRelatie("D");
    return int{GLOBALRESPONSE};
  });
  Screen list = run.screen();
  // Relation 1 is the first by number.
  ASSERT_GE(list.rows("?Browse").size(), 2u);
  EXPECT_EQ(strip(list.rows("?Browse")[0][4]), "1");
  list.select_row("?Browse", 0);
  list.press("?Label");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Adreslabel afdrukken");
  EXPECT_EQ(choices(s, "?LOC:PERSOON"), (std::vector<std::string>{"Kees Akker=5", "Anna Berg=6"}));
  EXPECT_EQ(choices(s, "?LOC:AFLEVERADRES").size(), 2u);
  EXPECT_EQ(s.value("?LOC:PERSOON"), "6");
  s.press("?Annuleren");
  list.close();
  run.result();
}

TEST_F(PresetEtiketTest, ADeliveryAddressMustBeChosenAndThenCountLabelsOfItAreReportedWithTheContact) {
  auto run = open(1);
  Screen s = run.screen();
  s.choose("?LOC:ADRES", "Afleveradres");
  EXPECT_TRUE(s.enabled("?LOC:AFLEVERADRES"));
  s.press("?OK");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.message().text, "Kies het afleveradres waarvoor het adreslabel wordt afgedrukt.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_TRUE(devices_->jobs().empty());

  s.choose("?LOC:AFLEVERADRES", "Kade 12  1000 AA  Loosdrecht");
  s.check("?LOC:CONTACTPERSOONAFDRUKKEN", true);
  s.choose("?LOC:PERSOON", "Kees Akker");
  s.type("?LOC:AANTAL", "3");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const std::vector<LabelDevices::Job> jobs = devices_->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].request.printer, "Etiketten kantine");
  ASSERT_EQ(jobs[0].pages.size(), 3u);
  for (const report::Page& page : jobs[0].pages)
    EXPECT_EQ(report::fixture::reading_order(page),
              (std::vector<std::string>{"Magazijn 12", "t.a.v. Kees Akker", "Kade 12", "1000 AA  Loosdrecht"}));
  // A chosen delivery address is remembered as the choice 'A'.
  EXPECT_EQ(stored_choice(), "A");
}

TEST_F(PresetEtiketTest, ARelationWithoutPersonsKeepsTheContactBoxDisabledAndPrintsNoContact) {
  auto run = open(2);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:CONTACTPERSOONAFDRUKKEN"));
  EXPECT_TRUE(s.control("?LOC:PERSOON").choices.empty());
  EXPECT_TRUE(s.control("?LOC:AFLEVERADRES").choices.empty());
  s.choose("?LOC:ADRES", "Postadres");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const std::vector<LabelDevices::Job> jobs = devices_->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  // Relation 2 is the first by name; no postal address: the visit address.
  EXPECT_EQ(report::fixture::reading_order(jobs[0].pages[0]),
            (std::vector<std::string>{"Naam-L01", "Extra-L01", "Straat-L01", "PL01  Plaats-L01"}));
  EXPECT_EQ(stored_choice(), "P");
}

}  // namespace
}  // namespace ovmaster::testing
