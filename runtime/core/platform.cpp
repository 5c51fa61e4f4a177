/*
 * Gives the runtime one interface to the system's folders, files that are replaced whole, locks on
 * single bytes of a file, and fork hooks, with a Windows and a POSIX body chosen at compile time.
 * The folder functions only work out paths and create nothing. A file write goes to a temporary
 * sibling, is flushed, and is then renamed over the target, so a reader finds the old content or
 * the new. Lock objects come from ByteLocks::open, which returns null with a message on failure;
 * each owns its open file until it is destroyed, and the byte offset identifies the lock.
 */
#include "runtime/core/platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>
#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "uuid.lib")
#endif
#else
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace fs = std::filesystem;

namespace rt {

namespace {

// Distinguishes the temporary files of several writers in one process.
std::atomic<unsigned> temp_counter{0};

}  // namespace

// The error_code overload keeps a missing or unusable temp folder from throwing; the fixed path
// below takes over instead.
fs::path temp_dir() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (!ec && !dir.empty()) return dir;
#ifdef _WIN32
  return fs::path(L".");
#else
  return fs::path("/tmp");
#endif
}

// Only makes up a name: nothing is created or checked for existence. The suffix follows the whole
// file name, so the result stays in the target's folder and can later be renamed onto it: "a.pdf"
// may give "a.pdf.0012ab34.tmp".
fs::path temporary_beside(const fs::path& target) {
  static std::mutex m;
  static std::mt19937_64 random{std::random_device{}()};
  unsigned long long r = 0;
  {
    // The generator is shared by all threads and changes its state on each draw, so draws must not
    // overlap.
    const std::scoped_lock lock(m);
    r = random() & 0xffffffffu;
  }
  // The mask leaves at most 8 hex digits, so the suffix takes 1 + 8 + 4 characters and a
  // terminator, 14 of the 24.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", r);
  fs::path p = target;
  p += suffix;
  return p;
}

#ifdef _WIN32

// An APPDATA that is unset or empty counts as absent, and the settings then go below the temp
// folder.
fs::path user_config_dir() {
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  if (appdata != nullptr && *appdata != L'\0') return fs::path(appdata) / L"ovrim";
  return temp_dir() / L"ovrim";
}

// Returns false when any step fails; the temporary file is then deleted and the target keeps its
// old content.
bool write_file_atomically(const fs::path& path, std::string_view bytes) {
  // The process id separates processes and the counter separates calls within one: the first write
  // of "a.ini" in process 4120 uses "a.ini.tmp4120-1". CREATE_NEW refuses a name that already
  // exists instead of overwriting it.
  const std::wstring tmp = path.wstring() + L".tmp" + std::to_wstring(GetCurrentProcessId()) +
                           L"-" + std::to_wstring(++temp_counter);
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // WriteFile counts in 32 bits, so large content goes in pieces of at most 1 GiB; 2.5 GiB takes
    // three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    // A write that succeeds with zero bytes counts as a failure, otherwise the loop would never
    // end.
    ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on incomplete content.
  ok = ok && FlushFileBuffers(h);
  // CloseHandle stands first so that it also runs after a failure. The handle shares nothing, so
  // it must be closed before the file can be moved or deleted.
  ok = CloseHandle(h) && ok;
  ok = ok && MoveFileExW(tmp.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(tmp.c_str());
  return ok;
}

namespace {

// Gives an empty path when the shell does not know the folder. The shell allocates the text, so it
// is copied into the path before being freed.
fs::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw)) && raw != nullptr)
    out = fs::path(raw);
  CoTaskMemFree(raw);  // also after a failure, as the call asks
  return out;
}

}  // namespace

