/*
 * Gathers what a window needs to mail a document: addresses, datasheets, layouts to choose from
 * and the SMTP settings still missing. The datasheets take two passes, first the distinct article
 * codes of the order's lines, then a sheet for each code. CHECKSMTPSETTINGS and smtp_setting_gaps
 * both draw on smtp_gaps, so the message and the list name the same gaps.
 */
#include "ovlogic/document_mail.h"

#include <algorithm>
#include <filesystem>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace Ovlogic {

namespace {

using rt::data::Status;
using Op = rt::Filter::Op;

// Compares in lower case but stores the address as written, so of two spellings that differ only
// in case the first one added stays.
void add_address(std::vector<std::string>& addresses, std::string_view address, bool excluded) {
  const std::string a(rt::rtrim(address));
  if (a.empty() || excluded) return;
  const std::string folded = rt::lower(a);
  for (const std::string& known : addresses)
    if (rt::lower(known) == folded) return;
  addresses.push_back(a);
}

// A stored datasheet as a full path: one that names its folder stays, a bare name is under the
// datasheet folder.
std::string datasheet_path(std::string_view stored) {
  std::string name(rt::rtrim(stored));
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::filesystem::path path(name);
  // A colon anywhere in the name counts as naming a drive, so "C:/bladen/a.pdf" is kept as it is
  // even on a platform where is_absolute does not recognise drive letters.
  if (path.is_absolute() || name.find(':') != std::string::npos) return name;
  const std::string setting = GLO::MAPDATASHEET.get();
  std::string folder(rt::rtrim(setting));
  for (char& c : folder)
    if (c == '\\') c = '/';
  // Without a datasheet folder the bare name is all there is to return.
  if (folder.empty()) return name;
  // generic_string keeps the forward slashes, so that equal files give equal text when
  // BIJLAGEQUEUE compares paths: folder "D:\bladen" with "a.pdf" gives "D:/bladen/a.pdf".
  return (std::filesystem::path(folder) / path).generic_string();
}

}  // namespace

void GETEMAILADRESSEN(std::vector<std::string>& addresses, std::int32_t relation, std::int32_t person,
                      std::int32_t delivery) {
  // The person, relation and delivery address are read in this fixed order because add_address
  // appends: the first usable address ends up in front. A number of 0 skips its read.
  addresses.clear();
  if (person != 0)
    ovlogic::read_row(
        Access::PERSOON, PER, &PERSOON::NummerKey, [&](PERSOON& r) { r.NUMMER = person; },
        [&](const PERSOON& r) { add_address(addresses, r.EMAIL.str(), r.EMAILUITSLUITING.value() != 0); });
  if (relation != 0)
    ovlogic::read_row(
        Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = relation; },
        [&](const RELATIE& r) { add_address(addresses, r.EMAIL.str(), r.EMAILUITSLUITING.value() != 0); });
  // A delivery address is found by relation and number together, so both must be nonzero. Its
  // address is added without an exclusion test, unlike the two above.
  if (relation != 0 && delivery != 0)
    ovlogic::read_row(
        Access::AFLEVERADRES, AFL, &AFLEVERADRES::RelatieKey,
        [&](AFLEVERADRES& r) {
          r.RELATIE = relation;
          r.NUMMER = delivery;
        },
        [&](const AFLEVERADRES& r) { add_address(addresses, r.EMAIL.str(), false); });
}

void BIJLAGEQUEUE(std::int32_t order) {
  // Cleared before the first possible return, so that a failed read leaves an empty queue and not
  // the sheets of an earlier order.
  GLO::BIJLAGEQUEUE.clear();
  std::vector<std::string> articles;
  {
    // The enclosing block ends the guard and the view on the order lines before the second pass
    // starts reading articles and groups.
    rt::FileManager& file = ovlogic::manager_of(Access::REGEL, REG);
    const rt::OpenGuard use(file, ovlogic::use_silent);
    if (!use) return;
    rt::View view(file);
    view.order(&REG.OrderKey);
    view.filter(rt::Filter::where(REG.VERKOOPORDER, Op::Eq, std::int64_t{order}));
    view.fields({&REG.VERKOOPORDER, &REG.VERKOOPORDERREGEL, &REG.ARTIKEL});
    if (view.open() != Status::Ok) return;
    ovlogic::each_row<REGEL>(view, [&](const REGEL& line) {
      const std::string code(rt::rtrim(line.ARTIKEL.str()));
      // Codes are trimmed before they are compared, and lines without an article are skipped. The
      // search through the vector keeps the codes in the order in which the lines first name them.
      if (!code.empty() && std::find(articles.begin(), articles.end(), code) == articles.end()) articles.push_back(code);
    });
    view.close();
  }
  std::vector<std::string> sheets;
  for (const std::string& code : articles) {
    std::string sheet;
    // Both values start empty for each code, so an article that is not found cannot take over the
    // sheet or group of the previous one.
    std::int64_t group = 0;
    ovlogic::read_row(
        Access::ARTIKEL, ART, &ARTIKEL::CodeKey, [&](ARTIKEL& r) { r.CODE = code; },
        [&](const ARTIKEL& r) {
          sheet = std::string(rt::rtrim(r.DATASHEET.str()));
          group = r.GROEP.value();
        });
    // The group's sheet is a fallback: it is read only when the article has none of its own and
    // does belong to a group.
    if (sheet.empty() && group != 0)
      ovlogic::read_row(
          Access::GROEP, GRP, &GROEP::NummerKey, [&](GROEP& r) { r.NUMMER = group; },
          [&](const GROEP& r) { sheet = std::string(rt::rtrim(r.DATASHEET.str())); });
    if (sheet.empty()) continue;
    const std::string path = datasheet_path(sheet);
    // Distinct articles can still lead to one file, for instance through a shared group, so the
    // full paths are compared as well.
    if (std::find(sheets.begin(), sheets.end(), path) != sheets.end()) continue;
    sheets.push_back(path);
    GLO::BIJLAGEQUEUE.push_back({.TAG = 1, .TAGICON = 2, .BESTAND = path});
  }
}

