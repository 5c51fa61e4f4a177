#include "ovprint/labels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/prices.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace {

namespace report = rt::report;
using report::mm;
using rt::data::Status;

// The lines of one label, the first in bold.
struct Label {
  std::vector<std::string> lines;
};

struct Sheet {
  int width_mm, height_mm;
  std::string title;
};

// Each label on a page of its own, the label's size; the lines one under the other.
void print_labels(const Sheet& sheet, const std::vector<Label>& labels, bool preview) {
  if (labels.empty()) return;
  std::size_t rows = 0;
  for (const Label& l : labels) rows = std::max(rows, l.lines.size());
  std::vector<std::string> shown(rows);
  report::Report r;
  r.page.width = mm(sheet.width_mm);
  r.page.height = mm(sheet.height_mm);
  r.page.left = r.page.right = r.page.top = r.page.bottom = mm(3);
  r.info = {.title = sheet.title, .subject = sheet.title, .author = GLO::USERNAME.get(), .keywords = {},
            .creator = std::string(CON::APPLICATIE), .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  std::vector<report::Control> controls;
  int y = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    report::Control c = report::value(rt::ui::bind(shown[i]), "", {0, y, width, 0}).size(i == 0 ? 12 : 9);
    if (i == 0) c.bold();
    controls.push_back(std::move(c));
    y += i == 0 ? 260 : 190;
  }
  report::Band label = report::band("ETIKET", y, std::move(controls));
  label.new_page_before();
  r.bands.push_back(std::move(label));

  report::Output output = paper_output(!preview);
  output.label = true;
  report::PrintJob job(r, std::move(output));
  if (!job.open()) return;
  for (const Label& l : labels) {
    for (std::size_t i = 0; i < rows; ++i) shown[i] = i < l.lines.size() ? l.lines[i] : std::string();
    job.row();
  }
  job.finish();
}

// The article's price for the label: the advice price of its sales price in `currency`, or
// its standard (first break) sales price.
std::string label_price(std::string_view article, std::string_view kind, std::string_view currency) {
  rt::Decimal price;
  if (rt::upper(kind) == "A") {
    const rt::OpenGuard use(Access::PRIJSVERKOOP, {.report = false, .keep_position = true});
    PRV.clear();
    PRV.ARTIKEL = article;
    PRV.VALUTA = currency;
    if (!use || Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) != Status::Ok) return {};
    price = PRV.ADVIESPRIJS.value();
  } else {
    price = ovlogic::unpack_sales_price(Ovlogic::GETVERKOOPPRIJS(article, currency, 1)).price;
  }
  const std::string shown = figure(price).text;
  return currency.empty() ? shown : std::string(currency) + " " + shown;
}

}  // namespace

}  // namespace ovprint

void ReportPakbonEtiket(std::uint8_t, std::int16_t first, std::int16_t last) {
  using namespace ovprint;
  const int parcels = std::max<int>(VKP.COLLI.value(), 1);
  std::vector<std::string> address;
  const std::string block = Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(VKP.RELATIE.value()), "B",
                                                   static_cast<std::int32_t>(VKP.AFLEVERADRES.value()), "0");
  for (std::size_t at = 0; at <= block.size();) {
    const std::size_t end = std::min(block.find('\n', at), block.size());
    if (end > at) address.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Label> labels;
  for (int n = std::max<int>(first, 1); n <= last; ++n) {
    Label l{address};
    l.lines.push_back("");
    l.lines.push_back("Pakbon: " + std::to_string(VKP.NUMMER.value()));
    l.lines.push_back("Collo: " + std::to_string(n) + " van " + std::to_string(parcels));
    labels.push_back(std::move(l));
  }
  print_labels({.width_mm = 102, .height_mm = 76, .title = "Verzendetiket"}, labels, false);
}

void ReportArtikelEtiket(std::string_view code, std::string_view price_kind, std::string_view currency,
                         std::string_view text, std::uint8_t, std::int16_t count, std::uint8_t skip_preview) {
  using namespace ovprint;
  const std::string given(rt::rtrim(code));
  const std::string article = given.empty() ? std::string(REG.ARTIKEL.get_text()) : given;
  if (article.empty() || count <= 0) return;
  Label l;
  {
    const rt::OpenGuard use(Access::ARTIKEL, {.report = true, .keep_position = true});
    if (!use) return;
    ART.clear();
    ART.CODE = article;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return;
    l.lines = {std::string(ART.CODE.get_text()), std::string(ART.OMSCHRIJVING.get_text())};
    if (ART.EAN != 0) l.lines.push_back("EAN " + std::to_string(static_cast<long long>(ART.EAN)));
  }
  // A price only for an article named by its code: a document line's article has its own.
  const std::string kind(rt::rtrim(price_kind));
  if (!given.empty() && !kind.empty()) {
    const std::string price = label_price(article, kind, rt::rtrim(currency));
    if (!price.empty()) l.lines.push_back(price);
  }
  if (!rt::rtrim(text).empty()) l.lines.push_back(std::string(rt::rtrim(text)));
  print_labels({.width_mm = 70, .height_mm = 36, .title = "Artikeletiket"}, std::vector<Label>(count, l),
               skip_preview == 0);
}
