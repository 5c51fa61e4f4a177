// The dictionary as a whole, against the figures of the table catalogue.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ovbase/dictionary/dictionary.h"
#include "runtime/data/table.h"

namespace {

// One expected table. The label is what the dictionary is searched by; the prefix, storage and
// record size must then match exactly, so changing the layout of a record means changing its row
// too.
struct CatalogueEntry {
  const char* label;
  const char* prefix;
  rt::Storage storage;
  int record_size;
};

// The number of rows is itself an expected figure: it must equal the number of registered tables,
// so a new table needs a row here. The order of the rows plays no part, because each is looked up
// by label. A label must appear once only, since a repeated row would raise the count without
// covering another table.
const CatalogueEntry catalogue[] = {
    {"AANMANING", "AAN", rt::Storage::Server, 17},
    {"AANMANINGFACTUUR", "AAF", rt::Storage::Server, 17},
    {"ACTIVITEIT", "ACT", rt::Storage::Server, 91},
    {"ACTIVITEITSOORT", "ASR", rt::Storage::Server, 31},
    {"ADRCODE", "ADR", rt::Storage::Server, 47},
    {"AFLEVERADRES", "AFL", rt::Storage::Server, 345},
    {"ARTIKEL", "ART", rt::Storage::Server, 1247},
    {"ARTIKELCATEGORIE", "ACG", rt::Storage::Server, 16},
    {"ARTIKELMUTATIEMAGAZIJNPRIJS", "AMM", rt::Storage::Server, 32},
    {"B2BBESTAND", "BBS", rt::Storage::Server, 129},
    {"B2BSYNCIN", "BSI", rt::Storage::Server, 62},
    {"B2BSYNCOUT", "BSO", rt::Storage::Server, 73},
    {"BASIS", "BAS", rt::Storage::Local, 199},
    {"BASISJAAR", "BAJ", rt::Storage::Local, 17},
    {"BASISVAR", "BAV", rt::Storage::Local, 155},  // WAARDE holds a sealed secret
    {"BETAALMODULE", "BTM", rt::Storage::Server, 21},
    {"BETALINGSCONDITIE", "BTC", rt::Storage::Server, 49},
    {"BOEKINGSREGEL", "BKR", rt::Storage::Server, 8},
    {"BOEKINGSVOORSTEL", "BKV", rt::Storage::Server, 69},
    {"BRANCHE", "BRN", rt::Storage::Server, 44},
    {"BTWCODE", "BTW", rt::Storage::Server, 55},
    {"CATEGORIE", "CAT", rt::Storage::Server, 725},
    {"CLIEOP03", "CLI", rt::Storage::Dos, 52},
    {"CONFIGURATIE", "CFG", rt::Storage::Local, 109},  // WAARDE holds a sealed password
    {"DAGBOEK", "DGB", rt::Storage::Server, 78},
    {"DAGBOEKJOURNAAL", "DBJ", rt::Storage::Server, 93},
    {"DOSSIER", "DSS", rt::Storage::Server, 4},
    {"DOSSIERINDEX", "DSI", rt::Storage::Server, 105},
    {"EXPORT", "EXP", rt::Storage::Ascii, 1024},
    {"FAVORIET", "FAV", rt::Storage::Server, 19},
    {"FUNCTIE", "FNC", rt::Storage::Server, 31},
    {"GERELATEERD", "GRL", rt::Storage::Server, 14},
    {"GERELATEERDARTIKEL", "GRA", rt::Storage::Server, 29},
    {"GROEP", "GRP", rt::Storage::Server, 143},
    {"GROOTBOEKJOURNAAL", "GBJ", rt::Storage::Server, 86},
    {"INKOOPORDER", "IKO", rt::Storage::Server, 162},
    {"INTERESSE", "INT", rt::Storage::Server, 44},
    {"IPHOLD", "IPH", rt::Storage::Server, 7},
    {"KOSTENPLAATS", "KST", rt::Storage::Server, 39},
    {"KRINGLOOPWIJZERLEVERINGSBERICHT", "KLB", rt::Storage::Server, 33},
    {"LAND", "LND", rt::Storage::Server, 45},
    {"LAYOUT", "LAY", rt::Storage::Local, 89},
    {"LAYOUTCONTROL", "LYC", rt::Storage::Local, 296},
    {"LOGMAIL", "LGM", rt::Storage::Server, 202},
    {"MAGAZIJN", "MAG", rt::Storage::Server, 34},
    {"MEMOSYSTEEM", "MMS", rt::Storage::Server, 11},
    {"MERK", "MRK", rt::Storage::Server, 124},
    {"OPENPOSTEN", "OPP", rt::Storage::Server, 177},
    {"PERSOON", "PER", rt::Storage::Server, 469},
    {"PERSOONINTERESSE", "PIN", rt::Storage::Server, 8},
    {"POSTCODE", "PST", rt::Storage::Server, 40},
    {"PRIJSAFSPRAAK", "PRA", rt::Storage::Server, 84},
    {"PRIJSINKOOP", "PRI", rt::Storage::Server, 160},
    {"PRIJSVERKOOP", "PRV", rt::Storage::Server, 96},
    {"PRODUCT", "PRD", rt::Storage::Server, 14},
    {"PROJECT", "PRJ", rt::Storage::Server, 58},
    {"RAYON", "RAY", rt::Storage::Server, 46},
    {"REFERENTIEGROOTBOEKSCHEMA", "RGS", rt::Storage::Server, 293},
    {"REGEL", "REG", rt::Storage::Server, 186},
    {"RELATIE", "REL", rt::Storage::Server, 858},
    {"RELATIEARTIKEL", "RLA", rt::Storage::Server, 32},
    {"RELATIEBRANCHE", "RLB", rt::Storage::Server, 8},
    {"REPARATIE", "REP", rt::Storage::Server, 224},
    {"REPARATIESTATUS", "RPS", rt::Storage::Server, 31},
    {"RUBRIEK", "RUB", rt::Storage::Server, 44},
    {"SAMENSTELLING", "SAM", rt::Storage::Server, 33},
    {"SCHEMA", "SCH", rt::Storage::Server, 57},
    {"SERIENUMMER", "SER", rt::Storage::Server, 48},
    {"STALDIER", "STL", rt::Storage::Server, 32},
    {"SUBCATEGORIE1", "SC1", rt::Storage::Server, 725},
    {"SUBCATEGORIE2", "SC2", rt::Storage::Server, 725},
    {"SUBCATEGORIE3", "SC3", rt::Storage::Server, 725},
    {"SYNC", "SNC", rt::Storage::Server, 24},
    {"TAAL", "TAL", rt::Storage::Server, 22},
    {"TAALARTIKEL", "TLA", rt::Storage::Server, 159},
    {"TAALCATEGORIE", "TLC", rt::Storage::Server, 44},
    {"TAALTEKST", "TLT", rt::Storage::Server, 278},
    {"TEBOEKEN", "TBK", rt::Storage::Server, 141},
    {"TEONTVANGENFACTUREN", "TOF", rt::Storage::Server, 28},
    {"TIKKIE", "TIK", rt::Storage::Server, 191},
    {"TRAJECT", "TRJ", rt::Storage::Server, 61},
    {"USERS", "USR", rt::Storage::Local, 333},
    {"USERSACT", "USA", rt::Storage::Local, 8},
    {"USERSAGN", "USG", rt::Storage::Local, 17},
    {"USERSBEV", "USB", rt::Storage::Local, 11},
    {"USERSBLK", "USK", rt::Storage::Local, 10},
    {"USERSTMP", "UST", rt::Storage::Server, 259},
    {"VALUTA", "VAL", rt::Storage::Server, 43},
    {"VERKOOPAFROEPCONTRACT", "VAC", rt::Storage::Server, 158},
    {"VERKOOPAFROEPREGEL", "VAR", rt::Storage::Server, 89},
    {"VERKOOPDOEL", "VKD", rt::Storage::Server, 116},
    {"VERKOOPFACTUUR", "VKF", rt::Storage::Server, 162},
    {"VERKOOPFACTUURBTW", "VKB", rt::Storage::Server, 23},
    {"VERKOOPORDER", "VKO", rt::Storage::Server, 133},
    {"VERKOOPORDEREXTENSIE", "VKE", rt::Storage::Server, 10},
    {"VERKOOPPAKBON", "VKP", rt::Storage::Server, 139},
    {"VERZENDWIJZE", "VZW", rt::Storage::Server, 59},
    {"VOERSOORT", "VRS", rt::Storage::Server, 42},
    {"VOORRAAD", "VRD", rt::Storage::Server, 52},
    {"VOORRAADSUB", "VRL", rt::Storage::Server, 27},
    {"VOORSCHOTNOTA", "VSN", rt::Storage::Server, 21},
    {"WCIN", "WCI", rt::Storage::Server, 66},
    {"WCKOPPELING", "WCK", rt::Storage::Server, 33},
    {"WCOUT", "WCO", rt::Storage::Server, 83},
    {"WEBBESTAND", "WBB", rt::Storage::Server, 88},
    {"WEBSYNCIN", "WSI", rt::Storage::Server, 65},
    {"WEBSYNCOUT", "WSO", rt::Storage::Server, 74},
    {"ZENDING", "ZND", rt::Storage::Server, 203},
};

// Shared setup for the tests below. Registration runs once, before the first of them, and fills
// the single dictionary instance that they all read. The tests leave its contents unchanged, so
// they can run in any order or alone.
class Dictionary : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ovbase::register_all_tables(); }
  const rt::TableDef& table(std::string_view label) {
    const rt::TableDef* t = rt::Dictionary::instance().find(label);
    if (!t) throw std::runtime_error("no table " + std::string(label));
    return *t;
  }
};

