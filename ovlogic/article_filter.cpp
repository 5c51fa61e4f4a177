/*
 * Builds the filter and text search for article lists and supplies the optional second line with
 * the extended description. Filter conditions read the window's variables through references,
 * while the session flags for the search fields are read once, when the search is made. The second
 * line depends on a switch shared between the column and its binding, and the user's choice for it
 * is kept in the preferences file.
 */
#include "ovlogic/article_filter.h"

#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovlogic/app_settings.h"
#include "runtime/core/ini.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"

namespace Ovlogic {

namespace {

constexpr std::size_t extended_line_chars = 255;
constexpr const char* extended_key = "ToonUitgebreideOmschrijving";

// `text` cut to `chars` characters, not bytes, on one line.
std::string one_line(std::string_view text, std::size_t chars) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so only other
    // bytes count as a new character.
    const bool starts_character = (c & 0xC0) != 0x80;
    // The test runs before the byte is added, so the cut falls between characters: with a limit of
    // 2, "abc" gives "ab".
    if (starts_character && count++ == chars) break;
    if (c == '\r') continue;
    out += c == '\n' || c == '\t' ? ' ' : text[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string article_search_text(const std::string& search) {
  const auto end = search.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : search.substr(0, end + 1);
}

rt::TextSearch article_text_search(const std::string& search) {
  rt::TextSearch s;
  // The lambda refers to the caller's string and not to a copy, so later typing is seen and the
  // string must outlive the search.
  s.text = [&search] { return article_search_text(search); };
  if (GLO::ZOEKARTIKELUITGEBREID.load() != 0) {
    // In this order the window's own search tried them; which one holds it does not matter.
    s.fields = {&ART.OMSCHRIJVING, &ART.ZOEKCODE, &ART.CODE, &ART.OMSCHRIJVINGUITGEBREID};
    s.pattern = [] { return true; };
    return s;
  }
  s.fields = {&ART.OMSCHRIJVING, &ART.ZOEKCODE};
  if (GLO::ZOEKARTIKELEXTRA.load() != 0) s.fields.insert(s.fields.end(), {&ART.CODE, &ART.OEM});
  return s;
}

rt::Filter SETARTIKELFILTER(const std::uint8_t& show_expired, const std::int16_t& group, const std::int32_t& brand,
                            const std::string& search, std::uint8_t stock_only, std::uint8_t web_only) {
  using rt::Filter;
  using Op = Filter::Op;
  // only_if tests the variable when the condition is evaluated: group 0 drops the group condition,
  // and group 12 keeps only articles of group 12.
  std::vector<Filter> parts{
      Filter::where(ART.VERVALLEN, Op::Eq, 0).only_if([&show_expired] { return show_expired == 0; }),
      Filter::where(ART.GROEP, Op::Eq, [&group] { return Filter::Value(std::int64_t{group}); })
          .only_if([&group] { return group != 0; }),
      Filter::where(ART.MERK, Op::Eq, [&brand] { return Filter::Value(std::int64_t{brand}); })
          .only_if([&brand] { return brand != 0; }),
      Filter::search(article_text_search(search)),
  };
  // These two arguments are plain values, so their conditions are fixed when the filter is built;
  // changing them takes a new filter.
  if (stock_only == 1) parts.push_back(Filter::where(ART.VOORRAAD, Op::Eq, 1));
  if (web_only == 1) parts.push_back(Filter::where(ART.WEB, Op::Eq, 1));
  return Filter::all(std::move(parts));
}

ExtendedDescriptionLine::ExtendedDescriptionLine() : shown_(std::make_shared<bool>(false)) {
  // The binding holds its own share of the switch, so it stays usable after the column object is
  // gone. The write side stores nothing and returns false.
  binding_ = rt::ui::bind(
      [shown = shown_]() -> std::string {
        if (!*shown) return {};
        return one_line(ART.OMSCHRIJVINGUITGEBREID.get_text(), extended_line_chars);
      },
      [](std::string_view) { return false; });
}

void TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(ExtendedDescriptionLine& column, std::uint8_t show) {
  *column.shown_ = show == 1;
}

std::uint8_t extended_description_choice() {
  // Without a preferences file the line stays off and no file is opened.
  if (CON::VOORKEUREN.get().empty()) return 0;
  const rt::IniFile ini(CON::VOORKEUREN.get());
  return static_cast<std::uint8_t>(
      ovlogic::setting_integer(ovlogic::read_user_setting(ini, GLO::USER.get(), extended_key), 0, 1));
}

void keep_extended_description_choice(std::uint8_t shown) {
  if (CON::VOORKEUREN.get().empty()) return;
  // The section name comes from user_section, as in reading, so the choice is found again under
  // the same padded user code.
  rt::IniFile(CON::VOORKEUREN.get()).put(ovlogic::user_section(GLO::USER.get()), extended_key, shown != 0 ? "1" : "0");
}

}  // namespace Ovlogic
