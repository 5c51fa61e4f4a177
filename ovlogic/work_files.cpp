#include "ovlogic/work_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/stores.h"

namespace ovlogic {

namespace {

namespace fs = std::filesystem;

constexpr char separator = static_cast<char>(fs::path::preferred_separator);
// A temporary file name ("OV" + number + ".txt") takes at most 16 characters; a folder longer
// than this would push the name beyond the 80 that callers keep.
constexpr std::size_t max_temp_folder_length = 64;
// Names tried before giving up on finding a free one (each skipped name was left by a run).
constexpr int max_name_attempts = 1000;

std::uint64_t next_file_number() { return temporary_file_number(); }

std::string administration_folder() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%03d\\", static_cast<int>(GLO::ADMIN.load()));
  return buf;
}

bool ends_with_separator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

std::string with_separator(std::string folder) {
  if (!ends_with_separator(folder)) folder += separator;
  return folder;
}

// A folder that exists, or was made now.
bool make_folder(const std::string& folder) {
  std::error_code ec;
  const fs::path path(folder);
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool usable_temp_folder(const std::string& folder) {
  return !folder.empty() && with_separator(folder).size() <= max_temp_folder_length && make_folder(folder);
}

std::string working_folder() {
  std::string folder = GLO::SYSDIR.get();
  if (!folder.empty()) return folder;
  std::error_code ec;
  return fs::current_path(ec).string();
}

std::string appset_temp_folder() {
  const std::string settings_file = CON::VOORKEUREN.get();
  if (settings_file.empty()) return {};
  const rt::IniFile appset{fs::path(settings_file)};
  const SettingEntry& temp = appset_setting("TempFolder");
  const std::string folder = appset.get(appset_section, temp.key);
  return std::string(rt::rtrim(folder));
}

// The catalogue's default: the working folder's "Temp".
std::string default_temp_folder() { return setting_default(appset_setting("TempFolder"), working_folder()); }

// Creates the file only when it does not exist yet, so that two processes sharing the folder
// never both take the same name. False when it exists (or cannot be made).
bool claim_new_file(const std::string& path, bool& exists) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wx");
  exists = f == nullptr && errno == EEXIST;
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Notes the file among the user's temporary files. Silent: the file is usable without it.
void record_temp_file(const std::string& path) {
  rt::FileManager& file = userstmp_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return;
  auto& ust = static_cast<USERSTMP&>(file.buffer());
  ust.clear();
  ust.USERID = GLO::USERID.load();
  ust.BESTAND = path;
  file.try_insert();
}

std::string server_work_file_name() {
  const std::string stem = administration_folder() + "T" + std::to_string(GLO::USERID.load());
  const std::shared_ptr<rt::data::Store> server = rt::data::store(rt::Storage::Server);
  std::string name;
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    name = stem + std::to_string(next_file_number());
    if (!server || !server->connection().exists(OPENPOSTEN::definition(), name)) break;
  }
  return name;
}

std::string local_temp_file_name() {
  const std::string folder = Ovlogic::GETTEMPFOLDER();
  std::string path;
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    path = folder + "OV" + std::to_string(next_file_number()) + ".txt";
    bool exists = false;
    if (claim_new_file(path, exists) || !exists) break;
  }
  record_temp_file(path);
  return path;
}

}  // namespace

std::uint64_t temporary_file_number() {
  // Below 10^8, so that "OV" + number + ".xlsx" stays within the 16 characters callers keep.
  static std::atomic<std::uint64_t> counter{[] {
    std::random_device seed;
    return std::uniform_int_distribution<std::uint64_t>(1, 50'000'000)(seed);
  }()};
  return counter.fetch_add(1);
}

}  // namespace ovlogic

namespace Ovlogic {

std::string GETTEMPFILENAME(std::uint8_t ip_enabled) {
  return ip_enabled ? ovlogic::server_work_file_name() : ovlogic::local_temp_file_name();
}

std::string GETTEMPFOLDER() {
  for (const std::string& folder : {GLO::USERMAP.get(), ovlogic::appset_temp_folder()})
    if (ovlogic::usable_temp_folder(folder)) return ovlogic::with_separator(folder);
  const std::string folder = ovlogic::default_temp_folder();
  ovlogic::make_folder(folder);
  return ovlogic::with_separator(folder);
}

bool temp_folder_usable(std::string_view folder) {
  return ovlogic::usable_temp_folder(std::string(rt::rtrim(folder)));
}

void GETDOSSIERFILENAME(std::int32_t dossier) {
  char number[16];
  std::snprintf(number, sizeof number, "%07ld", static_cast<long>(dossier));
  BST::DOSSIER = ovlogic::administration_folder() + "DSS" + number;
}

}  // namespace Ovlogic
