// The catalogue of the administrations' settings against the code: its keys, its globals, its
// defaults as the getters give them.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/text.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

// Keys are compared in the form a lookup uses, cut by basis_key and then case folded, because two
// keys that differ only in capitals or past the cut would name the same setting. The set's insert
// gives false on the second of such a pair.
TEST(BasisCatalogue, KeysAreUniqueAfterCaseFoldingAndTheCutAndFoundInAnySpelling) {
  std::set<std::string> seen;
  for (const BasisSetting& s : basis_settings()) {
    EXPECT_LE(rt::char_count(s.key), 30u) << s.key;
    EXPECT_TRUE(seen.insert(rt::fold_nocase(basis_key(s.key))).second) << "twice: " << s.key;
    // The address is compared, not the contents: a lookup in lower case must return the
    // catalogue's own entry.
    EXPECT_EQ(find_basis_setting(rt::lower(s.key)), &s) << s.key;
  }
  // This spelling has 31 characters, one more than a key keeps. The lookup cuts the name it is
  // given as well, so the final "s" falls off and the entry of 30 characters is found.
  const BasisSetting* longest = find_basis_setting("ControleVrijeVoorraadBackorders");
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->key, "ControleVrijeVoorraadBackorder");
  EXPECT_EQ(find_basis_setting("BestaatNiet"), nullptr);
}

TEST(BasisCatalogue, EachGlobalHasTheCataloguesTypeAndWidth) {
  for (const BasisSetting& s : basis_settings()) {
    // A setting without a global has nothing to compare, and this also leaves it out of the checks
    // on switches and choices below.
    if (!s.global) continue;
    EXPECT_TRUE(s.window_value.empty()) << s.key << ": a global and a window value";
    EXPECT_EQ(s.global.type, s.type.type) << s.key << " in " << s.global.name;
    if (s.type.type == BasisType::String) {
      // Nothing stored is cut on loading. Globals of a hundred characters and more are held at
      // the length a file system or an address allows, longer than a setting keeps.
      EXPECT_GE(s.global.width, s.type.width) << s.key << " in " << s.global.name;
      // Below a hundred characters the widths must be equal: a setting of 30 needs a global of 30,
      // and one of 40 fails here although it passed the check above.
      if (s.global.width < 100) {
        EXPECT_EQ(s.global.width, s.type.width) << s.key << " in " << s.global.name;
      }
    }
    if (s.type.is_switch) {
      EXPECT_EQ(s.global.type, BasisType::Byte) << s.key;
    }
    for (const BasisChoice& c : s.type.choices) EXPECT_EQ(rt::char_count(c.letter), 1u) << s.key;
  }
}

TEST(BasisCatalogue, EveryValueFitsTheTableAndEverySecretItsEncipheredForm) {
  for (const BasisSetting& s : basis_settings()) {
    EXPECT_LE(s.type.width, 80) << s.key;  // BAV:WAARDE
    if (s.secret) {
      EXPECT_LE(s.type.width, 50) << s.key;  // the longest secret whose protected form fits
      EXPECT_EQ(s.type.type, BasisType::String) << s.key;
    }
    // An entry width of zero means there is none to compare; otherwise it must stay strictly under
    // the stored width.
    if (s.type.entry_width) {
      EXPECT_LT(s.type.entry_width, s.type.width) << s.key;
    }
  }
}

