#pragma once
// The customer relationship tests run in the program's own chain: the code tables' test world
// (user "JAN" with every right, the headless driver) with this library and those it imports
// loaded and started. Colleagues, their grants on each other's agenda, activity kinds,
// relations, persons and activities are stored on the test's own thread, past the tables'
// rules; the desktop's opener keeps what it is asked to open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcontact/ovcontact.h"
#include "ovmaster/ovmaster.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/program.h"
#include "tests/recording_opener.h"

namespace ovcontact::testing {

class ContactTest : public ovcodes::testing::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovtrade::load();
    Ovmaster::load();
    Ovcontact::load();
    Ovcontact::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    GLO::HERINNERING.clear();
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    driver_.reset();  // closes what is still open and waits for the procedures' threads
    rt::office::set_document_opener(previous_opener_);
    GLO::HERINNERING.clear();
    Ovcontact::KILL();
    Ovcontact::unload();
    Ovmaster::unload();
    Ovtrade::unload();
    CodeTableTest::TearDown();
  }

  // Stores a row past the table's rules and triggers.
  template <class Fill>
  static void stored_row(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
    file->close();
  }

  static void user(const char* code, const char* name, const char* email = "") {
    stored_row(Access::USERS, [&] {
      USR.CODE = code;
      USR.NAAM = name;
      USR.EMAIL = email;
    });
  }
  // `colleague` may see (1) or change (2) the agenda of `owner`.
  static void grant(const char* owner, const char* colleague, std::uint8_t level) {
    stored_row(Access::USERSAGN, [&] {
      USG.USERPRIMARY = owner;
      USG.USERFOREIGN = colleague;
      USG.MUTATIE = level;
    });
  }
  static void kind(std::uint8_t number, const char* description) {
    stored_row(Access::ACTIVITEITSOORT, [&] {
      ASR.NUMMER = number;
      ASR.OMSCHRIJVING = description;
    });
  }
  static void relation(std::int32_t number, const char* name, const char* soort = "D", std::int32_t contact = 0) {
    stored_row(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = soort;
      REL.NAAM = name;
      REL.LAND = "NL";
      REL.CONTACTPERSOON = contact;
    });
  }
  static void person(std::int32_t number, std::int32_t relation, const char* name) {
    stored_row(Access::PERSOON, [&] {
      PER.NUMMER = number;
      PER.RELATIE = relation;
      PER.NAAM = name;
      PER.GESLACHT = "M";
    });
  }
  struct Activity {
    std::int32_t number = 0, binding = 0, trajectory = 0, relation = 0, person = 0;
    const char* user = "JAN";
    rt::DateNum start_date = 0, end_date = 0;
    rt::TimeNum start = 0, end = 0;
    std::uint8_t kind = 1, marker = 0, reminder = 0, done = 0, chance = 0;
    std::int16_t minutes = 0;
    const char* subject = "";
    const char* note = "";
  };
  static void activity(const Activity& a) {
    stored_row(Access::ACTIVITEIT, [&] {
      ACT.NUMMER = a.number;
      ACT.BINDING = a.binding != 0 ? a.binding : a.number;
      ACT.TRAJECT = a.trajectory;
      ACT.RELATIE = a.relation;
      ACT.PERSOON = a.person;
      ACT.GEBRUIKER = a.user;
      ACT.DATUMSTART = a.start_date;
      ACT.DATUMEIND = a.end_date != 0 ? a.end_date : a.start_date;
      ACT.TIJDSTART = a.start;
      ACT.TIJDEIND = a.end;
      ACT.SOORT = a.kind;
      ACT.MARKER = a.marker;
      ACT.HERINNERING = a.reminder;
      ACT.VOLTOOID = a.done;
      ACT.KANS = a.chance;
      ACT.MINUTEN = a.minutes;
      ACT.ONDERWERP = a.subject;
      ACT.NOTITIE = a.note;
    });
  }

  // Jan (signed on) may change Piet's and Kees's agenda and only see Miek's; Kees has no
  // e-mail address. Two kinds of activity, a debtor with one person.
  static void crm_world() {
    user("JAN", "Jan Jansen", "jan@voorbeeld.nl");
    user("PIET", "Piet Pietersen", "piet@voorbeeld.nl");
    user("KEES", "Kees Klaassen");
    user("MIEK", "Miek Mulder", "miek@voorbeeld.nl");
    grant("PIET", "JAN", 2);
    grant("KEES", "JAN", 2);
    grant("MIEK", "JAN", 1);
    kind(1, "Telefoongesprek");
    kind(2, "Bezoek");
    relation(5, "Akkerbouw De Vries", "D", 0);
    person(3, 5, "Vries");
  }

  // The stored activities as "number|binding|user|relation|person|start date|start|end date|
  // end|kind|subject|reminder|minutes", in number order.
  static std::vector<std::string> activities() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::ACTIVITEIT;
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&ACT.NummerKey);
    while (file.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(ACT.NUMMER.value()) + "|" + std::to_string(ACT.BINDING.value()) + "|" +
                    ACT.GEBRUIKER.str() + "|" + std::to_string(ACT.RELATIE.value()) + "|" +
                    std::to_string(ACT.PERSOON.value()) + "|" + std::to_string(ACT.DATUMSTART.get_int()) + "|" +
                    std::to_string(ACT.TIJDSTART.get_int()) + "|" + std::to_string(ACT.DATUMEIND.get_int()) + "|" +
                    std::to_string(ACT.TIJDEIND.get_int()) + "|" + std::to_string(ACT.SOORT.value()) + "|" +
                    ACT.ONDERWERP.str() + "|" + std::to_string(ACT.HERINNERING.value()) + "|" +
                    std::to_string(ACT.MINUTEN.value()));
    file.close();
    return out;
  }
  // The activities the reminder queue holds, by number, in its order.
  static std::vector<std::int32_t> queued() {
    std::vector<std::int32_t> out;
    for (const ovbase::Reminder& r : GLO::HERINNERING.rows()) out.push_back(r.NUMMER);
    return out;
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

}  // namespace ovcontact::testing
