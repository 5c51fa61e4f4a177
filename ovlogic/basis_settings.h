#pragma once
// The catalogue of the administrations' settings: every key of BASISVAR that the program knows,
// once, as data. The settings load of an administration walks it (which key fills which global,
// with which default, in which step), the administration preferences window takes its fields,
// defaults and save order from it, and the other subsystems read a key through the getters
// below, so that a reader that names no default gets the one the window shows.
//
// A key as stored holds at most 30 characters (the one longer name, "ControleVrijeVoorraad-
// Backorders", is kept cut); keys compare without regard to case. Values are texts: numbers as
// their decimal text without grouping (empty reads as 0), switches "0"/"1", one-letter choices
// as the letter. Secrets (passwords, keys and tokens of outside services) are kept enciphered
// with the installation's key (see secrets.h); GETBASISVAR and PUTBASISVAR take and give them
// in the clear.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ovbase/dictionary/globals_types.h"
#include "ovlogic/app_settings.h"

namespace Ovlogic {

// ------------------------------------------------------------------------------------------
// What a value is.

enum class BasisType : std::uint8_t { String, Byte, Short, UShort, Long, Real };

// A one-letter choice: the letter stored and the text the window shows for it.
struct BasisChoice {
  std::string letter;
  std::string text;
};

struct BasisValueType {
  BasisType type = BasisType::String;
  // Characters kept (String), or the digits the window's entry takes for a number (0: the
  // type's own range decides).
  int width = 0;
  // Characters the window's entry takes, where fewer than `width` ("ActieTekst"); 0: width.
  int entry_width = 0;
  bool is_switch = false;  // Byte: "0" or "1"
  // The range the window allows for a number; both 0: the type's own.
  std::int64_t low = 0, high = 0;
  std::vector<BasisChoice> choices;  // a choice of letters, in the order shown
};

// ------------------------------------------------------------------------------------------
// What an absent key reads as.

enum class BasisDefaultKind : std::uint8_t {
  Constant,     // `text` as it stands (empty: empty, or 0 for a number)
  AdminFolder,  // the administration's folder (GLO:ADMINMAP) with the folder `text` below it
  OtherKey,     // the value of the key `text`, with that key's own default
};

struct BasisDefault {
  BasisDefaultKind kind = BasisDefaultKind::Constant;
  std::string text;
};

// ------------------------------------------------------------------------------------------
// The session global a setting loads into: its name, its own type and width as declared, and
// the way to put a stored text into it and read it back as the text to store.

struct BasisGlobal {
  std::string name;  // "GLO:AANGEVERNAAM", "GLO:LEGENDA[2,3]"; empty: the setting has none
  BasisType type = BasisType::String;
  int width = 0;  // characters of a text global
  void* target = nullptr;
  std::string (*get)(const void* target) = nullptr;
  void (*set)(void* target, std::string_view stored) = nullptr;

  explicit operator bool() const { return target != nullptr; }
  // The global's value as a stored text ("0"/"1", decimal text, the text itself).
  std::string read() const { return get(target); }
  // A stored text into the global: a number from its text (empty or not a number: 0, kept
  // within the global's range), a text cut to the global's width.
  void assign(std::string_view stored) const { set(target, stored); }
};

// A REAL as stored: no exponent, no trailing zeros ("8712345678906", "0.5").
std::string basis_real_text(double value);

namespace detail {
template <int N>
std::string text_get(const void* t) {
  return static_cast<const ovbase::Text<N>*>(t)->get();
}
template <int N>
void text_set(void* t, std::string_view v) {
  static_cast<ovbase::Text<N>*>(t)->set(v);
}
template <class T>
std::string number_get(const void* t) {
  if constexpr (std::is_floating_point_v<T>)
    return basis_real_text(static_cast<const std::atomic<T>*>(t)->load());
  else
    return std::to_string(static_cast<const std::atomic<T>*>(t)->load());
}
template <class T>
void number_set(void* t, std::string_view v) {
  auto* g = static_cast<std::atomic<T>*>(t);
  if constexpr (std::is_floating_point_v<T>)
    g->store(static_cast<T>(ovlogic::setting_real(v)));
  else
    g->store(static_cast<T>(ovlogic::setting_integer(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())));
}
template <class T>
constexpr BasisType basis_type_of() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return BasisType::Byte;
  else if constexpr (std::is_same_v<T, std::int16_t>) return BasisType::Short;
  else if constexpr (std::is_same_v<T, std::uint16_t>) return BasisType::UShort;
  else if constexpr (std::is_same_v<T, std::int32_t>) return BasisType::Long;
  else {
    static_assert(std::is_same_v<T, double>, "a setting's global is BYTE, SHORT, USHORT, LONG or REAL");
    return BasisType::Real;
  }
}
}  // namespace detail

template <int N>
BasisGlobal basis_global(std::string name, ovbase::Text<N>& global) {
  return {std::move(name), BasisType::String, N, &global, &detail::text_get<N>, &detail::text_set<N>};
}
template <class T>
BasisGlobal basis_global(std::string name, std::atomic<T>& global) {
  return {std::move(name), detail::basis_type_of<T>(), 0, &global, &detail::number_get<T>,
          &detail::number_set<T>};
}

