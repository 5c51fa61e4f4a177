#pragma once
// The journals' and VAT codes' tests: rows of the chart of accounts, journals and VAT codes
// stored on the test's thread, the stored rows read back, and a procedure run on a row.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/settings.h"
#include "runtime/core/decimal.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {

class FinanceTest : public CodeTableTest {
protected:
  void TearDown() override {
    GLO::USERBEVOEGDHEID[4] = 0;
    GLO::USERBEVOEGDHEID[6] = 0;
    CodeTableTest::TearDown();
  }

  void accounts(std::initializer_list<std::pair<std::int32_t, const char*>> rows) {
    for (const auto& [number, name] : rows)
      insert(Access::SCHEMA, [&] {
        SCH.NUMMER = number;
        SCH.NAAM = name;
        SCH.SOORT = "B";
      });
  }

  struct Journal {
    int nummer;
    const char* naam;
    const char* soort;
    std::int32_t rekening = 0;
    const char* bankrekening = "";
    const char* iban = "";
    int vervallen = 0;
  };
  void journals(std::initializer_list<Journal> rows) {
    for (const Journal& j : rows)
      insert(Access::DAGBOEK, [&] {
        DGB.NUMMER = j.nummer;
        DGB.NAAM = j.naam;
        DGB.SOORT = j.soort;
        DGB.REKENING = j.rekening;
        DGB.BANKREKENING = j.bankrekening;
        DGB.IBAN = j.iban;
        DGB.VERVALLEN = j.vervallen;
      });
  }
  // The stored journals as "nummer|naam|soort|rekening|bankrekening|iban|vervallen".
  std::vector<std::string> stored_journals() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::DAGBOEK;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&DGB.NummerKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(DGB.NUMMER.value()) + "|" + DGB.NAAM.str() + "|" + DGB.SOORT.str() + "|" +
                    std::to_string(DGB.REKENING.value()) + "|" + DGB.BANKREKENING.str() + "|" + DGB.IBAN.str() + "|" +
                    std::to_string(DGB.VERVALLEN.value()));
    f.close();
    return out;
  }

  struct VatCode {
    int code;
    const char* omschrijving;
    const char* soort;
    const char* percentage = "0";
    std::int32_t rekening = 0;
    int verlegd = 0;
    int fictief = 0;
    std::int32_t afdracht = 0;
    std::int32_t vordering = 0;
    int ratio = 0;
    const char* text = "";
  };
  void vat_codes(std::initializer_list<VatCode> rows) {
    for (const VatCode& v : rows)
      insert(Access::BTWCODE, [&] { fill(v); });
  }
  static void fill(const VatCode& v) {
    BTW.CODE = v.code;
    BTW.OMSCHRIJVING = v.omschrijving;
    BTW.SOORT = v.soort;
    BTW.PERCENTAGE = *rt::Decimal::parse(v.percentage);
    BTW.REKENING = v.rekening;
    BTW.VERLEGD = v.verlegd;
    BTW.FICTIEF = v.fictief;
    BTW.FICTIEFREKENINGAFDRACHT = v.afdracht;
    BTW.FICTIEFREKENINGVORDERING = v.vordering;
    BTW.VERLEGDPERCENTAGE = v.ratio;
    BTW.VERLEGDOMSCHRIJVING.set_text(v.text);
  }
  // The stored VAT code as "soort|percentage|rekening|verlegd|ratio|text|fictief|afdracht|vordering",
  // the text cut to its first 12 characters.
  std::string stored_vat_code(int code) {
    rt::FileManager& f = *Access::BTWCODE;
    if (f.open() != rt::Severity::Benign) return {};
    BTW.CODE = code;
    std::string out;
    if (f.try_fetch(BTW.CodeKey) == rt::data::Status::Ok) out = vat_code_now();
    f.close();
    return out;
  }
  static std::string vat_code_now() {
    return BTW.SOORT.str() + "|" + BTW.PERCENTAGE.value().to_string() + "|" + std::to_string(BTW.REKENING.value()) +
           "|" + std::to_string(BTW.VERLEGD.value()) + "|" + std::to_string(BTW.VERLEGDPERCENTAGE.value()) + "|" +
           std::string(BTW.VERLEGDOMSCHRIJVING.get_text()).substr(0, 12) + "|" + std::to_string(BTW.FICTIEF.value()) + "|" +
           std::to_string(BTW.FICTIEFREKENINGAFDRACHT.value()) + "|" + std::to_string(BTW.FICTIEFREKENINGVORDERING.value());
  }

  // A procedure on a thread of its own with `request` in GLOBALREQUEST, after `position` has
  // left the row it works on in the buffer (with the table open); its answer is GLOBALRESPONSE.
  rt::ui::testing::Run<int> run(const char* name, std::function<void()> procedure, int request,
                                std::function<void()> position = {}) {
    return driver_->start(name, [procedure, request, position] {
      if (position) position();
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      procedure();
      return int{GLOBALRESPONSE};
    });
  }
  static std::function<void()> journal_row(int nummer) {
    return [nummer] {
      Relate::DAGBOEK->open();
      DGB.NUMMER = nummer;
      Access::DAGBOEK->fetch(DGB.NummerKey);
    };
  }
  static std::function<void()> vat_row(int code) {
    return [code] {
      Relate::BTWCODE->open();
      BTW.CODE = code;
      Access::BTWCODE->fetch(BTW.CodeKey);
    };
  }

  // The administration's setting of fictitious VAT: "B" on the VAT amount, "G" on the base.
  static void fictitious_vat(const char* value) { ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "FictieveBTW", value), 0); }
};

}  // namespace ovcodes::testing
