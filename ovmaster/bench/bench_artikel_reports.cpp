// What the article reports cost: the full article list (`ReportArtikel`) to PDF (the pages made
// into the print preview, then written by the PDF writer) and to a sheet, at 100,000 and
// 1,000,000 articles; the short sheet with the last invoice date over 5,000,000 document lines,
// by code and by description, and without the date; and the composed products report
// (`ReportProductSamenstelling`) over 100,000 products of five components, printed and to a
// sheet (its reading: the lines with their articles, and each product's own article, group and
// selling price). Each step prints its time, the growth of the memory it holds at its peak (the
// anonymous resident memory, tests/bench_memory.h) and the ratio to reading the same rows alone
// through the same view, order and filter. Aim: a ratio of at most 2, and memory that does not
// grow with the rows.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 2,000 articles, products and
// invoices, 10,000 lines, one round each, no million. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_artikel_reports
//   QT_QPA_PLATFORM=offscreen build/ovmaster/bench_artikel_reports
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovmaster/bench_artikel_reports

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/articles/artikel_report.h"
#include "ovmaster/articles/product_samenstelling_report.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "ovmaster/bench/print_benchmark.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovmaster::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;

constexpr int groups = 20, brands = 10, suppliers = 100, components = 5;
const int invoices = ovtest::bench_size(50000, 2000);


std::string code_of(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "A%07d", i);
  return code;
}

const char* const words[] = {"Veevoer", "Kunstmest", "Zaaigoed", "Hooi", "Stro", "Brokken", "Mineralen", "Lijnzaad"};

// Article `i`: one in fifty expired; its description spread so that it is no code order.
void fill_article(int i) {
  ART.clear();
  const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
  ART.CODE = code_of(i);
  ART.ZOEKCODE = std::string(words[(h >> 16) % 8]).substr(0, 6) + std::to_string(h % 997);
  ART.OMSCHRIJVING = std::string(words[h % 8]) + " " + words[(h >> 8) % 8] + " " + std::to_string(h % 100003);
  ART.GROEP = static_cast<std::int16_t>(h % groups + 1);
  ART.MERK = static_cast<std::int32_t>((h >> 4) % (brands + 1));
  ART.LEVERANCIER = static_cast<std::int32_t>(100000 + (h >> 6) % suppliers);
  ART.EENHEID = "ST";
  ART.EENHEIDPRIJS = 1;
  ART.EENHEIDVERPAKKING = static_cast<std::int32_t>((h >> 3) % 3 * 12);
  ART.MAGAZIJNPRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 5000 + 100), 2);
  ART.GEWICHT = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 25000), 3);
  ART.VOLUME = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 900), 4);
  ART.EAN = static_cast<double>(8710000000000 + i);
  ART.VOORRAAD = (h >> 5) % 2;
  ART.MINIMUMVOORRAAD = static_cast<std::int32_t>(h % 50);
  ART.PRIJSLIJST = 1;
  ART.OMSCHRIJVINGUITGEBREID = "Levering per pallet, " + std::string(words[(h >> 4) % 8]) + " uit voorraad.";
  ART.VLAG = static_cast<std::uint8_t>(h % 7);
  ART.VERVALLEN = i % 50 == 7 ? 1 : 0;
}

class ArtikelReportsBenchmark : public PrintBenchmark {
protected:
  // A run over a million articles outlasts the driver's usual patience.
  ArtikelReportsBenchmark() : PrintBenchmark(std::chrono::minutes(90)) {}
  void SetUp() override {
    PrintBenchmark::SetUp();
    GLO::ADMINVALUTA = "EUR";
  }

