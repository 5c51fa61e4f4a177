#pragma once
// The few things that differ between operating systems, kept behind one interface.

#include <filesystem>
#include <string_view>

namespace rt {

// The folder for the current user's settings of this program: $XDG_CONFIG_HOME/ovrim, or
// ~/.config/ovrim; on Windows %APPDATA%\ovrim. Not created here.
std::filesystem::path user_config_dir();

// The folder for temporary files ($TMPDIR, /tmp; on Windows the user's temp folder).
std::filesystem::path temp_dir();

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

}  // namespace rt
