/*
 * Prints the composition of one product or writes it to an Excel sheet, with the component prices
 * and their total on request. The options window hands the chosen output to a callback, which
 * either runs the report directly or starts the sheet procedure with all its arguments as text.
 * Both outputs read their rows through the same order and filter and work out each line from the
 * SAMENSTELLING and ARTIKEL buffers, so the join to the component's article must be in place
 * before a row is handled. The report adds up its total row by row, while the sheet leaves the
 * adding to a formula.
 */
#include "ovmaster/articles/product_report.h"

#include <memory>
#include <string>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using rt::Decimal;
using rt::report::mm;

// One line as both outputs show it, from the SAMENSTELLING and ARTIKEL buffers.
struct Regel {
  std::string aantal;
  Decimal magazijnprijs;
  // Only the report's row handler adds to this; the sheet makes a fresh Regel for each record and
  // leaves it unused.
  Decimal totaal;  // over the lines so far
};

// Works on whatever row the SAM and ART buffers hold, so it must run after the view has loaded the
// line and its joined article. It leaves the total alone.
void reken(Regel& r) {
  r.magazijnprijs = ovlogic::component_share(ART.MAGAZIJNPRIJS.value(), SAM.AANTAL.value(), ART.EENHEIDPRIJS.value(),
                                             ART.EENHEIDPRIJSVERMENIGVULDIGING != 0);
  // The report's text only: the sheet writes SAM.AANTAL itself, not cut to a width.
  r.aantal = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(SAM.AANTAL.value()), 11);
}

// The product's lines in line order, each with its component's article.
void regels_van(rt::View& view, const std::string& product) {
  view.order(&SAM.ProductKey);
  view.filter(rt::Filter::where(SAM.PRODUCT, rt::Filter::Op::Eq, product, true));
}

// The spreadsheet's rows as the product's print has them: the product in row 1, the titles in
// row 3, both bold, a line per component from row 4 and its extended description on a row of
// its own; with the prices their total as a formula under them.
class ProductSheet final : public rt::ui::ProcessManager {
public:
  ProductSheet(rt::ui::Window& w, rt::View& view, std::string product, std::string omschrijving, bool prijzen,
               std::int32_t ole)
      : ProcessManager(w, "ExcelProduct", view, *Access::SAMENSTELLING), product_(std::move(product)),
        omschrijving_(std::move(omschrijving)), prijzen_(prijzen), ole_(ole) {}

  std::string caption_prefix() override { return {}; }

  rt::ui::Next take_record() override {
    using namespace Ovlogic;
    // Row 0 means nothing is written yet. The headings wait for the first record, so a product
    // without lines leaves the sheet untouched.
    if (rij_ == 0) {
      EXCELWERKBLAD(ole_, 1, 1);
      EXCELRIJVET(ole_, 1);
      EXCELRIJVET(ole_, 3);
      EXCELCEL(ole_, 1, 1, product_, "A");
      EXCELCEL(ole_, 1, 2, omschrijving_, "A");
      EXCELKOLOM(ole_, 1, "", 10);
      EXCELKOLOM(ole_, 2, "", 30);
      EXCELKOLOM(ole_, 3, "", 10);
      EXCELCEL(ole_, 3, 1, "Artikel", "A");
      EXCELCEL(ole_, 3, 2, "Omschrijving", "A");
      EXCELCEL(ole_, 3, 3, "Aantal", "A");
      if (prijzen_) {
        EXCELKOLOM(ole_, 4, "", 12, "#.##0,00");
        EXCELCEL(ole_, 3, 4, "Magazijnprijs", "A");
      }
      // The increment below then puts the first component in row 4.
      rij_ = 3;
    }
    Regel r;
    reken(r);
    ++rij_;
    EXCELCEL(ole_, rij_, 1, SAM.ARTIKEL.str(), "A");
    EXCELCEL(ole_, rij_, 2, ART.OMSCHRIJVING.str(), "A");
    EXCELCEL(ole_, rij_, 3, SAM.AANTAL.value().to_string(), "D2");
    // A number cell, so that the total below can add it up.
    if (prijzen_) EXCELCEL(ole_, rij_, 4, r.magazijnprijs.to_string(), "D2b");
    // The extra row moves the next component down: if the first one has such a text, it takes rows
    // 4 and 5 and the second starts in row 6. Column 4 stays empty there, so the total is not
    // affected.
    if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR != 0) {
      ++rij_;
      EXCELCEL(ole_, rij_, 2, std::string(ART.OMSCHRIJVINGUITGEBREID.get_text()), "A");
    }
    return rt::ui::Next::Default;
  }

  // Also after a cancel: the total under the rows written so far, and the sheet opens.
  void finish() {
    // No record came, so there are no headings to total under and no sheet to show.
    if (rij_ == 0) return;
    if (prijzen_) {
      Ovlogic::EXCELCEL(ole_, rij_ + 1, 3, "Totaal", "A");
      // SOM is Excel's Dutch name for SUM. With row 7 as the last one written, D8 gets
      // =SOM(D4:D7).
      Ovlogic::EXCELCEL(ole_, rij_ + 1, 4, Ovlogic::Formula("=SOM(D4:D" + std::to_string(rij_) + ")"));
    }
    Ovlogic::EXCELWERKBLAD(ole_, 255);
  }

