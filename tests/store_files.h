#pragma once
// The files of an embedded store, copied: a test world kept to start again from, as a
// fault-injection loop starts each write point from the same records. Making a world costs a
// test its tables and every record through the managers; a copy costs the files.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ovtest {

// True when `file` starts as a SQLite database does.
inline bool is_sqlite_database(const std::filesystem::path& file) {
  static constexpr char magic[] = "SQLite format 3";
  std::array<char, sizeof magic> head{};
  std::ifstream in(file, std::ios::binary);
  return in.read(head.data(), head.size()) && std::memcmp(head.data(), magic, sizeof magic) == 0;
}

// One database file copied page for page through SQLite's backup, so that what its write-ahead
// log holds comes along and a connection still open on it (the driver's or its checkpointer's)
// disturbs nothing. A page-exact copy keeps the row ids as they were, which a rewritten one
// (VACUUM INTO) would not.
inline bool copy_sqlite_database(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::string& why) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    ok = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (backup != nullptr) ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
  }
  if (!ok) why = from.string() + ": " + sqlite3_errmsg(target != nullptr ? target : source);
  sqlite3_close_v2(source);
  sqlite3_close_v2(target);
  return ok;
}

// Every file below `from` copied to the same place below `to`, which is made where it is missing:
// the databases through copy_sqlite_database, their logs and locks left behind, anything else as
// it stands. A failure fails the running test.
inline void copy_store_files(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  ASSERT_FALSE(ec) << to << ": " << ec.message();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
    const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
    if (entry.is_directory()) {
      std::filesystem::create_directories(target, ec);
      ASSERT_FALSE(ec) << target << ": " << ec.message();
      continue;
    }
    const std::string name = entry.path().filename().string();
    const auto ends_with = [&name](std::string_view tail) { return name.ends_with(tail); };
    if (ends_with("-wal") || ends_with("-shm") || ends_with("-journal")) continue;
    if (is_sqlite_database(entry.path())) {
      std::string why;
      ASSERT_TRUE(copy_sqlite_database(entry.path(), target, why)) << why;
    } else {
      std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing, ec);
      ASSERT_FALSE(ec) << entry.path() << ": " << ec.message();
    }
  }
}

}  // namespace ovtest