namespace {

// A mail setting that is missing, and where the user sets it.
struct SmtpGap {
  const char* what;
  const char* where;
};

// Lists the gaps in the order the messages name them. The test is only whether a value is filled
// in (not blank, port above 0), not whether a server answers there.
std::vector<SmtpGap> smtp_gaps() {
  constexpr const char* server_where =
      "Applicatie voorkeurinstellingen, tabblad Mail-server, of Administratie voorkeuren, tabblad Extra";
  std::vector<SmtpGap> gaps;
  if (SMTP::SERVER.get().find_first_not_of(' ') == std::string::npos) gaps.push_back({"de SMTP-server", server_where});
  if (SMTP::PORT.load() <= 0) gaps.push_back({"de poort", server_where});
  if (SMTP::SENDERADDRESS.get().find_first_not_of(' ') == std::string::npos)
    gaps.push_back({"het afzenderadres", "Administratie voorkeuren, tabblad Extra"});
  return gaps;
}

}  // namespace

std::uint8_t CHECKSMTPSETTINGS(std::uint8_t by_mail_client) {
  if (by_mail_client != 0) return 0;
  std::vector<std::string> missing;
  for (const SmtpGap& g : smtp_gaps()) missing.emplace_back(g.what);
  if (missing.empty()) return 0;
  std::string named;
  // Puts commas between the names and " en " before the last one: three gaps read "de SMTP-server,
  // de poort en het afzenderadres", two are joined by " en " alone.
  for (std::size_t i = 0; i < missing.size(); ++i)
    named += (i == 0 ? "" : i + 1 == missing.size() ? " en " : ", ") + missing[i];
  ovlogic::tell({.title = "Fout",
                 .text = "De e-mailinstellingen zijn niet volledig: geef " + named + " op bij de instellingen.",
                 .icon = rt::MessageIcon::Stop});
  return 1;
}

}  // namespace Ovlogic

namespace ovlogic {

// The result is empty both when no layout matches and when the table or the view cannot be opened;
// a caller cannot tell these apart.
std::vector<rt::ui::Choice> layout_choices(std::string_view kind, bool this_administration) {
  std::vector<rt::ui::Choice> out;
  rt::FileManager& file = manager_of(Access::LAYOUT, LAY);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return out;
  rt::View view(file);
  view.order(&LAY.NummerKey);
  std::vector<rt::Filter> parts = {rt::Filter::where(LAY.SOORT, rt::Filter::Op::Eq, std::string(kind))};
  // A layout with administration 0 belongs to no administration and so is offered in each of them.
  // This condition comes on top of the one on kind, as all parts must hold.
  if (this_administration)
    parts.push_back(rt::Filter::any({rt::Filter::where(LAY.ADMINISTRATIE, rt::Filter::Op::Eq, 0),
                                     rt::Filter::where(LAY.ADMINISTRATIE, rt::Filter::Op::Eq,
                                                       std::int64_t{GLO::ADMIN.load()})}));
  view.filter(rt::Filter::all(std::move(parts)));
  view.fields({&LAY.NUMMER, &LAY.OMSCHRIJVING, &LAY.SOORT, &LAY.ADMINISTRATIE});
  if (view.open() != rt::data::Status::Ok) return out;
  each_row<LAYOUT>(view, [&](const LAYOUT& r) {
    out.push_back({std::string(rt::rtrim(r.OMSCHRIJVING.str())), std::to_string(r.NUMMER.value())});
  });
  view.close();
  return out;
}

// Returns the gaps without showing a message, which is left to the caller.
std::vector<std::string> smtp_setting_gaps(std::uint8_t by_mail_client) {
  std::vector<std::string> out;
  if (by_mail_client != 0) return out;
  for (const Ovlogic::SmtpGap& g : Ovlogic::smtp_gaps()) out.push_back(std::string(g.what) + " (" + g.where + ")");
  return out;
}

}  // namespace ovlogic
