/*
 * Holds the constant tables of settings and the functions that look up, read and convert their
 * values. A reader names a key, find returns its row, and the row supplies the spelling and the
 * default with which the INI file is asked for the stored text. setting_integer and setting_real
 * then turn such text into numbers. Rows tied to a session value also carry two function pointers,
 * so that a caller can move text into that value and back without knowing its type. The helpers
 * for the signed-in user take the file from CON::VOORKEUREN and the user from GLO::USER, so both
 * must be set before a call.
 */
#include "ovlogic/app_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ovbase/connectors/btw_check.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/fault.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

using T = SettingType;
using W = SettingWriter;

// Session values of the kinds the catalogue loads.
template <std::atomic<std::uint8_t>& G>
void load_flag(std::string_view v) {
  // The text is limited to 0 to 255 before the cast, so the narrowing cannot wrap: "300" stores
  // 255 and "-1" stores 0. A flag is not reduced to 0 or 1 here.
  G = static_cast<std::uint8_t>(setting_integer(v, 0, UINT8_MAX));
}
template <std::atomic<std::uint8_t>& G>
std::string flag_of() {
  // The 8-bit value is promoted to int for to_string, so a flag of 1 gives the text "1" and not
  // the character with code 1.
  return std::to_string(G.load());
}
template <std::atomic<std::int16_t>& G>
void load_short(std::string_view v) {
  // Limiting to the 16-bit range first means that the cast keeps the value: "25" is stored as 25,
  // and text without leading digits as 0.
  G = static_cast<std::int16_t>(setting_integer(v, INT16_MIN, INT16_MAX));
}
template <std::atomic<std::int16_t>& G>
std::string short_of() {
  return std::to_string(G.load());
}
// The parameter is auto& because the text globals need not share one type. Each only has to accept
// a string_view here and offer get() in text_of.
template <auto& G>
void load_text(std::string_view v) {
  G = v;
}
template <auto& G>
std::string text_of() {
  return G.get();
}

// Each of these macros expands to two initialisers, the loader and then the reader, which fill the
// adjacent members load and current. In a positional row they must therefore follow directly after
// the name of the session value.
#define FLAG(G) &load_flag<G>, &flag_of<G>
#define SHORT(G) &load_short<G>, &short_of<G>
#define TEXT(G) &load_text<G>, &text_of<G>