  // Rows `from` to `to` of one table, each filled by `fill(i)`, in transactions of 100,000.
  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    constexpr int batch = 100000;
    for (int start = from; start < to; start += batch) {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      for (int i = start; i < std::min(to, start + batch); ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << i;
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
    analyze();
  }

  void seed_codes() {
    store_rows(*Access::GROEP, 1, groups + 1, [](int i) {
      GRP.clear();
      GRP.NUMMER = i;
      GRP.NAAM = "Groep " + std::to_string(i);
      GRP.SOORT = "A";
    });
    store_rows(*Access::MERK, 1, brands + 1, [](int i) {
      MRK.clear();
      MRK.NUMMER = i;
      MRK.NAAM = "Merk " + std::to_string(i);
    });
    store_rows(*Access::RELATIE, 0, suppliers, [](int i) {
      REL.clear();
      REL.NUMMER = 100000 + i;
      REL.SOORT = "C";
      REL.NAAM = "Leverancier " + std::to_string(i);
    });
  }

  void seed_articles(int from, int to) { store_rows(*Access::ARTIKEL, from, to, fill_article); }

  // `lines` document lines over the first `articles` articles in no order of theirs: one in
  // three on an order alone, the others invoiced on one of 50,000 invoices over three years.
  void seed_lines(int lines, int articles) {
    store_rows(*Access::VERKOOPFACTUUR, 1, invoices + 1, [](int i) {
      VKF.clear();
      VKF.ID = i;
      VKF.NUMMER = 2023000000 + i;
      VKF.DATUM = rt::make_date(2023, 1, 1) + static_cast<rt::DateNum>(i % 1095);
    });
    store_rows(*Access::REGEL, 0, lines, [articles](int i) {
      REG.clear();
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.ARTIKEL = code_of(static_cast<int>(h % static_cast<std::uint64_t>(articles)));
      REG.VERKOOPORDER = i / 20 + 1;
      REG.VERKOOPORDERREGEL = i % 20 + 1;
      REG.VERKOOPPAKBON = i / 20 + 1;
      REG.VERKOOPPAKBONREGEL = i % 20 + 1;
      REG.VERKOOPFACTUUR = i % 3 == 0 ? 0 : static_cast<std::int32_t>((h >> 7) % invoices + 1);
      REG.OMSCHRIJVING = "Regel " + std::to_string(i);
      REG.GELEVERD = 1;
    });
  }

  // Every article of the first `products` a product of five other articles; half of them with
  // a selling price.
  void seed_products(int products, int articles) {
    store_rows(*Access::SAMENSTELLING, 0, products * components, [articles](int i) {
      SAM.clear();
      const int product = i / components, line = i % components;
      SAM.PRODUCT = code_of(product);
      SAM.ARTIKEL = code_of((product + 1 + line * (articles / (components + 1))) % articles);
      SAM.REGEL = static_cast<std::uint8_t>(line + 1);
      SAM.AANTAL = line + 1;
    });
    store_rows(*Access::PRIJSVERKOOP, 0, products / 2, [](int i) {
      PRV.clear();
      PRV.ARTIKEL = code_of(i * 2);
      PRV.VALUTA = "EUR";
      PRV.PRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(10000 + i % 5000), 2);
      PRV.STAFFELS = "G";
    });
  }

  // Every row of `view` read in pages as the report reads it, each put in the buffers.
  static std::int64_t read_all(rt::View& view, int page, bool load) {
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    std::int64_t rows = 0;
    rt::data::Status s = view.first(page);
    while (s == rt::data::Status::Ok && view.size() > 0) {
      rows += view.size();
      if (load)
        for (int i = 0; i < view.size(); ++i) view.load(i);
      if (view.size() < page) break;
      s = view.after(view.position(view.size() - 1), page);
    }
    view.close();
    return rows;
  }

  // The listed articles alone, in the report's view, order and filter.
  static std::int64_t read_articles(const rt::Key& order) {
    rt::View v(*Access::ARTIKEL);
    v.join(*Access::RELATIE, REL.NummerKey, {"LEVERANCIER"});
    v.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    v.join(*Access::MERK, MRK.NummerKey, {"MERK"});
    v.order(&order);
    v.filter(rt::Filter::where(ART.VERVALLEN, rt::Filter::Op::Eq, 0));
    return read_all(v, 64, true);
  }

  // The invoiced lines alone, in article order with their invoice.
  static std::int64_t read_invoiced_lines() {
    rt::View v(*Access::REGEL);
    v.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    v.order(&REG.ArtikelKey);
    v.filter(rt::Filter::where(REG.VERKOOPFACTUUR, rt::Filter::Op::Ne, 0));
    return read_all(v, 500, false);
  }

