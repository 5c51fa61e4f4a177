// The price agreement copy: its window as a user works it (the target, its lookup, the
// question, the refusals), and the copy itself: the target's agreements replaced whole, each
// copy dated today, and a failure part-way leaving everything as it was, messages included.
#include "ovmaster/relations/afspraken_kopie.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/date.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// The portal messages the change triggers hand on, as "table action relation article".
class PortalCalls final : public ovbase::SyncProducers {
public:
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::string(table) + " " + std::to_string(action) + " " + std::to_string(PRA.RELATIE.value()) +
                     " " + PRA.ARTIKEL.str());
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

struct Agreement {
  int relatie;
  const char* artikel;
  int groep = 0;
  int prijs = 0;
  int korting = 0;
  const char* staffels = "G";
  rt::DateNum datum = rt::make_date(2020, 3, 1);
};

class AfsprakenKopieTest : public RelationTest {
protected:
  void seed() {
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    for (auto [nummer, soort, naam] : {std::tuple{1, "D", "Debiteuren"}, std::tuple{2, "C", "Crediteuren"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.SOORT = soort;
        GRP.NAAM = naam;
      });
    for (auto [nummer, soort, naam] : {std::tuple{1001, "D", "Jansen Handel"}, std::tuple{1002, "D", "Pietersen"},
                                       std::tuple{1003, "C", "Leverancier Groot"}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = nummer;
        REL.SOORT = soort;
        REL.NAAM = naam;
        REL.GROEP = std::string_view(soort) == "D" ? 1 : 2;
        REL.LAND = "NL";
      });
  }

  static void fill(const Agreement& a) {
    PRA.RELATIE = a.relatie;
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = a.artikel;
    PRA.GROEP = a.groep;
    PRA.PRIJS = rt::Decimal(a.prijs);
    PRA.KORTING = rt::Decimal(a.korting);
    PRA.STAFFELS = a.staffels;
    PRA.STAFFEL2 = 10;
    PRA.PRIJS2 = rt::Decimal(a.prijs - 1);
    PRA.KORTING3 = rt::Decimal(5);
    PRA.EAN = 8712345678906.0;
  }

  void agreements(std::initializer_list<Agreement> rows) {
    for (const Agreement& a : rows) {
      insert(Access::PRIJSAFSPRAAK, [&] { fill(a); });
      // The change date the triggers gave it, put back to the row's own.
      ASSERT_EQ(Access::PRIJSAFSPRAAK->open(), rt::Severity::Benign);
      PRA.clear();
      fill(a);
      ASSERT_EQ(Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey), rt::Severity::Benign);
      PRA.MUTATIEDATUM = a.datum;
      EXPECT_EQ(Access::PRIJSAFSPRAAK->update(), rt::Severity::Benign);
      Access::PRIJSAFSPRAAK->close();
    }
  }

  // A row the table's rules refuse (a step mode that does not exist), written past them as an
  // older program version or an import may have left it.
  void refused_agreement(const Agreement& a) {
    ASSERT_EQ(Access::PRIJSAFSPRAAK->open(), rt::Severity::Benign);
    PRA.clear();
    fill(a);
    PRA.STAFFELS = "X";
    rt::data::RowId id = 0;
    EXPECT_EQ(Access::PRIJSAFSPRAAK->table_store()->insert(PRA, id), rt::data::Status::Ok);
    Access::PRIJSAFSPRAAK->close();
  }

  // The relation's agreements in key order, every field but the relation; the mutation date
  // last.
  static std::vector<std::string> stored(int relatie) {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSAFSPRAAK;
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    PRA.clear();
    PRA.RELATIE = relatie;
    file.set_from(PRA.RelatieKey);
    while (file.try_next() == rt::data::Status::Ok && PRA.RELATIE.value() == relatie) {
      std::string row;
      for (const rt::FieldBase* f : PRA.fields())
        if (f != &PRA.RELATIE && f != &PRA.MUTATIEDATUM) row += f->to_display() + "|";
      out.push_back(row + (PRA.MUTATIEDATUM.get_int() == rt::today() ? "vandaag" : PRA.MUTATIEDATUM.to_display()));
    }
    file.close();
    return out;
  }

