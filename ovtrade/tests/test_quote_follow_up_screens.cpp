// A quote's follow-up through the headless driver, on both stores: the activity primed for the
// quote and stored as a task, a change or delete refused, an appointment whose end never runs
// past midnight, only the users whose agenda the signed-on user may change, and only the
// customer's open trajectories, which the activity keeps only while its box is ticked. The Qt
// front end draws the window for a screenshot kept beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/agenda.h"
#include "ovtrade/orders/quote_follow_up.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

template <class Base>
class FollowUpWorld : public OrderWorld<Base> {
protected:
  void SetUp() override {
    OrderWorld<Base>::SetUp();
    if (::testing::Test::IsSkipped()) return;
    for (const auto& [code, name] : {std::pair{"JAN", "Jan Bakker"}, std::pair{"PIET", "Piet de Vries"},
                                     std::pair{"KEES", "Kees Smit"}})
      this->insert(Access::USERS, [&] {
        USR.CODE = code;
        USR.NAAM = name;
      });
    // Piet lets the signed-on user change his agenda, Kees only lets him look.
    for (const auto& [owner, level] : {std::pair{"PIET", 2}, std::pair{"KEES", 1}})
      this->insert(Access::USERSAGN, [&] {
        USG.USERPRIMARY = owner;
        USG.USERFOREIGN = "JAN";
        USG.MUTATIE = level;
      });
    for (const auto& [number, text] : {std::pair{1, "Telefoon"}, std::pair{3, "Bezoek"}})
      this->insert(Access::ACTIVITEITSOORT, [&] {
        ASR.NUMMER = number;
        ASR.OMSCHRIJVING = text;
      });
    struct Trajectory {
      std::int32_t number, customer;
      const char* subject;
      int status;
    };
    for (const Trajectory& t : {Trajectory{1, klant, "Uitbreiding melkstal", 0}, Trajectory{2, klant, "Oude offerte", 1},
                                Trajectory{3, 999, "Andere klant", 0}})
      this->insert(Access::TRAJECT, [&] {
        TRJ.NUMMER = t.number;
        TRJ.RELATIE = t.customer;
        TRJ.ONDERWERP = t.subject;
        TRJ.STATUS = t.status;
      });
    Ovlogic::PUTBASISVAR(1, "OfferteActiviteit", "3");
    this->store_order({.number = 41, .status = 0});
  }

  // As the quote print window calls it: the quote in VKO, its contact in PER, the activity
  // cleared, request insert.
  rt::ui::testing::Run<int> follow_up(int request = 1) {
    return this->driver_->start("OpvolgingOfferte", [request] {
      const rt::OpenGuard orders(*Relate::VERKOOPORDER);
      VKO.clear();
      VKO.NUMMER = 41;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      PER.clear();
      PER.NUMMER = 7;
      ACT.clear();
      GLOBALREQUEST = request;
      OpvolgingOfferte();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  static std::vector<std::string> choices(const Screen& s, const char* name) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control(name).choices) out.push_back(strip(c.text));
    return out;
  }

  // What the activities hold, one each.
  struct Stored {
    std::string subject, user;
    std::int64_t customer = 0, person = 0, kind = 0, date = 0, start = 0, end = 0, trajectory = 0;
  };
  static std::vector<Stored> stored() {
    const rt::OpenGuard open(*Access::ACTIVITEIT);
    rt::View view(*Access::ACTIVITEIT);
    view.order(&ACT.NummerKey);
    std::vector<Stored> out;
    if (view.open() != rt::data::Status::Ok || view.first(10) != rt::data::Status::Ok) return out;
    for (int i = 0; i < view.size(); ++i) {
      const auto& a = static_cast<const ACTIVITEIT&>(view.row(i));
      out.push_back({.subject = std::string(rt::rtrim(a.ONDERWERP.str())), .user = std::string(rt::rtrim(a.GEBRUIKER.str())),
                     .customer = a.RELATIE.value(), .person = a.PERSOON.value(), .kind = a.SOORT.value(),
                     .date = a.DATUMSTART.get_int(), .start = a.TIJDSTART.get_int(), .end = a.TIJDEIND.get_int(),
                     .trajectory = a.TRAJECT.value()});
    }
    view.close();
    return out;
  }
};

using QuoteFollowUp = FollowUpWorld<OnEitherStore>;

TEST_P(QuoteFollowUp, ADefaultRunStoresATaskForTheQuoteWithTheAdministrationsKind) {
  auto run = follow_up();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Opvolging offerte 41");
  EXPECT_EQ(s.focus(), "?ASR:Omschrijving");
  EXPECT_EQ(s.text("?BUTTON:AGENDAOFTAAK"), "Agenda");
  EXPECT_EQ(s.tooltip("?BUTTON:AGENDAOFTAAK"), "Taak inplannen op tijd");
  EXPECT_FALSE(s.enabled("?ACT:TIJDSTART"));
  EXPECT_FALSE(s.enabled("?TRJ:Onderwerp"));
  // Kees only shares his agenda for looking.
  EXPECT_EQ(choices(s, "?USR:Naam"), (std::vector<std::string>{"Jan Bakker", "Piet de Vries"}));
  EXPECT_EQ(choices(s, "?TRJ:Onderwerp"), std::vector<std::string>{"Uitbreiding melkstal"});
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 1u);
  const Stored& a = all[0];
  EXPECT_EQ(a.subject, "Opvolging offerte 41");
  EXPECT_EQ(a.user, "JAN");
  EXPECT_EQ(a.customer, klant);
  EXPECT_EQ(a.person, 7);
  EXPECT_EQ(a.kind, 3);
  EXPECT_EQ(a.date, rt::today());
  EXPECT_EQ(a.start, 0);
  EXPECT_EQ(a.end, 0);
  EXPECT_EQ(a.trajectory, 0);
}