  // The components' lines with their articles, and what the report prints of each product
  // itself: its own article with its group (the description, the group's discount) and its
  // selling price in the administration's currency, each in the products' order.
  static std::int64_t read_product_lines() {
    rt::View v(*Access::SAMENSTELLING);
    v.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
    v.order(&SAM.ProductKey);
    const std::int64_t lines = read_all(v, 64, true);
    rt::View products(*Access::ARTIKEL);
    products.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    products.order(&ART.CodeKey);
    read_all(products, 64, false);
    rt::View prices(*Access::PRIJSVERKOOP);
    prices.order(&PRV.ArtikelKey);
    prices.filter(rt::Filter::where(PRV.VALUTA, rt::Filter::Op::Eq, GLO::ADMINVALUTA.get(), true));
    read_all(prices, 64, false);
    return lines;
  }

  // One step's figures: its time, the growth of the memory it held at its peak, and for a sheet
  // or a PDF its file; for a PDF also the part until the preview showed the pages.
  struct Timed {
    double ms = 0, peak_mb = 0, file_mb = 0, pages = 0;
  };

  // The best of a step's rounds: the shortest times, the largest growth of the memory.
  static void keep_best(Timed& best, const Timed& t, bool first) {
    if (first) {
      best = t;
      return;
    }
    best.ms = std::min(best.ms, t.ms);
    best.pages = std::min(best.pages, t.pages);
    best.peak_mb = std::max(best.peak_mb, t.peak_mb);
  }

  // A reading's step, its time kept in `best` when it is the shortest so far.
  static Timed keep_least(double& best, const Timed& t) {
    best = std::min(best, t.ms);
    return t;
  }

  static double file_mb(const std::filesystem::path& file) {
    std::error_code ec;
    return static_cast<double>(std::filesystem::file_size(file, ec)) / 1e6;
  }

  // Runs `f` on a procedure thread.
  Timed step(const std::function<void()>& f) {
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    driver_->start("stap", [&f] {
      f();
      return 0;
    }).result();
    return {.ms = ms_since(start), .peak_mb = peak.growth_mb()};
  }

  Timed to_sheet(const std::function<void()>& report) {
    Timed t = step(report);
    EXPECT_EQ(opener_->opened().size(), 1u);
    for (const auto& file : opener_->opened()) {
      t.file_mb = file_mb(file);
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    opener_->clear();
    return t;
  }

  // The pages made and shown in the preview, then written to the file.
  Timed to_pdf(const char* title, const std::function<void()>& report) {
    const std::filesystem::path pdf = folder_ / "rapport.pdf";
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    Timed t;
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("pdf", [&report] {
        report();
        return 0;
      });
      rt::ui::testing::Screen preview = driver_->wait_for(std::string("Afdrukvoorbeeld ") + title);
      t.pages = ms_since(start);
      preview.press("?Pdf");
      preview.press("?Sluiten");
      run.result();
    }
    t.ms = ms_since(start);
    t.peak_mb = peak.growth_mb();
    t.file_mb = file_mb(pdf);
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    return t;
  }

  // A report's steps: a name, how to run one, and whose reading the ratio is taken against.
  struct Step {
    const char* what;
    std::function<Timed()> run;
    std::function<double()> reading;  // none for a reading itself
    const char* kind = "";           // "xlsx", "pdf" or empty
  };

  // The steps taken in turn, `rounds` times (so that a busy moment weighs on all of them), and
  // the best of each printed.
  void measure(const std::vector<Step>& steps, int rounds) {
    std::vector<Timed> best(steps.size());
    for (int round = 0; round < rounds; ++round)
      for (std::size_t i = 0; i < steps.size(); ++i) keep_best(best[i], steps[i].run(), round == 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      const Timed& t = best[i];
      if (!s.reading) {
        std::printf("  %-34s %9.0f ms                    piek +%.1f MB\n", s.what, t.ms, t.peak_mb);
        continue;
      }
      const double reading = s.reading();
      std::printf("  %-34s %9.0f ms  verhouding %5.2f  piek +%.1f MB  %.1f MB %s\n", s.what, t.ms, t.ms / reading,
                  t.peak_mb, t.file_mb, s.kind);
      if (std::string_view(s.kind) == "pdf")
        std::printf("    waarvan pagina's tot het voorbeeld %.0f ms (verhouding %.2f), het pdf-bestand %.0f ms\n",
                    t.pages, t.pages / reading, t.ms - t.pages);
    }
    std::fflush(stdout);
  }

