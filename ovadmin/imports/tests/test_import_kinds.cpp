// Each kind of both windows over a small file of its own, stored on both stores: what it adds,
// changes, passes over and refuses, and what it leaves in its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/imports/image_links.h"
#include "ovadmin/imports/import_kind.h"
#include "ovadmin/imports/import_run.h"
#include "ovadmin/imports/import_window.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/table_source.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/office/xlsx_reader.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/seed.h"

namespace ovadmin::imports {
namespace {

using rt::data::Status;

class ImportKinds : public ovlogic::testing::TradeTest {
protected:
  // Lays down the rows the tests count on: country NL, language EN, a customer group and an
  // article group, customer 300 in group 1, and two articles of which A1 is kept in stock and A2
  // is not. A test that changes one of these values has to look for expectations elsewhere in the
  // suite that rest on it.
  void SetUp() override {
    TradeTest::SetUp();
    // A skip in the parent's SetUp returns only from that function, so without this test the
    // seeding would go on without a usable store.
    if (IsSkipped()) return;
    LND.clear();
    LND.CODE = "NL";
    seed(*Access::LAND);
    TAL.clear();
    TAL.CODE = "EN";
    seed(*Access::TAAL);
    GRP.clear();
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.NAAM = "Afnemers";
    // The opening balance test relies on this account: a line with customer 300 and no account of
    // its own is booked on 1300.
    GRP.REKENING = 1300;
    seed(*Access::GROEP);
    GRP.clear();
    GRP.NUMMER = 2;
    GRP.SOORT = "A";
    GRP.NAAM = "Artikelen";
    seed(*Access::GROEP);
    REL.clear();
    REL.NUMMER = 300;
    REL.SOORT = "D";
    REL.NAAM = "Klant Drie";
    REL.GROEP = 1;
    REL.LAND = "NL";
    seed(*Access::RELATIE);
    for (const char* code : {"A1", "A2"}) {
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      // The loop variable is a char pointer, so one side is made a string to compare the text and
      // not the addresses.
      ART.VOORRAAD = code == std::string("A1") ? 1 : 0;
      ART.GROEP = 2;
      seed(*Access::ARTIKEL);
    }
  }

  struct Counts {
    std::size_t added = 0, changed = 0, passed = 0, refused = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
  };
  // Turns the four counts into one short text, so that a mismatch prints as, for example, "2+ 0~
  // 0> 1x" against what was expected: two added, none changed, none passed over, one refused.
  static std::string shown(const Counts& c) {
    return std::to_string(c.added) + "+ " + std::to_string(c.changed) + "~ " + std::to_string(c.passed) + "> " +
           std::to_string(c.refused) + "x";
  }