// Works in both directions. The count catches a registered table that has no row, and the lookups
// catch a row that has no table. Neither is enough alone: a renamed table leaves the count equal,
// but its old label is no longer found.
TEST_F(Dictionary, EveryCatalogueTableHasItsPrefixStorageAndRecordSize) {
  EXPECT_EQ(rt::Dictionary::instance().tables().size(), std::size(catalogue));
  for (const auto& e : catalogue) {
    SCOPED_TRACE(e.label);
    const rt::TableDef* t = rt::Dictionary::instance().find(e.label);
    // A missing table ends the whole test, because the lines below dereference t; a wrong figure
    // is only recorded and the loop goes on to the next row.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->prefix(), e.prefix);
    EXPECT_EQ(t->info.storage, e.storage);
    EXPECT_EQ(t->record_size, e.record_size);
    // Asks only that a naming function is set. It is not called, so a table whose name is filled
    // in while the program runs, such as DOSSIER, passes without one.
    EXPECT_TRUE(t->info.file_name) << "no file name";
  }
}

// Walks every table once and adds up its keys and fields, then compares the totals. A total shows
// that something changed but not in which table; the per-table tests narrow that down for the
// tables they cover.
TEST_F(Dictionary, KeyFlagsMemosAndBlobsAddUpToTheCatalogue) {
  std::map<unsigned, int> combos;
  int keys = 0, numbered = 0, with_primary = 0, memos = 0, blobs = 0;
  for (const rt::TableDef* t : rt::Dictionary::instance().tables()) {
    for (const auto& k : t->keys) {
      if (k.declared) continue;  // the sorts after the record's keys are no part of the catalogue
      ++keys;
      // AUTO is masked out, so a numbered key lands in the same group as an unnumbered key with
      // the same other flags. Numbering is counted separately on the next line. A PRIMARY | NOCASE
      // | OPT | AUTO key, for example, adds one to the 66 below and one to the 52.
      combos[k.flags & ~rt::key::AUTO]++;
      numbered += k.autonumbered();
    }
    // Tests for an empty key list first, since front() on an empty vector is undefined. A table
    // adds at most one here, and only when its first key is the primary one.
    with_primary += !t->keys.empty() && t->keys.front().primary();
    for (const auto& f : t->fields) {
      memos += f.type == rt::FieldType::Memo;
      blobs += f.type == rt::FieldType::Blob;
    }
  }
  using namespace rt::key;
  EXPECT_EQ(keys, 307);
  EXPECT_EQ(numbered, 52);
  EXPECT_EQ(with_primary, 75);
  EXPECT_EQ(memos, 30);
  EXPECT_EQ(blobs, 16);
  // The seven groups add up to the key total: 66 + 8 + 1 + 161 + 36 + 25 + 10 = 307, which leaves
  // no room for another combination of flags. The three PRIMARY groups give 75, the same as
  // with_primary, so moving a primary key to second place in its table would make the two
  // disagree. When a key changes its flags, two of these figures move together.
  EXPECT_EQ(combos[PRIMARY | NOCASE | OPT], 66);
  EXPECT_EQ(combos[PRIMARY | OPT], 8);
  EXPECT_EQ(combos[PRIMARY | NOCASE], 1);
  EXPECT_EQ(combos[DUP | NOCASE | OPT], 161);
  EXPECT_EQ(combos[NOCASE | OPT], 36);
  EXPECT_EQ(combos[DUP | OPT], 25);
  EXPECT_EQ(combos[OPT], 10);
}

