#pragma once
// A small world for the relation form: a group and a payment condition per kind, two
// countries, and the form started on a thread of its own on a stored relation.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {

class RelatieFormTest : public RelationTest {
protected:
  struct Outcome {
    int response = 0;
    std::int32_t number = 0;
    int request_after = -1;
    std::int32_t saved_web = -7, saved_relation = -7;  // the change triggers' hand-over afterwards
  };

  void seed_codes() {
    struct Group {
      int number;
      const char* name;
      const char* kind;
    };
    for (Group g : {Group{1, "Groothandel", "D"}, Group{2, "Leveranciers", "C"}, Group{3, "Kansen", "P"}}) {
      insert(Access::GROEP, [&] {
        GRP.NUMMER = g.number;
        GRP.NAAM = g.name;
        GRP.SOORT = g.kind;
      });
    }
    for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}}) {
      insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    }
    struct Condition {
      int code;
      const char* text;
      int purchase, sale;
    };
    for (Condition c : {Condition{1, "Inkoop 30 dagen", 1, 0}, Condition{2, "Verkoop 14 dagen", 0, 1}}) {
      insert(Access::BETALINGSCONDITIE, [&] {
        BTC.CODE = c.code;
        BTC.OMSCHRIJVING = c.text;
        BTC.INKOOP = c.purchase;
        BTC.VERKOOP = c.sale;
        BTC.BETAALWIJZE = "R";
      });
    }
  }

  // A stored relation of `kind` in the group of its kind; `fill` sets more.
  void add_relation(std::int32_t number, const char* kind, const char* name,
                    const std::function<void()>& fill = {}) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.GROEP = *kind == 'C' ? 2 : *kind == 'P' ? 3 : 1;
      REL.NAAM = name;
      REL.LAND = "NL";
      if (fill) fill();
    });
  }

  void add_person(std::int32_t number, std::int32_t relation, const char* email, const char* login = "") {
    insert(Access::PERSOON, [&] {
      PER.NUMMER = number;
      PER.RELATIE = relation;
      PER.NAAM = "Persoon " + std::to_string(number);
      PER.GESLACHT = "M";
      PER.TITEL = "D";
      PER.EMAIL = email;
      PER.EMAILLOGIN = login;
    });
  }

  // The form on a thread of its own, on relation `number` (0: none in the buffer).
  rt::ui::testing::Run<Outcome> form(rt::ui::Request request, const char* kind, std::int32_t number = 0) {
    return driver_->start("UpdateRelatie", [request, kind, number] {
      if (number != 0) {
        Access::RELATIE->open();
        REL.NUMMER = number;
        Access::RELATIE->fetch(REL.NummerKey);
        Access::RELATIE->close();
      }
      ovlogic::set_request(request);
      UpdateRelatie(kind);
      return Outcome{GLOBALRESPONSE, static_cast<std::int32_t>(REL.NUMMER.value()), GLOBALREQUEST,
                     GLO::SAVEWEBRELATIE, B2B::SAVERELATIE};
    });
  }

  // Every row of a table as `row` says it, in the key's order.
  template <class Row>
  static std::vector<std::string> rows(rt::FileManager* file, const rt::Key& key, Row row) {
    std::vector<std::string> out;
    file->open();
    file->set(&key);
    while (file->next() == rt::Severity::Benign) out.push_back(row());
    file->close();
    return out;
  }
  static std::vector<std::string> relations() {
    return rows(Access::RELATIE, REL.NummerKey, [] {
      return std::to_string(REL.NUMMER.value()) + "|" + REL.SOORT.str() + "|" + REL.NAAM.str() + "|" +
             std::to_string(REL.CONTACTWEB.value());
    });
  }
  static std::vector<std::string> persons() {
    return rows(Access::PERSOON, PER.NummerKey, [] {
      return std::to_string(PER.NUMMER.value()) + "|" + std::to_string(PER.RELATIE.value()) + "|" +
             PER.EMAILLOGIN.str();
    });
  }
};

}  // namespace ovmaster::testing