  // The row of `key` in `file` after the buffer was filled by `fill`, as `read` shows it.
  static std::string row_of(rt::FileManager& file, const std::function<void()>& fill, const rt::Key& key,
                            const std::function<std::string()>& read) {
    // The table is open only for this one read. The buffer is cleared first so that nothing from
    // an earlier row ends up in the key, which means `fill` has to set each part of the key
    // itself. A missing row comes back as "(geen)", which keeps it apart from a row with empty
    // fields.
    const rt::OpenGuard use(file);
    file.buffer().clear();
    fill();
    if (file.try_fetch(key) != Status::Ok) return "(geen)";
    return read();
  }
};

// Runs a table of small files through the same steps the window uses: link the columns by their
// names, check the options, store the lines. Both the counts and a row read back are compared,
// since a line can be counted correctly and still leave the wrong values behind.
TEST_P(ImportKinds, EachKindStoresWhatItsFileSays) {
  if (IsSkipped()) return;
  struct Case {
    const char* kind;
    ImportOptions options;
    const char* file;
    Counts counts;
    std::function<std::string()> stored;
    const char* expected;
  };
  // The cases run in this order on one database and are not independent. The second "G" case
  // replaces group 1 from SetUp, which the first one had to refuse, and the last "LOCATIE" case
  // empties the location that the one before it stored. Moving or removing a case can change the
  // counts of a later one.
  const std::vector<Case> cases = {
      {"R", {}, "Nummer;Naam;Soort;Rubrieknummer;Rubrieknaam\n1000;Kas;B;10;Liquide middelen\n1010;Bank;B;10;Anders\n1000;Kas;B;;\n",
       {2, 0, 0, 1},
       [] {
         // The third line repeats account 1000 and is refused, hence two added and one refused.
         // The second line gives heading 10 another name, "Anders", but the heading keeps the name
         // from the line that made it.
         return row_of(*Access::RUBRIEK, [] { RUB.NUMMER = 10; }, RUB.NummerKey, [] { return rt::rtrimmed(RUB.NAAM.str()); }) +
                "/" + row_of(*Access::SCHEMA, [] { SCH.NUMMER = 1010; }, SCH.NummerKey, [] { return rt::rtrimmed(SCH.NAAM.str()); });
       },
       "Liquide middelen/Bank"},
      {"G", {}, "Nummer;Naam;Soort\n1;Nieuw;D\n7;Zeven;a\n", {1, 0, 0, 1},
       [] { return row_of(*Access::GROEP, [] { GRP.NUMMER = 7; }, GRP.NummerKey, [] { return GRP.NAAM.str() + "/" + GRP.SOORT.str(); }); },
       "Zeven/A"},
      // Replaced whole: what the file does not give goes.
      {"G", {.overwrite_groups = 1}, "Nummer;Naam;Soort\n1;Nieuw;D\n", {0, 1, 0, 0},
       [] {
         // Group 1 started with account 1300. The file has no column for it, so after the
         // overwrite it reads 0.
         return row_of(*Access::GROEP, [] { GRP.NUMMER = 1; }, GRP.NummerKey,
                       [] { return GRP.NAAM.str() + "/" + std::to_string(GRP.REKENING.value()); });
       },
       "Nieuw/0"},
      {"CAT", {}, "Nummer;Omschrijving\n5;Voer\n5;Dubbel\n", {1, 0, 0, 1},
       [] { return row_of(*Access::CATEGORIE, [] { CAT.NUMMER = 5; }, CAT.NummerKey, [] { return CAT.OMSCHRIJVING.str(); }); },
       "Voer"},
      {"ACG", {}, "Artikel;Categorie\nA1;5\nA1;5\n", {1, 0, 1, 0},
       [] { return std::to_string(count(*Access::ARTIKELCATEGORIE)); }, "1"},
      {"RGS", {}, "Code;Omschrijving;D/C;Niveau\nBIva;Immateri\xC3\xABle vaste activa;D;2\nBIva;Nogmaals;D;2\n", {1, 0, 0, 1},
       [] { return row_of(*Access::REFERENTIEGROOTBOEKSCHEMA, [] { RGS.CODE = "BIva"; }, RGS.CodeKey, [] { return RGS.OMSCHRIJVING.str(); }); },
       "Immateri\xC3\xABle vaste activa"},
      {"RLA", {.relation = 300}, "Artikelcode;Code van klant\nA1;K-1\nA1;K-1\nA2;K-2\nA2;K-3\n", {2, 1, 1, 0},
       [] {
         // A1;K-1 and A2;K-2 are added, the repeated A1;K-1 is passed over and A2;K-3 changes the
         // row just made, which gives two, one, one and none.
         return row_of(*Access::RELATIEARTIKEL, [] { RLA.RELATIE = 300; RLA.ARTIKEL = "A2"; }, RLA.RelatieKey,
                       [] { return RLA.ARTIKELRELATIE.str(); });
       },
       "K-3"},
      {"TLA", {}, "Taalcode;Artikelcode;Omschrijving;Eenheid\nEN;A1;Screw;pcs\nXX;A1;Nope;\nEN;ZZ;Nope;\nEN;A1;;\n",
       {1, 1, 2, 0},
       [] {
         // The unknown language XX and the unknown article ZZ are the two lines passed over. The
         // last line finds the row of the first, empties its description and leaves the unit, so
         // only "/pcs" remains.
         return row_of(*Access::TAALARTIKEL, [] { TLA.ARTIKEL = "A1"; TLA.TAAL = "EN"; }, TLA.ArtikelKey,
                       [] { return TLA.OMSCHRIJVING.str() + "/" + TLA.EENHEID.str(); });
       },
       "/pcs"},
      {"WEB", {}, "Code;Aan/Uit\nA1;aan\nA2;ja\nZZ;aan\nA1;AAN\n", {0, 1, 3, 0},
       [] { return row_of(*Access::ARTIKEL, [] { ART.CODE = "A1"; }, ART.CodeKey, [] { return std::to_string(ART.WEB.value()); }); },
       "1"},
      {"PXO", {}, "Code;Aan/Uit\nA1;1\nA2;0\n", {0, 1, 1, 0},
       [] { return row_of(*Access::ARTIKEL, [] { ART.CODE = "A1"; }, ART.CodeKey, [] { return std::to_string(ART.ONLINE.value()); }); },
       "1"},
      {"IBAN", {}, "Relatienummer;Banknummer;IBAN;BIC\n300;;NL91ABNA0417164300;ABNANL2A\n999;;NL91ABNA0417164300;\n300;;NL00XXXX;\n",
       {0, 1, 1, 1},
       [] {
         // Relation 999 is passed over although its IBAN is a good one, because the relation is
         // looked up first. The bad IBAN on the last line is refused and leaves the values of the
         // first line in place.
         return row_of(*Access::RELATIE, [] { REL.NUMMER = 300; }, REL.NummerKey, [] { return REL.IBAN.str() + "/" + REL.BIC.str(); });
       },
       "NL91ABNA0417164300/ABNANL2A"},
      {"LOCATIE", {.warehouse = 1}, "Artikelcode;Locatie\nA1;R1-05\nA2;R2\nA1;\n", {1, 0, 2, 0},
       [] {
         // Only A1 with R1-05 gets a row. A2 is not a stock article, and the last line has no
         // location, so it is passed over and does not empty the one just stored.
         return row_of(*Access::VOORRAAD, [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; }, VRD.ArtikelKey,
                       [] { return VRD.LOCATIE.str(); });
       },
       "R1-05"},
      {"LOCATIE", {.warehouse = 1}, "Artikelcode;Locatie\nA1;*\n", {0, 1, 0, 0},
       [] {
         // Counted as changed and not as added, because the row of the previous case is found. The
         // brackets make the empty location visible in the output.
         return row_of(*Access::VOORRAAD, [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; }, VRD.ArtikelKey,
                       [] { return "[" + VRD.LOCATIE.str() + "]"; });
       },
       "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.file);
    std::unique_ptr<ImportKind> kind = import_kind(c.kind);
    ASSERT_NE(kind, nullptr);
    rt::DelimitedSource header(c.file, {});
    rt::SourceRow row;
    ASSERT_TRUE(header.next(row));
    // The result has one number per target of the kind: the column it reads, counted from 1, or 0
    // when no column of the file carries its name.
    const std::vector<std::size_t> links = auto_links(*kind, source_names(row.cells));
    // Not each kind has a check of its options; "CAT" for one sets none, and then there is nothing
    // to call.
    if (kind->pre_check) {
      const auto refusal = kind->pre_check(c.options);
      ASSERT_FALSE(refusal.has_value()) << refusal->message;
    }
    rt::DelimitedSource rows(c.file, {});
    const RunReport r = run_import(*kind, c.options, rows, links, RunMode::Store);
    ASSERT_FALSE(r.failed) << r.failure.reason;
    // The refusals with their line numbers are shown only when the counts differ, so that a
    // failure says which line was refused and why.
    std::string why;
    for (const Remark& m : r.refused) why += std::to_string(m.line) + ": " + m.reason + "\n";
    EXPECT_EQ(shown({r.added, r.changed, r.passed, r.refused.size()}), shown(c.counts)) << why;
    EXPECT_EQ(c.stored(), c.expected);
  }
}

TEST_P(ImportKinds, ChecksBeforeTheRunNameTheOptionAndQuestionsComeOncePerRelation) {
  if (IsSkipped()) return;
  // A supplier or nobody as the customer of "RLA", no warehouse for "LOCATIE".
  const std::unique_ptr<ImportKind> codes = import_kind("RLA");
  // Three ways to be no customer: no number chosen, a relation of another kind and a number that
  // does not exist. They have to give the same message and point at the same control.
  for (const std::int32_t relation : {0, 500, 12345}) {
    const auto refusal = codes->pre_check({.relation = relation});
    ASSERT_TRUE(refusal.has_value()) << relation;
    EXPECT_EQ(refusal->message, "U heeft een ongeldige klant opgegeven.");
    EXPECT_EQ(refusal->control, "?LOC:Relatie");
  }
  EXPECT_EQ(import_kind("LOCATIE")->pre_check({.warehouse = 9})->control, "?LOC:Magazijn");

  // A stored bank number the file changes is asked about, per line of that relation.
  {
    const rt::OpenGuard use(*Access::RELATIE);
    REL.clear();
    REL.NUMMER = 300;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    // The question needs a stored number to compare with, because a relation without one is never
    // asked about. The row is fetched before it is changed so that the update writes its other
    // fields back as they were.
    REL.BANK = "417164300";
    ASSERT_EQ(Access::RELATIE->try_update(), Status::Ok);
  }
  const std::unique_ptr<ImportKind> iban = import_kind("IBAN");
  constexpr const char* file = "Relatienummer;Banknummer;IBAN\n300;417164300;NL91ABNA0417164300\n300;123;NL91ABNA0417164300\n";
  rt::DelimitedSource rows(file, {});
  const std::vector<LineQuestion> asked = line_questions(*iban, {}, rows, {1, 2, 3, 0});
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].line, 3U);
  EXPECT_EQ(asked[0].key, "300");
  EXPECT_EQ(asked[0].text, "Banknummer van Klant Drie gewijzigd, wilt u de gegevens toch importeren?");
}

// The opening balance: one entry of journal kind "O" with a line per file line, an empty
// relation cell taking the one above and the account of its group, a line without a date the
// entry's; a difference on line 0 of the closing account, told before; an empty file no entry.
TEST_P(ImportKinds, TheOpeningBalanceIsOneEntryOfItsLines) {
  if (IsSkipped()) return;
  DGB.clear();
  DGB.NUMMER = 90;
  DGB.SOORT = "O";
  DGB.NAAM = "Openingsbalans";
  seed(*Access::DAGBOEK);
  // Account 4444 is left out on purpose, so that the last line of the file below has an account
  // that does not exist and is refused.
  for (const std::int32_t account : {1000, 1300, 1600, 9999}) {
    SCH.clear();
    SCH.NUMMER = account;
    SCH.NAAM = "Rekening " + std::to_string(account);
    SCH.SOORT = "B";
    seed(*Access::SCHEMA);
  }
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "9999"), 0);
  const std::int16_t was = GLO::BOEKJAAR.exchange(2026);
  // Puts the financial year back when the test ends, also when an ASSERT leaves it early; the year
  // is a global that later tests would otherwise inherit.
  struct Back {
    std::int16_t year;
    ~Back() { GLO::BOEKJAAR = year; }
  } back{was};
  const rt::DateNum day = rt::make_date(GLO::BOEKJAAR.load(), 1, 1);
  const ImportOptions options{.description = "Openingsbalans", .date = day, .journal = 90};
  std::unique_ptr<ImportKind> kind = import_kind("B");
  const auto refused = kind->pre_check(options);
  EXPECT_FALSE(refused.has_value()) << refused->message;
  // Journal 1 is not accepted for an opening balance, and the refusal has to point at the
  // journal's own control.
  EXPECT_EQ(kind->pre_check({.date = day, .journal = 1})->control, "?LOC:Dagboek");

  const auto run = [&](const char* file) {
    rt::DelimitedSource header(file, {});
    rt::SourceRow row;
    EXPECT_TRUE(header.next(row));
    const std::vector<std::size_t> links = auto_links(*kind, source_names(row.cells));
    rt::DelimitedSource rows(file, {});
    return run_import(*kind, options, rows, links, RunMode::Store);
  };
  // A file with nothing but a header stores no lines, and there must be no entry without lines
  // either.
  EXPECT_EQ(run("Grootboekrekening;Bedrag\n").stored(), 0U);
  EXPECT_EQ(count(*Access::DAGBOEKJOURNAAL), 0);

  // The accepted lines add up to 250 + 100 + 50 - 380 = 20. The refused line of 1,00 on account
  // 4444 stays out of that sum; had it been counted, the difference would have been 21,00.
  const RunReport r = run(
      "Grootboekrekening;Debiteur/crediteur;Factuurnummer;Datum;Bedrag\n"
      "1000;;;;250,00\n"
      ";300;5001;15-12-2025;100,00\n"
      ";;5002;;50,00\n"
      "1600;0;;;-380,00\n"
      "4444;;;;1,00\n");
  ASSERT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.added, 4U);
  ASSERT_EQ(r.refused.size(), 1U);
  EXPECT_EQ(r.refused[0].line, 6U);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"De regels sluiten niet: het verschil van 20,00 wordt geboekt op rekening 9999."}));
  EXPECT_EQ(count(*Access::DAGBOEKJOURNAAL), 1);
  std::vector<std::string> lines;
  {
    const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL);
    // Walks the ledger lines in key order, which is why the line for the difference, number 0,
    // comes first although it can only be worked out after the others. There is one entry in the
    // table, so all lines read here belong to it.
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
      lines.push_back(GBJ.REGEL.value().to_string() + ":" + std::to_string(GBJ.REKENING.value()) + ":" +
                      std::to_string(GBJ.RELATIE.value()) + ":" + std::to_string(GBJ.FACTUUR.value()) + ":" +
                      (static_cast<std::int32_t>(GBJ.DATUM) == day ? std::string("dag") : std::string("eigen")) + ":" +
                      GBJ.BEDRAG.value().to_string());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"0.0:9999:0:0:dag:-20.00", "1.0:1000:0:0:dag:250.00",
                                             "2.0:1300:300:5001:eigen:100.00", "3.0:1300:300:5002:dag:50.00",
                                             "4.0:1600:0:0:dag:-380.00"}));
}

