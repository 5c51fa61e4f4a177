/*
 * Turns numbers from the administration's tables into the names that forms show, and answers small
 * questions about fiscal years, weeks and periods. The single-row lookups go through fetch_name,
 * which opens the table silently, fetches by key and lets the caller's function accept or refuse
 * the row. In namespace ovlogic a missing row, a refused row and a table that cannot be opened all
 * give nullopt; the LOOKUP functions turn that into an empty string. The lookups share the global
 * table buffers, so a found value is copied into a string before the guard puts the buffer back.
 * Layouts and fiscal years also depend on the open administration.
 */
#include "ovlogic/lookups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <limits>
#include <string>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/window.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// Fetches by `key` after `set_key` filled the buffer; `take` reads the name from the row found
// (nullopt refuses the row). The buffer and position are put back afterwards.
template <class SetKey, class Take>
std::optional<std::string> fetch_name(rt::FileManager& file, const rt::Key& key, SetKey set_key, Take take) {
  // The guard has to stand before the buffer is cleared, since it is what puts the caller's record
  // and position back on every return.
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  // Clearing first keeps values of the caller's record out of the fields that `set_key` does not
  // fill.
  file.buffer().clear();
  set_key();
  if (file.try_fetch(key) != Status::Ok) return std::nullopt;
  // The returned string is built while `use` still holds the found row. A `take` that returned a
  // view into the buffer would be left with the restored record.
  return take();
}

// The layout in the buffer is of `kind` (any when empty) and of every administration or the
// open one.
bool offered_layout(std::string_view kind) {
  // Case and the stored value's trailing blanks are ignored, but `kind` itself is not trimmed: a
  // caller that passes trailing blanks finds no layout.
  if (!kind.empty() && rt::compare_nocase(rt::rtrimmed(LAY.SOORT.str()), kind) != 0) return false;
  return LAY.ADMINISTRATIE == 0 || LAY.ADMINISTRATIE == GLO::ADMIN.load();
}

}  // namespace

std::optional<std::string> account_name(std::int32_t account) {
  if (account == 0) return std::nullopt;
  return fetch_name(manager_of(Access::SCHEMA, SCH), SCH.NummerKey, [&] { SCH.NUMMER = account; },
                    [] { return std::optional(rt::rtrimmed(SCH.NAAM.str())); });
}

// The range is that of a byte, like the parameter of LOOKUPDAGBOEK. A number such as -1 or 256 is
// refused before it is put in the key, so it cannot turn up another journal.
std::optional<std::string> journal_name(std::int32_t journal) {
  if (journal <= 0 || journal > 255) return std::nullopt;
  return fetch_name(manager_of(Access::DAGBOEK, DGB), DGB.NummerKey, [&] { DGB.NUMMER = journal; },
                    [] { return std::optional(rt::rtrimmed(DGB.NAAM.str())); });
}

std::optional<std::string> layout_name(std::int32_t layout, std::string_view kind) {
  if (layout <= 0 || layout > 255) return std::nullopt;
  return fetch_name(manager_of(Access::LAYOUT, LAY), LAY.NummerKey, [&] { LAY.NUMMER = layout; },
                    [kind]() -> std::optional<std::string> {
                      // A layout of another kind or another administration is treated as if it did
                      // not exist, by the same test that fills layouts_of_kind, so a listed layout
                      // can also be looked up.
                      if (!offered_layout(kind)) return std::nullopt;
                      return rt::rtrimmed(LAY.OMSCHRIJVING.str());
                    });
}

// The list follows the order of NummerKey. It is empty when the table cannot be opened and ends at
// the first read that is not Ok, so a caller cannot tell a failed read from the end of the table.
std::vector<std::pair<std::int32_t, std::string>> layouts_of_kind(std::string_view kind) {
  std::vector<std::pair<std::int32_t, std::string>> out;
  rt::FileManager& file = manager_of(Access::LAYOUT, LAY);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return out;
  file.set(&LAY.NummerKey);
  while (file.try_next() == Status::Ok)
    if (offered_layout(kind)) out.emplace_back(static_cast<std::int32_t>(LAY.NUMMER.value()), rt::rtrimmed(LAY.OMSCHRIJVING.str()));
  return out;
}