// The initialisers are positional and follow the member order of SettingEntry; members left out at
// the end keep their defaults, so a row without a loader has null in load and current. Callers
// must test for null before calling them. Moving a row changes the order in which a walk over the
// table meets it.
const SettingEntry appset_table[] = {
    // Written by the application preferences, in this order.
    {"TemplateFolder", T::Folder, 40, "Sjablonen", true, W::Application},
    {"ImageFolder", T::Folder, 40, "Afbeeldingen", true, W::Application, "GLO:MAPAFBEELDING",
     TEXT(GLO::MAPAFBEELDING)},
    {"DatasheetFolder", T::Folder, 40, "Datasheets", true, W::Application, "GLO:MAPDATASHEET",
     TEXT(GLO::MAPDATASHEET)},
    {"ExportFolder", T::Folder, 40, "Export", true, W::Application},
    {"ImportFolder", T::Folder, 40, "Import", true, W::Application},
    {"TempFolder", T::Folder, 40, "Temp", true, W::Application},
    {"PuntAlsKomma", T::Flag, 1, "1", false, W::Application, "GLO:PUNTISCOMMA", FLAG(GLO::PUNTISCOMMA)},
    {"ZoekArtikelExtra", T::Flag, 1, "0", false, W::Application, "GLO:ZOEKARTIKELEXTRA",
     FLAG(GLO::ZOEKARTIKELEXTRA)},
    {"ZoekArtikelUitgebreid", T::Flag, 1, "0", false, W::Application, "GLO:ZOEKARTIKELUITGEBREID",
     FLAG(GLO::ZOEKARTIKELUITGEBREID)},
    {"RealtimeSyncVoorraadIndex", T::Flag, 1, "1", false, W::Application, "GLO:REALTIMESYNCVOORRAADINDEX",
     FLAG(GLO::REALTIMESYNCVOORRAADINDEX)},
    {"DecimaleKorting", T::Flag, 1, "0", false, W::Application, "GLO:DECIMALEKORTING",
     FLAG(GLO::DECIMALEKORTING)},
    {"PresetUser", T::Flag, 1, "0", false, W::Application},
    {"EtiketPerRegel", T::Flag, 1, "0", false, W::Application},
    {"NoPresetFactuur", T::Flag, 1, "0", false, W::Application},
    {"ProductRegelMarker", T::Text, 1, "", false, W::Application},
    {"EigenLandcode", T::Text, 2, "NL", false, W::Application},
    {"Labelprinter", T::Printer, 80, "", false, W::Application},
    {"Factuurprinter", T::Printer, 80, "", false, W::Application},
    {"Bevestigingprinter", T::Printer, 80, "", false, W::Application},
    {"Offerteprinter", T::Printer, 80, "", false, W::Application},
    {"Paklijstprinter", T::Printer, 80, "", false, W::Application},
    {"PaklijstLandscape", T::Flag, 1, "0", false, W::Application},
    {"PaklijstLijnen", T::Flag, 1, "0", false, W::Application},
    {"PaklijstInfo", T::Choice, 1, "M", false, W::Application},
    {"PaklijstAfbeelding", T::Flag, 1, "0", false, W::Application},
    {"Pakbonprinter", T::Printer, 80, "", false, W::Application},
    {"Verzendprinter", T::Printer, 80, "", false, W::Application},
    {"Werkbonprinter", T::Printer, 80, "", false, W::Application},
    {"PDFengine", T::Flag, 1, "0", false, W::Application, "GLO:PDFENGINE", FLAG(GLO::PDFENGINE)},
    {"PDFengineName", T::Printer, 40, "", false, W::Application, "GLO:PDFPRINTER", TEXT(GLO::PDFPRINTER)},
    {"PDFengineFolder", T::Folder, 40, "", false, W::Application, "GLO:PDFMAP", TEXT(GLO::PDFMAP)},
    {"SMTPserver", T::Text, 80, "", false, W::Application, "SMTP:SERVER", TEXT(SMTP::SERVER)},
    {"SMTPport", T::Number, 5, "25", false, W::Application, "SMTP:PORT", SHORT(SMTP::PORT)},
    {"SMTPuser", T::Text, 40, "", false, W::Application, "SMTP:USER", TEXT(SMTP::USER)},
    {"SMTPsecure", T::Choice, 1, "G", false, W::Application, "SMTP:SECURE", TEXT(SMTP::SECURE)},
    {"SMTPHELO", T::Text, 40, "", false, W::Application, "SMTP:HELO", TEXT(SMTP::HELO)},
    // The data server: in effect at the next start, which builds the connection from them. An
    // absent port is the PostgreSQL server's.
    {"IPserver", T::Text, 20, "", false, W::DataServer, "IP:SERVER"},
    {"IPpoort", T::Number, 5, "5432", false, W::DataServer, "IP:POORT"},
    {"IPgebruiker", T::Text, 20, "", false, W::DataServer, "IP:GEBRUIKER"},
    // The connection's protection in libpq's words (rt::data::pg_sslmodes), and the server's
    // certificate that "verify-full" checks it against. TLS unless switched off: the password
    // and the books cross the office's network.
    {"IPbeveiliging", T::Choice, 11, "require", false, W::DataServer},
    {"IPcertificaat", T::Text, 0, "", false, W::DataServer},
    // Kept by other windows.
    {"Aanmaningprinter", T::Printer, 80, "", false, W::Other},
    {"SMTPSubjectAanmelden", T::Text, 0, "Welkom in onze webshop", false, W::Other},
    {"SMTPSubjectAfmelden", T::Text, 0, "Afmelding bij onze webshop", false, W::Other},
    {"PostBezoekAdresInkoop", T::Choice, 1, "P", false, W::Other},
    // The VAT-number check reads them where it asks (ovbase cannot reach this catalogue): the
    // service's address and the time without a byte moving, in hundredths of a second.
    {"VIESadres", T::Text, 0, ovbase::vies_default_address, false, W::Other},
    {"VIESwachttijd", T::Number, 6, "9000", false, W::Other},
    // "1" writes every request and reply of the web services, redacted, to the connector log
    // beside the program; off unless asked for, as it is only for tracing a fault.
    {"ConnectorTrace", T::Flag, 1, "0", false, W::Other},
};

