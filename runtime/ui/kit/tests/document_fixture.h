/*
 * Gives tests a two-table document: its declaration for the document form, and helpers to fill,
 * run and read it. register_document_tables adds the definitions to the dictionary, seed_document
 * writes the starting rows, UpdateDocument runs the form, and stored returns the rows as text to
 * compare. The last three each make their own Tables, so they share the store but no record
 * buffer. The declaration works through lambdas over one Tables and one Totals, which must both
 * outlive it.
 */
#pragma once
// The kit's own small document for the tests of documents: a header with a status and a
// 21-column line grid whose columns, titles and colours follow the status, with a totals panel.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/kit/document.h"

namespace rt::ui::document_testing {

// The header row. Its NUMMER is what the lines carry in DOC, and its STATUS picks the look of the
// grid.
struct DOCKOP : Table<DOCKOP> {
  static TableInfo info() {
    TableInfo i;
    i.label = "DOCKOP";
    i.prefix = "DKP";
    i.display_name = "Documenten";
    i.file_name = [] { return std::string("\\001\\DOK001"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> STATUS{this, "STATUS"};  // O offerte, L levering
  Str<20> KLANT{this, "KLANT"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::AUTO};
};

struct DOCREG : Table<DOCREG> {
  static TableInfo info() {
    TableInfo i;
    i.label = "DOCREG";
    i.prefix = "DRG";
    i.display_name = "Documentregels";
    i.file_name = [] { return std::string("\\001\\DOK002"); };
    // Bounds the quantity at 0 and 999, which gives the tests a value, such as 1000, that breaks a
    // field's rule rather than a key.
    ValidationRule aantal;
    aantal.field = "AANTAL";
    aantal.kind = RuleKind::Range;
    aantal.low = Decimal(0);
    aantal.high = Decimal(999);
    aantal.field_text = "Aantal";
    i.rules = {aantal};
    return i;
  }
  Long DOC{this, "DOC"};
  Short VOLG{this, "VOLG"};
  Str<10> ARTIKEL{this, "ARTIKEL"};
  Str<30> OMSCHR{this, "OMSCHR"};
  Long AANTAL{this, "AANTAL"};
  Long GELEVERD{this, "GELEVERD"};
  Dec<9, 2> PRIJS{this, "PRIJS"};
  Key VolgKey{this, "VolgKey", {DOC, VOLG}, key::PRIMARY};
  // An article once per document: what makes a line's write fail in the tests.
  Key ArtikelKey{this, "ArtikelKey", {DOC, ARTIKEL}, key::NOCASE};
};

struct Tables {
  // The order is needed: members are built from top to bottom, the file managers take the records,
  // and the relation managers take the file managers.
  DOCKOP DKP;
  DOCREG DRG;
  FileManager dkp{DKP}, drg{DRG};
  RelationManager dkp_r{dkp}, drg_r{drg};
};

// The lowest byte is red and the highest blue, so 0x0000FF is full red, and 0xC0C0FF is full red
// lightened by equal green and blue.
inline constexpr Colour red = 0x0000FF;
inline constexpr Colour pink = 0xC0C0FF;

// The 21 columns an order line shows, most of them computed from the few fields of the table.
inline std::vector<GridColumn> columns(Tables& t) {
  // The lambdas below hold this record by reference and compute from whatever row is in its buffer
  // when they are called, so `t` must outlive the columns.
  DOCREG& r = t.DRG;
  // What is still to be delivered: the seeded PEER line has 4 ordered and 1 delivered, which gives
  // 3 and a pink cell; APPEL has 10 and 10, which gives 0 and no colour.
  auto open = [&r] { return r.AANTAL.get_int() - r.GELEVERD.get_int(); };
  auto amount = [&r] { return r.PRIJS.value() * Decimal(r.AANTAL.get_int()); };
  // Both helpers copy `f` into the function they return. A reference would dangle, as `open` and
  // `amount` are locals of this function.
  auto text = [](auto f) { return [f] { return f().to_string(); }; };
  auto number = [](auto f) { return [f] { return std::to_string(f()); }; };
  return {
      {.name = "Volg", .title = "Nr", .field = &r.VOLG, .width = 16},
      {.name = "Artikel", .title = "Artikel", .field = &r.ARTIKEL, .width = 40, .editable = true},
      {.name = "Omschrijving", .title = "Omschrijving", .field = &r.OMSCHR,
       .second_line = [&r] { return "Artikel " + std::string(r.ARTIKEL.get_text()); }, .width = 90, .editable = true},
      {.name = "Aantal", .title = "Aantal", .field = &r.AANTAL, .width = 30, .align = Align::Right, .editable = true},
      {.name = "Prijs", .title = "Prijs", .field = &r.PRIJS, .width = 40, .picture = "@n10.2", .align = Align::Right, .editable = true},
      {.name = "Bedrag", .title = "Bedrag", .value = text(amount), .width = 44, .align = Align::Right},
      {.name = "Geleverd", .title = "Geleverd", .field = &r.GELEVERD, .width = 30, .align = Align::Right},
      {.name = "Open", .title = "Open", .value = number(open), .width = 30, .align = Align::Right,
       .colours = [open] { return open() > 0 ? Colours{.background = pink} : Colours{}; }},
      {.name = "Eenheid", .title = "Eenheid", .value = [] { return std::string("st"); }, .width = 24},
      {.name = "Btw", .title = "Btw", .value = [] { return std::string("H"); }, .width = 16},
      {.name = "Korting", .title = "Korting", .value = [] { return std::string("0"); }, .width = 24},
      {.name = "Netto", .title = "Netto", .value = text(amount), .width = 44},
      {.name = "Magazijn", .title = "Magazijn", .value = [] { return std::string("1"); }, .width = 24},
      {.name = "Locatie", .title = "Locatie", .value = [] { return std::string(); }, .width = 30},
      {.name = "Partij", .title = "Partij", .value = [] { return std::string(); }, .width = 30},
      {.name = "Gewicht", .title = "Gewicht", .value = [] { return std::string("0"); }, .width = 30},
      {.name = "Volume", .title = "Volume", .value = [] { return std::string("0"); }, .width = 30},
      {.name = "Leverdatum", .title = "Leverdatum", .value = [] { return std::string(); }, .width = 40},
      {.name = "Kostprijs", .title = "Kostprijs", .value = [] { return std::string("0"); }, .width = 40},
      {.name = "Marge", .title = "Marge", .value = text(amount), .width = 40},
      {.name = "Opmerking", .title = "Opmerking", .value = [] { return std::string(); }, .width = 60},
  };
}

// What the test's document keeps besides its tables: the totals panel's figures.
struct Totals {
  // The totals panel is bound to these three members, so the object must stay in place while the
  // document runs.
  Decimal amount;
  int lines = 0;
  std::string mark;  // a tick up to two lines, a cross above
};

// Everything here refers to the caller's `t` and `totals` and copies neither, so declare both
// before the result.
inline DocumentDecl document(Tables& t, Totals& totals) {
  DocumentDecl d;
  d.header.procedure = "UpdateDocument";
  d.header.access = &t.dkp;
  d.header.relate = &t.dkp_r;
  d.header.captions = {"Document raadplegen", "Document toevoegen", "Document wijzigen"};
  d.header.tabs = {{.text = "Algemeen",
                    .fields = {{.prompt = "Klant:", .field = &t.DKP.KLANT}, {.prompt = "Status:", .field = &t.DKP.STATUS}}},
                   {.text = "Regels"}};
  // The mode is the header's STATUS, read anew at each call. In "O" the columns Geleverd and Open
  // are hidden; in "L" Prijs is titled "Verkoopprijs" and goes from width 40 to 50. A row in "L"
  // turns red while less is delivered than ordered.
  d.grid = {.tab = "Regels", .lines = &t.drg, .relate = &t.drg_r, .key = &t.DRG.VolgKey,
            .header_fields = {&t.DKP.NUMMER}, .columns = columns(t),
            .looks = {{.mode = "O", .column = "Geleverd", .shown = false},
                      {.mode = "O", .column = "Open", .shown = false},
                      {.mode = "L", .column = "Prijs", .title = "Verkoopprijs", .width = 50}},
            .mode = [&t] { return std::string(t.DKP.STATUS.get_text()); },
            .row_colours = [&t] {
              return t.DKP.STATUS.get_text() == "L" && t.DRG.GELEVERD.get_int() < t.DRG.AANTAL.get_int()
                         ? Colours{.text = red} : Colours{};
            },
            .prime = [&t] { t.DRG.OMSCHR = "Nieuw"; }};
  d.totals = {{.name = "?Totaal", .prompt = "Totaal:", .value = bind(totals.amount), .picture = "@n12.2"},
              {.name = "?AantalRegels", .prompt = "Regels:", .value = bind(totals.lines), .picture = "@n3"},
              {.name = "?Teken", .value = bind(totals.mark), .image = true}};
  d.refill = [&t, &totals](const DocumentLines& lines) {
    // Starts again from zero, since each refill walks all the lines it is given; without this a
    // second refill would add them twice. Assigning in place keeps the panel's bindings valid.
    totals = {};
    lines.for_each([&] {
      // for_each puts each line in t.DRG in turn. The seeded lines give 10 x 2.50 + 4 x 2.50 =
      // 35.00.
      totals.amount += t.DRG.PRIJS.value() * Decimal(t.DRG.AANTAL.get_int());
      ++totals.lines;
    });
    // The two seeded lines still get the tick; a third one brings the cross.
    totals.mark = totals.lines <= 2 ? "Icons\\tick.ico" : "Icons\\cross.ico";
  };
  return d;
}

// What the store holds: "number|status|klant" per document, then "number|volg|artikel|aantal"
// per line.
inline std::vector<std::string> stored() {
  Tables t;
  const OpenGuard open({t.dkp, t.drg});
  std::vector<std::string> out;
  // Reading by key fixes the order of the result, whatever order the rows were written in. After
  // seed_document it is "1|O|Jansen", "1|1|APPEL|10", "1|2|PEER|4".
  t.dkp.set(&t.DKP.NummerKey);
  while (t.dkp.try_next() == data::Status::Ok)
    out.push_back(std::to_string(t.DKP.NUMMER.get_int()) + "|" + std::string(t.DKP.STATUS.get_text()) + "|" +
                  std::string(t.DKP.KLANT.get_text()));
  t.drg.set(&t.DRG.VolgKey);
  // Stops at the first status other than Ok. All documents' lines come in one run, by DOC and then
  // VOLG, after the last header.
  while (t.drg.try_next() == data::Status::Ok)
    out.push_back(std::to_string(t.DRG.DOC.get_int()) + "|" + std::to_string(t.DRG.VOLG.get_int()) + "|" +
                  std::string(t.DRG.ARTIKEL.get_text()) + "|" + std::to_string(t.DRG.AANTAL.get_int()));
  return out;
}

// Once per process: the two tables in the dictionary.
inline void register_document_tables() {
  static std::once_flag once;
  // Any number of tests may call this; the definitions are added by the first call alone.
  std::call_once(once, [] {
    Dictionary::instance().add(DOCKOP::definition());
    Dictionary::instance().add(DOCREG::definition());
  });
}

// Document 1, a quotation of two lines, one of them partly delivered, in the server store.
inline void seed_document() {
  Tables t;
  const OpenGuard open({t.dkp, t.drg});
  t.DKP.NUMMER = 1;
  t.DKP.STATUS = "O";
  t.DKP.KLANT = "Jansen";
  // A fatal assertion returns from this function only, which is why it returns void; the calling
  // test goes on unless it looks for the failure itself.
  ASSERT_EQ(t.dkp.insert(), Severity::Benign);
  // Each tuple is line number, article, ordered and delivered. The article doubles as the
  // description, and both lines cost 2.50.
  for (auto [volg, artikel, aantal, geleverd] : {std::tuple{1, "APPEL", 10, 10}, {2, "PEER", 4, 1}}) {
    t.DRG.DOC = 1;
    t.DRG.VOLG = volg;
    t.DRG.ARTIKEL = artikel;
    t.DRG.OMSCHR = artikel;
    t.DRG.AANTAL = aantal;
    t.DRG.GELEVERD = geleverd;
    t.DRG.PRIJS = Decimal::parse("2.50").value();
    ASSERT_EQ(t.drg.insert(), Severity::Benign);
  }
}

// The document form on document 1 (or a new one), as a procedure of its own thread runs it.
inline Response UpdateDocument(Request request) {
  // `t` and `totals` come before `d`, which refers to both, and so outlive it.
  Tables t;
  Totals totals;
  const OpenGuard open(t.dkp);
  if (request != Request::Insert) {
    t.DKP.NUMMER = 1;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A failed fetch is recorded and the form still runs.
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
  }
  const DocumentDecl d = document(t, totals);
  return run_document(d, Call{.request = request});
}

}  // namespace rt::ui::document_testing
