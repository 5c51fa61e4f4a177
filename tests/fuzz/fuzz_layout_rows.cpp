// A user's layout laid over a small report, then the report printed: any rows a layout table can
// hold. The input: the layout's font and switches, a count of rows, 24 bytes for each row, then
// texts (parted by NUL bytes) the rows may take besides those the layout engine reads a meaning in. Whatever the rows say, the
// report prints to the end, on pages of its own size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/library.h"
#include "ovprint/document_frame.h"
#include "ovprint/ovprint.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/renderer.h"
#include "runtime/report/report.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/program.h"
#include "tests/temp_folder.h"

namespace {

namespace report = rt::report;

constexpr std::uint8_t layout_number = 9;

// The administration's tables on an embedded store of their own, the libraries started; the
// layout itself stored once, its rows for each input.
struct World {
  ovfuzz::ScratchFolder folder{ovtest::make_temp_folder("fuzz_layout_rows")};
  std::shared_ptr<rt::data::SqliteStore> store = std::make_shared<rt::data::SqliteStore>(folder.path() / "data");
  World() {
    rt::data::set_store(rt::Storage::Local, store);
    rt::data::set_store(rt::Storage::Server, store);
    Ovlogic::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    GLO::USER = "JAN";
#define FUZZ_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(FUZZ_NAME_FILE)
#undef FUZZ_NAME_FILE
    ovbase::init_thread_managers(ovtest::program_errors());
    Ovprint::INIT(nullptr, nullptr);
    REL.clear();
    REL.NAAM = "Jansen";
    PER.clear();
    PER.GESLACHT = "M";
  }
  ~World() {
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
  }
};

// A row with the key of one stored before is not there, as in the layout designer.
bool store(rt::FileManager& file) {
  rt::data::RowId id = 0;
  OVFUZZ_CHECK(file.open() == rt::Severity::Benign, file.label());
  const bool stored = file.table_store()->insert(file.buffer(), id) == rt::data::Status::Ok;
  file.close();
  return stored;
}

void remove_rows(rt::FileManager& file) {
  OVFUZZ_CHECK(file.open() == rt::Severity::Benign, file.label());
  file.set();
  while (file.try_next() == rt::data::Status::Ok) OVFUZZ_CHECK(file.try_delete_record() == rt::data::Status::Ok, file.label());
  file.close();
}

// The texts the engine reads a meaning in, and the input's own.
const char* const known_texts[] = {
    "", "KOP PAGINA", "STAART PAGINA", "kop pagina ", "[AUTO_AANHEF]", "[AUTO_GEBRUIKER]", "ADRESLABEL",
    "MOD:SPOED", "MOD:COLLI", "MOD:LEVERWEEK", "ART:AFBEELDING1", "REL:NAAM", "VKO:NUMMER", "VKO:MARKER",
    "@n10.2", "@s20", "@d6", "@n-15`2", "@s200", "Tekst", "Arial", "DejaVu Serif", "L", "R", "C", "D",
};

// Controls 1 to 5 in the page header (band 20), 31 in the detail (band 30), as the documents
// number theirs.
report::Report small() {
  report::Report r;
  r.header = report::band("HEADER", 400, {report::text("Factuur", {100, 0, 1000, 0}).numbered(1).bold(),
                                         report::line(0, 0, 500, 300).numbered(2),
                                         report::text("Geheim", {0, 0, 0, 0}).numbered(3).hide(),
                                         report::text("vier", {0, 0, 800, 120}).numbered(4),
                                         report::text("vijf", {0, 0, 800, 120}).numbered(5)})
                 .numbered(20);
  r.bands.push_back(report::band("DETAIL", 200, {report::text("regel", {0, 0, 1000, 0}).numbered(31)}).numbered(30));
  r.footer = report::band("FOOTER", 200, {report::text("voet", {0, 0, 1000, 0}).numbered(41)}).numbered(40);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 3));
  const std::size_t count = std::min<std::size_t>(head.size() > 2 ? static_cast<unsigned char>(head[2]) % 41 : 0,
                                                  (size - head.size()) / 24);
  const std::string rows(reinterpret_cast<const char*>(data) + head.size(), count * 24);
  const ovfuzz::Fields input(data + head.size() + rows.size(), size - head.size() - rows.size());
  std::vector<std::string> texts(std::begin(known_texts), std::end(known_texts));
  for (std::size_t i = 0; i < input.size() && i < 8; ++i) texts.push_back(input.text(i));
  const auto text = [&](unsigned char b) { return texts[b % texts.size()]; };

  remove_rows(*Access::LAYOUTCONTROL);
  remove_rows(*Access::LAYOUT);
  LAY.clear();
  LAY.NUMMER = layout_number;
  LAY.SOORT = "F";
  LAY.FONT = head.empty() ? "" : text(static_cast<unsigned char>(head[0]));
  LAY.LANDSCAPE = head.size() > 1 ? static_cast<unsigned char>(head[1]) & 1 : 0;
  // A font the store refuses (a character outside the code page) leaves no layout, and the
  // report as designed.
  const bool layout_stored = store(*Access::LAYOUT);
  bool header_row = false;
  for (std::size_t at = 0; at < rows.size(); at += 24) {
    const auto* b = reinterpret_cast<const unsigned char*>(rows.data() + at);
    auto s16 = [&](int i) {
      std::int16_t v;
      std::memcpy(&v, b + i, sizeof v);
      return v;
    };
    LYC.clear();
    LYC.LAYOUT = layout_number;
    // Mostly the report's own numbers and the added ones; now and then any.
    const auto control = static_cast<std::uint16_t>(b[0] < 128 ? b[1] % 48 : b[0] < 224 ? 100 + b[1] : s16(0));
    const auto band = static_cast<std::uint8_t>(b[2] < 224 ? b[2] % 18 : b[2]);
    const auto type = static_cast<std::uint8_t>(b[3] < 224 ? b[3] % 18 : b[3]);
    const std::string description = text(b[4]);
    LYC.CONTROL = control;
    LYC.BAND = band;
    LYC.TYPE = type;
    LYC.OMSCHRIJVING = description;
    LYC.DATABASEVELD = text(b[5]);
    LYC.TEKST = text(b[6]);
    LYC.XPOS = s16(7);
    LYC.YPOS = s16(9);
    LYC.BREEDTE = static_cast<std::uint16_t>(s16(11));
    LYC.HOOGTE = static_cast<std::uint16_t>(s16(13));
    LYC.FONT = text(b[15]);
    LYC.FONTSIZE = b[16];
    LYC.FONTBOLD = b[17] & 1;
    LYC.FONTITALIC = b[17] >> 1 & 1;
    LYC.HIDE = b[17] >> 2 & 1;
    LYC.TRANSPARANT = b[17] >> 3 & 1;
    LYC.SYSTEM = b[17] >> 4 & 3;
    LYC.FONTCOLOR = static_cast<std::int32_t>(b[18] | b[19] << 8 | b[20] << 16);
    LYC.UITLIJNING = text(b[21]).substr(0, 1);
    LYC.BANDEDITORHOOGTE = static_cast<std::uint16_t>(b[22] | b[23] << 8);
    // The page header's row, which the engine must have read: the details then start below it.
    const bool page_header = type == 0 && band == 1 && control >= 1 && control <= 60 &&
                             (description == "KOP PAGINA" || description == "kop pagina ");
    if (store(*Access::LAYOUTCONTROL) && page_header && layout_stored) header_row = true;
  }

  report::Report r = small();
  const report::PageFormat page = r.page;
  ovprint::DocumentRun run;
  run.set("MOD:COLLI", "3");
  run.urgent = head.size() > 1 && (static_cast<unsigned char>(head[1]) & 2) != 0;
  ovprint::REPLACEREPORTCONTROLS(r, layout_number, 1, 60, run);
  OVFUZZ_CHECK(r.page.left == page.left && r.page.top == page.top, "the layout moved the page");
  OVFUZZ_CHECK(!header_row || r.detail_top.has_value(), "the page header's row was not read");

  report::FixedMetrics metrics;
  report::PageStore pages(8, world.folder.path());
  report::Renderer renderer(r, pages, metrics);
  for (int i = 0; i < 3; ++i) {
    renderer.row();
    if (i == 0) run.hide_first_line_controls(r);
  }
  renderer.finish();
  OVFUZZ_CHECK(renderer.page_number() >= 1, "no page");
  return 0;
}
