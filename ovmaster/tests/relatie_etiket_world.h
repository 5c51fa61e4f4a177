#pragma once
// The address labels' tests share a small world: debtors whose every label line carries its
// tag ("L01" ...), so that a text on a page tells which label it belongs to, an expired debtor
// and a creditor that no debtors' sheet may show, and the sheets' published dimensions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/open_guard.h"

namespace ovmaster::testing {

// The maker's published template dimensions of its A4 address-label sheets L7160 to L7163 (the
// product specifications its templates are made from, in millimetres, as recalled from those
// published figures): label size, the top and side margins to the first label, and the pitch
// across and down. Each sheet is symmetric: its margins, labels and gaps add up to the A4
// paper exactly. The tests hold their own copy, so that a slip in the program's table shows.
struct PublishedSheet {
  const char* sheet;
  void (*report)(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&);
  int across, down;
  double width, height, left, top, pitch_x, pitch_y;
};

inline const PublishedSheet published_sheets[] = {
    {"L7160", ReportRelatieAveryL7160, 3, 7, 63.5, 38.1, 7.25, 15.15, 66.0, 38.1},
    {"L7161", ReportRelatieAveryL7161, 3, 6, 63.5, 46.6, 7.25, 8.7, 66.0, 46.6},
    {"L7162", ReportRelatieAveryL7162, 2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9},
    {"L7163", ReportRelatieAveryL7163, 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1},
};

// The tag of label `i` (from 1).
inline std::string tag(int i) { return (i < 10 ? "L0" : "L") + std::to_string(i); }

// The label of the sheet (0 from the top left, row by row) whose rectangle holds the point
// (mm from the paper's corner); -1 for none.
inline int label_at(const PublishedSheet& s, double x, double y) {
  for (int row = 0; row < s.down; ++row)
    for (int col = 0; col < s.across; ++col) {
      const double left = s.left + col * s.pitch_x, top = s.top + row * s.pitch_y;
      if (x >= left && x <= left + s.width && y >= top && y <= top + s.height) return row * s.across + col;
    }
  return -1;
}

class EtiketTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    int groep = 0;
    for (const char* soort : {"D", "C"}) {
      ++groep;
      insert(Access::GROEP, [&] {
        GRP.NUMMER = groep;
        GRP.SOORT = soort;
        GRP.NAAM = soort;
      });
    }
  }

  // Debtors 1 to n, named so that the name order is the reverse of the number order: the
  // label tagged L01 comes first by name, and is the relation numbered n. Each label has four
  // lines (name, extra name, street, postcode and place), every word of them tagged.
  void debtors(int n) {
    for (int i = 1; i <= n; ++i) relation(n + 1 - i, "D", tag(i), 0);
    relation(900, "D", "VERVALLEN", 1);
    relation(901, "C", "CREDITEUR", 0);
  }

  // A fresh start for the next run: no relations at all.
  void no_relations() {
    const rt::OpenGuard use(Access::RELATIE);
    REL.clear();
    Access::RELATIE->set_from(REL.NummerKey);
    while (Access::RELATIE->try_next() == rt::data::Status::Ok)
      ASSERT_EQ(Access::RELATIE->try_delete_record(), rt::data::Status::Ok);
  }

  void relation(int number, const char* soort, const std::string& t, int expired) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = soort;
      REL.GROEP = std::string_view(soort) == "D" ? 1 : 2;
      REL.LAND = "NL";
      REL.NAAM = "Naam-" + t;
      REL.ZOEKNAAM = t;
      REL.NAAMEXTRA = "Extra-" + t;
      REL.ADRES = "Straat-" + t;
            REL.POSTCODE = "P" + t;
      REL.PLAATS = "Plaats-" + t;
      REL.VERVALLEN = static_cast<std::uint8_t>(expired);
    });
  }

  bool on_data_server_ = false;
};

}  // namespace ovmaster::testing