TEST(BasisCatalogue, TheGeneratedFamiliesHaveEveryColourInTheirGlobals) {
  struct Case {
    std::string key;
    std::string global;
    std::string fallback;
  };
  // The last column is what basis_default gives without any stored value; the TekstTraject family
  // has an empty one.
  const Case cases[] = {
      {basis_legend_key(1, 1), "GLO:LEGENDA[1,1]", "Paars"},
      {basis_legend_key(2, 3), "GLO:LEGENDA[2,3]", "Groen"},
      {basis_legend_key(5, 6), "GLO:LEGENDA[5,6]", "Rood"},
      {"TekstVlag4", "GLO:TEKSTFLAG[4]", "Geel"},
      {"TekstLabel5", "GLO:TEKSTLABEL[5]", "Oranje"},
      {"TekstMarker2", "GLO:TEKSTMARKER[2]", "Blauw"},
      {"TekstTraject6", "GLO:TEKSTTRAJECT[6]", ""},
  };
  for (const Case& c : cases) {
    const BasisSetting* s = find_basis_setting(c.key);
    // A fatal check, since the pointer is dereferenced right after it.
    ASSERT_NE(s, nullptr) << c.key;
    EXPECT_EQ(s->global.name, c.global);
    EXPECT_EQ(basis_default(*s), c.fallback) << c.key;
  }
  // The kind comes first and the colour second, in the key as in the array: kind 3, colour 2 ends
  // in 2.
  EXPECT_EQ(basis_legend_key(3, 2), "VKOLegenda2");
  // Every element of the arrays is some key's global, once.
  std::set<void*> targets;
  for (const BasisSetting& s : basis_settings())
    if (s.global) {
      // The address identifies the variable, so two keys that share one global are found even if
      // the catalogue gives it different names.
      EXPECT_TRUE(targets.insert(s.global.target).second) << s.key;
    }
  for (int n = 1; n <= basis_colours; ++n) {
    // Kind and colour are printed without a space: "23" is kind 2, colour 3.
    for (int k = 1; k <= basis_legend_kinds; ++k) EXPECT_TRUE(targets.count(&GLO::LEGENDA[k][n])) << k << n;
    EXPECT_TRUE(targets.count(&GLO::TEKSTFLAG[n]));
    EXPECT_TRUE(targets.count(&GLO::TEKSTTRAJECT[n]));
  }
}

using BasisGetters = OvlogicTest;

// Three values are stored and the rest must come from defaults, some of which depend on other
// values: DocVoorwaardenInkoop follows the stored DocVoorwaarden, WCmagazijn and WebMagazijn
// follow Standaardmagazijn, and SepaFolder is built from GLO::ADMINMAP. The key of 31 characters
// is written in one spelling and read in another, so writing and reading must cut and fold alike.
TEST_F(BasisGetters, AnAbsentKeyReadsAsTheCataloguesDefault) {
  GLO::ADMINMAP = "/srv/adm/001";
  ASSERT_EQ(PUTBASISVAR(1, "DocVoorwaarden", "verkoop.pdf"), 0);
  ASSERT_EQ(PUTBASISVAR(1, "Standaardmagazijn", "4"), 0);
  ASSERT_EQ(PUTBASISVAR(1, "ControleVrijeVoorraadBackorders", "1"), 0);
  struct Case {
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"FictieveBTW", "G"},
      {"ControleVrijeVoorraad", "G"},
      {"DatumPakbon", "P"},
      {"SyncFactuurDatum", "1"},
      {"AangeverLand", "NL"},
      {"SepaFolder", (std::filesystem::path("/srv/adm/001") / "Sepa").string()},
      {"DocVoorwaardenInkoop", "verkoop.pdf"},
      {"WCmagazijn", "4"},
      {"controlevrijevoorraadbackorders", "1"},
      {"RekeningSluit", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(basis_setting(c.key), c.expected) << c.key;
  EXPECT_EQ(basis_number("WebMagazijn"), 4);
  EXPECT_EQ(basis_number("ReminderVoorraadIndexDagen"), 7);
  EXPECT_TRUE(basis_switch("VoorraadCorrectBoeking"));
  EXPECT_FALSE(basis_switch("DocFolderKlant"));
  // A key outside the catalogue throws, whereas a known key without value or default, such as
  // RekeningSluit above, reads as empty.
  EXPECT_THROW(basis_setting("GeenInstelling"), std::logic_error);
  GLO::ADMINMAP = "";
}

}  // namespace
}  // namespace ovlogic::testing