  // The best of three at the smaller sizes; a run over a million rows is long enough alone, and
  // a small run shows only that the steps run.
  static int rounds_for(int rows) { return rows > 1000000 || ovtest::bench_small() ? 1 : 3; }

  void measure_list(int articles) {
    std::printf("%d artikelen, volledige lijst (%s), beste van %d:\n", articles, store_name(),
                rounds_for(articles * 2));
    std::int64_t rows = 0;
    double reading = 1e18;
    const auto read = [&] { return reading; };
    measure({{"rijen lezen", [&] { return keep_least(reading, step([&rows] { rows = read_articles(ART.CodeKey); })); }},
             {"naar xlsx", [&] { return to_sheet([] { ReportArtikel("C", 0, 0, 0, 0, "E"); }); }, read, "xlsx"},
             {"naar pdf", [&] { return to_pdf("Artikelen", [] { ReportArtikel("C", 0, 0, 0, 0, "P"); }); }, read,
              "pdf"}},
            rounds_for(articles * 2));
    std::printf("    %lld artikelen\n", static_cast<long long>(rows));
  }

  void measure_last_dates(int articles, int lines) {
    const int rounds = rounds_for(lines);
    std::printf("%d artikelen, %d regels, verkorte lijst met laatste factuurdatum (%s), beste van %d:\n", articles,
                lines, store_name(), rounds);
    std::int64_t invoiced = 0;
    // Each reading as the best of its own rounds; the sheets against their sum.
    double alone = 1e18, with_lines = 1e18, by_name = 1e18;
    const auto keep = keep_least;
    measure({{"artikelen lezen", [&] { return keep(alone, step([] { read_articles(ART.CodeKey); })); }},
             {"gefactureerde regels lezen",
              [&] { return keep(with_lines, step([&invoiced] { invoiced = read_invoiced_lines(); })); }},
             {"artikelen lezen op omschrijving",
              [&] { return keep(by_name, step([] { read_articles(ART.OmschrijvingKey); })); }},
             {"naar xlsx, op code", [&] { return to_sheet([] { ReportArtikel("C", 1, 0, 0, 1, "E"); }); },
              [&] { return alone + with_lines; }, "xlsx"},
             {"naar xlsx, op omschrijving", [&] { return to_sheet([] { ReportArtikel("O", 1, 0, 0, 1, "E"); }); },
              [&] { return by_name + with_lines; }, "xlsx"},
             {"zonder datum, op code", [&] { return to_sheet([] { ReportArtikel("C", 1, 0, 0, 0, "E"); }); },
              [&] { return alone; }, "xlsx"}},
            rounds);
    std::printf("    %lld gefactureerde regels\n", static_cast<long long>(invoiced));
  }

  void measure_products(int products) {
    const int rounds = rounds_for(products * components);
    std::printf("%d samengestelde producten van %d onderdelen (%s), beste van %d:\n", products, components,
                store_name(), rounds);
    double reading = 1e18;
    const auto read = [&] { return reading; };
    measure({{"rijen lezen", [&] { return keep_least(reading, step([] { read_product_lines(); })); }},
             {"naar xlsx", [&] { return to_sheet([] { ReportProductSamenstelling(1, 1, "E"); }); }, read, "xlsx"},
             {"naar pdf",
              [&] { return to_pdf("Productsamenstelling", [] { ReportProductSamenstelling(1, 1, "P"); }); }, read,
              "pdf"}},
            rounds);
  }

  void sizes() {
    const int base = ovtest::bench_size(100000, 2000);
    const int lines = ovtest::bench_size(5000000, 10000);
    seed_codes();
    seed_articles(0, base);
    measure_list(base);
    seed_lines(lines, base);
    measure_last_dates(base, lines);
    seed_products(base, base);
    measure_products(base);
    if (ovtest::bench_small()) return;
    seed_articles(base, 1000000);
    measure_list(1000000);
  }

};

TEST_F(ArtikelReportsBenchmark, Embedded) { sizes(); }

TEST_F(ArtikelReportsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovmaster::testing