private:
  std::string product_, omschrijving_;
  bool prijzen_;
  std::int32_t ole_;
  std::int32_t rij_ = 0;  // the last row written
};

}  // namespace

rt::ui::PrintOptionsDecl product_preset(std::string_view product, std::string_view omschrijving,
                                        std::uint8_t magazijnprijs) {
  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetProduct";
  d.caption = "Afdrukken productsamenstelling";
  d.output_prompt = "&Uitvoer naar:";
  // The callback keeps its own copies of both texts, because it runs after this function has
  // returned and the caller's views may be gone by then.
  d.report = [p = std::string(product), o = std::string(omschrijving), magazijnprijs](std::string_view output) {
    if (output == rt::ui::output_sheet) {
      // The price choice travels as "1" or "0", which ExcelProduct turns back into a flag.
      rt::start("ExcelProduct",
                [](std::string& code, std::string& naam, std::string& prijzen) { ExcelProduct(code, naam, prijzen); },
                std::string(p), std::string(o), std::string(magazijnprijs != 0 ? "1" : "0"));
    } else {
      ReportProduct(p, o, magazijnprijs);
    }
  };
  return d;
}

ovlogic::TableReport product_report(std::string_view product, std::string_view omschrijving, bool magazijnprijs) {
  // Shared, because the columns, the row handler and the footer refer to this one line long after
  // this function has returned.
  auto regel = std::make_shared<Regel>();
  ovlogic::TableReport r;
  r.procedure = "ReportProduct";
  r.access = Access::SAMENSTELLING;
  r.relate = Relate::SAMENSTELLING;
  r.plural = "productsamenstelling";
  r.title = "Productsamenstelling";
  r.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.arrange = [code = std::string(rt::rtrim(product))](rt::View& v) { regels_van(v, code); };
  // The share is worked out before it is added: lines of 10.00 and 2.50 bring the total to 12.50.
  r.on_row = [regel] {
    reken(*regel);
    regel->totaal += regel->magazijnprijs;
  };
  r.header_lines = {[line = "Product: " + std::string(rt::rtrim(product)) + "  " + std::string(rt::rtrim(omschrijving))] {
    return line;
  }};
  r.columns = {
      {.title = "Artikel", .value = rt::ui::bind(SAM.ARTIKEL), .width = mm(25)},
      {.title = "Omschrijving", .value = rt::ui::bind(ART.OMSCHRIJVING), .width = mm(80)},
      {.title = "Aantal", .value = rt::ui::bind(regel->aantal), .width = mm(21), .align = rt::ui::Align::Right},
  };
  if (magazijnprijs)
    r.columns.push_back({.title = "Magazijnprijs", .value = rt::ui::bind(regel->magazijnprijs), .picture = "@n11.2b",
                         .width = mm(27), .align = rt::ui::Align::Right});
  // The component's extended description under its description, where it prints on documents.
  r.after_row = {{.lines = {{{rt::ui::bind(ART.OMSCHRIJVINGUITGEBREID), 1, 1}}},
                  .when = [] { return ART.OMSCHRIJVINGUITGEBREIDFACTUUR != 0; }}};
  if (magazijnprijs) {
    r.shape = [regel](rt::report::Report& page) {
      using namespace rt::report;
      // The widths of the first three columns, 126 mm together, so that the total stands under the
      // price column, which ends at 153 mm. A change to a column width above must be made here
      // too.
      const int left = mm(25 + 80 + 21);
      const int right = left + mm(27);
      Band footer = band("TOTAAL", 300, {
          text("Totaal:", {left - mm(16), 80, mm(14), 0}).bold(),
          line(right - mm(18), 40, right, 40),
          // Summed by the rows themselves: a line's extended description is no second line to add.
          value(rt::ui::bind(regel->totaal), "@n14.2b", {left + 50, 80, right - left - 100, 0}).right(),
      });
      // The group's value is constant, so it never breaks between rows and its footer comes once,
      // after the last line.
      page.groups.push_back(
          group("ALLES", rt::ui::bind([] { return std::string("1"); }, nullptr), Band{}, std::move(footer)));
    };
  }
  return r;
}

