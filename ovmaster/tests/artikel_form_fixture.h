#pragma once
// A small world for the article form: article groups and a customer group, a brand, a
// supplier, a country, and the form started on a thread of its own on a stored article.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/core/date.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {

class ArtikelFormTest : public RelationTest {
protected:
  struct Outcome {
    int response = -1;
    std::string code;
    int save_web = -7;                  // GLO:SAVEWEBARTIKEL after the form
    std::string save_picture = "-";     // WC:SAVEAFBEELDING1 after the form
  };

  void seed_codes() {
    struct Group {
      int number;
      const char* name;
      const char* kind;
    };
    for (Group g : {Group{10, "Kunstmest", "A"}, Group{20, "Veevoer", "A"}, Group{1, "Groothandel", "D"}, Group{2, "Leveranciers", "C"}}) {
      insert(Access::GROEP, [&] {
        GRP.NUMMER = g.number;
        GRP.NAAM = g.name;
        GRP.SOORT = g.kind;
      });
    }
    insert(Access::MERK, [] {
      MRK.NUMMER = 5;
      MRK.NAAM = "Agrimerk";
    });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    insert(Access::RELATIE, [] {
      REL.NUMMER = 700;
      REL.SOORT = "C";
      REL.GROEP = 2;
      REL.NAAM = "Leverancier Oost";
      REL.LAND = "NL";
    });
  }

  // A stored article in group 10; `fill` sets more.
  void add_article(const char* code, const std::function<void()>& fill = {}) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GROEP = 10;
      ART.EENHEIDPRIJS = 1;
      if (fill) fill();
    });
  }

  // A stock mutation of `quantity` of `code` into warehouse 1: the article's technical stock.
  void add_stock(const char* code, int quantity) {
    insert(Access::REGEL, [&] {
      REG.ARTIKEL = code;
      REG.MAGAZIJN = 1;
      REG.GELEVERD = quantity;
      REG.MAGAZIJNDATUM = rt::make_date(2026, 1, 5);
    });
  }

  // The form on a thread of its own, on article `code` (empty: a cleared and primed buffer,
  // as the list hands over a new article).
  rt::ui::testing::Run<Outcome> form(rt::ui::Request request, const std::string& code = {}) {
    return driver_->start("UpdateArtikel", [request, code] {
      Access::ARTIKEL->open();
      if (code.empty()) {
        ART.clear();
        Access::ARTIKEL->prime_record();
      } else {
        ART.CODE = code;
        Access::ARTIKEL->fetch(ART.CodeKey);
      }
      Access::ARTIKEL->close();
      ovlogic::set_request(request);
      UpdateArtikel();
      return Outcome{GLOBALRESPONSE, ART.CODE.str(), GLO::SAVEWEBARTIKEL, WC::SAVEAFBEELDING1};
    });
  }

  // "Annuleren", and "Yes" to the question whether to give up what was changed.
  static void cancel(const rt::ui::testing::Run<Outcome>& run) {
    run.screen().press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(rt::MessageAnswer::Yes);
    run.result();
  }

  // The stored article `code` read into the buffer of the calling thread; false when absent.
  static bool stored(const std::string& code) {
    Access::ARTIKEL->open();
    ART.CODE = code;
    const bool found = Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok;
    Access::ARTIKEL->close();
    return found;
  }
};

}  // namespace ovmaster::testing