// Articles: a new one made of the line with its sales and purchase rows and location, a known
// one taking only what the line gives (an empty description keeps the stored one, -1 clears the
// volume), a second currency a second sales row, the new warehouse price at the currency's rate
// multiplied; an unknown currency, a missing code and, with "Negeren", an unknown article are
// not stored. Of the two "Korting" columns the first is the sales discount, the second the
// purchase discount.
TEST_P(ImportKinds, ArticlesAreMadeOrMergedWithTheirPricesAndLocation) {
  if (IsSkipped()) return;
  REL.clear();
  REL.NUMMER = 600;
  REL.SOORT = "C";
  REL.NAAM = "Leverancier Zes";
  REL.GROEP = 1;
  REL.LAND = "NL";
  seed(*Access::RELATIE);
  VAL.clear();
  VAL.CODE = "USD";
  // With this rate a price of 9,00 in dollars becomes 8,10 in euros, so a conversion left out or
  // done by division would show in the warehouse price below.
  VAL.KOERS = ovlogic::testing::dec("0.9");
  seed(*Access::VALUTA);
  const std::string was = GLO::ADMINVALUTA.get();
  GLO::ADMINVALUTA = "EUR";
  // Restores the administration's currency on each way out of the test.
  struct Back {
    std::string currency;
    ~Back() { GLO::ADMINVALUTA = currency; }
  } back{was};
  {
    const rt::OpenGuard use(*Access::ARTIKEL);
    ART.clear();
    ART.CODE = "A1";
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    // Gives A1 a volume first. Without it the -1 in the file would have nothing to clear and the
    // check on 0.0000 would prove nothing.
    ART.VOLUME = ovlogic::testing::dec("2.5");
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  }
  std::unique_ptr<ImportKind> kind = import_kind("A");
  const auto run = [&](const ImportOptions& o, const char* file) {
    rt::DelimitedSource header(file, {});
    rt::SourceRow row;
    EXPECT_TRUE(header.next(row));
    const std::vector<std::size_t> links = auto_links(*kind, source_names(row.cells));
    EXPECT_FALSE(kind->pre_check(o).has_value());
    rt::DelimitedSource rows(file, {});
    return run_import(*kind, o, rows, links, RunMode::Store);
  };
  const ImportOptions options{.currency = "EUR", .group = 2, .overwrite_description = 1, .warehouse_price = 1};
  // The first line adds the article, the second and third change A1 and the article just added,
  // and the last two are refused for the missing code and the unknown currency. That gives one,
  // two and two.
  const RunReport r = run(options,
                          "Artikelcode;Omschrijving;Prijseenheid;Volume;Voorraad (j/n);Magazijnlocatie;"
                          "Bruto verkoopprijs;Valutasoort (verkoop);Korting;Leverancier;Bruto inkoopprijs;"
                          "Valutasoort (inkoop);Korting\n"
                          "nieuw1;Bout M6 verzinkt;0;;j;R1-01;12,50;;;600;10,00;USD;10\n"
                          "A1;;;-1;;;;;;;;;\n"
                          "nieuw1;Bout M6;;;;;14,00;USD;;;;;\n"
                          ";Zonder code;;;;;;;;;;;\n"
                          "nieuw2;Verkeerde valuta;;;;;1,00;XXX;;;;;\n");
  ASSERT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.added, 1U);
  EXPECT_EQ(r.changed, 2U);
  EXPECT_EQ(r.refused.size(), 2U);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"Vergeet u niet de nieuwe magazijnprijs te activeren."}));
  // The lookup uses capitals although the file writes "nieuw1". The second line for this article
  // replaces its description, but its empty cells leave the supplier and the stock flag of the
  // first. A price unit of 0 in the file is stored as 1, and the group comes from the options.
  EXPECT_EQ(row_of(*Access::ARTIKEL, [] { ART.CODE = "NIEUW1"; }, ART.CodeKey,
                   [] {
                     return ART.OMSCHRIJVING.str() + "/" + ART.EENHEIDPRIJS.value().to_string() + "/" +
                            std::to_string(ART.GROEP.value()) + "/" + std::to_string(ART.VOORRAAD.value()) + "/" +
                            std::to_string(ART.LEVERANCIER.value()) + "/" + ART.MUTATIEPRIJS.value().to_string();
                   }),
            // 10,00 less 10% in dollars at 0,9 euro each.
            "Bout M6/1.00/2/1/600/8.10");
  // The line for A1 holds only -1 in the volume column, so the description has to be the one from
  // SetUp.
  EXPECT_EQ(row_of(*Access::ARTIKEL, [] { ART.CODE = "A1"; }, ART.CodeKey,
                   [] { return ART.OMSCHRIJVING.str() + "/" + ART.VOLUME.value().to_string(); }),
            "Artikel A1/0.0000");
  EXPECT_EQ(row_of(*Access::VOORRAAD, [] { VRD.ARTIKEL = "NIEUW1"; VRD.MAGAZIJN = 1; }, VRD.ArtikelKey,
                   [] { return VRD.LOCATIE.str(); }),
            "R1-01");
  // The first line leaves its sales currency empty and falls back on the EUR of the options; the
  // later one names USD. Both rows must exist side by side.
  for (const char* currency : {"EUR", "USD"})
    EXPECT_NE(row_of(*Access::PRIJSVERKOOP, [currency] { PRV.ARTIKEL = "NIEUW1"; PRV.VALUTA = currency; }, PRV.ArtikelKey,
                     [] { return PRV.PRIJS.value().to_string(); }),
              "(geen)")
        << currency;
  // The 10 comes from the second "Korting" column. Had the two columns been swapped, the empty
  // cell of the first would have left a discount of 0.00 here.
  EXPECT_EQ(row_of(*Access::PRIJSINKOOP, [] { PRI.RELATIE = 600; PRI.ARTIKEL = "NIEUW1"; PRI.VALUTA = "USD"; }, PRI.RelatieKey,
                   [] { return PRI.PRIJS.value().to_string() + "/" + PRI.KORTING.value().to_string(); }),
            "10.00/10.00");

  // The line counts as passed over and not as refused, and the lookup after it makes sure that no
  // article was made along the way.
  const RunReport ignored = run({.currency = "EUR", .new_article = "N"}, "Artikelcode;Omschrijving\nONBEKEND;Niets\n");
  EXPECT_EQ(ignored.passed, 1U);
  EXPECT_EQ(row_of(*Access::ARTIKEL, [] { ART.CODE = "ONBEKEND"; }, ART.CodeKey, [] { return ART.CODE.str(); }), "(geen)");
}

