/*
 * Turns the icon file name a window model gives into a picture from a folder of PNG files. A name
 * is cut down to its lower-case stem, exchanged for another through a fixed table where the table
 * lists it, and joined to the folder; the result counts only if that file exists. Each lookup does
 * all of this again, with nothing cached. The folder is the one piece of state that changes, and a
 * mutex guards it.
 */
#include "runtime/qt/icons.h"

#include <QIcon>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

namespace rt::qt {
namespace {

// Icon names of the window models whose silk picture has another name. Every other name is
// looked for under its own name; a name with no picture near it is left out and shows none.
struct Alias {
  std::string_view name;
  std::string_view silk;
};
// Names here must be in lower case and without folder or extension, since they are compared
// exactly with what icon_stem returns. The search runs from the top, so of two entries with one
// name the first would win.
constexpr Alias aliases[] = {
    {"acrobatreader", "page_white_acrobat"},
    {"balance", "calculator"},
    {"balance_unbalance", "calculator_error"},
    {"barcode", "text_columns"},
    {"bolblauw", "bullet_blue"},
    {"bolgeel", "bullet_yellow"},
    {"bolgroen", "bullet_green"},
    {"boloranje", "bullet_orange"},
    {"bolpaars", "bullet_purple"},
    {"bolrood", "bullet_red"},
    {"bookmark_red", "flag_red"},
    {"box_closed", "box"},
    {"box_open", "package"},
    {"bullet_blanc", "bullet_white"},
    {"cart_indicator", "cart"},
    {"caution", "error"},
    {"change_password", "key"},
    {"check_box", "tick"},
    {"check_box_off", "bullet_white"},
    {"cog_euro", "cog"},
    {"coins_green", "coins_add"},
    {"coins_red", "coins_delete"},
    {"copy", "page_copy"},
    {"dashboard", "chart_bar"},
    {"database_get", "database_go"},
    {"document_index", "page_white_text"},
    {"document_layout", "layout"},
    {"document_prepare", "page_edit"},
    {"export_word", "page_white_word"},
    {"file_manager", "folder_explore"},
    {"file_manager_close", "folder"},
    // The set has no country flags: a flag of a colour of each country's.
    {"flag_france", "flag_red"},
    {"flag_germany", "flag_yellow"},
    // "No flag yet": the set has no grey flag.
    {"flag_grey", "bullet_white"},
    {"flag_great_britain", "flag_blue"},
    {"hammer_screwdriver", "wrench"},
    {"inbox_download", "email_open"},
    {"inbox_upload", "email_go"},
    {"min", "delete"},
    {"ovrim", "application"},
    {"paste", "page_paste"},
    {"pijl_links_rood", "arrow_left"},
    {"pijl_rechts_groen", "arrow_right"},
    {"plus", "add"},
    {"preferences", "cog"},
    {"print", "printer"},
    {"print_check", "printer_empty"},
    {"setting_tools", "wrench_orange"},
    {"sheduled_task", "time"},
    {"table_excel", "page_excel"},
    {"tick_red", "tick"},
    {"vraagteken", "help"},
    {"wacancel", "cancel"},
    {"waclose", "door_out"},
    {"waok", "accept"},
    {"wizard", "wand"},
    {"woocommerce", "cart"},
    {"word", "page_word"},
};

std::mutex folder_mutex;
// Hands out a reference to the shared string itself, so the caller must hold folder_mutex for as
// long as it uses it.
std::string& folder_value() {
  static std::string folder = "/usr/share/icons/silk/16x16";
  return folder;
}

}  // namespace

// The folder goes first, so that a dot in a folder's name is not taken for the extension's:
// "v1.2\print" gives "print". Only the last extension goes: "a.b.ico" gives "a.b", and ".ico"
// gives an empty stem.
std::string icon_stem(std::string_view file) {
  const auto slash = file.find_last_of("\\/");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  const auto dot = file.rfind('.');
  if (dot != std::string_view::npos) file = file.substr(0, dot);
  std::string out(file);
  // The unsigned char matters: tolower is undefined for negative values, which a plain char above
  // 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string silk_name(std::string_view file) {
  std::string stem = icon_stem(file);
  for (const Alias& a : aliases)
    if (a.name == stem) return std::string(a.silk);
  // A stem without an alias comes back unchanged; icon_path finds out whether it has a picture.
  return stem;
}

void set_icon_folder(std::string folder) {
  std::lock_guard lock(folder_mutex);
  folder_value() = std::move(folder);
}

// Returns a copy, made while the lock is still held, so a later set_icon_folder cannot change it
// under the caller.
std::string icon_folder() {
  std::lock_guard lock(folder_mutex);
  return folder_value();
}

// With the default folder "Icons\print.ico" becomes "print", then "printer", then
// "/usr/share/icons/silk/16x16/printer.png".
std::string icon_path(std::string_view file) {
  const std::string name = silk_name(file);
  // An empty stem would otherwise look for a file called ".png".
  if (name.empty()) return {};
  std::filesystem::path p = std::filesystem::path(icon_folder()) / (name + ".png");
  std::error_code ec;
  // The error code keeps an unreadable or missing folder from throwing; it counts as no picture.
  return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

QIcon load_icon(std::string_view file) {
  const std::string path = icon_path(file);
  return path.empty() ? QIcon() : QIcon(QString::fromStdString(path));
}

}  // namespace rt::qt
