#pragma once
// The user's and the machine's standard folders (documents, application data and the like)
// by their Windows folder numbers, and folders created in them. The numbers are resolved by a
// folder service; the default one asks the operating system (rt::special_folder), another can
// be put in its place (tests, a program that keeps its folders elsewhere).
//
// Results of the creating operations are Windows system error codes, on every platform, so
// that callers compare with the same numbers everywhere.

#include <memory>
#include <string>
#include <string_view>

namespace ovbase {

// The folder numbers that the default service knows.
namespace csidl {
inline constexpr int desktop = 0x0000;
inline constexpr int documents = 0x0005;
inline constexpr int music = 0x000d;
inline constexpr int videos = 0x000e;
inline constexpr int desktop_directory = 0x0010;
inline constexpr int templates = 0x0015;
inline constexpr int app_data = 0x001a;
inline constexpr int local_app_data = 0x001c;
inline constexpr int common_app_data = 0x0023;
inline constexpr int pictures = 0x0027;
inline constexpr int profile = 0x0028;
inline constexpr int common_documents = 0x002e;
}  // namespace csidl

namespace folder_result {
inline constexpr int created = 0;
inline constexpr int access_denied = 5;
inline constexpr int file_exists = 80;      // a file stands where the folder should come
inline constexpr int cannot_make = 82;
inline constexpr int bad_pathname = 161;    // empty, relative, or an unknown folder number
inline constexpr int already_exists = 183;
inline constexpr int too_long = 206;        // more than 259 characters
}  // namespace folder_result

class SystemFolderService {
public:
  virtual ~SystemFolderService() = default;
  // The path of special folder `folder`, UTF-8; empty for a number the service does not know.
  virtual std::string get_folder(int folder) = 0;
  // Creates `sub_path` inside special folder `folder`, with any folders above it.
  virtual int create_folder_in(int folder, const char* sub_path) = 0;
  // Creates the folder `path` (absolute), with any folders above it.
  virtual int create_folder(const char* path) = 0;
  // The result of the service's last operation.
  virtual int last_error() = 0;
};

class SpecialFolder {
public:
  SpecialFolder();
  ~SpecialFolder();
  SpecialFolder(const SpecialFolder&) = delete;
  SpecialFolder& operator=(const SpecialFolder&) = delete;

  // The path of the special folder; empty when the number is unknown.
  std::string GetDir(int folder);
  // The path followed by `sub_path` (its trailing spaces cut) with one separator between
  // them, whether or not the sub-path starts with one; "\" and "/" both separate folders in
  // the sub-path. Empty when the number is unknown.
  std::string GetDir(int folder, std::string_view sub_path);
  int CreateDir(std::string_view path);
  int CreateDirIn(int folder, std::string_view sub_path);
  int CreateDirCS(const char* path);
  int CreateDirInCS(int folder, const char* sub_path);
  int GetError();
  // The service used from now on; it must outlive this object or be replaced first.
  void SetISystemFolder(SystemFolderService& service);
  // Makes `path` the folder that relative file names are resolved in, for the whole program.
  // False, changing nothing, when it is not an existing folder.
  bool SetPropDataPath(std::string_view path);

private:
  std::unique_ptr<SystemFolderService> default_;
  SystemFolderService* service_;
};

// The special folder's path and a sub-path joined as GetDir joins them.
std::string join_folder(std::string_view folder, std::string_view sub_path);

}  // namespace ovbase