// A customer's agreements: on an article (its group dropped) or a group, the currency of the
// options where a price has none, replaced whole when there, and the old ones removed first when
// asked. A supplier's price list: only the order codes the supplier has, the purchase price
// merged, a sales row made in the list's currency, a weight in grams as kilograms, the new
// warehouse price from the net purchase price.
TEST_P(ImportKinds, AgreementsAndASuppliersPriceList) {
  if (IsSkipped()) return;
  // Takes the kind by reference so that the same object can be used for several files in a row, as
  // happens with "X" below. Any refused line fails the test here; lines that the import leaves out
  // must be counted as passed over.
  const auto run = [](ImportKind& kind, const ImportOptions& o, const char* file) {
    rt::DelimitedSource header(file, {});
    rt::SourceRow row;
    EXPECT_TRUE(header.next(row));
    const std::vector<std::size_t> links = auto_links(kind, source_names(row.cells));
    const auto refused = kind.pre_check(o);
    EXPECT_FALSE(refused.has_value()) << refused->message;
    rt::DelimitedSource rows(file, {});
    RunReport r = run_import(kind, o, rows, links, RunMode::Store);
    for (const Remark& m : r.refused) ADD_FAILURE() << "line " << m.line << ": " << m.reason;
    return r;
  };
  // Gives the whole table in key order as relation/currency/article/group/price/discount.
  // Comparing all rows at once also catches a row that should have gone or should not have been
  // made.
  const auto agreements = [] {
    std::vector<std::string> out;
    const rt::OpenGuard use(*Access::PRIJSAFSPRAAK);
    Access::PRIJSAFSPRAAK->set(&PRA.RelatieKey);
    while (Access::PRIJSAFSPRAAK->try_next() == Status::Ok)
      out.push_back(std::to_string(PRA.RELATIE.value()) + "/" + PRA.VALUTA.str() + "/" + PRA.ARTIKEL.str() + "/" +
                    std::to_string(PRA.GROEP.value()) + "/" + PRA.PRIJS.value().to_string() + "/" +
                    PRA.KORTING.value().to_string());
    return out;
  };
  std::unique_ptr<ImportKind> x = import_kind("X");
  EXPECT_EQ(x->pre_check({.relation = 500})->message, "U heeft een ongeldige klant opgegeven.");
  const ImportOptions customer{.currency = "EUR", .relation = 300};
  // The first line gives both an article and group 5, and the group is stored as 0. The second has
  // a discount but no price, so it gets no currency, and its empty currency sorts it ahead of the
  // EUR row.
  RunReport r = run(*x, customer, "Artikel;Groep;Prijs;Korting\nA1;5;9,95;\n;2;;10\n");
  EXPECT_EQ(r.added, 2U);
  EXPECT_EQ(agreements(), (std::vector<std::string>{"300///2/0.00/10.00", "300/EUR/A1/0/9.95/0.00"}));
  // Only the agreement on A1 is replaced. The one on group 2 is not in this file and has to stay,
  // since removing old agreements was not asked for.
  r = run(*x, customer, "Artikel;Prijs\nA1;8,50\n");
  EXPECT_EQ(r.changed, 1U);
  EXPECT_EQ(agreements(), (std::vector<std::string>{"300///2/0.00/10.00", "300/EUR/A1/0/8.50/0.00"}));
  ImportOptions fresh = customer;
  fresh.remove_old = 1;
  // The file has no lines at all, so what empties the table can only be the option to remove the
  // old agreements first.
  r = run(*x, fresh, "Artikel;Prijs\n");
  EXPECT_EQ(r.stored(), 0U);
  EXPECT_TRUE(agreements().empty());

  REL.clear();
  REL.NUMMER = 600;
  REL.SOORT = "C";
  REL.NAAM = "Leverancier Zes";
  REL.GROEP = 1;
  REL.LAND = "NL";
  seed(*Access::RELATIE);
  VAL.clear();
  VAL.CODE = "EUR";
  VAL.KOERS = rt::Decimal(1);
  {
    // EUR exists already, so its row is fetched and updated. At rate 1 the price proposed for the
    // warehouse equals the net purchase price, without a conversion in between.
    const rt::OpenGuard use(*Access::VALUTA);
    ASSERT_EQ(Access::VALUTA->try_fetch(VAL.CodeKey), Status::Ok);
    VAL.KOERS = rt::Decimal(1);
    VAL.AFRONDING = ovlogic::testing::dec("0.01");
    ASSERT_EQ(Access::VALUTA->try_update(), Status::Ok);
  }
  // The list names articles by the supplier's order code, and this row is what ties B-1 to article
  // A1. Its price and discount differ from the file's, so that the check can tell what was merged
  // from what was kept.
  PRI.clear();
  PRI.ARTIKEL = "A1";
  PRI.RELATIE = 600;
  PRI.VALUTA = "EUR";
  PRI.BESTELCODE = "B-1";
  PRI.PRIJS = ovlogic::testing::dec("5");
  PRI.KORTING = ovlogic::testing::dec("20");
  PRI.STAFFELS = "G";
  seed(*Access::PRIJSINKOOP);
  std::unique_ptr<ImportKind> l = import_kind("L");
  const ImportOptions list{.currency = "EUR", .weight_unit = "G", .supplier = 600, .warehouse_price = 1};
  // B-1 leads to A1 and changes it. ONBEKEND belongs to no purchase row of supplier 600 and is
  // passed over. The weight of 2500 is in grams because of the "G" in the options, and is expected
  // back as 2.5.
  r = run(*l, list, "Bestelcode;Inkoopprijs;Verkoopprijs;Gewicht\nB-1;6,00;9,00;2500\nONBEKEND;1;;\n");
  ASSERT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.changed, 1U);
  EXPECT_EQ(r.passed, 1U);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"Vergeet u niet de nieuwe magazijnprijs te activeren."}));
  // The price follows the list. The list has no discount column, so the stored 20 remains, and it
  // is that discount which brings the warehouse price to 4.80.
  EXPECT_EQ(row_of(*Access::PRIJSINKOOP, [] { PRI.RELATIE = 600; PRI.ARTIKEL = "A1"; PRI.VALUTA = "EUR"; }, PRI.RelatieKey,
                   [] { return PRI.PRIJS.value().to_string() + "/" + PRI.KORTING.value().to_string(); }),
            "6.00/20.00");
  // There was no sales row for A1 in EUR before, so this one can only have been made by the list.
  EXPECT_EQ(row_of(*Access::PRIJSVERKOOP, [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; }, PRV.ArtikelKey,
                   [] { return PRV.PRIJS.value().to_string(); }),
            "9.00");
  // 6,00 less 20%.
  EXPECT_EQ(row_of(*Access::ARTIKEL, [] { ART.CODE = "A1"; }, ART.CodeKey,
                   [] { return ART.GEWICHT.value().to_string() + "/" + ART.MUTATIEPRIJS.value().to_string(); }),
            "2.500000/4.80");
}

