#pragma once
// The administration preferences window, inside this library: what its declaration and its
// manager share. The window edits copies: the settings as texts by key, the closures of the
// booking periods per fiscal year, and its own few values; "OK" stores all of them at once.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovlogic/basis_settings.h"
#include "runtime/ui/spec.h"

namespace ovadmin::prefs {

// What a number entry names, and so where its name comes from and which list chooses it.
enum class LookupKind : std::uint8_t {
  Account, Journal, Layout, Debtor, Supplier, PaymentCondition, ShippingMethod, Warehouse,
};

struct LookupField {
  std::string_view key;
  LookupKind kind;
  std::string_view letter;  // layouts: the kind of layout
};
const std::vector<LookupField>& lookup_fields();
const LookupField* find_lookup(std::string_view key);

// The procedure that lists the rows of a lookup, with its argument.
struct LookupList {
  std::string_view procedure;
  std::string argument;
};
LookupList lookup_list(const LookupField& f);
// "Grootboekrekening 1234 bestaat niet." and the like.
std::string not_found_message(const LookupField& f, std::int64_t number);
// The name of the number for the display string beside the entry; nullopt when there is no
// such row (of the kind asked).
std::optional<std::string> lookup_name(const LookupField& f, std::int64_t number);

// The file button of a text entry: what its dialog asks, and what cancelling it leaves.
enum class OnCancel : std::uint8_t { ValueAtOpening, Empty, Unchanged };
struct FileField {
  std::string_view key;
  std::string_view title;
  std::vector<std::pair<std::string_view, std::string_view>> filters;  // text, patterns
  bool starts_at_value = false;  // the dialog suggests the value the window opened with
  OnCancel on_cancel = OnCancel::Unchanged;
};
const std::vector<FileField>& file_fields();
const FileField* find_file(std::string_view key);

// The folders that must be usable on "OK" (made where missing).
const std::vector<std::string_view>& folder_keys();

// The closures of one fiscal year: 1 "Balans", 2 ... 13 January ... December.
using Closures = std::array<std::uint8_t, 13>;

struct Edits {
  std::map<std::string, std::string> values;  // by key as the catalogue spells it
  std::uint8_t mail_server = 0;               // "Afwijkende mailserver voor deze administratie"
  std::uint8_t material_with_invoice = 0;     // "Materiaalkosten gelijktijdig boeken met factuur"
  std::string test_mail;                      // the test e-mail's address
  std::int32_t test_invoice = 0;              // the number of the test e-invoice
  std::int16_t year = 0;                      // the year in the spin
  Closures boxes{};                           // what the thirteen boxes show
  std::vector<std::pair<std::string, std::string>> activities;  // the activity kinds: text, number
};

// The control of a setting: "?" and the key in capitals ("?AANGEVERNAAM", "?SMTP:SERVER").
std::string control_name(std::string_view key);
// The control of one of the thirteen closure boxes (1 ... 13).
std::string closure_name(int period);

// The window's declaration over the copies (which must outlive the window).
rt::ui::WindowSpec window_spec(Edits& edits);

// Names of the controls that are not settings.
inline constexpr std::string_view sheet = "?Sheet";
inline constexpr std::string_view tab_speciaal = "?Tab:Speciaal";
inline constexpr std::string_view tab_edi = "?Tab:EDI";
inline constexpr std::string_view year_spin = "?LOC:BOEKJAAR";
inline constexpr std::string_view mail_server_box = "?LOC:MAILSERVER";
inline constexpr std::string_view material_box = "?LOC:MATERIAALVERBRUIKFACTUUR";
inline constexpr std::string_view test_mail_entry = "?LOC:TESTMAIL";
inline constexpr std::string_view test_mail_button = "?VerstuurTestmail";
inline constexpr std::string_view test_invoice_group = "?Group:TestFactuur";
inline constexpr std::string_view test_invoice_entry = "?LOC:TESTFACTUUR";
inline constexpr std::string_view test_invoice_button = "?StuurTestFactuur";
inline constexpr std::string_view favourites_button = "?Favorieten";
inline constexpr std::string_view preset_mail_button = "?PresetEmail";
inline constexpr std::string_view gls_test_button = "?GLS:TestAPI";
inline constexpr std::string_view gls_printer_button = "?GLS:Printer";
inline constexpr std::string_view sendparcel_test_button = "?SendParcel:TestAPI";
inline constexpr std::string_view ok_button = "?OK";
inline constexpr std::string_view cancel_button = "?Annuleren";

// The suffixes of a setting's further controls.
inline constexpr std::string_view prompt_suffix = ":Prompt";
inline constexpr std::string_view lookup_suffix = ":Zoek";     // the lookup button
inline constexpr std::string_view name_suffix = ":Naam";       // the name beside the entry
inline constexpr std::string_view file_suffix = ":Bestand";    // the file button

}  // namespace ovadmin::prefs
