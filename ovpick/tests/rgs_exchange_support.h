#pragma once
// The reference chart's exchange tests: the tables as text to compare, files written by hand,
// and the import and export run as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovpick/referentie_schema_uitwisseling.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/open_guard.h"

namespace ovpick::testing {

struct RgsRow {
  const char* code;
  const char* number;
  const char* description;
  const char* dc;
  int level;
  const char* wrapper;
};

class RgsExchangeTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    admin_ = folder_ / "001";
    std::filesystem::create_directories(admin_);
    GLO::ADMINMAP = admin_.string();
  }

  // Rows stored through the table's manager, as the form stores them.
  void seed(std::initializer_list<RgsRow> rows) {
    for (const RgsRow& r : rows)
      insert(Access::REFERENTIEGROOTBOEKSCHEMA, [&] {
        RGS.CODE = r.code;
        RGS.NUMMER = r.number;
        RGS.OMSCHRIJVING = r.description;
        RGS.DC = r.dc;
        RGS.NIVEAU = static_cast<std::uint8_t>(r.level);
        RGS.OMSLAGCODE = r.wrapper;
      });
  }
  // Chart accounts linked to reference codes.
  void link(std::initializer_list<std::pair<int, const char*>> accounts) {
    for (const auto& [number, code] : accounts)
      insert(Access::SCHEMA, [&] {
        SCH.NUMMER = number;
        SCH.NAAM = "Rekening " + std::to_string(number);
        SCH.SOORT = "B";
        SCH.RGS = code;
      });
  }

  // The reference table in code order, "code|number|description|dc|level|wrapper".
  static std::vector<std::string> table() {
    std::vector<std::string> out;
    const rt::OpenGuard open(*Access::REFERENTIEGROOTBOEKSCHEMA);
    Access::REFERENTIEGROOTBOEKSCHEMA->set(&RGS.CodeKey);
    while (Access::REFERENTIEGROOTBOEKSCHEMA->try_next() == rt::data::Status::Ok)
      out.push_back(RGS.CODE.str() + "|" + RGS.NUMMER.str() + "|" + RGS.OMSCHRIJVING.str() + "|" + RGS.DC.str() + "|" +
                    std::to_string(RGS.NIVEAU.value()) + "|" + RGS.OMSLAGCODE.str());
    return out;
  }
  // The chart's links, "number>code", in account order.
  static std::vector<std::string> links() {
    std::vector<std::string> out;
    const rt::OpenGuard open(*Access::SCHEMA);
    Access::SCHEMA->set(&SCH.NummerKey);
    while (Access::SCHEMA->try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(SCH.NUMMER.value()) + ">" + SCH.RGS.str());
    return out;
  }

  std::filesystem::path write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path p = folder_ / std::string(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path exported() const { return admin_ / "RGS20.XML"; }

  // The export as the lookup's button starts it; answers the overwrite question with `overwrite`.
  void run_export(rt::MessageAnswer overwrite = rt::MessageAnswer::Yes) {
    auto run = driver_->start("ExportReferentieGrootboekschema", [] { ExportReferentieGrootboekschema(); });
    while (!run.ended()) {
      std::optional<rt::ui::testing::Screen> shown;
      try {
        shown.emplace(run.screen());
      } catch (const rt::ui::testing::DriverError&) {
        // Between two windows (the progress window gone, the message not yet up) or ended
        // between the question and the look: look again.
        continue;
      }
      rt::ui::testing::Screen& s = *shown;
      if (s.kind() != rt::ui::WindowKind::Message) continue;  // the progress window runs by itself
      if (s.caption() == "Bevestiging") {
        s.answer(overwrite);
      } else {
        messages_.push_back(s.message().text);
        s.answer(rt::MessageAnswer::Ok);
      }
    }
    run.result();
  }

  // The import window, filled in and started; the status text it ends with, or the text of the
  // message it showed instead (the window is closed either way).
  std::string run_import(const std::filesystem::path& file, std::string_view unlink) {
    auto run = driver_->start("ImportReferentieGrootboekschema", [] { ImportReferentieGrootboekschema(); });
    rt::ui::testing::Screen w = run.screen();
    w.type("?LOC:BRON", file.string());
    w.choose("?LOC:VERWIJDEREN", unlink);
    w.press("?Start");
    rt::ui::testing::Screen question = run.screen();
    EXPECT_EQ(question.message().text, "Weet u zeker dat u het importproces wilt starten?");
    question.answer(rt::MessageAnswer::Yes);
    std::string outcome;
    for (;;) {
      rt::ui::testing::Screen s = run.screen();
      if (s.kind() == rt::ui::WindowKind::Message) {
        EXPECT_EQ(s.caption(), "Fout");
        outcome = s.message().text;
        s.answer(rt::MessageAnswer::Ok);
        EXPECT_TRUE(run.screen().enabled("?Start")) << "a refused file leaves the window ready for another";
        break;
      }
      if (s.text("?Annuleren") == "Sluiten") {
        outcome = s.text("?Status");
        EXPECT_FALSE(s.enabled("?Start"));
        break;
      }
    }
    run.screen().press("?Annuleren");
    run.result();
    return outcome;
  }

  std::filesystem::path admin_;
  std::vector<std::string> messages_;  // what the export told the user
};

}  // namespace ovpick::testing
