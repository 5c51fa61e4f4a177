#pragma once
// The contact person forms' tests: relations, persons, countries, postcodes, interests and
// functions stored on the test's own thread, the forms run on a thread of their own as their
// callers run them, and the stored persons and interest links read back.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"

namespace ovmaster::testing {

// What the portal's producer was asked, as "table action selection person".
class RecordedPortal final : public ovbase::SyncProducers {
public:
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view selection, std::string_view,
                      std::uint8_t) override {
    std::string call = std::string(table) + " " + std::to_string(action) + " " + std::string(selection) + " " +
                       std::to_string(PER.NUMMER.value());
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class PersonFormTest : public RelationTest {
protected:
  struct Person {
    std::int32_t number = 0, relation = 0;
    const char* name = "";
    const char* gender = "M";
    const char* title = "D";
    const char* email = "";
    const char* login = "";
    std::uint8_t online = 0;
    const char* land = "NL";
    const char* postcode = "";
    const char* place = "";
  };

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
  static void relation(std::int32_t number, const char* name, const char* soort = "D", const char* land = "NL",
                       std::int32_t web_contact = 0) {
    stored_row(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = soort;
      REL.NAAM = name;
      REL.LAND = land;
      REL.CONTACTWEB = web_contact;
    });
  }
  static void person(const Person& p) {
    stored_row(Access::PERSOON, [&] {
      PER.NUMMER = p.number;
      PER.RELATIE = p.relation;
      PER.NAAM = p.name;
      PER.GESLACHT = p.gender;
      PER.TITEL = p.title;
      PER.EMAIL = p.email;
      PER.EMAILLOGIN = p.login;
      PER.ONLINE = p.online;
      PER.ONLINEVORIGE = p.online;  // as the last write left it
      PER.LAND = p.land;
      PER.POSTCODE = p.postcode;
      PER.PLAATS = p.place;
    });
  }
  static void country(const char* code, const char* name) {
    stored_row(Access::LAND, [&] {
      LND.CODE = code;
      LND.NAAM = name;
    });
  }
  static void postcodes(const char* land, std::int32_t from, std::int32_t to, const char* place) {
    stored_row(Access::POSTCODE, [&] {
      PST.LAND = land;
      PST.CODEVAN = from;
      PST.CODETOT = to;
      PST.PLAATS = place;
    });
  }
  static void interest(std::int32_t number, const char* description) {
    stored_row(Access::INTERESSE, [&] {
      INT.NUMMER = number;
      INT.OMSCHRIJVING = description;
    });
  }
  static void link(std::int32_t person, std::int32_t interest) {
    stored_row(Access::PERSOONINTERESSE, [&] {
      PIN.PERSOON = person;
      PIN.INTERESSE = interest;
    });
  }

  // The stored persons as "number|relation|name|gender|title|land|postcode place|e-mail|login|
  // online", in number order.
  static std::vector<std::string> persons() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PERSOON;
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&PER.NummerKey);
    while (file.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(PER.NUMMER.value()) + "|" + std::to_string(PER.RELATIE.value()) + "|" +
                    PER.NAAM.str() + "|" + PER.GESLACHT.str() + "|" + PER.TITEL.str() + "|" + PER.LAND.str() + "|" +
                    PER.POSTCODE.str() + " " + PER.PLAATS.str() + "|" + PER.EMAIL.str() + "|" +
                    PER.EMAILLOGIN.str() + "|" + std::to_string(PER.ONLINE.value()));
    file.close();
    return out;
  }
  // The interests linked to the person, as their numbers in key order.
  static std::vector<std::int64_t> interests_of(std::int32_t person) {
    std::vector<std::int64_t> out;
    rt::FileManager& file = *Access::PERSOONINTERESSE;
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&PIN.PersoonKey);
    while (file.try_next() == rt::data::Status::Ok)
      if (PIN.PERSOON.value() == person) out.push_back(PIN.INTERESSE.value());
    file.close();
    return out;
  }

  struct Outcome {
    int response = 0;
    std::int32_t saved = -1;  // B2B::SAVEPERSOON afterwards
  };
  // UpdateRelatiePersoon on `number` (a new person for an insert), as the relation form's
  // person list calls it, with relation `relation` in the RELATIE buffer.
  rt::ui::testing::Run<Outcome> relation_form(rt::ui::Request request, std::int32_t number, std::int32_t relation,
                                              std::int32_t web, std::int32_t web_at_open, std::uint8_t online) {
    return driver_->start("UpdateRelatiePersoon", [=] {
      return run_on(number, relation, true, [=] {
        ovlogic::set_request(request);
        UpdateRelatiePersoon(web, web_at_open, online);
      });
    });
  }
  // UpdatePersoon(fixed) on `number`, with relation `buffer` in the RELATIE buffer as its caller
  // left it (0: an empty buffer).
  rt::ui::testing::Run<Outcome> alone_form(rt::ui::Request request, std::int32_t number, std::int32_t fixed,
                                           std::int32_t buffer) {
    return driver_->start("UpdatePersoon", [=] {
      return run_on(number, buffer, false, [=] {
        ovlogic::set_request(request);
        UpdatePersoon(fixed);
      });
    });
  }

private:
  template <class Call>
  static Outcome run_on(std::int32_t number, std::int32_t relation, bool child_of_relation, Call call) {
    Relate::PERSOON->open();
    Relate::RELATIE->open();
    REL.clear();
    if (relation != 0) {
      REL.NUMMER = relation;
      Access::RELATIE->fetch(REL.NummerKey);
    }
    PER.clear();
    if (number != 0) {
      PER.NUMMER = number;
      Access::PERSOON->fetch(PER.NummerKey);
    }
    // As the relation form's list primes a new person: with its relation.
    std::vector<std::pair<rt::FieldBase*, const rt::FieldBase*>> primed;
    if (child_of_relation) primed.emplace_back(&PER.RELATIE, &REL.NUMMER);
    const rt::ui::PrimeScope prime(*Access::PERSOON, std::move(primed));
    call();
    Outcome out{GLOBALRESPONSE, B2B::SAVEPERSOON};
    Relate::RELATIE->close();
    Relate::PERSOON->close();
    return out;
  }
};

}  // namespace ovmaster::testing