// The switch has no default, so a compiler can warn about a kind added to the enum but not here; a
// value outside the enum gives an empty path.
fs::path special_folder(SpecialFolderKind kind) {
  switch (kind) {
    case SpecialFolderKind::Desktop: return known_folder(FOLDERID_Desktop);
    case SpecialFolderKind::Documents: return known_folder(FOLDERID_Documents);
    case SpecialFolderKind::Music: return known_folder(FOLDERID_Music);
    case SpecialFolderKind::Pictures: return known_folder(FOLDERID_Pictures);
    case SpecialFolderKind::Videos: return known_folder(FOLDERID_Videos);
    case SpecialFolderKind::Templates: return known_folder(FOLDERID_Templates);
    case SpecialFolderKind::AppData: return known_folder(FOLDERID_RoamingAppData);
    case SpecialFolderKind::LocalAppData: return known_folder(FOLDERID_LocalAppData);
    case SpecialFolderKind::CommonAppData: return known_folder(FOLDERID_ProgramData);
    case SpecialFolderKind::CommonDocuments: return known_folder(FOLDERID_PublicDocuments);
    case SpecialFolderKind::Home: return known_folder(FOLDERID_Profile);
  }
  return {};
}

namespace {

std::string system_message(DWORD code) {
  return std::system_category().message(static_cast<int>(code));
}

// Windows takes a file offset as two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

// Opens the file or creates it, leaving existing content alone. Full sharing lets other processes
// open the same file, so that they meet at the byte locks and not at the open. `error` is set only
// on failure.
std::unique_ptr<ByteLocks> ByteLocks::open(const fs::path& path, std::string& error) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = system_message(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<ByteLocks>(new ByteLocks(h));
}

ByteLocks::~ByteLocks() { CloseHandle(static_cast<HANDLE>(handle_)); }

// Asks for an exclusive lock on one byte and returns at once instead of waiting. The byte may lie
// past the end of the file, since locking neither reads nor writes it. `error` is set only for
// Failed.
ByteLocks::Result ByteLocks::try_lock(std::uint64_t offset, std::string& error) {
  OVERLAPPED o = at_offset(offset);
  if (LockFileEx(static_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                 0, 1, 0, &o))
    return Result::Taken;
  DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Result::Busy;
  error = system_message(code);
  return Result::Failed;
}

// The range must be the same single byte that try_lock took, as Windows does not release part of a
// locked range.
void ByteLocks::unlock(std::uint64_t offset) {
  OVERLAPPED o = at_offset(offset);
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &o);
}

ByteLocks::Probe ByteLocks::probe(std::uint64_t offset, std::string& error) {
  // The system has no question without a lock: a shared lock, let go at once, is refused only
  // by a holder's exclusive one. An exclusive lock tried in that instant would be refused.
  OVERLAPPED o = at_offset(offset);
  if (LockFileEx(static_cast<HANDLE>(handle_), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &o);
    return Probe::Free;
  }
  DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Probe::Held;
  error = system_message(code);
  return Probe::Failed;
}

#else

