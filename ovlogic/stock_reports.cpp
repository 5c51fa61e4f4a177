#include "ovlogic/stock_reports.h"

#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

// The rows of a small code table in the order of `key`, those `wanted` passes; the caller's
// buffer and position are put back.
template <class Wanted>
std::vector<rt::ui::Choice> choices_of(rt::FileManager& file, const rt::Key& key, const rt::FieldBase& text,
                                       const rt::FieldBase& value, Wanted wanted) {
  std::vector<rt::ui::Choice> out;
  const rt::OpenGuard use(file, use_silent);
  if (!use) return out;
  file.buffer().clear();
  file.set(&key);
  while (file.try_next() == rt::data::Status::Ok)
    if (wanted()) out.push_back({rt::rtrimmed(text), std::to_string(value.get_int())});
  return out;
}

}  // namespace

void stock_report(TableReport& report) {
  report.author = stock_report_author;
  report.subject = report.procedure;
  report.keywords = report.procedure;
  report.when_empty = WhenEmpty::Notice;
}

std::vector<rt::ui::Choice> article_group_choices() {
  return choices_of(manager_of(Access::GROEP, GRP), GRP.NummerKey, GRP.NAAM, GRP.NUMMER,
                    [] { return rt::rtrimmed(GRP.SOORT) == "A"; });
}

rt::ui::GroupChoice article_group_choice(std::uint8_t& on, std::int16_t& group) {
  return rt::ui::GroupChoice{.on = &on, .group = &group, .rows = article_group_choices};
}

std::string article_group_name(std::int16_t group) {
  std::string name;
  if (group == 0) return name;
  (void)read_row(
      Access::GROEP, GRP, &GROEP::NummerKey, [group](GROEP& r) { r.NUMMER = group; },
      [&name](const GROEP& r) { name = rt::rtrimmed(r.NAAM); });
  return name;
}

std::string group_heading(std::int16_t group) {
  if (group == 0) return {};
  return "Groep: " + std::to_string(group) + " " + article_group_name(group);
}

std::vector<rt::ui::Choice> warehouse_choices() {
  return choices_of(manager_of(Access::MAGAZIJN, MAG), MAG.NummerKey, MAG.NAAM, MAG.NUMMER, [] { return true; });
}

}  // namespace ovlogic
