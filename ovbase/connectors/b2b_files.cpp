/*
 * Finds a file on disk, tests whether it fits in one portal message and keeps its row in the file
 * register up to date. B2BCHECKBESTAND goes through the steps in order: resolve the path, test the
 * size, take the time stamp, then insert or update the row when there is something new. It works
 * in the thread's BBS buffer, so the row that was there is replaced. A file that can't be found or
 * measured ends the call quietly, while one that is too large is reported to the user.
 */
#include "ovbase/connectors/b2b_files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "ovbase/connectors/b2b_producers.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"

namespace ovbase::connectors {

namespace {

using rt::data::Status;

// Room for the envelope and the file's name around its Base64.
constexpr std::uintmax_t envelope_room = 256 * 1024;

// A dot before the last separator belongs to a folder: "map.v2\foto" has no extension, while
// "map.v2\foto.pdf" gives "PDF".
std::string extension_upper(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string e(name.substr(dot + 1));
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return e;
}

std::string bare_name(std::string_view path) {
  const std::string_view p = rt::rtrim(path);
  const std::size_t cut = p.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

// Base64 turns 3 bytes into 4 characters. Dividing first keeps to whole groups: room for 1002
// characters gives 250 * 3 = 750 bytes, which encode to 1000.
std::uintmax_t portal_file_limit() { return (portal_message_limit - envelope_room) / 4 * 3; }

std::string portal_file_too_large_text(std::string_view path) {
  return "Het bestand " + std::string(rt::rtrim(path)) +
         " is te groot om in één bericht naar de portal te sturen (hoogstens " +
         std::to_string(portal_file_limit() / 1024) + " kB).";
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto system = std::chrono::file_clock::to_sys(written);
  // Rounds down, so 10:15:07.9 is kept as 10:15:07 and the same file gives the same stamp on each
  // call.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(system));
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &seconds) != 0) return std::nullopt;
#else
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
#endif
  // To the second, as the register has always compared it.
  return FileStamp{.date = rt::make_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                   .time = rt::make_time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59))};
}

std::optional<std::filesystem::path> portal_file_path(std::string_view name) {
  const std::string given = rt::rtrimmed(name);
  if (given.empty()) return std::nullopt;
  const std::string folder =
      rt::rtrimmed(extension_upper(given) == "PDF" ? GLO::MAPDATASHEET.get() : GLO::MAPAFBEELDING.get());
  if (!folder.empty()) {
    std::string relative = given;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path in_folder = std::filesystem::path(folder) / relative;
    // A name that starts with a separator is tried only as given, since joining it to the folder
    // would replace the folder's own directories.
    if (relative.front() != '/' && is_file(in_folder)) return in_folder;
  }
  if (is_file(given)) return std::filesystem::path(given);
  return std::nullopt;
}

void B2BCHECKBESTAND(std::string_view file) {
  const std::optional<std::filesystem::path> path = portal_file_path(file);
  if (!path) return;
  const std::string full = path->string();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*path, ec);
  if (ec) return;
  if (size > portal_file_limit()) {
    // Not registered, so that the file goes once it has been made smaller.
    rt::message_service()->show({.title = "Fout",
                                 .text = portal_file_too_large_text(full),
                                 .icon = rt::MessageIcon::Stop,
                                 .buttons = rt::MessageButtons::Ok});
    return;
  }
  const std::optional<FileStamp> stamp = file_stamp(*path);
  if (!stamp) return;
  // The thread's register buffer: its change triggers queue the file's message.
  rt::FileManager* files = rt::find_file_manager("B2BBESTAND");
  std::unique_ptr<rt::FileManager> own;
  // A manager on another buffer would not work with the values set in BBS below, so a private one
  // is made on BBS itself.
  if (files == nullptr || &files->buffer() != &BBS) {
    own = std::make_unique<rt::FileManager>(BBS);
    files = own.get();
  }
  if (files->try_open() != Status::Ok) return;
  const std::string name = bare_name(file);
  BBS.clear();
  BBS.NAAM = name;
  // The row is looked up by bare name, so the same name in two folders shares one row. The buffer
  // is cleared again before the insert, so that nothing of the failed fetch ends up in the new
  // row.
  if (files->try_fetch(BBS.NaamKey) != Status::Ok) {
    BBS.clear();
    BBS.NAAM = name;
    BBS.BESTAND = full;
    BBS.DATUM = stamp->date;
    BBS.TIJD = stamp->time;
    files->insert();
  } else if (BBS.DATUM != stamp->date || BBS.TIJD != stamp->time) {
    BBS.BESTAND = full;
    BBS.DATUM = stamp->date;
    BBS.TIJD = stamp->time;
    files->update();
  }
  files->close();
}

}  // namespace ovbase::connectors