// Sales and purchase price lists: a merge replaces what the line gives and clears the breaks of
// a line without a mode, a replace stores the line as it is, the floor price of a sales row is
// cleared, -1 clears a purchase discount, an order code the supplier lacks is passed over, and
// the warehouse price proposed from the net price falls back on the supplier's discount.
TEST_P(ImportKinds, SalesAndPurchasePriceLists) {
  if (IsSkipped()) return;
  REL.clear();
  REL.NUMMER = 600;
  REL.SOORT = "C";
  REL.NAAM = "Leverancier Zes";
  REL.GROEP = 1;
  REL.LAND = "NL";
  // The fallback discount. It has to differ from 0 and from the discounts in the files, or the
  // proposed prices would not show where the discount came from.
  REL.KORTING = ovlogic::testing::dec("25");
  seed(*Access::RELATIE);
  // The stored row has a value in each field that a merge may keep, replace or clear: a discount,
  // a floor price and one quantity break at 10 pieces.
  PRV.clear();
  PRV.ARTIKEL = "A1";
  PRV.VALUTA = "EUR";
  PRV.PRIJS = ovlogic::testing::dec("10");
  PRV.KORTING = ovlogic::testing::dec("5");
  PRV.BODEMPRIJS = ovlogic::testing::dec("7");
  PRV.STAFFELS = "P";
  PRV.STAFFEL2 = 10;
  PRV.PRIJS2 = ovlogic::testing::dec("9");
  seed(*Access::PRIJSVERKOOP);
  const auto run = [](const char* code, const ImportOptions& o, const char* file) {
    std::unique_ptr<ImportKind> kind = import_kind(code);
    rt::DelimitedSource header(file, {});
    rt::SourceRow row;
    EXPECT_TRUE(header.next(row));
    const std::vector<std::size_t> links = auto_links(*kind, source_names(row.cells));
    const auto refused = kind->pre_check(o);
    EXPECT_FALSE(refused.has_value()) << refused->message;
    rt::DelimitedSource rows(file, {});
    RunReport r = run_import(*kind, o, rows, links, RunMode::Store);
    EXPECT_FALSE(r.failed) << r.failure.reason;
    return r;
  };
  const auto sales = [] {
    return row_of(*Access::PRIJSVERKOOP, [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; }, PRV.ArtikelKey, [] {
      return PRV.PRIJS.value().to_string() + "/" + PRV.KORTING.value().to_string() + "/" + PRV.STAFFELS.str() + "/" +
             std::to_string(PRV.STAFFEL2.value()) + "/" + PRV.BODEMPRIJS.value().to_string();
    });
  };
  // The price is replaced and the discount of 5 is kept. The line names no break mode, so "P"
  // becomes "G" and the break at 10 goes to 0, and the floor price is cleared. Article ZZ does not
  // exist and must not add to the count.
  EXPECT_EQ(run("PRV", {.currency = "EUR"}, "Artikelcode;Prijs\nA1;12,00\nZZ;1,00\n").changed, 1U);
  EXPECT_EQ(sales(), "12.00/5.00/G/0/0.00");
  // A price of 0 does not replace the stored 12.00 in a merge, yet the line still counts as
  // changed.
  EXPECT_EQ(run("PRV", {.currency = "EUR"}, "Artikelcode;Prijs\nA1;0\n").changed, 1U);
  EXPECT_EQ(sales(), "12.00/5.00/G/0/0.00");
  // Replacing stores the line and nothing else, so the discount of 5 that survived both merges is
  // now 0.
  EXPECT_EQ(run("PRV", {.currency = "EUR", .replace_prices = 1}, "Artikelcode;Prijs;Staffels;Aantal staffel 2\nA1;11,00;K;20\n").changed,
            1U);
  EXPECT_EQ(sales(), "11.00/0.00/K/20/0.00");

  const auto purchase = [] {
    return row_of(*Access::PRIJSINKOOP, [] { PRI.RELATIE = 600; PRI.ARTIKEL = "A1"; PRI.VALUTA = "EUR"; }, PRI.RelatieKey,
                  [] { return PRI.PRIJS.value().to_string() + "/" + PRI.KORTING.value().to_string() + "/" + PRI.BESTELCODE.str(); });
  };
  const auto proposed = [] {
    return row_of(*Access::ARTIKEL, [] { ART.CODE = "A1"; }, ART.CodeKey, [] { return ART.MUTATIEPRIJS.value().to_string(); });
  };
  const ImportOptions own{.currency = "EUR", .supplier = 600, .warehouse_price = 1};
  RunReport r = run("PRI", own, "Artikelcode;Prijs;Korting;Bestelcode\nA1;10,00;;B-1\n");
  EXPECT_EQ(r.added, 1U);
  EXPECT_EQ(purchase(), "10.00/0.00/B-1");
  // No discount of its own and no agreement: the supplier's 25%.
  EXPECT_EQ(proposed(), "7.50");
  EXPECT_EQ(r.notes, (std::vector<std::string>{
                         "U moet de functie \"Muteren magazijnprijzen\" uitvoeren om de nieuwe magazijnprijzen te activeren."}));
  // The price of 10.00 stays and the supplier's 25% applies again, since -1 clears the discount of
  // the row itself. With an order ratio of 4 the proposal is 7.50 / 4 = 1.875, rounded to 1.88.
  r = run("PRI", own, "Artikelcode;Bestelverhouding;Korting\nA1;4;-1\n");
  EXPECT_EQ(r.changed, 1U);
  EXPECT_EQ(proposed(), "1.88");
  ImportOptions by_order_code = own;
  // From here the lines name the supplier's order code and no article. B-1 was stored by the first
  // purchase file of this test, so these calls cannot be put in another order.
  by_order_code.supplier_code = 1;
  by_order_code.warehouse_price = 0;
  r = run("PRI", by_order_code, "Bestelcode;Prijs;Korting\nB-1;20,00;10\nB-9;5,00;\n");
  EXPECT_EQ(r.changed, 1U);
  EXPECT_EQ(r.passed, 1U);
  EXPECT_EQ(purchase(), "20.00/10.00/B-1");
}