namespace {

// $HOME, else the password database's entry; empty when neither says.
std::string home_dir() {
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
  // sysconf gives -1 when the system states no limit; 16384 bytes then serve.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry gives return value 0 with `found` null, so both are tested. The
  // strings of `pw` lie in `buf`, so the result is copied out before the buffer goes.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

// An XDG base folder: the variable when it holds an absolute path (XDG takes no other),
// else `fallback` below the home folder.
fs::path xdg_base(const char* variable, const char* fallback, const std::string& home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return fs::path(value);
  // Without a home the fallback would be relative to the working folder, so the answer is empty.
  if (home.empty()) return {};
  return fs::path(home) / fallback;
}

// XDG_<name>_DIR from user-dirs.dirs. The file is written as shell assignments of the forms
// "$HOME/path" and "/path" with backslash escapes, and nothing else; the last one counts.
fs::path xdg_user_dir(std::string_view name, const char* fallback, const std::string& home) {
  fs::path found;
  const fs::path config = xdg_base("XDG_CONFIG_HOME", ".config", home);
  std::ifstream in(config / "user-dirs.dirs");
  const std::string variable = "XDG_" + std::string(name) + "_DIR";
  std::string line;
  // A file that does not exist ends the loop at once and leaves the fallback. An empty `config`
  // would mean a file in the working folder, so nothing is read then.
  while (!config.empty() && std::getline(in, line)) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, variable.size(), variable) != 0) continue;
    i = line.find_first_not_of(" \t", i + variable.size());
    if (i == std::string::npos || line[i] != '=') continue;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line[i] != '"') continue;
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      // An escaped character is taken as it stands, so \" does not end the value.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    constexpr std::string_view home_var = "$HOME";
    // $HOME must be the whole first part: "$HOME/Muziek" matches, "$HOMES/Muziek" does not and is
    // ignored, as is any relative value.
    if (value.starts_with(home_var) &&
        (value.size() == home_var.size() || value[home_var.size()] == '/')) {
      if (home.empty()) continue;
      const std::string rest = value.substr(home_var.size());
      // The leading slashes must go, because joining a path with an absolute one drops the left
      // side: "/home/u" / "/Muziek" would give "/Muziek". A bare "$HOME/" gives the home folder
      // itself.
      found = rest.find_first_not_of('/') == std::string::npos
                  ? fs::path(home)
                  : fs::path(home) / rest.substr(rest.find_first_not_of('/'));
    } else if (value.starts_with('/')) {
      found = fs::path(value);
    }
  }
  if (!found.empty() || home.empty()) return found;
  return fs::path(home) / fallback;
}

}  // namespace

fs::path user_config_dir() {
  // XDG takes absolute paths only.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "ovrim";
  const std::string home = home_dir();
  if (home.empty()) return temp_dir() / "ovrim";
  return fs::path(home) / ".config" / "ovrim";
}

// The user's own folders come from user-dirs.dirs, the data folders from the XDG base variables.
// Without a home folder an absolute path from either still counts; otherwise those kinds give an
// empty path.
fs::path special_folder(SpecialFolderKind kind) {
  const std::string home = home_dir();
  switch (kind) {
    case SpecialFolderKind::Desktop: return xdg_user_dir("DESKTOP", "Desktop", home);
    case SpecialFolderKind::Documents: return xdg_user_dir("DOCUMENTS", "Documents", home);
    case SpecialFolderKind::Music: return xdg_user_dir("MUSIC", "Music", home);
    case SpecialFolderKind::Pictures: return xdg_user_dir("PICTURES", "Pictures", home);
    case SpecialFolderKind::Videos: return xdg_user_dir("VIDEOS", "Videos", home);
    case SpecialFolderKind::Templates: return xdg_user_dir("TEMPLATES", "Templates", home);
    case SpecialFolderKind::CommonDocuments: return xdg_user_dir("PUBLICSHARE", "Public", home);
    case SpecialFolderKind::AppData: return xdg_base("XDG_CONFIG_HOME", ".config", home);
    case SpecialFolderKind::LocalAppData:
      return xdg_base("XDG_DATA_HOME", ".local/share", home);
    case SpecialFolderKind::CommonAppData: {
      // The first absolute entry of the colon-separated list; the XDG default otherwise.
      const char* dirs = std::getenv("XDG_DATA_DIRS");
      std::string_view list = dirs != nullptr ? dirs : "";
      // Relative entries are skipped: "share:/opt/share:/usr/share" gives "/opt/share". The last
      // entry has no colon and ends the loop.
      while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (entry.starts_with('/')) return fs::path(entry);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
      }
      return fs::path("/usr/local/share");
    }
    case SpecialFolderKind::Home: return home.empty() ? fs::path() : fs::path(home);
  }
  return {};
}