  // The window of a copy from `source`, on a thread of its own; its answer in GLOBALRESPONSE.
  rt::ui::testing::Run<int> open(std::string source = "1001") {
    return driver_->start("ProcessCopyAfspraken", [source] {
      GLOBALREQUEST = 0;
      ProcessCopyAfspraken(source);
      return int{GLOBALRESPONSE};
    });
  }

  // Every row of `rows` as the copy makes it: dated today.
  static std::vector<std::string> dated_today(std::vector<std::string> rows) {
    for (std::string& r : rows) r = r.substr(0, r.rfind('|') + 1) + "vandaag";
    return rows;
  }
};

TEST_F(AfsprakenKopieTest, TheTargetGetsExactlyTheSourcesAgreementsDatedToday) {
  seed();
  agreements({{1001, "A1", 0, 12, 5}, {1001, "A2", 0, 30, 0, "P", rt::make_date(2024, 6, 30)}, {1001, "", 7, 0, 15},
              {1002, "A1", 0, 99}, {1002, "B9", 0, 40}});
  const std::vector<std::string> source = stored(1001);
  auto portal = std::make_shared<PortalCalls>();
  auto previous = ovbase::set_sync_producers(portal);
  B2B::DIRECTSYNC = 1;

  auto run = open();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Prijs-,korting- en staffelafspraken kopiëren");
  EXPECT_EQ(strip(w.value("?LOC:VAN")), "1001");
  EXPECT_EQ(w.text("?NAAM"), "Jansen Handel");
  EXPECT_EQ(strip(w.value("?LOC:NAAR")), "");
  EXPECT_EQ(w.tooltip("?CALLLOOKUP:NAAR"), "Selecteer een klant (F6)");
  w.type("?LOC:NAAR", "1002");
  EXPECT_EQ(w.text("?REL:NAAM"), "Pietersen");
  w.press("?OK");
  Screen ask = run.screen();
  EXPECT_EQ(ask.caption(), "Kopiëren");
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u de afspraken wilt kopiëren?");
  EXPECT_EQ(ask.message().icon, rt::MessageIcon::Question);
  EXPECT_EQ(ask.message().default_answer, MessageAnswer::No);
  ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);

  // B9, which the source lacks, is gone; every field but the relation and the date is the source's.
  EXPECT_EQ(stored(1002), dated_today(source));
  EXPECT_EQ(stored(1001), source);
  EXPECT_EQ(portal->calls(), (std::vector<std::string>{"PRA 3 1002 A1", "PRA 3 1002 B9", "PRA 1 1002 ", "PRA 1 1002 A1",
                                                       "PRA 1 1002 A2"}));
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

TEST_F(AfsprakenKopieTest, ASourceWithoutAgreementsEmptiesTheTarget) {
  seed();
  agreements({{1002, "A1", 0, 99}, {1002, "", 3, 0, 10}});
  EXPECT_EQ(copy_agreements(1001, 1002), "");  // 1001 has none
  EXPECT_EQ(stored(1002), std::vector<std::string>{});
}

TEST_F(AfsprakenKopieTest, NoLeavesBothAndTheWindowOpen) {
  seed();
  agreements({{1001, "A1", 0, 12}, {1002, "B9", 0, 40}});
  const std::vector<std::string> before1 = stored(1001), before2 = stored(1002);
  auto run = open();
  Screen w = run.screen();
  w.type("?LOC:NAAR", "1002");
  w.press("?OK");
  run.screen().answer(MessageAnswer::No);
  EXPECT_EQ(run.screen().caption(), "Prijs-,korting- en staffelafspraken kopiëren");
  EXPECT_EQ(stored(1001), before1);
  EXPECT_EQ(stored(1002), before2);
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
}

