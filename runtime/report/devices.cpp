#include "runtime/report/devices.h"

#include <mutex>

namespace rt::report {

Devices::~Devices() = default;

namespace {

class HeadlessDevices final : public Devices {
public:
  std::unique_ptr<TextMetrics> metrics() override { return std::make_unique<FixedMetrics>(); }
  std::unique_ptr<PageSink> pdf(const std::filesystem::path&, const DocumentInfo&, std::string& why) override {
    why = "Op deze werkplek kan geen PDF-bestand worden gemaakt.";
    return nullptr;
  }
  std::unique_ptr<PageSink> printer(const PrinterRequest&, std::string& why) override {
    why = "Op deze werkplek is geen printer beschikbaar.";
    return nullptr;
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }
};

std::mutex devices_mutex;

// Returns a reference to the shared pointer itself, so callers hold devices_mutex while they use
// it.
std::shared_ptr<Devices>& installed() {
  static std::shared_ptr<Devices> current = std::make_shared<HeadlessDevices>();
  return current;
}

}  // namespace

std::unique_ptr<PageSink> Devices::pdf_ahead(const std::filesystem::path&, const DocumentInfo&) { return nullptr; }

std::shared_ptr<Devices> set_devices(std::shared_ptr<Devices> devices) {
  if (!devices) devices = std::make_shared<HeadlessDevices>();
  std::lock_guard lock(devices_mutex);
  // The parameter now holds the previous devices; returning them means their destructor never runs
  // under the lock.
  std::swap(installed(), devices);
  return devices;
}

std::shared_ptr<Devices> devices() {
  std::lock_guard lock(devices_mutex);
  return installed();
}

}  // namespace rt::report