bool write_file_atomically(const fs::path& path, std::string_view bytes) {
  // A settings file kept elsewhere through a link stays a link: replace its target.
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(path, ec)) {
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  // The temporary file stands beside the resolved target, because rename works only within one
  // file system. O_EXCL below refuses a name that already exists.
  const fs::path tmp = target.string() + ".tmp" + std::to_string(getpid()) + "-" +
                       std::to_string(++temp_counter);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat old_file {};
  // The rename puts a new file in place of the old one, so the old permission bits are copied
  // first. A target that did not exist gets 0666 less the umask.
  if (::stat(target.c_str(), &old_file) == 0) ::fchmod(fd, old_file.st_mode & 07777);

  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // write may take only part of the bytes, so the next round goes on from `done`; an interrupted
    // call is repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      ok = false;
  }
  // Sync before rename: in the other order a crash could leave the target's name on a file whose
  // data never reached the disk.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself survive a power loss.
  fs::path dir = target.parent_path();
  // A bare file name has an empty parent, which open would refuse.
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // The new content is already in place here, so the outcome of the folder sync does not change
  // the result.
  return true;
}

namespace {

// Open-file-description locks belong to the open file, not to the process: two opens in one
// process refuse each other, and closing some other descriptor of the file lets nothing go.
// Where the system lacks them the classic process locks serve, as long as the caller opens a
// file only once per process.
#ifdef F_OFD_SETLK
constexpr int set_lock = F_OFD_SETLK;
constexpr int get_lock = F_OFD_GETLK;
#else
// Classic locks never conflict within one process, so with these try_lock and probe notice only
// other processes.
constexpr int set_lock = F_SETLK;
constexpr int get_lock = F_GETLK;
#endif

// Sets or clears the lock on one byte without waiting. On false, errno holds the reason, and
// try_lock reads it before making any other call.
bool lock_byte(int fd, std::uint64_t offset, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;  // required by the open-file-description locks
  int rc;
  do {
    rc = fcntl(fd, set_lock, &fl);
  } while (rc == -1 && errno == EINTR);
  return rc == 0;
}

}  // namespace

std::unique_ptr<ByteLocks> ByteLocks::open(const fs::path& path, std::string& error) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started later; an inherited copy would keep
    // an open-file-description lock alive after this object is gone.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) {
    error = std::generic_category().message(errno);
    return nullptr;
  }
  return std::unique_ptr<ByteLocks>(new ByteLocks(fd));
}

ByteLocks::~ByteLocks() { ::close(fd_); }

ByteLocks::Result ByteLocks::try_lock(std::uint64_t offset, std::string& error) {
  if (lock_byte(fd_, offset, F_WRLCK)) return Result::Taken;
  // POSIX allows either code for a byte that someone else holds.
  if (errno == EAGAIN || errno == EACCES) return Result::Busy;
  error = std::generic_category().message(errno);
  return Result::Failed;
}

void ByteLocks::unlock(std::uint64_t offset) { lock_byte(fd_, offset, F_UNLCK); }

// Asks whether a write lock could be placed, without taking one, so a probe never makes another's
// try_lock fail. The answer may be outdated as soon as it returns, and a lock held through this
// same object reads as Free.
ByteLocks::Probe ByteLocks::probe(std::uint64_t offset, std::string& error) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;
  int rc;
  do {
    rc = fcntl(fd_, get_lock, &fl);
  } while (rc == -1 && errno == EINTR);
  if (rc == -1) {
    error = std::generic_category().message(errno);
    return Probe::Failed;
  }
  // The system sets l_type to F_UNLCK when nothing stands in the way, and otherwise fills in the
  // conflicting lock.
  return fl.l_type == F_UNLCK ? Probe::Free : Probe::Held;
}

#endif

#ifdef _WIN32
// Windows has no fork, so the handlers are never called.
void at_fork(void (*)(), void (*)(), void (*)()) {}
#else
// `prepare` runs before the fork; afterwards `parent` and `child` each run in their own process.
// This lets a lock taken in `prepare` be released on both sides.
void at_fork(void (*prepare)(), void (*parent)(), void (*child)()) { pthread_atfork(prepare, parent, child); }
#endif

}  // namespace rt