std::optional<std::string> relation_name(std::int32_t relation, std::string_view kind) {
  if (relation == 0) return std::nullopt;
  return fetch_name(manager_of(Access::RELATIE, REL), REL.NummerKey, [&] { REL.NUMMER = relation; },
                    [kind]() -> std::optional<std::string> {
                      // The kind is tested after the fetch because the key holds only the number.
                      // An empty `kind` accepts every relation, as LOOKUPRELATIE does.
                      if (!kind.empty() && rt::compare_nocase(rt::rtrimmed(REL.SOORT.str()), kind) != 0)
                        return std::nullopt;
                      return rt::rtrimmed(REL.NAAM.str());
                    });
}

// Accepts a typed debtor number with blanks around it: " 1234 " finds debtor 1234, while "12a" and
// "+5" are refused because the whole text must be read as a number.
std::optional<std::pair<std::int32_t, std::string>> debtor_named(std::string_view text) {
  text = rt::rtrim(text);
  // For text of only blanks find_first_not_of returns npos; the minimum with the size keeps
  // remove_prefix within the text.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  std::int32_t number = 0;
  // A number too large for 32 bits is read to its end and so passes this test, but from_chars then
  // leaves `number` at 0, which relation_name refuses.
  if (text.empty() || std::from_chars(text.data(), text.data() + text.size(), number).ptr != text.data() + text.size())
    return std::nullopt;
  std::optional<std::string> name = relation_name(number, "D");
  if (!name) return std::nullopt;
  return std::pair(number, std::move(*name));
}

std::optional<std::string> payment_condition_name(std::int32_t code) {
  if (code <= 0 || code > 255) return std::nullopt;
  return fetch_name(manager_of(Access::BETALINGSCONDITIE, BTC), BTC.CodeKey, [&] { BTC.CODE = code; },
                    [] { return std::optional(rt::rtrimmed(BTC.OMSCHRIJVING.str())); });
}

std::optional<std::string> shipping_method_name(std::int32_t number) {
  if (number <= 0 || number > 255) return std::nullopt;
  return fetch_name(manager_of(Access::VERZENDWIJZE, VZW), VZW.NummerKey, [&] { VZW.NUMMER = number; },
                    [] { return std::optional(rt::rtrimmed(VZW.OMSCHRIJVING.str())); });
}

std::optional<std::string> warehouse_name(std::int32_t number) {
  if (number <= 0 || number > 255) return std::nullopt;
  return fetch_name(manager_of(Access::MAGAZIJN, MAG), MAG.NummerKey, [&] { MAG.NUMMER = number; },
                    [] { return std::optional(rt::rtrimmed(MAG.NAAM.str())); });
}

// Gives the group's SOORT and not its name. Unlike the byte-sized numbers above, a group number
// has no upper limit here.
std::optional<std::string> group_kind(std::int32_t group) {
  if (group <= 0) return std::nullopt;
  return fetch_name(manager_of(Access::GROEP, GRP), GRP.NummerKey, [&] { GRP.NUMMER = group; },
                    [] { return std::optional(rt::rtrimmed(GRP.SOORT.str())); });
}

}  // namespace ovlogic

namespace Ovlogic {

std::string LOOKUPREKENING(std::int32_t account) { return ovlogic::account_name(account).value_or(""); }
std::string LOOKUPDAGBOEK(std::uint8_t journal) { return ovlogic::journal_name(journal).value_or(""); }
std::string LOOKUPLAYOUT(std::uint8_t layout) { return ovlogic::layout_name(layout).value_or(""); }
std::string LOOKUPRELATIE(std::int32_t relation) { return ovlogic::relation_name(relation).value_or(""); }

// The control is written even when nothing is found, so an unknown number empties it and the name
// of an earlier one does not stay on the form. The three overloads below work the same way.
void LOOKUPREKENING(std::int32_t account, rt::ui::Window& window, rt::ui::ControlId control) {
  window.set_text(control, LOOKUPREKENING(account));
}
void LOOKUPDAGBOEK(std::uint8_t journal, rt::ui::Window& window, rt::ui::ControlId control) {
  window.set_text(control, LOOKUPDAGBOEK(journal));
}
void LOOKUPLAYOUT(std::uint8_t layout, rt::ui::Window& window, rt::ui::ControlId control) {
  window.set_text(control, LOOKUPLAYOUT(layout));
}
void LOOKUPRELATIE(std::int32_t relation, rt::ui::Window& window, rt::ui::ControlId control) {
  window.set_text(control, LOOKUPRELATIE(relation));
}

// The picture has room for one digit after the 0, which the range 1 to 9 ensures: 5 gives "@n05b",
// while 0 or 12 falls back to "@n06b".
std::string schema_number_picture(std::int64_t positions) {
  // An account number is a LONG: nine digits always fit.
  if (positions < 1 || positions > 9) positions = 6;
  return "@n0" + std::to_string(positions) + "b";
}

std::string SETSCHEMANUMMERSTRING() {
  std::int64_t positions = 0;
  try {
    // stoll throws on text without a leading number and on one out of range. `positions` then
    // stays 0, as for a missing setting, and the picture gets its default of six.
    positions = std::stoll(GETBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "0"));
  } catch (const std::exception&) {
  }
  return schema_number_picture(positions);
}