// The relations with a bank number and no IBAN go out to a sheet that the desktop opens; the
// sheet, filled in, comes back through "IBAN" as it is, an .xlsx.
TEST_P(ImportKinds, BankNumbersGoOutToASheetAndComeBackThroughTheIbanImport) {
  if (IsSkipped()) return;
  // Inserts the relation when it is new and updates it otherwise. Customer 300 from SetUp thus
  // keeps its name, while 301 and 302 get just enough fields to be stored.
  const auto bank = [](std::int32_t number, const char* account, const char* iban) {
    const rt::OpenGuard use(*Access::RELATIE);
    REL.clear();
    REL.NUMMER = number;
    const bool there = Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
    if (!there) {
      REL.clear();
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.LAND = "NL";
      REL.NAAM = "Relatie " + std::to_string(number);
    }
    REL.BANK = account;
    REL.IBAN = iban;
    ASSERT_EQ(there ? Access::RELATIE->try_update() : Access::RELATIE->try_insert(), Status::Ok);
  };
  const auto export_sheet = [] {
    // The recording opener takes the place of the desktop: it notes the path of the sheet and
    // starts no program. The previous opener is put back afterwards so that other tests are not
    // affected.
    auto opener = std::make_shared<ovtest::RecordingOpener>();
    auto previous = rt::office::set_document_opener(opener);
    rt::ui::testing::Driver driver;
    // The export runs as a program of its own under the driver, so it sets up its table managers
    // before the call and takes them down after it.
    auto r = driver.start("ProcessBankNummers", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ProcessBankNummers();
      ovbase::kill_thread_managers();
      return 0;
    });
    EXPECT_EQ(r.result(), 0);
    rt::office::set_document_opener(previous);
    return opener->opened();
  };
  // Nobody qualifies yet (the world's relations have neither): no sheet.
  EXPECT_TRUE(export_sheet().empty());
  // Relations 300 and 301 qualify. Relation 302 has a bank number too, but already has an IBAN,
  // and must not appear in the sheet.
  bank(300, "417164300", "");
  bank(301, "123456789", "");
  bank(302, "987654321", "NL91ABNA0417164300");  // has an IBAN already
  const std::vector<std::filesystem::path> opened = export_sheet();
  ASSERT_EQ(opened.size(), 1U);
  const std::unique_ptr<rt::TableSource> sheet = rt::office::xlsx_source(opened[0]);
  const std::vector<rt::SourceRow> rows = rt::all_rows(*sheet);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"Relatie", "Banknummer", "IBAN", "BIC"}));
  // Two cells, not four: the reader does not return the empty IBAN and BIC cells at the end of a
  // row.
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"300", "417164300"}));
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"301", "123456789"}));

  // Filled in outside and saved as it was: an .xlsx again.
  rt::office::Workbook filled;
  rt::office::Sheet& s = filled.add_sheet("Blad1");
  // The rows read are counted from 0 and the cells of the sheet from 1. Row 1 is therefore the
  // header, row 2 relation 300 and row 3 relation 301.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
      s.set_text(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r].cells[c]);
  s.set_text(2, 3, "NL91ABNA0417164300");
  s.set_text(2, 4, "ABNANL2A");
  s.set_text(3, 3, "NL12 ONGELDIG");
  const std::filesystem::path back = folder_ / "banknummers.xlsx";
  ASSERT_TRUE(filled.save(back));
  std::unique_ptr<ImportKind> iban = import_kind("IBAN");
  const std::unique_ptr<rt::TableSource> header = rt::office::xlsx_source(back);
  rt::SourceRow first;
  ASSERT_TRUE(header->next(first));
  std::vector<std::size_t> links = auto_links(*iban, source_names(first.cells));
  // The export heads its first column "Relatie", while the import calls that target
  // "Relatienummer". The names do not match, so the first link is 0 and has to be set by hand; the
  // other three are found.
  EXPECT_EQ(links, (std::vector<std::size_t>{0, 2, 3, 4}));
  links[0] = 1;  // "Relatie" by hand
  const std::unique_ptr<rt::TableSource> data = rt::office::xlsx_source(back);
  const RunReport r = run_import(*iban, {}, *data, links, RunMode::Store);
  ASSERT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.changed, 1U);
  ASSERT_EQ(r.refused.size(), 1U);
  EXPECT_EQ(r.refused[0].reason, "Geen of ongeldig IBAN voor relatie Relatie 301");
  // Besides the new IBAN and BIC this checks that the bank number is still the one stored before,
  // since the import only compares it.
  EXPECT_EQ(row_of(*Access::RELATIE, [] { REL.NUMMER = 300; }, REL.NummerKey,
                   [] { return REL.IBAN.str() + "/" + REL.BIC.str() + "/" + REL.BANK.str(); }),
            "NL91ABNA0417164300/ABNANL2A/417164300");
}