// "Agenda" makes it an appointment of the user's slot from now (never past midnight); a
// trajectory chosen and its box unticked again leaves none.
TEST_P(QuoteFollowUp, AnAppointmentForAnotherUserEndsWithinTheDayAndAnUntickedTrajectoryIsNone) {
  auto run = follow_up();
  Screen s = run.screen();
  s.choose("?USR:Naam", "Piet de Vries");
  s.press("?BUTTON:AGENDAOFTAAK");
  EXPECT_EQ(s.text("?BUTTON:AGENDAOFTAAK"), "Taak");
  EXPECT_EQ(s.tooltip("?BUTTON:AGENDAOFTAAK"), "Afspraak omzetten in taak");
  EXPECT_TRUE(s.enabled("?ACT:TIJDSTART"));
  EXPECT_TRUE(s.enabled("?ACT:TIJDEIND"));
  s.check("?LOC:TRAJECT", true);
  EXPECT_TRUE(s.enabled("?TRJ:Onderwerp"));
  s.choose("?TRJ:Onderwerp", "Uitbreiding melkstal");
  s.check("?LOC:TRAJECT", false);
  EXPECT_FALSE(s.enabled("?TRJ:Onderwerp"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 1u);
  const Stored& a = all[0];
  EXPECT_EQ(a.user, "PIET");
  ASSERT_NE(a.start, 0);
  EXPECT_EQ(a.end, ovlogic::appointment_end(static_cast<rt::TimeNum>(a.start), 30));
  EXPECT_EQ(a.trajectory, 0);
}

// Pressed twice it is a task again; a cancel stores nothing.
TEST_P(QuoteFollowUp, TheSwitchTurnsBackIntoATaskAndACancelStoresNothing) {
  auto run = follow_up();
  Screen s = run.screen();
  s.press("?BUTTON:AGENDAOFTAAK");
  s.press("?BUTTON:AGENDAOFTAAK");
  EXPECT_EQ(s.text("?BUTTON:AGENDAOFTAAK"), "Agenda");
  EXPECT_FALSE(s.enabled("?ACT:TIJDSTART"));
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
  EXPECT_TRUE(stored().empty());
}

// A follow-up is planned, not changed or removed: such a request gets the standard refusal
// and opens nothing.
TEST_P(QuoteFollowUp, AChangeOrADeleteIsRefusedAndOpensNothing) {
  for (const auto& [request, text] : {std::pair{2, "Met dit formulier kunt u geen item wijzigen"},
                                      std::pair{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    SCOPED_TRACE(request);
    auto run = follow_up(request);
    Screen told = driver_->wait_for("Ongeldige actie");
    EXPECT_EQ(told.message().text, text);
    told.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  EXPECT_TRUE(stored().empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, QuoteFollowUp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "embedded"; });

// The switch of a task into an appointment from the moment pressed (the end's rule is ovlogic's,
// tested there), and back.
TEST(QuoteFollowUpSwitch, AnAppointmentFromNowAndBackToATask) {
  ACT.clear();
  orders::switch_task_or_appointment(rt::make_time(9, 0, 0), 15);
  EXPECT_EQ(ACT.TIJDSTART.get_int(), rt::make_time(9, 0, 0));
  EXPECT_EQ(ACT.TIJDEIND.get_int(), rt::make_time(9, 14, 59, 99));
  orders::switch_task_or_appointment(rt::make_time(9, 5, 0), 15);
  EXPECT_EQ(ACT.TIJDSTART.get_int(), 0);
  EXPECT_EQ(ACT.TIJDEIND.get_int(), 0);
}

class FollowUpShots : public FollowUpWorld<ovcodes::testing::ScreensOn<TradeTest>> {};

TEST_F(FollowUpShots, AnAppointment) {
  auto run = follow_up();
  Screen s = run.screen();
  s.press("?BUTTON:AGENDAOFTAAK");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_opvolging_offerte.png"));
  s.press("?Annuleren");
  run.screen().answer(rt::MessageAnswer::Yes);  // the appointment is given up
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovtrade::testing