// ------------------------------------------------------------------------------------------
// Where a setting is edited, who writes it, when the settings load reads it.

// The tabs of the administration preferences window, in their order; None: not on it.
enum class BasisTab : std::uint8_t {
  None, Algemeen, Financieel, Telebankieren, Factuur, Order, Voorraad, Werkplaats, CRM, Dossier,
  Logistiek, EDI, Extra, Speciaal,
};
// The tab's caption ("Algemeen"); empty for None.
std::string_view basis_tab_text(BasisTab tab);

// Who writes a key (flags).
enum BasisWriter : std::uint8_t {
  WrittenByNone = 0,
  WrittenByWindow = 1,            // the administration preferences window, on OK
  WrittenByWizard = 2,            // the new-administration wizard: a first value
  WrittenByBaseData = 4,          // the base data run of a new administration
  WrittenByApplicationPrefs = 8,  // the application preferences window
  WrittenByWebShopWindows = 16,   // the web shop's and store's settings windows (to come)
  WrittenByPortalWindows = 32,    // the ordering portal's settings windows (to come)
};

// When the settings load fills the global.
enum class BasisLoadWhen : std::uint8_t {
  Always,
  // Unless the signed-on user sends from an address of his own (the sender's address).
  UnlessUserSends,
  // When the administration has a mail server of its own ("SMTP:Server" not empty); else the
  // workstation's mail settings are loaded.
  OwnMailServer,
  // When the administration has a location number ("AangeverGLN" not empty); else the
  // defaults.
  WithGLN,
};

struct BasisSetting {
  std::string key;  // as stored: at most 30 characters
  BasisValueType type;
  BasisDefault fallback;
  BasisGlobal global;        // loaded and edited in place; or
  std::string window_value;  // "LOC:POSITIESSCHEMA": the window keeps it to itself
  BasisTab tab = BasisTab::None;
  std::string group;  // the window group it stands in ("Legenda boekstukken"); empty: none
  std::string text;   // the window's field text ("Bedrijfs&naam (aangever):")
  std::string tip;
  bool hidden = false;        // on the window but never shown: its value is only carried
  std::vector<int> readers;   // the subsystems (by number) whose code reads it; empty: none but
                              // the window and the settings load
  unsigned writers = WrittenByNone;
  int save_step = 0;          // the window's OK writes it in this step (1 ...); 0: not written
  int load_step = 0;          // the settings load reads it in this step (3 ... 17); 0: not loaded
  BasisLoadWhen load_when = BasisLoadWhen::Always;
  bool secret = false;        // kept enciphered

  // For a number: the range the window allows (the type's own where none is given).
  std::int64_t low() const;
  std::int64_t high() const;
  bool is_number() const { return type.type != BasisType::String; }
};

// ------------------------------------------------------------------------------------------
// The catalogue.

// Every setting, grouped by the window's tabs in their order (each group's legend texts and
// reset switch after the tab's own fields); then those that no tab shows (the web shop, store
// and portal settings, which the settings load reads, and one the application preferences keep).
const std::vector<BasisSetting>& basis_settings();

// The setting of `key` (any capitals, cut to 30 characters); null when the catalogue has none.
const BasisSetting* find_basis_setting(std::string_view key);

// The key as stored: cut to 30 characters.
std::string basis_key(std::string_view key);

// The built-in addresses of the parcel services: the defaults of "GLSlink" and "SendParcelURL".
inline constexpr const char* default_gls_link = "https://api.gls.nl/V1/api";
inline constexpr const char* default_sendparcel_url = "https://api.sendparcel.nl/api/shipments";

// The generated families: the colour names that their texts start as, and their keys.
inline constexpr int basis_colours = 6;  // purple, blue, green, yellow, orange, red
std::string_view basis_colour_name(int colour);  // 1 "Paars" ... 6 "Rood"
// The legends of the document lists: kind 1 ... 5 ("DBJ", "VKF", "VKO", "IKO", "REP").
inline constexpr int basis_legend_kinds = 5;
std::string basis_legend_key(int kind, int colour);  // "VKFLegenda3"

// ------------------------------------------------------------------------------------------
// Reading by key, with the catalogue's default. The key must be in the catalogue (a key that
// is not is a fault of the caller and throws std::logic_error). `admin` 0: the open one.

// The default of `setting` for the administration: a constant, the administration's folder
// with a folder below it, or another key's value.
std::string basis_default(const BasisSetting& setting, std::int16_t admin = 0);
// The open administration's folder (GLO:ADMINMAP, clipped) with the folder `below` in it.
std::string basis_admin_folder(std::string_view below);

std::string basis_setting(std::string_view key, std::int16_t admin = 0);
std::int64_t basis_number(std::string_view key, std::int16_t admin = 0);  // within the key's type
double basis_real(std::string_view key, std::int16_t admin = 0);
bool basis_switch(std::string_view key, std::int16_t admin = 0);

// Where this workstation keeps the installation's key that protects the secrets (secrets.h);
// named in the messages that ask for it.
std::filesystem::path installation_key_file();

}  // namespace Ovlogic
