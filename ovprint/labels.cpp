/*
 * Prints article labels and parcel labels, one label to a page. Both entry points build a design
 * of numbered controls, let a nonzero layout change it, fill in the address and then print the
 * DETAIL band in a loop. Their data comes from the thread's record buffers: the parcel label
 * expects its packing slip to be there already, while the article label looks up article, price
 * and stock itself and puts the ART and VRD buffers back on return. Controls bound to a local
 * variable read it while printing, so that variable has to outlive the report.
 */
#include "ovprint/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/documents.h"
#include "ovlogic/label_job.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovprint {

// Adding half the divisor before the integer division rounds to the nearest unit: for a page width
// W, 96 dialog units give (192 * W + 192) / 384, which is (W + 1) / 2.
int label_x(int dialog_units) { return (dialog_units * rt::report::mm(89) * 2 + 192) / (2 * 192); }
int label_y(int dialog_units) { return (dialog_units * rt::report::mm(28) * 2 + 52) / (2 * 52); }

std::string label_price_text(std::string_view sign, const rt::Decimal& amount) {
  // The picture can pad on the left, so leading blanks go before the sign is put in front. An
  // empty sign still leaves the separating blank, as in " 3,95".
  std::string shown = rt::format("@n-12`2", amount.round(2));
  shown.erase(0, shown.find_first_not_of(' '));
  return std::string(rt::rtrim(sign)) + " " + shown;
}

// Cutting at 16 and filling up to 16 keeps the four substr calls in range, so the result has 19
// characters for any input: "ABCDEF" becomes "ABCD-EF  -    -    ".
std::string label_ufi(std::string_view ufi) {
  std::string padded(ufi.substr(0, std::min<std::size_t>(ufi.size(), 16)));
  padded.resize(16, ' ');
  return padded.substr(0, 4) + "-" + padded.substr(4, 4) + "-" + padded.substr(8, 4) + "-" + padded.substr(12, 4);
}

namespace {

namespace report = rt::report;
using rt::data::Status;

// The label page: 192 by 52 dialog units of Arial 10, the label itself the paper.
report::Report label_page(std::string title) {
  return ovlogic::label_page(report::mm(89), report::mm(28), 0, std::move(title));
}

// A buffer of the thread put back as it was when the run ends.
class KeptBuffer {
 public:
  explicit KeptBuffer(rt::Record& record) : record_(record), kept_(record.clone()) {}
  ~KeptBuffer() { record_.copy_from(*kept_); }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;

 private:
  rt::Record& record_;
  std::unique_ptr<rt::Record> kept_;
};

// Every control that a design or layout gives the text "ADRESLABEL", or names ?ADRESLABEL,
// shows the address.
void fill_address_controls(report::Report& r, const std::string& address) {
  for (report::Band* b : r.all_bands())
    for (report::Control& c : b->controls) {
      if (c.kind != report::ControlKind::Text) continue;
      if (rt::upper(clip(c.text)) == "ADRESLABEL" || rt::upper(c.name) == "?ADRESLABEL") {
        // The bound value is dropped so that the address text takes its place. Lines are clipped
        // only in a control with a height of its own.
        c.value = nullptr;
        c.text = address;
        c.wrap = true;
        c.clip_lines = c.at.height > 0;
      }
    }
}

void label_tell(const std::string& text) {
  rt::message_service()->show({.title = "Etiket afdrukken", .text = text, .icon = rt::MessageIcon::Exclamation});
}

// The article label's values the design shows beside the buffers' fields.
struct ArticleLabelValues {
  std::string price;
};

// Binds control 2 to `v.price`, so `v` must live as long as the report. The barcode has no content
// yet; the caller finds it as control 5 and gives it the EAN or hides it. The numbers are what a
// layout's rows refer to, so renumbering would break existing layouts.
report::Report article_label_design(ArticleLabelValues& v) {
  using namespace report;
  Report r = label_page("Artikeletiket");
  r.bands.push_back(band("DETAIL", label_y(52), {
      field(ART.CODE, "@s14", {label_x(4), label_y(2), label_x(90), 0}).numbered(1).bold(),
      value(rt::ui::bind(v.price), "@s11", {label_x(100), label_y(2), label_x(88), 0}).numbered(2).named("LOC:PRIJS").right().bold(),
      field(ART.OMSCHRIJVING, "", {label_x(4), label_y(12), label_x(184), 0}).numbered(3),
      field(ART.OMSCHRIJVINGUITGEBREID, "", {label_x(4), label_y(21), label_x(154), label_y(10)})
          .numbered(4).size(8).wrapping(),
      barcode(Symbology::Code39, nullptr, {label_x(4), label_y(31), label_x(90), label_y(20)}).numbered(5).named("?TBARCODE"),
  }));
  r.bands.back().numbered(8).new_page_before();
  return r;
}

}  // namespace

}  // namespace ovprint