namespace {

// The lowest (or highest) year of the open administration's fiscal years.
std::int16_t fiscal_year(bool highest) {
  // The administration is read once, so the key and the loop's test use the same number even if
  // the global changes meanwhile.
  const std::int16_t admin = GLO::ADMIN.load();
  rt::FileManager& file = ovlogic::manager_of(Access::BASISJAAR, BAJ);
  const rt::OpenGuard use(file, ovlogic::use_silent);
  std::optional<std::int16_t> found;
  if (use) {
    BAJ.clear();
    BAJ.NUMMER = admin;
    // The smallest possible year places the start before all years of the administration, so none
    // of them is skipped.
    BAJ.JAAR = std::numeric_limits<std::int16_t>::min();
    file.set_from(BAJ.BoekjaarKey);
    // The scan stops at the first row of another administration. It runs to that point for the
    // lowest year too, and does not rely on the order of the years: 2019, 2020 and 2021 give 2019
    // or 2021.
    while (file.try_next() == rt::data::Status::Ok && BAJ.NUMMER == admin) {
      const auto year = static_cast<std::int16_t>(BAJ.JAAR.value());
      if (!found) found = year;
      if (highest) found = std::max(*found, year);
      else found = std::min(*found, year);
    }
  }
  // Without any year, or with a table that cannot be opened, the open fiscal year is returned, so
  // callers get a usable year and no sign of the failure.
  return found.value_or(GLO::BOEKJAAR.load());
}

}  // namespace

std::int16_t GETBOEKJAARLAAG() { return fiscal_year(false); }
std::int16_t GETBOEKJAARHOOG() { return fiscal_year(true); }

// A date of 0 or below has no week and gives 0, which no ISO week has; the real weeks, 1 to 53,
// fit the byte.
std::uint8_t GETWEEK(std::int32_t date) { return date > 0 ? static_cast<std::uint8_t>(rt::iso_week(date)) : 0; }

// Only the first letter of `kind` counts, in either case. A period outside the range of its kind,
// or an unknown kind, comes back as its number: "M" with 14 gives "14" and "K" with 5 gives "5".
std::string GETPERIODENAAM(std::int16_t period, std::string_view kind) {
  static constexpr std::array<std::string_view, 12> months = {"januari", "februari", "maart",     "april",
                                                              "mei",     "juni",     "juli",      "augustus",
                                                              "september", "oktober", "november", "december"};
  // toupper is undefined for a negative char, hence the cast to unsigned char before the call.
  const char letter = kind.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(kind.front())));
  if (letter == 'M') {
    if (period == 0) return "Beginbalans";
    if (period == 13) return "Afsluiting";
    if (period >= 1 && period <= 12) return std::string(months[static_cast<std::size_t>(period - 1)]);
  } else if (letter == 'V' && period >= 1) {
    // Periods past 12 start again at January: 14 gives (14 - 1) % 12 = 1, which is "feb". The
    // names are cut to three letters, so March reads "maa".
    return std::string(months[static_cast<std::size_t>((period - 1) % 12)].substr(0, 3));
  } else if (letter == 'K' && period >= 1 && period <= 4) {
    return std::to_string(period) + "e kwartaal";
  }
  return std::to_string(period);
}

}  // namespace Ovlogic