// Rows that stop after the default get the writer Other from SettingEntry. MDItype is written with
// named members because it sets start_default, the last one, without giving global, load and
// current. Its absent entry reads as "V" through read_user_setting; code that needs the "S" must
// take start_default from the row itself.
const SettingEntry user_table[] = {
    // Written by the user preferences, in this order.
    {"MDItabbladen", T::Flag, 1, "0", false, W::User},
    {"MDIpositie", T::Choice, 1, "B", false, W::User},
    {.key = "MDItype",
     .type = T::Choice,
     .width = 1,
     .default_value = "V",
     .writer = W::User,
     .start_default = "S"},
    {"MDIscrollbars", T::Flag, 1, "0", false, W::User},
    {"CRMautostart", T::Flag, 1, "0", false, W::User},
    {"OnlineOrderindicator", T::Flag, 1, "0", false, W::User, "B2B:NIEUWEORDERINDICATOR",
     FLAG(B2B::NIEUWEORDERINDICATOR)},
    {"OnlineMeldingindicator", T::Flag, 1, "0", false, W::User, "B2B:MELDINGSINDICATOR",
     FLAG(B2B::MELDINGSINDICATOR)},
    {"WooCommerceOrderindicator", T::Flag, 1, "0", false, W::User, "WC:NIEUWEORDERINDICATOR",
     FLAG(WC::NIEUWEORDERINDICATOR)},
    {"SkipPrinterOmleiding", T::Flag, 1, "0", false, W::User, "GLO:USERSKIPVOORKEURPRINTER",
     FLAG(GLO::USERSKIPVOORKEURPRINTER)},
    {"ReminderPopupVerkoop", T::Flag, 1, "0", false, W::User, "GLO:REMINDERRELATIEVERKOOP",
     FLAG(GLO::REMINDERRELATIEVERKOOP)},
    {"ReminderPopupInkoop", T::Flag, 1, "0", false, W::User, "GLO:REMINDERRELATIEINKOOP",
     FLAG(GLO::REMINDERRELATIEINKOOP)},
    // Kept by other windows.
    {"ToonUitgebreideOmschrijving", T::Flag, 1, "0"},
    {"SendByOutlook", T::Flag, 1, "0"},
    {"PresetAfdrukFactuur", T::Flag, 1, "1"},
    {"PresetAfdrukPakbon", T::Flag, 1, "1"},
    {"PresetAfdrukVerzendEtiket", T::Flag, 1, "1"},
    {"PresetAfdrukReparatieFactuur", T::Flag, 1, "0"},
    {"PresetAfdrukReparatieBon", T::Flag, 1, "1"},
    {"PresetAfdrukWerkbon", T::Flag, 1, "1"},
    {"PresetDirecteLevering", T::Flag, 1, "0"},
    {"PresetExportInkooporder", T::Flag, 1, "0"},
    {"InkoopNulRegels", T::Flag, 1, "0"},
    {"InkoopStandaardLeverancier", T::Flag, 1, "1"},
    {"RIupdFactuur", T::Flag, 1, "0"},
    {"RIupdOrder", T::Flag, 1, "0"},
    {"GrafiekAutoRefresh", T::Flag, 1, "1"},
    {"GrafiekVorigBoekjaar", T::Text, 0, ""},
    {"GrafiekPeriodiek", T::Choice, 1, "V"},
    {"VoorraadIndex", T::Flag, 1, "0"},
    {"VoorraadDirectTonen", T::Flag, 1, "0"},
    {"FilterArtikelenLeverancier", T::Flag, 1, "0"},
    {"PostBezoekAdres", T::Choice, 1, "P"},
    {"CrmIndeling", T::Number, 0, "30"},
    {"CrmOrder", T::Number, 0, "4"},
    {"CrmSorteer", T::Number, 0, "1"},
    {"CrmFilter", T::Choice, 1, "A"},
    {"CrmOud", T::Flag, 1, "0"},
    {"CrmRelatie", T::Flag, 1, "0"},
    {"CrmRelSync", T::Flag, 1, "1"},
    {"CrmVoltooid", T::Flag, 1, "1"},
    {"CrmVoltooid2", T::Flag, 1, "1"},
    {"B2BSyncInArchive", T::Flag, 1, "1"},
    {"B2BSyncOutArchive", T::Flag, 1, "1"},
    {"WebSyncInArchive", T::Flag, 1, "1"},
    {"WebSyncOutArchive", T::Flag, 1, "1"},
    {"ProjArchief", T::Flag, 1, "0"},
    {"ProjEigen", T::Flag, 1, "0"},
};