void ReportArtikelEtiket(std::string_view code, std::string_view price_kind, std::string_view currency,
                         std::string_view text, std::uint8_t layout, std::int16_t copies, std::uint8_t skip_preview) {
  using namespace ovprint;
  if (copies <= 0) return;
  const std::string given = clip(code);
  // The run changes the article's texts for an order line and makes the stock row current for
  // the layout's fields: the caller finds its buffers as it left them.
  const KeptBuffer kept_article(ART);
  // Locals are destroyed in reverse order, so the table guards declared below close first and the
  // buffers are restored after them, on the early returns too.
  const KeptBuffer kept_stock(VRD);
  const std::string article = given.empty() ? clip(REG.ARTIKEL.get_text()) : given;
  const rt::OpenGuard articles(Access::ARTIKEL, {.report = true, .keep_position = true});
  if (!articles) return;
  ART.clear();
  ART.CODE = article;
  // An empty code is refused without a lookup and gets the same message as an unknown article.
  if (article.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) {
    label_tell("Artikel \"" + article + "\" bestaat niet; er is geen etiket afgedrukt.");
    return;
  }

  ArticleLabelValues v;
  DocumentRun run;
  const std::string kind = clip(price_kind);
  // The price stays empty, and its control blank, unless code and kind are both given and a price
  // row exists for this article in this currency. A currency that is not found costs only the
  // sign, not the amount.
  if (!given.empty() && !kind.empty()) {
    const rt::OpenGuard prices(Access::PRIJSVERKOOP, {.report = false, .keep_position = true});
    PRV.clear();
    PRV.ARTIKEL = given;
    PRV.VALUTA = currency;
    if (prices && Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) == Status::Ok) {
      const rt::OpenGuard currencies(Access::VALUTA, {.report = false, .keep_position = true});
      VAL.clear();
      VAL.CODE = currency;
      const std::string sign = currencies && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok
                                   ? clip(VAL.MUNT.get_text()) : std::string();
      v.price = label_price_text(sign, rt::upper(kind) == "A" ? PRV.ADVIESPRIJS.value() : PRV.PRIJS.value());
    }
  }
  // Both values must be in `run` before it is passed to REPLACEREPORTCONTROLS below.
  run.set("MOD:UFI", label_ufi(ART.UFI.get_text()));
  run.set("MOD:TEKST", std::string(text));

  // The stock row of the default warehouse, for a layout's stock fields; none leaves them blank.
  {
    const rt::OpenGuard stock(Access::VOORRAAD, {.report = false, .keep_position = true});
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = std::atoi(Ovlogic::GETBASISVAR(GLO::ADMIN, "Standaardmagazijn").c_str());
    // Clearing after a failed fetch removes the article and warehouse just filled in as the key,
    // which would otherwise remain in the stock fields.
    if (!stock || Access::VOORRAAD->try_fetch(VRD.ArtikelKey) != Status::Ok) VRD.clear();
  }
  // Must follow the article fetch, which would overwrite these texts. When the line's flag is zero
  // the extended description becomes empty, even if the article has one.
  if (given.empty()) {
    ART.OMSCHRIJVING = REG.OMSCHRIJVING.get_text();
    ART.OMSCHRIJVINGUITGEBREID =
        REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0 ? std::string(REG.OMSCHRIJVINGUITGEBREID.get_text()) : std::string();
  }

  rt::report::Report r = article_label_design(v);
  if (layout != 0) REPLACEREPORTCONTROLS(r, layout, 1, 8, run);
  // The design has no address control, so this matters only for one a layout brings in, and
  // therefore comes after the replacement. The address is that of the order in the VKO buffer.
  fill_address_controls(r, Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(VKO.RELATIE.value()), "B",
                                                  static_cast<std::int32_t>(VKO.AFLEVERADRES.value()), "0"));
  const long long ean = std::llround(ART.EAN.get_real());
  rt::report::Control& bars = r.control(5);
  // Zero or a negative number means there is no EAN to encode, so the bars are hidden.
  if (ean <= 0) bars.hidden = true;
  else bars.text = std::to_string(ean);
  if (run.image_control != 0) {
    rt::report::Control& picture = r.control(run.image_control);
    const std::string file = clip(ART.AFBEELDING1.get_text());
    picture.file = file.empty() ? std::string() : Ovlogic::document_path(GLO::MAPAFBEELDING.get(), file).string();
    // A picture the layout already hid stays hidden, and one without a file name is hidden as
    // well.
    picture.hidden = picture.hidden || picture.file.empty();
  }

  rt::report::Output output =
      skip_preview != 0 ? ovlogic::label_printer_output({}, "Artikeletiket") : paper_output(false);
  output.label = true;
  rt::report::PrintJob job(r, std::move(output));
  if (!job.open()) return;
  // The band starts a new page at each print, so every pass yields one label.
  for (int i = 0; i < copies; ++i) job.print("DETAIL");
  job.finish();
}