bool product_sheet(std::string_view product, std::string_view omschrijving, bool magazijnprijs) {
  bool made = false;
  ovlogic::run_window({Relate::SAMENSTELLING}, Ovmaster::settings(), [&](const rt::ui::Call&) {
    rt::ui::WindowSpec spec = rt::ui::progress_window_spec("Exporteren naar Microsoft Excel", "Bewerking afbreken");
    // This hidden control's id is the handle that every spreadsheet call gets.
    spec.controls.push_back(rt::ui::ControlSpec(rt::ui::ControlKind::Group, "?Werkblad").hidden());
    rt::ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::SAMENSTELLING);
    // ART then holds the component, not the product, which is why the product's own description is
    // passed in as text.
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
    regels_van(view, std::string(rt::rtrim(product)));
    ProductSheet sheet(w, view, std::string(rt::rtrim(product)), std::string(rt::rtrim(omschrijving)), magazijnprijs,
                       ole);
    sheet.set_settings(Ovmaster::settings());
    sheet.set_percent_suffix(" Voltooid");
    sheet.set_status("");
    const rt::ui::Response response = sheet.run();
    // True as soon as one line was handled, also when the run was cancelled after it.
    made = sheet.rows_processed() > 0;
    // Must follow the run, when the last row is known, and come before the window that owns the
    // sheet's control goes out of scope.
    sheet.finish();
    return rt::ui::completed_or_cancelled(response);
  });
  return made;
}

}  // namespace ovmaster

void PresetProduct(std::string_view product, std::string_view omschrijving, std::uint8_t magazijnprijs) {
  ovlogic::run_print_options(ovmaster::product_preset(product, omschrijving, magazijnprijs), Ovmaster::settings());
}

void ReportProduct(std::string_view product, std::string_view omschrijving, std::uint8_t magazijnprijs) {
  ovlogic::run_report(ovmaster::product_report(product, omschrijving, magazijnprijs != 0), "P", Ovmaster::settings());
}

// Any text other than "1", trailing blanks aside, gives a sheet without prices.
void ExcelProduct(std::string_view product, std::string_view omschrijving, std::string_view magazijnprijs) {
  ovmaster::product_sheet(product, omschrijving, rt::rtrim(magazijnprijs) == "1");
}
