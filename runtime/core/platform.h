#pragma once
// The few things that differ between operating systems, kept behind one interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace rt {

// The folder for the current user's settings of this program: $XDG_CONFIG_HOME/ovrim, or
// ~/.config/ovrim; on Windows %APPDATA%\ovrim. Not created here.
std::filesystem::path user_config_dir();

// The folder for temporary files ($TMPDIR, /tmp; on Windows the user's temp folder).
std::filesystem::path temp_dir();

// A name beside `target` for a file written whole before it takes the target's name: the
// target's name with a random ".xxxxxxxx.tmp" behind it, so that two runs take two names.
std::filesystem::path temporary_beside(const std::filesystem::path& target);

// Replaces the file at `path` with `bytes` so that, whatever happens, the file holds either
// its old or its new contents in full: the data goes to a new file beside it, is flushed to
// the disk and then renamed over the old one. Creates no folders. False when any step fails,
// in which case the old file is untouched.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The user's and the machine's standard folders.
enum class SpecialFolderKind {
  Desktop,
  Documents,
  Music,
  Pictures,
  Videos,
  Templates,
  AppData,          // settings that follow the user ($XDG_CONFIG_HOME; Windows: roaming)
  LocalAppData,     // data that stays on this machine ($XDG_DATA_HOME; Windows: local)
  CommonAppData,    // data of all users (first of $XDG_DATA_DIRS; Windows: ProgramData)
  CommonDocuments,  // documents shared with other users (XDG public share; Windows: public)
  Home,             // the user's own folder
};

// Where the folder of `kind` is on this machine, whether or not it exists yet; empty when the
// system does not say. Not created here. On POSIX the user folders are those of
// $XDG_CONFIG_HOME/user-dirs.dirs, else the usual English names below $HOME.
std::filesystem::path special_folder(SpecialFolderKind kind);

// Runs `prepare` just before the process forks, `parent` in it just after, and `child` in the
// new process, whose only thread is the one that forked: so that state shared with threads of
// the process is left usable in a copy that has none of them. Nothing on Windows, which has no
// fork.
void at_fork(void (*prepare)(), void (*parent)(), void (*child)());

// A file whose bytes serve as locks that other processes respect: on this machine, and on
// other machines that open the same file in a shared folder. A byte locked here stays locked
// until unlocked, or until this object is destroyed or the process ends, however it ends: the
// system lets the locks go with the open file, so a crash leaves no stale lock. Two of these
// objects on one file refuse each other's bytes even within one process. The file's contents
// are never read or written; a byte may lie far beyond its end.
class ByteLocks {
public:
  enum class Result { Taken, Busy, Failed };

  // Opens `path`, creating it (not its folder) when it is missing. Null when that fails, with
  // the system's reason in `error`.
  static std::unique_ptr<ByteLocks> open(const std::filesystem::path& path, std::string& error);
  ~ByteLocks();
  ByteLocks(const ByteLocks&) = delete;
  ByteLocks& operator=(const ByteLocks&) = delete;

  // Locks the byte at `offset` (below 2^62) without waiting: Busy while another holder has
  // it; Failed, with the system's reason in `error`, when the system cannot lock. Each byte
  // is locked at most once by one object before it is unlocked again.
  Result try_lock(std::uint64_t offset, std::string& error);
  void unlock(std::uint64_t offset);

  // Whether another holder has the byte at `offset` locked, asked without locking it, so that
  // a holder who comes meanwhile is never refused because of the question. Failed, with the
  // system's reason in `error`, when the system cannot tell.
  enum class Probe { Free, Held, Failed };
  Probe probe(std::uint64_t offset, std::string& error);

private:
#ifdef _WIN32
  explicit ByteLocks(void* handle) : handle_(handle) {}
  void* handle_;
#else
  explicit ByteLocks(int fd) : fd_(fd) {}
  int fd_;
#endif
};

}  // namespace rt