// Random relations written as a CSV (quoted where a cell needs it, Dutch amounts) and as an
// .xlsx, each imported into an administration without relations, come back as they were.
TEST_P(ImportKinds, RandomRelationsComeBackFromACsvAndAWorkbookAsTheyWere) {
  if (IsSkipped()) return;
  std::mt19937 draw(ovtest::test_seed(120));
  const auto pick = [&draw](std::initializer_list<const char*> from) {
    // Both bounds of the distribution are included, hence the size less one.
    return std::string(from.begin()[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(draw)]);
  };
  struct Relation {
    std::int32_t number;
    std::string name, address, postcode, place, phone, limit;
  };
  std::vector<Relation> relations;
  for (std::int32_t n = 0; n < 40; ++n) {
    // The semicolon and the double quotes are there to force quoting in the CSV, and the accented
    // letter to test the encoding in both formats. The numbers start at 2000, clear of the
    // relation that SetUp stores.
    const std::string name = pick({"Bakkerij", "Hoeve", "Caf\xC3\xA9", "Smit; Zonen", "\"De Eik\"", "Van Dijk"}) + " " +
                             std::to_string(draw() % 1000);
    // The cents are drawn from 10 to 99, so the limit always has two digits after the comma. A
    // limit like "12,5" would come back from the store as "12,50" and fail the comparison without
    // anything being wrong.
    relations.push_back({2000 + n, name, pick({"Dorpsstraat 1", "Kerkweg 12a", "Postbus 5"}),
                         std::to_string(1000 + draw() % 9000) + " " + pick({"AB", "ZZ", "KL"}),
                         pick({"Assen", "Emmen", "'s-Hertogenbosch"}), std::to_string(draw() % 100000000),
                         std::to_string(draw() % 100000) + "," + std::to_string(10 + draw() % 90)});
  }
  const char* header[] = {"Nummer", "Naam", "Bezoekadres", "Postcode", "Plaats", "Telefoon", "Kredietlimiet"};
  // The order of these cells must match `header`. The CSV, the workbook and the expected texts are
  // all made from this list.
  const auto cells = [](const Relation& r) {
    return std::vector<std::string>{std::to_string(r.number), r.name, r.address, r.postcode, r.place, r.phone, r.limit};
  };
  std::string csv;
  for (const char* h : header) csv += std::string(csv.empty() ? "" : ";") + h;
  csv += "\r\n";
  for (const Relation& r : relations) {
    std::string line;
    for (const std::string& cell : cells(r)) {
      std::string quoted = cell;
      // A cell with a separator or a quote is put in quotes and its own quotes are doubled: "De
      // Eik" 12, quotes included, is written as """De Eik"" 12".
      if (cell.find_first_of(";\"") != std::string::npos) {
        quoted = "\"";
        for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        quoted += "\"";
      }
      // An empty `line` is taken to mean that this is the first cell. That holds because the first
      // cell is the relation number, which is never empty.
      line += (line.empty() ? "" : ";") + quoted;
    }
    csv += line + "\r\n";
  }
  rt::office::Workbook book;
  rt::office::Sheet& sheet = book.add_sheet("Relaties");
  for (int c = 0; c < 7; ++c) sheet.set_text(1, c + 1, header[c]);
  for (std::size_t r = 0; r < relations.size(); ++r) {
    const std::vector<std::string> row = cells(relations[r]);
    // Sheet rows count from 1 and the header takes the first, so relation 0 goes to row 2.
    const int at = static_cast<int>(r) + 2;
    sheet.set_number(at, 1, rt::Decimal(relations[r].number));
    for (int c = 1; c < 6; ++c) sheet.set_text(at, c + 1, row[static_cast<std::size_t>(c)]);
    std::string limit = relations[r].limit;
    // The number and the limit go into the sheet as real numbers, not as text, so the import meets
    // another cell type here than in the CSV. The parser wants a dot, so the Dutch comma is
    // replaced first.
    std::replace(limit.begin(), limit.end(), ',', '.');
    sheet.set_number(at, 7, *rt::Decimal::parse(limit));
  }
  const std::filesystem::path workbook = folder_ / "relaties.xlsx";
  ASSERT_TRUE(book.save(workbook));

  const auto stored = [&] {
    std::vector<std::string> out;
    for (const Relation& r : relations)
      out.push_back(row_of(*Access::RELATIE, [&r] { REL.NUMMER = r.number; }, REL.NummerKey, [] {
        // Turned back to a comma, so that the stored amount can be compared with the text it was
        // drawn as.
        std::string limit = REL.KREDIETLIMIET.value().to_string();
        std::replace(limit.begin(), limit.end(), '.', ',');
        return std::to_string(REL.NUMMER.value()) + "|" + REL.NAAM.str() + "|" + REL.ADRES.str() + "|" +
               REL.POSTCODE.str() + "|" + REL.PLAATS.str() + "|" + REL.TELEFOON.str() + "|" + limit;
      }));
    return out;
  };
  std::vector<std::string> originals;
  for (const Relation& r : relations) {
    std::string joined;
    for (const std::string& c : cells(r)) joined += (joined.empty() ? "" : "|") + c;
    originals.push_back(joined);
  }
  std::unique_ptr<ImportKind> kind = import_kind("D");
  const auto links = [&](rt::TableSource& source) {
    rt::SourceRow row;
    EXPECT_TRUE(source.next(row));
    return auto_links(*kind, source_names(row.cells));
  };
  // Automatic numbering is off because the relations are looked up by the numbers in the file. The
  // file has no group column, so the group comes from here and is the one SetUp made.
  const ImportOptions options{.auto_number = 0, .auto_group = 1, .group = 1};
  for (const bool from_sheet : {false, true}) {
    SCOPED_TRACE(from_sheet ? "xlsx" : "csv");
    {
      // An administration without these relations.
      const rt::OpenGuard use(*Access::RELATIE);
      // In the second pass the relations of the first are still there. Unless they are deleted,
      // the workbook would not add them, and values left by the CSV could hide a fault in reading
      // it.
      for (const Relation& r : relations) {
        REL.clear();
        REL.NUMMER = r.number;
        if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
          ASSERT_EQ(Access::RELATIE->try_delete_record(), Status::Ok);
        }
      }
    }
    std::unique_ptr<rt::TableSource> header_source, rows;
    if (from_sheet) {
      header_source = rt::office::xlsx_source(workbook);
      rows = rt::office::xlsx_source(workbook);
    } else {
      header_source = std::make_unique<rt::DelimitedSource>(csv, rt::Delimited{});
      rows = std::make_unique<rt::DelimitedSource>(csv, rt::Delimited{});
    }
    const RunReport r = run_import(*kind, options, *rows, links(*header_source), RunMode::Store);
    ASSERT_FALSE(r.failed) << r.failure.reason;
    // All lines must be added, which also shows that the deletion before the run did its work.
    EXPECT_EQ(r.added, relations.size());
    EXPECT_EQ(stored(), originals);
  }
}

