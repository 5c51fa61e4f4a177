/*
 * Seeds the tables the article wizard works on, starts the wizard on a driver thread and turns the
 * stored articles and prices into text. A test calls seed() before start_wizard(), steers the
 * screens through the returned run, and reads the tables once the wizard has stored its rows. The
 * three readers share read_all, which hands each record in the buffer to a small function that
 * formats it.
 */
#include "ovpick/tests/artikel_wizard_fixture.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovpick/artikel_wizard.h"
#include "runtime/data/file_manager.h"

namespace ovpick::testing {

void ArtikelWizardTest::SetUp() {
  LookupTest::SetUp();
  // Set after the base set-up and blanked again in TearDown, so that a following test does not
  // inherit the currency.
  GLO::ADMINVALUTA = "EUR";
}

void ArtikelWizardTest::TearDown() {
  LookupTest::TearDown();
  GLO::ADMINVALUTA = "";
}

void ArtikelWizardTest::seed() {
  insert(Access::LAND, [] {
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
  });
  // Country and groups are stored ahead of the relations, which name "NL" and group 9.
  for (auto [number, name, kind] : {std::tuple{1, "Bevestiging", "A"}, std::tuple{2, "Gereedschap", "A"},
                                    std::tuple{9, "Leveranciers", "C"}})
    insert(Access::GROEP, [&] {
      GRP.NUMMER = number;
      GRP.NAAM = name;
      GRP.SOORT = kind;
    });
  struct Relation {
    int number;
    const char* name;
    const char* kind;
    const char* currency;
    const char* discount;
  };
  // The relations differ in what a price can depend on: 100 has a discount and no currency of its
  // own, 101 has a currency and no discount, and 200 is no creditor.
  for (const Relation& r : {Relation{100, "Van Dijk", "C", "", "5"}, Relation{101, "Acme", "C", "USD", "0"},
                            Relation{200, "Boer Jansen", "D", "", "0"}})
    insert(Access::RELATIE, [&] {
      REL.NUMMER = r.number;
      REL.NAAM = r.name;
      REL.SOORT = r.kind;
      REL.GROEP = 9;
      REL.LAND = "NL";
      REL.VALUTA = r.currency;
      REL.KORTING = *rt::Decimal::parse(r.discount);
    });
  // Rate and step are parsed from text, so 0.05 is exactly that and not the nearest binary
  // fraction. The parse result is dereferenced unchecked, so the text must be a valid number.
  for (auto [code, rate, step] : {std::tuple{"EUR", "1", "0.01"}, std::tuple{"USD", "0.9", "0.05"}})
    insert(Access::VALUTA, [&] {
      VAL.CODE = code;
      VAL.NAAM = code;
      VAL.KOERS = *rt::Decimal::parse(rate);
      VAL.AFRONDING = *rt::Decimal::parse(step);
    });
}

rt::ui::testing::Run<ArtikelWizardTest::Outcome> ArtikelWizardTest::start_wizard(int request) {
  // The request is captured by value, because the function may return before the new thread reads
  // it. Request, response and article code are all handled inside the lambda, on the thread whose
  // buffers the wizard uses.
  return driver_->start("UpdateArtikelWizard", [request] {
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    UpdateArtikelWizard();
    return Outcome{GLOBALRESPONSE, ART.CODE.str()};
  });
}

void ArtikelWizardTest::fill_first_page(rt::ui::testing::Screen& s, const std::string& code) {
  s.type("?ART:CODE", code);
  s.choose("?ART:GROEP", "Bevestiging");
  // The description is derived from the code, so "A1" is stored as "Slotbout A1" and rows stay
  // distinguishable.
  s.type("?ART:OMSCHRIJVING", "Slotbout " + code);
  s.press("?Volgende");
}

namespace {

// Calls row once per record, while that record is in the buffer; row must copy what it needs,
// since the next read replaces it. A null file or one that will not open gives an empty list.
template <class Row>
std::vector<std::string> read_all(rt::FileManager* file, Row row) {
  std::vector<std::string> out;
  if (file == nullptr || file->open() != rt::Severity::Benign) return out;
  file->set();
  while (file->try_next() == rt::data::Status::Ok) out.push_back(row());
  file->close();
  return out;
}

// The readers use s, the display form, for numbers and dates, and t, the plain text, for codes,
// names and price breaks.
std::string s(const rt::FieldBase& f) { return f.to_display(); }
std::string t(const rt::FieldBase& f) { return std::string(f.get_text()); }

}  // namespace

std::vector<std::string> ArtikelWizardTest::articles() {
  return read_all(Access::ARTIKEL, [] {
    return t(ART.CODE) + "|" + t(ART.OMSCHRIJVING) + "|" + s(ART.GROEP) + "|" + s(ART.VOORRAAD) + "|" +
           s(ART.MINIMUMVOORRAAD) + "|" + s(ART.MAXIMUMVOORRAAD) + "|" + s(ART.MAGAZIJNPRIJS) + "|" +
           s(ART.LEVERANCIER);
  });
}

std::vector<std::string> ArtikelWizardTest::sales() {
  return read_all(Access::PRIJSVERKOOP, [] {
    return t(PRV.ARTIKEL) + "|" + t(PRV.VALUTA) + "|" + s(PRV.PRIJS) + "|" + s(PRV.ACTIEPRIJS) + "|" +
           s(PRV.ACTIEDATUMIN) + "|" + s(PRV.ACTIEDATUMUIT) + "|" + t(PRV.STAFFELS);
  });
}

std::vector<std::string> ArtikelWizardTest::purchases() {
  return read_all(Access::PRIJSINKOOP, [] {
    return t(PRI.ARTIKEL) + "|" + s(PRI.RELATIE) + "|" + t(PRI.VALUTA) + "|" + s(PRI.PRIJS) + "|" +
           t(PRI.BESTELCODE) + "|" + t(PRI.STAFFELS);
  });
}

}  // namespace ovpick::testing