void ReportPakbonEtiket(std::uint8_t layout, std::int16_t first, std::int16_t last) {
  using namespace ovprint;
  namespace report = rt::report;
  // Refuses a reversed range and one that ends before parcel 1; a `first` below 1 is raised in the
  // loop. So 0 to 3 prints 1, 2 and 3, and -2 to 0 prints nothing.
  if (last < first || last < 1) return;
  // Bound to control 5 below, so the loop at the end must count with this variable itself for each
  // label to show its own number.
  std::int32_t counter = 0;
  DocumentRun run;
  report::Report r = label_page("Verzendetiket");
  r.bands.push_back(report::band("DETAIL", label_y(52), {
      report::text("ADRESLABEL", {label_x(4), label_y(2), label_x(158), label_y(40)}).numbered(1).named("?ADRESLABEL"),
      report::text("Pakbon:", {label_x(4), label_y(43), label_x(36), 0}).numbered(2).bold(),
      report::field(VKP.NUMMER, "@n_9", {label_x(42), label_y(43), label_x(40), 0}).numbered(3).bold(),
      report::text("Collo:", {label_x(90), label_y(43), label_x(26), 0}).numbered(4),
      report::value(rt::ui::bind(counter), "@n_5", {label_x(116), label_y(43), label_x(22), 0}).numbered(5).named("LOC:TELLER"),
      report::text("van", {label_x(140), label_y(43), label_x(16), 0}).numbered(6),
      report::field(VKP.COLLI, "@n_5", {label_x(158), label_y(43), label_x(22), 0}).numbered(7),
  }));
  r.bands.back().numbered(10).new_page_before();
  if (layout != 0) REPLACEREPORTCONTROLS(r, layout, 1, 10, run);
  fill_address_controls(r, Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(VKP.RELATIE.value()), "B",
                                                  static_cast<std::int32_t>(VKP.AFLEVERADRES.value()), "0"));
  const report::Output output = ovlogic::label_printer_output({}, "Verzendetiket");
  report::PrintJob job(r, std::move(output));
  if (!job.open()) return;
  // The total after "van" is the slip's own parcel count, not `last`: 3 to 4 of a slip of 6 prints
  // "3 van 6" and "4 van 6". The counter is wider than `last`, so it can pass 32767 and end the
  // loop.
  for (counter = std::max<std::int16_t>(first, 1); counter <= last; ++counter) job.print("DETAIL");
  job.finish();
}