// Images and datasheets linked by name: the file of the code (and suffix) in the folder, found
// whatever its case; a stored name of the same file kept; with the reset a stored name found
// nowhere emptied; an article whose links stay as they were is not written.
TEST_P(ImportKinds, ImagesAndDatasheetsAreLinkedByTheirNames) {
  if (IsSkipped()) return;
  const std::filesystem::path images = folder_ / "afbeeldingen", sheets = folder_ / "datasheets";
  std::filesystem::create_directories(images);
  std::filesystem::create_directories(sheets);
  // Upper and lower case are mixed on purpose: AB12.JPG has to be found when "jpg" is asked for.
  for (const auto& file : {images / "AB12.JPG", images / "AB12_2.jpg", images / "EF56.jpg", images / "bewaard.jpg",
                           sheets / "AB12.pdf"})
    std::ofstream(file) << "x";
  // Four situations: no name stored, a name that exists nowhere, a name that differs from the file
  // only in case, and an existing file that is not named after the article.
  for (const auto& [code, stored] : std::initializer_list<std::pair<const char*, const char*>>{
           {"AB12", ""}, {"CD34", "oud.jpg"}, {"EF56", "ef56.JPG"}, {"GH78", "bewaard.jpg"}}) {
    ART.clear();
    ART.CODE = code;
    ART.GROEP = 2;
    ART.AFBEELDING1 = stored;
    seed(*Access::ARTIKEL);
  }
  const std::string was_images = GLO::MAPAFBEELDING.get(), was_sheets = GLO::MAPDATASHEET.get();
  GLO::MAPAFBEELDING = images.string();
  GLO::MAPDATASHEET = sheets.string();
  // Puts both folder settings back when the test ends, because they are globals.
  struct Back {
    std::string images, sheets;
    ~Back() {
      GLO::MAPAFBEELDING = images;
      GLO::MAPDATASHEET = sheets;
    }
  } back{was_images, was_sheets};
  rt::ui::testing::Driver driver;
  auto r = driver.start("ProcessAfbeeldingenKoppelen", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    ProcessAfbeeldingenKoppelen(1, "", 1, "_2", 0, "", "jpg", 1, "", 1);
    ovbase::kill_thread_managers();
    return 0;
  });
  EXPECT_EQ(r.result(), 0);
  const auto links = [](const char* code) {
    return row_of(*Access::ARTIKEL, [code] { ART.CODE = code; }, ART.CodeKey,
                  [] { return ART.AFBEELDING1.str() + "|" + ART.AFBEELDING2.str() + "|" + ART.DATASHEET.str(); });
  };
  // A new link takes the name as it is spelled in the folder, capitals of the extension included.
  EXPECT_EQ(links("AB12"), "AB12.JPG|AB12_2.jpg|AB12.pdf");
  EXPECT_EQ(links("CD34"), "||");
  // The stored spelling stays, although the file in the folder is called EF56.jpg: both mean the
  // same file, so there is nothing to replace.
  EXPECT_EQ(links("EF56"), "ef56.JPG||");
  // No file is named after GH78, but the stored name does exist in the folder, so the reset leaves
  // it alone.
  EXPECT_EQ(links("GH78"), "bewaard.jpg||");
  // Without the reset a missing file's name stays.
  const FolderFiles folder(images);
  // No value means that the stored name is to be left as it is; an empty string, as on the next
  // line, means that it has to be emptied. The two must not be confused.
  EXPECT_EQ(linked_name(folder, "CD34", "jpg", "oud.jpg", false), std::nullopt);
  EXPECT_EQ(linked_name(folder, "CD34", "jpg", "oud.jpg", true), std::optional<std::string>(""));
}

// Each write of an article import and of an opening balance fails in turn: nothing of the file
// is kept, and the failure names the line it came on (0 for the entry written after the last).
TEST_P(ImportKinds, AStoreThatFailsAnyWriteOfArticlesOrTheOpeningBalanceKeepsNothing) {
  if (IsSkipped()) return;
  DGB.clear();
  DGB.NUMMER = 90;
  DGB.SOORT = "O";
  seed(*Access::DAGBOEK);
  for (const std::int32_t account : {1000, 1600, 9999}) {
    SCH.clear();
    SCH.NUMMER = account;
    SCH.SOORT = "B";
    seed(*Access::SCHEMA);
  }
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "9999"), 0);
  const std::int16_t was = GLO::BOEKJAAR.exchange(2026);
  struct Back {
    std::int16_t year;
    ~Back() { GLO::BOEKJAAR = year; }
  } back{was};
  struct Case {
    const char* kind;
    ImportOptions options;
    const char* file;
    std::vector<std::size_t> lines;  // that write
  };
  const Case cases[] = {
      {"A", {.currency = "", .group = 2},
       "Artikelcode;Omschrijving;Voorraad (j/n);Magazijnlocatie;Bruto verkoopprijs\n"
       "N1;Nieuw;j;R1;12,50\nA1;Bestaand;;;3,00\n",
       {2, 3}},
      {"B", {.description = "Openingsbalans", .date = rt::make_date(2026, 1, 1), .journal = 90},
       "Grootboekrekening;Bedrag\n1000;100,00\n1600;-90,00\n", {0}},
  };
  const std::vector<rt::FileManager*> held{Access::REGEL,    Access::VERKOOPORDER, Access::INKOOPORDER,
                                          Access::REPARATIE, Access::VOORRAAD,     Access::VOORRAADSUB};
  const auto everything = [] {
    return ovlogic::testing::tables_text({Access::ARTIKEL, Access::PRIJSVERKOOP, Access::VOORRAAD, Access::DAGBOEKJOURNAAL,
                                          Access::GROOTBOEKJOURNAAL});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Taken again for each case, because the last round of the case before it succeeds and leaves
    // its rows in the tables.
    const std::string before = everything();
    std::set<std::size_t> named;
    // Each round lets a later write fail, until a round ends without the failure having come up.
    // At that point each write of the import has failed once, without the test having to know how
    // many there are.
    for (int at = 1;; ++at) {
      SCOPED_TRACE(at);
      // Stops the loop if the import never gets through, which would otherwise keep it running
      // forever.
      ASSERT_LT(at, 40);
      // A new kind for each round, so that nothing a failed run left in its strings or other state
      // can reach the next one.
      std::unique_ptr<ImportKind> kind = import_kind(c.kind);
      rt::DelimitedSource header(c.file, {});
      rt::SourceRow row;
      ASSERT_TRUE(header.next(row));
      const std::vector<std::size_t> links = auto_links(*kind, source_names(row.cells));
      auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use_store(failing, held);
      failing->fail_at(at);
      rt::DelimitedSource rows(c.file, {});
      const RunReport r = run_import(*kind, c.options, rows, links, RunMode::Store);
      // The real store goes back before anything is checked, so the tables are read without the
      // failing one in between.
      use_store(store_, held);
      // The chosen write was never reached, so this run had to succeed in full.
      if (!failing->failed()) {
        EXPECT_FALSE(r.failed) << r.failure.reason;
        break;
      }
      EXPECT_TRUE(r.failed);
      EXPECT_EQ(r.stored(), 0U);
      named.insert(r.failure.line);
      // Comparing the text of all five tables shows that the writes made before the failing one
      // have been undone as well.
      EXPECT_EQ(everything(), before);
    }
    for (const std::size_t line : c.lines) EXPECT_TRUE(named.contains(line)) << line;
  }
}

// Runs each test twice, on SQLite for false and on PostgreSQL for true, and puts the name of the
// store in the name of the test.
INSTANTIATE_TEST_SUITE_P(Drivers, ImportKinds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovadmin::imports
