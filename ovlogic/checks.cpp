#include "ovlogic/checks.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

namespace Ovlogic {

namespace {

constexpr rt::TimeNum hundredths_per_minute = 6000;
constexpr rt::TimeNum hundredths_per_day = 24 * 60 * hundredths_per_minute;

// The list's rows are replaced as a whole (remove, then add); one writer at a time keeps two
// writers from interleaving those steps.
std::mutex g_reminder_writer;

bool has_reminder() {
  return ACT.HERINNERING.value() != 0 && ACT.VOLTOOID.value() == 0 &&
         rt::compare_nocase(ACT.GEBRUIKER.str(), GLO::USER.get()) == 0;
}

ovbase::Reminder reminder_of_buffer() {
  ovbase::Reminder r;
  r.NUMMER = static_cast<std::int32_t>(ACT.NUMMER.value());
  r.ONDERWERP = ACT.ONDERWERP.str();
  r.DATUMSTART = ACT.DATUMSTART;
  r.TIJDSTART = ACT.TIJDSTART;
  // Hundredths since midnight of the start, then back by the minutes, across days if need be.
  const std::int64_t start = ACT.TIJDSTART != 0 ? ACT.TIJDSTART - 1 : 0;
  std::int64_t moment = start - static_cast<std::int64_t>(ACT.MINUTEN.value()) * hundredths_per_minute;
  std::int64_t day = r.DATUMSTART;
  while (moment < 0) {
    moment += hundredths_per_day;
    --day;
  }
  day += moment / hundredths_per_day;
  moment %= hundredths_per_day;
  r.DATUM = day > 0 ? static_cast<rt::DateNum>(day) : 0;
  r.TIJD = static_cast<rt::TimeNum>(moment + 1);
  return r;
}

}  // namespace

std::uint8_t CHECKDIR(std::string_view folder, std::uint8_t create) {
  const std::string name(rt::rtrim(folder));
  if (name.empty()) return 1;
  const std::filesystem::path path(name);
  std::error_code ec;
  if (create == 1) std::filesystem::create_directories(path, ec);
  if (!std::filesystem::is_directory(path, ec)) return 1;
  // Whether a file can be made there, with a name no other caller uses at the same time.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path probe =
      path / (".ovrim-probe-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) +
              "-" + std::to_string(counter++));
  bool writable = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    writable = static_cast<bool>(out << 'x') && static_cast<bool>(out.flush());
  }
  std::filesystem::remove(probe, ec);
  return writable ? 0 : 1;
}

void FOUTIEVEINVOER(std::string_view message) {
  rt::message_service()->show({.title = "Foutieve invoer",
                               .text = std::string(message),
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

void UPDATECRMQUEUE(std::uint8_t mode) {
  if (mode < 1 || mode > 3) return;
  const std::int32_t number = static_cast<std::int32_t>(ACT.NUMMER.value());
  std::lock_guard lock(g_reminder_writer);
  std::uint8_t shown = 0;
  for (const ovbase::Reminder& r : GLO::HERINNERING.rows())
    if (r.NUMMER == number) shown = r.GEOPEND;
  GLO::HERINNERING.remove_if([number](const ovbase::Reminder& r) { return r.NUMMER == number; });
  if (mode == 3 || !has_reminder()) return;
  ovbase::Reminder r = reminder_of_buffer();
  if (mode == 2) r.GEOPEND = shown;
  GLO::HERINNERING.add(std::move(r));
}

}  // namespace Ovlogic
