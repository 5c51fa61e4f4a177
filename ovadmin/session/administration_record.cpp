/*
 * Keeps a new administration's number and folder in step inside the thread's BASIS buffer, which
 * carries them from one function to the next. FolderFollowsNumber::start must run once the buffer
 * holds its number, or the first accepted number counts as a change and overwrites a typed folder.
 * A number outside the valid range empties the folder, which check_administration_folder then
 * refuses.
 */
#include "ovadmin/session/administration_record.h"

#include <filesystem>
#include <system_error>

#include "ovadmin/session/administration_files.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/checks.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"

namespace ovadmin {

std::string administration_folder_of(std::int64_t number, int room) {
  if (!valid_administration_number(static_cast<int>(number))) return {};
  const std::string digits = administration_folder(static_cast<std::int16_t>(number)).substr(1);
  std::string working = GLO::SYSDIR.get();
  if (working.empty()) {
    std::error_code ec;
    working = std::filesystem::current_path(ec).string();
  }
  const std::string full = (std::filesystem::path(working) / digits).string();
  return rt::char_count(full) <= static_cast<std::size_t>(room) ? full : digits;
}

void prime_administration() {
  rt::FileManager& file = *Access::BASIS;
  std::int64_t counter = 1;
  // Walks the records by number up to the first gap: with 1, 2 and 4 in use the counter goes 1, 2,
  // 3 and the loop stops at 4.
  file.set(&BAS.NummerKey);
  while (file.next() == rt::Severity::Benign && BAS.NUMMER <= counter) counter = BAS.NUMMER + 1;
  // The search left the last record it read in the buffer.
  BAS.clear();
  BAS.NUMMER = counter;
  BAS.VALUTA = "EUR";
  BAS.MUNT = euro_sign;
  BAS.MAP = administration_folder_of(counter, BAS.MAP.size());
}

void FolderFollowsNumber::start() { last_ = BAS.NUMMER; }

void FolderFollowsNumber::number_accepted() {
  if (BAS.NUMMER == last_) return;
  last_ = BAS.NUMMER;
  BAS.MAP = administration_folder_of(BAS.NUMMER, BAS.MAP.size());
}

rt::ui::Verdict check_administration_folder() {
  const std::string folder(rt::rtrim(BAS.MAP.str()));
  if (folder.empty()) return rt::ui::refuse("?BAS:MAP", "U bent verplicht de map van de administratie op te geven");
  if (Ovlogic::CHECKDIR(folder, 0) == 0 || Ovlogic::CHECKDIR(folder, 1) == 0) return rt::ui::passed();
  return rt::ui::refuse("?BAS:MAP",
                        "De map " + folder + " kan niet worden aangemaakt of er kan niet in worden geschreven");
}

}  // namespace ovadmin