// These rows are handed out only as descriptions: read_appset and read_user_setting do not search
// this table, so the caller fetches and stores the values itself.
const SettingEntry configuration_table[] = {
    {"UserPasswordRequired", T::Flag, 1, "0", false, W::Application, "GLO:VERPLICHTWACHTWOORD",
     FLAG(GLO::VERPLICHTWACHTWOORD)},
    {"SMTPpassword", T::Text, 20, "", false, W::Application, "SMTP:PASSWORD", TEXT(SMTP::PASSWORD)},
    {"IPpassword", T::Text, 20, "", false, W::DataServer, "IP:WACHTWOORD"},
};

#undef FLAG
#undef SHORT
#undef TEXT

// Scans the table from the top without regard to capitals, so of two rows with the same key only
// the first would be found. The reference points into a constant table that lives as long as the
// program, so callers may keep it and its string views.
const SettingEntry& find(std::span<const SettingEntry> table, std::string_view key, std::string_view what) {
  for (const SettingEntry& e : table)
    if (rt::compare_nocase(e.key, key) == 0) return e;
  // There is no entry to return at this point, so rt::fault must not come back. The text in `what`
  // serves only this message.
  rt::fault(std::string(what) + " has no setting " + std::string(key));
}

}  // namespace

// The spans refer to the tables themselves and copy nothing, so they stay valid until the program
// ends.
std::span<const SettingEntry> appset_settings() { return appset_table; }
std::span<const SettingEntry> user_settings() { return user_table; }
std::span<const SettingEntry> configuration_settings() { return configuration_table; }

// A mistyped key in the calling code thus shows up as a fault at its first use instead of being
// read as an absent entry.
const SettingEntry& appset_setting(std::string_view key) { return find(appset_table, key, "AppSet"); }
const SettingEntry& user_setting(std::string_view key) { return find(user_table, key, "the user's section"); }
const SettingEntry& configuration_setting(std::string_view key) {
  return find(configuration_table, key, "the configuration");
}

std::string user_section(std::string_view user) {
  std::string code = rt::fit_string(user, 8);
  // "Jan" gets five blanks, which makes the section "Gebruiker:Jan     ". The blanks are part of
  // the name, so a section name built without them would be a different text. fit_string must
  // leave at most 8 characters, or the count of blanks would be meaningless.
  code.append(8 - rt::char_count(code), ' ');
  return "Gebruiker:" + code;
}

std::string setting_default(const SettingEntry& entry, const std::filesystem::path& working_folder) {
  // With the working folder "/data", the row TempFolder gives "/data/Temp"; with an empty path it
  // gives just "Temp". Rows without the mark ignore the path.
  if (entry.under_working_folder) return (working_folder / entry.default_value).string();
  return std::string(entry.default_value);
}

std::string read_appset(const rt::IniFile& ini, std::string_view key,
                        const std::filesystem::path& working_folder) {
  // The row is looked up first so that the file is asked for the catalogue's spelling of the key,
  // whatever capitals the caller used.
  const SettingEntry& e = appset_setting(key);
  return ini.get(appset_section, e.key, setting_default(e, working_folder));
}

// Builds the section through user_section, as keep_user_flag does, so that both address the same
// one. The default is the one of the preference window; start_default plays no part.
std::string read_user_setting(const rt::IniFile& ini, std::string_view user, std::string_view key) {
  const SettingEntry& e = user_setting(key);
  return ini.get(user_section(user), e.key, e.default_value);
}