TEST_F(AfsprakenKopieTest, AnotherTargetThanAnotherCustomerIsRefusedWithTheFocusOnIt) {
  seed();
  agreements({{1001, "A1", 0, 12}, {1003, "C1", 0, 7}});
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "Geef de klant op naar wie de afspraken worden gekopieerd."},
      {"1001", "De afspraken kunnen niet naar dezelfde klant worden gekopieerd."},
      {"1003", "Relatie 1003 is geen klant: afspraken kunnen alleen naar een klant worden gekopieerd."},
  };
  auto run = open();
  Screen w = run.screen();
  for (const auto& c : cases) {
    w.type("?LOC:NAAR", c.typed);
    w.press("?OK");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Foutieve invoer") << c.typed;
    EXPECT_EQ(box.message().text, c.message) << c.typed;
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(w.focus(), "?LOC:NAAR") << c.typed;
  }
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(stored(1003).size(), 1u);
  // A number no relation has is answered by the lookup in the window; asked directly:
  EXPECT_EQ(copy_refusal(1001, 4242), "Klant 4242 bestaat niet.");
  EXPECT_EQ(copy_refusal(4242, 1002), "Klant 4242 bestaat niet.");
}

TEST_F(AfsprakenKopieTest, AnUnknownNumberOpensTheCustomersLookup) {
  seed();
  auto run = open();
  Screen w = run.screen();
  w.type("?LOC:NAAR", "4242");
  Screen lookup = run.screen();
  EXPECT_EQ(lookup.caption(), "Selecteer een klant");
  // Customers only: the supplier is not offered.
  std::vector<std::string> names;
  for (const std::vector<std::string>& r : lookup.rows("?Browse")) names.push_back(r[3]);
  EXPECT_EQ(names, (std::vector<std::string>{"Jansen Handel", "Pietersen"}));
  lookup.select_row("?Browse", 1);
  lookup.press("?Selecteren");
  EXPECT_EQ(strip(w.value("?LOC:NAAR")), "1002");
  EXPECT_EQ(w.text("?REL:NAAM"), "Pietersen");

  // Cancelled, the number stays and the cursor is back on it.
  w.type("?LOC:NAAR", "4343");
  run.screen().close();
  EXPECT_EQ(run.screen().caption(), "Prijs-,korting- en staffelafspraken kopiëren");
  EXPECT_EQ(w.focus(), "?LOC:NAAR");
  w.press("?Annuleren");
  run.result();
}

TEST_F(AfsprakenKopieTest, ARowTheTableRefusesPartWayLeavesTheTargetAsItWasAndIsTold) {
  seed();
  agreements({{1001, "A1", 0, 12}, {1001, "A3", 0, 14}, {1002, "B9", 0, 40}});
  refused_agreement({1001, "A2", 0, 13});
  const std::vector<std::string> target = stored(1002);
  auto portal = std::make_shared<PortalCalls>();
  auto previous = ovbase::set_sync_producers(portal);
  B2B::DIRECTSYNC = 1;

  auto run = open();
  Screen w = run.screen();
  w.type("?LOC:NAAR", "1002");
  w.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Fout");
  EXPECT_EQ(box.message().text.rfind("De afspraken zijn niet gekopieerd; er is niets gewijzigd.|De afspraak voor "
                                     "artikel A2 kan niet worden toegevoegd",
                                     0),
            0u)
      << box.message().text;
  box.answer(MessageAnswer::Ok);
  // Not completed: the window stays for another target or "Annuleren".
  EXPECT_EQ(run.screen().caption(), "Prijs-,korting- en staffelafspraken kopiëren");
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);

  EXPECT_EQ(stored(1002), target);
  // The deletes and the first add were written and rolled back: none of their messages went out.
  EXPECT_EQ(portal->calls(), std::vector<std::string>{});
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

TEST_F(AfsprakenKopieTest, OnTheDataServer) {
  if (!use_data_server()) return;
  seed();
  agreements({{1001, "A1", 0, 12, 5}, {1001, "", 7, 0, 15}, {1002, "B9", 0, 40}});
  const std::vector<std::string> source = stored(1001);
  EXPECT_EQ(copy_agreements(1001, 1002), "");
  EXPECT_EQ(stored(1002), dated_today(source));

  refused_agreement({1001, "A2", 0, 13});
  const std::vector<std::string> target = stored(1002);
  EXPECT_NE(copy_agreements(1001, 1002), "");
  EXPECT_EQ(stored(1002), target);
}

}  // namespace
}  // namespace ovmaster::testing
