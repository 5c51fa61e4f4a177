#include "ovlogic/article_filter.h"

#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"

namespace Ovlogic {

namespace {

constexpr std::size_t extended_line_chars = 255;

// The texts an article search looks inside, held in a word index by the stores, so that a search
// of three characters or more over hundreds of thousands of articles reads the articles that
// hold it instead of every article. (The extended description is a memo, which the index does
// not hold: a search that includes it reads every article.)
[[maybe_unused]] const bool searched_texts = [] {
  rt::declare_word_index("ARTIKEL", {"OMSCHRIJVING", "ZOEKCODE", "CODE", "OEM"});
  return true;
}();

// `text` cut to `chars` characters, not bytes, on one line.
std::string one_line(std::string_view text, std::size_t chars) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool starts_character = (c & 0xC0) != 0x80;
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

rt::Filter SETARTIKELFILTER(const std::uint8_t& show_expired, const std::int16_t& group, const std::int32_t& brand,
                            const std::string& search, std::uint8_t stock_only, std::uint8_t web_only) {
  using rt::Filter;
  using Op = Filter::Op;
  auto text = [&search] { return Filter::Value(article_search_text(search)); };
  auto contains = [&text](const rt::FieldBase& field) { return Filter::where(field, Op::Contains, text, true); };
  const auto extra = [] { return GLO::ZOEKARTIKELEXTRA.load() != 0; };
  const auto extended = [] { return GLO::ZOEKARTIKELUITGEBREID.load() != 0; };
  // The code is searched once whether one setting or both ask for it.
  Filter search_any = Filter::any({
      contains(ART.OMSCHRIJVING),
      contains(ART.ZOEKCODE),
      contains(ART.CODE).only_if([extra, extended] { return extra() || extended(); }),
      contains(ART.OEM).only_if(extra),
      contains(ART.OMSCHRIJVINGUITGEBREID).only_if(extended),
  });
  std::vector<Filter> parts{
      Filter::where(ART.VERVALLEN, Op::Eq, 0).only_if([&show_expired] { return show_expired == 0; }),
      Filter::where(ART.GROEP, Op::Eq, [&group] { return Filter::Value(std::int64_t{group}); })
          .only_if([&group] { return group != 0; }),
      Filter::where(ART.MERK, Op::Eq, [&brand] { return Filter::Value(std::int64_t{brand}); })
          .only_if([&brand] { return brand != 0; }),
      std::move(search_any.only_if([&search] { return !article_search_text(search).empty(); })),
  };
  if (stock_only == 1) parts.push_back(Filter::where(ART.VOORRAAD, Op::Eq, 1));
  if (web_only == 1) parts.push_back(Filter::where(ART.WEB, Op::Eq, 1));
  return Filter::all(std::move(parts));
}

ExtendedDescriptionLine::ExtendedDescriptionLine() : shown_(std::make_shared<bool>(false)) {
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

}  // namespace Ovlogic
