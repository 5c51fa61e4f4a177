#pragma once
// The report tests' printer: it keeps the pages it is sent, and can answer the print dialog
// with Cancel.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/report/devices.h"
#include "tests/report_fixture.h"

namespace ovprint::testing {

namespace report = rt::report;

// A printer that keeps what it is sent; `cancel` answers the print dialog with Cancel.
class KeptPrinter final : public report::Devices {
public:
  std::unique_ptr<report::TextMetrics> metrics() override {
    if (per_measure.count() > 0) return std::make_unique<SlowMetrics>(per_measure);
    return measure ? measure->metrics() : std::make_unique<report::FixedMetrics>();
  }
  std::unique_ptr<report::PageSink> pdf(const std::filesystem::path&, const report::DocumentInfo&,
                                        std::string&) override {
    return nullptr;
  }
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest& request, std::string&) override {
    if (cancel) return nullptr;
    std::lock_guard lock(mutex);
    requests.push_back(request);
    return std::make_unique<Sink>(*this);
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }

  bool cancel = false;
  // Pages measured as these devices measure them (the real fonts, for pictures of the pages);
  // null: fixed metrics.
  std::shared_ptr<report::Devices> measure;
  // Each text measured takes at least this long (fixed metrics): a run that lasts, however fast
  // the machine, for a test that acts on its progress window.
  std::chrono::microseconds per_measure{0};
  bool aborted = false;  // the job was given up after it started
  std::mutex mutex;
  std::vector<report::Page> pages;
  std::vector<report::PrinterRequest> requests;

private:
  struct SlowMetrics final : report::TextMetrics {
    explicit SlowMetrics(std::chrono::microseconds d) : delay(d) {}
    int width(const report::Font& font, std::string_view text) override {
      std::this_thread::sleep_for(delay);
      return fixed.width(font, text);
    }
    int line_height(const report::Font& font) override { return fixed.line_height(font); }
    std::chrono::microseconds delay;
    report::FixedMetrics fixed;
  };
  struct Sink final : report::PageSink {
    explicit Sink(KeptPrinter& p) : printer(p) {}
    void add(report::Page page) override {
      std::lock_guard lock(printer.mutex);
      printer.pages.push_back(std::move(page));
    }
    void abort() override {
      std::lock_guard lock(printer.mutex);
      printer.aborted = true;
    }
    KeptPrinter& printer;
  };
};

}  // namespace ovprint::testing