std::uint8_t user_flag(std::string_view key) {
  const std::string file = CON::VOORKEUREN.get();
  // Without a file the default goes through the same conversion as a stored value, so a row with
  // default "1", such as PresetAfdrukFactuur, gives 1 here too.
  if (file.empty()) return static_cast<std::uint8_t>(setting_integer(user_setting(key).default_value, 0, 1));
  const rt::IniFile ini{std::filesystem::path(file)};
  // Limiting to 0 and 1 makes a stored "7" count as 1 and a stored "-1" as 0.
  return static_cast<std::uint8_t>(setting_integer(read_user_setting(ini, GLO::USER.get(), key), 0, 1));
}

// Stores any value but 0 as "1". The key is passed on without a lookup, so it must be one that the
// user's table holds, or user_flag will fault when reading it back.
void keep_user_flag(std::string_view key, std::uint8_t value) {
  if (CON::VOORKEUREN.get().empty()) return;
  rt::IniFile(CON::VOORKEUREN.get()).put(user_section(GLO::USER.get()), key, value != 0 ? "1" : "0");
}

// Returns the country from a copy kept per thread, and the catalogue's default when no file is
// named or its time cannot be read.
std::string own_country() {
  const std::string fallback(appset_setting("EigenLandcode").default_value);
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return fallback;
  // The path and the write time say which state of the file was read. The country is kept after
  // the default has been filled in, so a blank entry is remembered as well.
  struct Cached {
    std::string file;
    std::filesystem::file_time_type written;
    std::string country;
  };
  // Each thread has its own copy, so no lock is needed; each thread also reads the file once for
  // itself.
  thread_local std::optional<Cached> cached;
  std::error_code ec;
  // The form with an error code is used so that a missing file gives the default instead of an
  // exception.
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return fallback;
  // The times are compared for difference, not for being newer, so putting back an older file is
  // noticed too. The path is compared because CON::VOORKEUREN may name another file by the next
  // call.
  if (!cached || cached->file != file || cached->written != written) {
    const rt::IniFile ini{std::filesystem::path(file)};
    // The empty working folder does no harm, as EigenLandcode is not a folder under it.
    const std::string read = read_appset(ini, "EigenLandcode", {});
    const std::string_view t = rt::rtrim(read);
    const std::size_t first = t.find_first_not_of(' ');
    // `t` is a view into `read`, so the result is copied into a string of its own. " BE " becomes
    // "BE"; for blanks only, the test for npos is needed because substr would throw on that
    // position.
    const std::string country = first == std::string_view::npos ? std::string() : std::string(t.substr(first));
    cached = Cached{file, written, country.empty() ? fallback : country};
  }
  return cached->country;
}

// Reads blanks, one sign and then digits, and stops at the first other character: " 12abc" gives
// 12. The limits are applied last, so text without a number gives 0 only if the range includes 0.
// `low` must not exceed `high`, as std::clamp requires.
std::int64_t setting_integer(std::string_view text, std::int64_t low, std::int64_t high) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The increment steps over the sign whichever it is, while only a minus sets `negative`. A
  // second sign ends the number, so "--5" gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Saturating, so that a long row of digits cannot overflow.
  constexpr std::int64_t ceiling = INT64_MAX / 10;
  std::int64_t value = 0;
  // Below the ceiling the largest step is 922337203685477579 * 10 + 9, which still fits. From the
  // ceiling on, each further digit leaves the value at the ceiling, so very long numbers end there
  // and not at INT64_MAX.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value >= ceiling ? ceiling : value * 10 + (text[i] - '0');
  // The value never exceeds INT64_MAX, so changing its sign cannot overflow.
  if (negative) value = -value;
  return std::clamp(value, low, high);
}

// "1,5" and "1.5" both give 1.5, and text after the number is ignored, so "12,5 kg" gives 12.5.
// The text must not contain thousands separators, since commas and points are both taken as the
// decimal point.
double setting_real(std::string_view text) {
  std::string s(text);
  // For text of blanks only the search returns npos, and erasing that many characters leaves an
  // empty string.
  s.erase(0, s.find_first_not_of(" \t"));
  std::replace(s.begin(), s.end(), ',', '.');
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  // Independent of the program's locale, which may want a decimal comma.
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads words such as "inf" and "nan", which the finiteness test turns into 0. A
  // number too large for a double reports an error and gives 0 as well.
  return ec != std::errc() || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace ovlogic