// Every relation links existing fields through the leading components of an existing child
// key, and both sides know of it; every must-exist rule names a real table and key.
TEST_F(Dictionary, RelationsAndRulesNameWhatExists) {
  // Each table takes its turn as the parent, so a relation is checked from the side that declares
  // it. The same pass then follows the table's own list of parents back the other way.
  for (const rt::TableDef* parent : rt::Dictionary::instance().tables()) {
    SCOPED_TRACE(std::string(parent->label()));
    for (const auto& rel : parent->info.relations) {
      SCOPED_TRACE("child " + std::string(rel.child));
      const rt::TableDef* child = rt::Dictionary::instance().find(rel.child);
      ASSERT_NE(child, nullptr);
      const rt::KeyDef* key = child->find_key(rel.child_key);
      ASSERT_NE(key, nullptr) << rel.child_key;
      // Keeps key->parts[i] in range in the loop below. Fewer links than key parts are allowed:
      // one link to a two-part key checks component 0 and leaves component 1 free.
      ASSERT_LE(rel.links.size(), key->parts.size());
      for (std::size_t i = 0; i < rel.links.size(); ++i) {
        const rt::FieldDef* pf = parent->find_field(rel.links[i].first);
        const rt::FieldDef* cf = child->find_field(rel.links[i].second);
        ASSERT_NE(pf, nullptr) << rel.links[i].first;
        ASSERT_NE(cf, nullptr) << rel.links[i].second;
        // Key parts store a field position counted from 0, while field numbers count from 1, so
        // field 16 appears in a key as 15. Comparing at the same i also fixes the order: the right
        // fields linked in another order fail.
        EXPECT_EQ(key->parts[i].field, cf->number - 1) << "link " << i << " is not key component " << i;
      }
      bool listed = false;
      // Searches the whole list, since a child may name several parents; one match is enough.
      for (auto p : child->info.parents) listed |= p == parent->label();
      EXPECT_TRUE(listed) << "the child does not name its parent";
    }
    for (auto p : parent->info.parents) {
      const rt::TableDef* other = rt::Dictionary::instance().find(p);
      ASSERT_NE(other, nullptr) << p;
      // The reverse of the check above: a parent named here must declare at least one relation to
      // this table. Together they keep the two lists in step when a relation is added or removed.
      bool found = false;
      for (const auto& rel : other->info.relations) found |= rel.child == parent->label();
      EXPECT_TRUE(found) << p << " has no relation to this table";
    }
    // A field only a lookup follows: it exists, and no rule rides on it.
    for (const auto& rel : parent->info.lookups) {
      SCOPED_TRACE("looked up from " + std::string(rel.child));
      const rt::TableDef* child = rt::Dictionary::instance().find(rel.child);
      ASSERT_NE(child, nullptr);
      // Must hold before links[0] is read, as an empty list has no first element.
      ASSERT_EQ(rel.links.size(), 1u);
      EXPECT_NE(parent->find_field(rel.links[0].first), nullptr) << rel.links[0].first;
      EXPECT_NE(child->find_field(rel.links[0].second), nullptr) << rel.links[0].second;
      // A lookup names no child key, unlike a relation, whose key has to be found. Both modes must
      // be None, so changing or deleting a record carries nothing across a lookup.
      EXPECT_TRUE(rel.child_key.empty());
      EXPECT_EQ(rel.on_update, rt::RelationMode::None);
      EXPECT_EQ(rel.on_delete, rt::RelationMode::None);
    }
    for (const auto& rule : parent->info.rules) {
      EXPECT_NE(parent->find_field(rule.field), nullptr) << rule.field;
      // The table and key are checked for this kind alone; for other kinds of rule only the field
      // is looked up, in the table that owns the rule.
      if (rule.kind == rt::RuleKind::MustExist) {
        const rt::TableDef* other = rt::Dictionary::instance().find(rule.table);
        ASSERT_NE(other, nullptr) << rule.table;
        EXPECT_NE(other->find_key(rule.key), nullptr) << rule.key;
      }
    }
  }
}

}  // namespace
