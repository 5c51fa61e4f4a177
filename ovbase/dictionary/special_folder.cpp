/*
 * Turns special folder numbers into UTF-8 paths, creates folders and reports the outcome as
 * Windows error codes. SpecialFolder passes its work to service_, which points to its own
 * PlatformFolders until SetISystemFolder puts another service there. PlatformFolders keeps one
 * result, which looking up a folder overwrites as well as creating one, so GetError has to be read
 * before the next call. SetPropDataPath goes round the service and leaves that result alone.
 */
#include "ovbase/dictionary/special_folder.h"

#include <filesystem>
#include <system_error>

#include "runtime/core/platform.h"
#include "runtime/core/text.h"

namespace fs = std::filesystem;

namespace ovbase {

namespace {

constexpr char separator = static_cast<char>(fs::path::preferred_separator);
// The longest path accepted: 259 characters pass, 260 give too_long.
constexpr std::size_t max_path_chars = 259;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Goes through char8_t because a path built from plain char would be read in the platform's narrow
// encoding, which on Windows need not be UTF-8.
fs::path from_utf8(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

int create_folder_at(std::string_view path) {
  if (path.empty()) return folder_result::bad_pathname;
  if (rt::char_count(path) > max_path_chars) return folder_result::too_long;
  const fs::path p = from_utf8(path);
  if (!p.is_absolute()) return folder_result::bad_pathname;
  std::error_code ec;
  // Must come before the exists test, which is also true for a folder.
  if (fs::is_directory(p, ec)) return folder_result::already_exists;
  if (fs::exists(p, ec)) return folder_result::file_exists;
  fs::create_directories(p, ec);
  // The error code decides, not the return value; create_directories clears it on success, so
  // nothing lingers from the two tests above.
  if (!ec) return folder_result::created;
  if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system)
    return folder_result::access_denied;
  // Also covers a file standing higher up in the path, where a parent folder is needed.
  if (ec == std::errc::file_exists || ec == std::errc::not_a_directory)
    return folder_result::file_exists;
  return folder_result::cannot_make;
}

class PlatformFolders final : public SystemFolderService {
public:
  std::string get_folder(int folder) override {
    std::string path;
    if (const rt::SpecialFolderKind* kind = kind_of(folder))
      path = utf8(rt::special_folder(*kind));
    // Here created only means success, since a lookup creates nothing.
    last_ = path.empty() ? folder_result::bad_pathname : folder_result::created;
    return path;
  }

  int create_folder_in(int folder, const char* sub_path) override {
    const std::string base = get_folder(folder);
    // get_folder has just set last_ to bad_pathname, so an unknown number returns 161.
    if (base.empty()) return last_;
    return create_folder(join_folder(base, sub_path != nullptr ? sub_path : "").c_str());
  }

  int create_folder(const char* path) override {
    last_ = create_folder_at(path != nullptr ? path : "");
    return last_;
  }

  int last_error() override { return last_; }

private:
  // The pointer leads into the static table and stays valid after the return; null means an
  // unknown number.
  static const rt::SpecialFolderKind* kind_of(int folder) {
    using K = rt::SpecialFolderKind;
    static constexpr struct {
      int number;
      K kind;
    } table[] = {
        {csidl::desktop, K::Desktop},
        {csidl::documents, K::Documents},
        {csidl::music, K::Music},
        {csidl::videos, K::Videos},
        {csidl::desktop_directory, K::Desktop},
        {csidl::templates, K::Templates},
        {csidl::app_data, K::AppData},
        {csidl::local_app_data, K::LocalAppData},
        {csidl::common_app_data, K::CommonAppData},
        {csidl::pictures, K::Pictures},
        {csidl::profile, K::Home},
        {csidl::common_documents, K::CommonDocuments},
    };
    for (const auto& entry : table)
      if (entry.number == folder) return &entry.kind;
    return nullptr;
  }

  int last_ = folder_result::created;
};

}  // namespace

// On Windows, "C:\Data\" and "/x/y " give "C:\Data\x\y". The folder part is kept as it is. An
// empty folder would yield a path starting at the root, so callers test for that first.
std::string join_folder(std::string_view folder, std::string_view sub_path) {
  std::string sub(rt::rtrim(sub_path));
  for (char& c : sub)
    if (is_separator(c)) c = separator;
  std::string out(folder);
  const bool folder_ends = !out.empty() && is_separator(out.back());
  const bool sub_starts = !sub.empty() && sub.front() == separator;
  if (folder_ends && sub_starts)
    sub.erase(0, 1);
  else if (!folder_ends && !sub_starts)
    out += separator;
  return out + sub;
}

// default_ is declared before service_ and so is built first, which service_ relies on here.
SpecialFolder::SpecialFolder()
    : default_(std::make_unique<PlatformFolders>()), service_(default_.get()) {}

SpecialFolder::~SpecialFolder() = default;

std::string SpecialFolder::GetDir(int folder) { return service_->get_folder(folder); }

std::string SpecialFolder::GetDir(int folder, std::string_view sub_path) {
  const std::string base = service_->get_folder(folder);
  return base.empty() ? std::string() : join_folder(base, sub_path);
}

int SpecialFolder::CreateDir(std::string_view path) {
  // The copy supplies the closing null that a string_view need not have.
  return service_->create_folder(std::string(rt::rtrim(path)).c_str());
}

// Passes the sub-path on untrimmed; the default service trims it in join_folder.
int SpecialFolder::CreateDirIn(int folder, std::string_view sub_path) {
  return service_->create_folder_in(folder, std::string(sub_path).c_str());
}

int SpecialFolder::CreateDirCS(const char* path) {
  return CreateDir(path != nullptr ? path : "");
}

int SpecialFolder::CreateDirInCS(int folder, const char* sub_path) {
  return CreateDirIn(folder, sub_path != nullptr ? sub_path : "");
}

int SpecialFolder::GetError() { return service_->last_error(); }

void SpecialFolder::SetISystemFolder(SystemFolderService& service) { service_ = &service; }

// A blank path is refused before the current folder is touched.
bool SpecialFolder::SetPropDataPath(std::string_view path) {
  const std::string_view folder = rt::rtrim(path);
  if (folder.empty()) return false;
  std::error_code ec;
  fs::current_path(from_utf8(folder), ec);
  return !ec;
}

}  // namespace ovbase
