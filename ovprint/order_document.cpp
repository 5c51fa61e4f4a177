/*
 * Builds a quote or an order confirmation from the order in the VKO buffer and delivers it as a
 * printed report, a spreadsheet, or a PDF that is then mailed. order_document reads the
 * surrounding records, takes the design from order_design, lets the user layout change it, and
 * then walks the order's lines once. A line that is not skipped goes to the DETAIL band or to
 * OrderSheet, and its amount goes into the VAT calculation from which the totals follow. The
 * report's controls are bound to the record buffers and to one OrderValues object, so a buffer or
 * value has to be right before the band showing it is printed.
 */
#include "ovprint/order_document.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/article_language.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"

namespace ovprint {

namespace {

namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// The sheet of the quote and the confirmation; a thread writes one at a time.
constexpr std::int32_t order_sheet = 111;

// What the order documents show besides the fields of their records.
struct OrderValues {
  // The design binds to these members, so the object has to live as long as the report. vat serves
  // every BTW band in turn and is refilled before each print.
  std::string postal, delivery, quantity;
  Decimal subtotal, discount, shipping, total_excl, vat, total_incl;
};

// The design, with the numbers user layouts address its controls by (the quote to 74, the
// confirmation's payment link 75).
report::Report order_design(OrderValues& v, bool confirmation) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 9};
  const int w = r.page.body_width();
  // The right-hand block starts at 4200. Amounts start 1000 before the body's edge and are 950
  // wide, which leaves 50 free on the right.
  const int right_x = 4200, amount_x = w - 1000;
  std::vector<Control> head = {
      text(confirmation ? "Orderbevestiging" : "Offerte", {0, 0, 3800, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Postadres:", {0, 420, 1500, 0}).numbered(3).size(8).coloured(0x606060),
      value(bind(v.postal), "", {0, 600, 3800, 1000}).numbered(4).named("POSTADRESLABEL").wrapping(),
      text("Afleveradres:", {right_x, 420, 1500, 0}).numbered(5).size(8).coloured(0x606060),
      value(bind(v.delivery), "", {right_x, 600, w - right_x, 1000}).numbered(6).named("AFLEVERADRESLABEL").wrapping(),
  };
  const int y0 = 1750, step = 190, lw = 1350, vx = 1350, rvx = right_x + 1250;
  // Adds a caption and its value to the header. y and x place the caption only; the value carries
  // its own position, so the caller has to give both the same y. The caption stays 50 narrower
  // than its column to keep clear of the value.
  auto row = [&head](int y, int label, const char* caption, int number, Control c, int x, int width) {
    head.push_back(text(caption, {x, y, width - 50, 0}).numbered(label));
    head.push_back(std::move(c.numbered(number)));
  };
  row(y0, 7, "Rayon/verkoper:", 8, field(RAY.NAAM, "", {vx, y0, 2700, 0}), 0, lw);
  row(y0 + step, 9, "Opmerking:", 10, field(VKO.OPMERKING, "", {vx, y0 + step, 2700, 0}), 0, lw);
  row(y0 + 2 * step, 11, "Referentie:", 12, field(VKO.REFERENTIE, "", {vx, y0 + 2 * step, 2700, 0}), 0, lw);
  row(y0 + 3 * step, 13, "Betalingsconditie:", 14, field(BTC.OMSCHRIJVING, "", {vx, y0 + 3 * step, 2700, 0}), 0, lw);
  row(y0 + 4 * step, 15, "Verzendwijze:", 16, field(VZW.OMSCHRIJVING, "", {vx, y0 + 4 * step, 2700, 0}), 0, lw);
  row(y0, 17, confirmation ? "Order:" : "Offerte:", 18, field(VKO.NUMMER, "@n_9", {rvx, y0, 1500, 0}), right_x, 1250);
  row(y0 + step, 19, "Klant:", 20, field(VKO.RELATIE, "@n_9", {rvx, y0 + step, 1500, 0}), right_x, 1250);
  row(y0 + 2 * step, 21, "Datum:", 22, field(VKO.DATUM, "@d6-", {rvx, y0 + 2 * step, 1500, 0}), right_x, 1250);
  row(y0 + 3 * step, 23, "Leverdatum:", 24, field(VKO.LEVERDATUM, "@d6-b", {rvx, y0 + 3 * step, 1500, 0}), right_x, 1250);
  // The five rows take 5 * 190 from 1750, and 150 more separates them from the column titles: 1750
  // + 950 + 150 = 2850. The header band is thus 3180 high; an extra row has to be counted in here.
  const int ty = y0 + 5 * step + 150;
  add_line_headers(head, ty, w, 32, 25, priced_line_headers(amount_x));
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);

  // An on-request band appears only when the run prints it by name. Control 41 starts at 190, the
  // band's own height, so the extended description falls under the line's row; the run hides it
  // for lines that do not show one.
  r.bands.push_back(band("DETAIL", 190, {
      field(REG.ARTIKEL, "", {50, 0, 1200, 0}).numbered(34),
      field(REG.OMSCHRIJVING, "", {1300, 0, 2500, 0}).numbered(35).wrapping(),
      value(bind(v.quantity), "", {3850, 0, 750, 0}).numbered(36).right(),
      field(REG.EENHEID, "", {4700, 0, 600, 0}).numbered(37),
      field(REG.PRIJS, "@n-12`2", {5350, 0, 800, 0}).numbered(38).right(),
      field(REG.KORTING, "@n-6`2b", {6200, 0, 350, 0}).numbered(39).right(),
      field(REG.BEDRAG, "@n-14`2", {amount_x, 0, 950, 0}).numbered(40).right(),
      field(REG.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(41).wrapping().size(8),
  }).numbered(33).on_request().may_break());
  // Controls 73 and 74 start hidden, and their numbers are handed to goods_code_band when the
  // band's turn comes. Caption 43 and picture 44 are changed by the run when the HS code is
  // wanted.
  r.bands.push_back(band("STAT", 190, {
      text("Intrastat:", {1300, 0, 900, 0}).numbered(43),
      field(ART.STATISTIEKCODE, "@n_12b", {2250, 0, 1200, 0}).numbered(44),
      text("Gewicht:", {3500, 0, 800, 0}).numbered(45),
      field(ART.GEWICHT, "@n-10`3b", {4350, 0, 1000, 0}).numbered(46),
      text("Land van herkomst:", {5400, 0, 1300, 0}).numbered(73).hide(),
      field(LND.NAAM, "", {6750, 0, w - 6750, 0}).numbered(74).hide(),
  }).numbered(42).on_request());
  // One caption and amount pair as a band of its own. A rule number of 0 means no line above it;
  // otherwise the text moves down by 80 to make room, so SUB becomes 280 high and ZEND 200.
  auto total_row = [&](const char* name, int band_no, int rule, int caption_no, const char* caption, int amount_no,
                       Decimal& amount, bool bold) {
    std::vector<Control> cs;
    const int y = rule != 0 ? 80 : 0;
    if (rule != 0) cs.push_back(line(right_x, 40, w, 40).numbered(rule));
    cs.push_back(text(caption, {right_x, y, amount_x - right_x - 100, 0}).numbered(caption_no).bold(bold));
    cs.push_back(value(bind(amount), "@n-15`2", {amount_x, y, 950, 0}).numbered(amount_no).right().bold(bold));
    return band(name, y + 200, std::move(cs)).numbered(band_no).on_request().keep_with_next();
  };
  r.bands.push_back(total_row("SUB", 47, 48, 49, "Subtotaal", 50, v.subtotal, false));
  r.bands.push_back(total_row("FACTUURKORTING", 51, 0, 52, "Korting", 53, v.discount, false));
  // total_row gives numbers only, so the name is added afterwards. The run also rewrites this
  // caption for a surcharge and puts the percentage in front of it.
  r.control(52).named("KORTINGTEKST");
  r.bands.push_back(total_row("ZEND", 54, 0, 55, "Verzendkosten", 56, v.shipping, false));
  r.bands.push_back(total_row("TOTEX", 57, 58, 59, "Totaal exclusief BTW", 60, v.total_excl, false));
  r.bands.push_back(total_row("BTW", 61, 0, 62, "BTW", 63, v.vat, false));
  r.control(62).named("BTWTEKST");
  std::vector<Control> closing = {
      line(right_x, 40, w, 40).numbered(65),
      text("Totaal inclusief BTW", {right_x, 80, amount_x - right_x - 100, 0}).numbered(66).bold(),
      value(bind(v.total_incl), "@n-15`2", {amount_x, 80, 950, 0}).numbered(67).right().bold(),
      line(right_x, 300, w, 300).numbered(68),
      line(right_x, 320, w, 320).numbered(69),
  };
  // Control 75 exists on the confirmation only, so it may be asked for only there. It starts
  // hidden until a usable link is found, and it is why the band is 700 high instead of 400.
  if (confirmation)
    closing.push_back(text("Betaal mij met een Tikkie", {0, 450, 3000, 0}).numbered(75).named("BETAALVERZOEK")
                          .coloured(0xC05000).hide());
  r.bands.push_back(band("TOTIN", confirmation ? 700 : 400, std::move(closing)).numbered(64).on_request());
  r.footer = band("FOOTER", 300, {
      line(0, 40, w, 40).numbered(71),
      page_number("@n~Blad ~_9", {w - 1500, 90, 1500, 0}).numbered(72).right().size(8),
  }).numbered(70);
  return r;
}

// The number as bare text for a layout variable: the picture pads to a fixed width, so blanks go
// on both sides. A result of blanks only becomes empty.
std::string order_number_text(const Decimal& d, const char* picture) {
  std::string t(clip(rt::format(picture, d)));
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// The sheet the order becomes with kind "E": the title in row 1, the column titles in row 3,
// a row per line from row 4; prices and amounts are number cells (0 left empty).
class OrderSheet {
 public:
  // The customer's code comes after the last fixed column: 8 on a quote, 9 on a confirmation,
  // where 8 is the delivery date. 0 means there is no such column.
  OrderSheet(bool confirmation, bool customer_codes)
      : confirmation_(confirmation), code_column_(customer_codes ? (confirmation ? 9 : 8) : 0) {}

  // Writes the line that REG holds at that moment; only the quantity, the amount and the
  // customer's code are passed in. The first call creates the sheet.
  void line(const std::string& quantity, const Decimal& amount, const std::string& customer_code) {
    start();
    Ovlogic::EXCELCEL(order_sheet, row_, 1, clip(REG.ARTIKEL.get_text()), "A");
    Ovlogic::EXCELCEL(order_sheet, row_, 2, clip(REG.OMSCHRIJVING.get_text()), "A");
    Ovlogic::EXCELCEL(order_sheet, row_, 3, quantity, "D4b");
    Ovlogic::EXCELCEL(order_sheet, row_, 4, clip(REG.EENHEID.get_text()), "A");
    Ovlogic::EXCELCEL(order_sheet, row_, 5, REG.PRIJS.value().to_string(), "D2b");
    Ovlogic::EXCELCEL(order_sheet, row_, 6, REG.KORTING.value().to_string(), "D2b");
    Ovlogic::EXCELCEL(order_sheet, row_, 7, amount.to_string(), "D2b");
    if (confirmation_) Ovlogic::EXCELCEL(order_sheet, row_, 8, std::to_string(static_cast<rt::DateNum>(REG.LEVERDATUM)), "D");
    if (code_column_ != 0 && !customer_code.empty()) Ovlogic::EXCELCEL(order_sheet, row_, code_column_, customer_code, "A");
    // The row moves on before the extended description is written, so that text gets a row of its
    // own under the description. A first line with such a text fills rows 4 and 5, and the next
    // line starts at 6.
    ++row_;
    const std::string extended = rt::fit_string(clip(REG.OMSCHRIJVINGUITGEBREID.get_text()), 1000);
    if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0 && !extended.empty())
      Ovlogic::EXCELCEL(order_sheet, row_++, 2, extended, "A");
  }
  // Totals are dropped when no line was written, as there is no sheet to hold them then. The first
  // total leaves one row blank: with the last line on row 6 it lands on row 8.
  void total(const std::string& caption, const Decimal& amount, bool bold = false) {
    if (!started_) return;
    if (!totals_) {
      ++row_;
      totals_ = true;
    }
    Ovlogic::EXCELCEL(order_sheet, row_, 6, caption, "A");
    Ovlogic::EXCELCEL(order_sheet, row_, 7, amount.to_string(), "D2b");
    if (bold) Ovlogic::EXCELRIJVET(order_sheet, row_);
    ++row_;
  }
  // The workbook to the user; a sheet without lines was never made and nothing is shown.
  void finish() {
    if (started_) Ovlogic::EXCELWERKBLAD(order_sheet, 255);
  }
  bool started() const { return started_; }

 private:
  // Creation waits for the first line, so an order whose lines are all skipped leaves no empty
  // workbook behind.
  void start() {
    if (started_) return;
    started_ = true;
    Ovlogic::EXCELWERKBLAD(order_sheet, 1);
    struct Column {
      const char* title;
      int width;
      const char* format;
    };
    // The place in this list decides the column number, while line() writes to fixed numbers. A
    // column added or moved here has to be changed there and in code_column_ as well.
    std::vector<Column> columns = {{"Artikel", 14, "@"},  {"Omschrijving", 40, "@"}, {"Aantal", 12, ""},
                                   {"Eenheid", 12, "@"},  {"Prijs", 12, "#.##0,00"}, {"Korting (%)", 12, "#.##0,00"},
                                   {"Bedrag", 12, "#.##0,00"}};
    if (confirmation_) columns.push_back({"Leverdatum", 12, ""});
    if (code_column_ != 0) columns.push_back({"Uw code", 14, "@"});
    for (std::size_t c = 0; c < columns.size(); ++c) {
      Ovlogic::EXCELKOLOM(order_sheet, static_cast<std::int32_t>(c + 1), "", columns[c].width, columns[c].format);
      Ovlogic::EXCELCEL(order_sheet, 3, static_cast<std::int32_t>(c + 1), columns[c].title, "A");
    }
    Ovlogic::EXCELCEL(order_sheet, 1, 1, std::string(confirmation_ ? "Orderbevestiging " : "Offerte ") +
                                             std::to_string(VKO.NUMMER.value()), "A");
    Ovlogic::EXCELRIJVET(order_sheet, 1);
    Ovlogic::EXCELRIJVET(order_sheet, 3);
  }

  bool confirmation_;
  std::int32_t code_column_;
  // totals_ turns true once the blank row before the totals has been left, so that it is left only
  // once.
  bool started_ = false, totals_ = false;
  // The next free row, for lines and totals alike.
  std::int32_t row_ = 4;
};


}  // namespace

// The caller has to have the order in VKO. Output "E" gives the sheet, "M" the mail, and other
// values paper. GRP, AFL, LAY, REG and ART are refilled on the way, and fields of REL and REG are
// changed in their buffers for display, so a caller should not count on their contents afterwards.
// Returns 1 when the document went out, else 0, with GLOBALRESPONSE at 1 or 2.
std::uint8_t order_document(const OrderDocumentKind& kind, std::uint8_t layout, std::uint8_t skip_preview,
                            std::string_view output_argument, std::string_view recipient_argument,
                            std::string_view payment_link) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const bool confirmation = kind.confirmation;
  const std::string title_text = confirmation ? "Orderbevestiging" : "Offerte";
  const std::string tell_title = title_text + " afdrukken";
  const std::string output = rt::upper(clip(output_argument));
  const std::string recipient = rt::fit_string(clip(recipient_argument), 80);
  const bool sheet = output == "E", mail = output == "M";
  // What the caller chose to send along belongs to this run's mail only.
  struct QueueEmptied {
    // A destructor covers every return below, the early ones too. It runs after the return value
    // is worked out, so the mail sent in the last statement still finds its attachments.
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;
  auto answer = [](DocumentOutcome o) {
    GLOBALRESPONSE = went_out(o) ? 1 : 2;
    return static_cast<std::uint8_t>(went_out(o) ? 1 : 0);
  };

  const std::int16_t admin = GLO::ADMIN.load();
  const bool ean_per_relation = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "EanRelatie"), 0, 255) != 0;
  const bool sync_images = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "SyncAfbeeldingVerkoop"), 0, 255) != 0;
  const std::int64_t one_off = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "EenmaligeDebiteur"), 0, 2147483647);
  // The whole folder: a path cut short would name another folder.
  const std::string image_folder = clip(GLO::MAPAFBEELDING.get());
  const auto relation = static_cast<std::int32_t>(VKO.RELATIE.value());
  const auto number = static_cast<std::int32_t>(VKO.NUMMER.value());

  // The order's own records, read here so that the document shows them whatever the caller's buffers hold.
  read_document_records(relation, VKO.RAYON.get_text(), VKO.BETALINGSCONDITIE.value(), VKO.VERZENDWIJZE.value());
  // Amounts round to the currency's step; a currency the table does not name rounds to cents.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(VKO.VALUTA.str());
  const Decimal step = rate ? rate->rounding : ovlogic::cent();

  const LayoutHead head = layout_head(layout, title_text);
  // A layout described as a proforma makes the confirmation the order's proforma invoice, mailed as one.
  bool proforma = false;
  if (confirmation && layout != 0) {
    const rt::OpenGuard use(Access::LAYOUT, {.report = false, .keep_position = true});
    LAY.clear();
    LAY.NUMMER = layout;
    // A layout that cannot be opened or found leaves the flag false. Only the start of the
    // description counts, in any case of letters, so "Proforma factuur" qualifies. The flag
    // affects the mail's body text and terms, not the printed texts.
    proforma = use && Access::LAYOUT->try_fetch(LAY.NummerKey) == Status::Ok &&
               rt::upper(clip(LAY.OMSCHRIJVING.get_text())).starts_with("PROFORMA");
  }
  DocumentTarget target = DocumentTarget::paper(skip_preview != 0);
  // Cleared on every run, so that no path of an earlier document stays behind when this one makes
  // no file.
  BST::EXPORT = std::string();
  if (mail) {
    // The path is settled before the report is opened, because the target decides where the job
    // writes. Without a file name the run ends here with a message.
    const DocumentFile file = document_file(relation, head.document, number, FileRule::Counter);
    if (!file) {
      document_tell(tell_title, file.message);
      return answer(DocumentOutcome::Failed);
    }
    target = DocumentTarget::pdf(file.path);
    BST::EXPORT = file.path.string();
  }

  OrderValues v;
  report::Report r = order_design(v, confirmation);
  DocumentRun run;
  // Has to come before the code below that reads or changes controls: the title, the discount
  // caption and the HS code all build on what the layout left in them.
  REPLACEREPORTCONTROLS(r, layout, 1, confirmation ? 75 : 74, run);

  const std::string person = VKO.PERSOON.value() != 0 ? std::to_string(VKO.PERSOON.value()) : "0";
  v.delivery = Ovlogic::GETADRESLABEL(relation, "B", static_cast<std::int32_t>(VKO.AFLEVERADRES.value()), person);
  // For the relation set as one-off debtor the delivery address also serves as postal address, so
  // v.delivery has to be filled first. The test on 0 keeps an unset setting from matching a
  // relation number 0.
  v.postal = one_off != 0 && one_off == relation ? v.delivery : Ovlogic::GETADRESLABEL(relation, "P", 0, person);
  const std::string shown_title(clip(r.control(2).text));
  // The title is taken from the control, so a layout's own title also reaches the mail.
  // "Orderbevestiging" with number 12345 gives 22 characters, within the 40 kept.
  SMTP::SUBJECT = rt::fit_string(shown_title + " " + std::to_string(number), 40);
  run.set("MOD:LEVERWEEK", Ovlogic::GETDAGVANDEWEEK(VKO.LEVERDATUM));
  GRP.clear();
  GRP.NUMMER = REL.GROEP.value();
  // A relation whose group cannot be read counts as one without intrastat.
  const bool group_intrastat = document_read_or_clear(Access::GROEP, GRP.NummerKey, GRP) && GRP.INTRASTAT.value() != 0;
  if (VKO.AFLEVERADRES.value() != 0) {
    AFL.clear();
    AFL.RELATIE = relation;
    AFL.NUMMER = VKO.AFLEVERADRES.value();
    if (document_read_or_clear(Access::AFLEVERADRES, AFL.RelatieKey, AFL)) {
      // Details of the delivery address take the place of the relation's in the REL buffer, but
      // only where they are filled in. The e-mail address is replaced on a confirmation only.
      if (!clip(AFL.TELEFOON.get_text()).empty()) REL.TELEFOON = AFL.TELEFOON.get_text();
      if (!clip(AFL.TELEFAX.get_text()).empty()) REL.TELEFAX = AFL.TELEFAX.get_text();
      if (confirmation && !clip(AFL.EMAIL.get_text()).empty()) REL.EMAIL = AFL.EMAIL.get_text();
    }
  }
  // A negative discount is a surcharge. The language is judged from the caption the layout left,
  // with Dutch for any other text. The amount and percentage are printed without sign, so this
  // caption alone tells the direction: -5 under "Rabatt" prints as "5% Bestellzuschlag".
  if (VKO.KORTING.value() < 0) {
    report::Control& label = r.control(52);
    const std::string t = rt::upper(clip(label.text));
    label.text = t == "DISCOUNT" ? "Order surcharge" : t == "RABATT" ? "Bestellzuschlag"
               : t == "REMISE"   ? "Supplément de commande" : "Ordertoeslag";
  }
  // Either the session's code "H" or the relation's group is enough to switch the band to HS
  // codes, shown 10 wide instead of 12.
  if (clip(GLO::INTRASTATCODE.get()) == "H" || group_intrastat) {
    r.control(43).text = "HS-code:";
    r.control(44).picture = "@n_10b";
  }
  if (confirmation) {
    const std::string link = rt::fit_string(clip(payment_link), 100);
    const std::string lower = rt::lower(link);
    report::Control& pay = r.control(75);
    pay.hidden = !(lower.starts_with("https://") || lower.starts_with("http://"));
    if (!pay.hidden) pay.link = link;
  }
  r.info = {.title = title_text,
            .subject = confirmation ? "Order " + std::to_string(number) : std::string(SMTP::SUBJECT.get()),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  // Reads a REL flag, so it has to follow read_document_records. For paper and mail the object
  // also exists, but it makes nothing as long as line() is not called.
  OrderSheet rows(confirmation, REL.ARTIKELCODEKLANTTONEN.value() != 0);
  // Stays empty for a sheet, hence the tests on job before each cancel below.
  std::optional<report::PrintJob> job;
  if (!sheet) {
    job.emplace(r, target.output());
    if (!job->open()) return answer(target.finish(*job, tell_title));
  }
  DocumentProgress progress(confirmation ? "Orderbevestiging afdrukken" : "Offerte afdrukken");

  ovlogic::VatDocument vat{.discount_percent = Decimal(VKO.KORTING.value()), .rounding = step};
  bool first_line = true;
  // Remembers whether the layout itself hid the picture. This has to be read before the loop,
  // which sets the same flag for each line; read later, one line without a picture would hide
  // those of all lines after it.
  const bool image_hidden = run.image_control != 0 && r.control(run.image_control).hidden;
  std::int64_t packs_total = 0;
  Decimal weight_total;
  {
    // The block limits how long the lines stay open: the guard lets go before the totals are
    // worked out.
    const rt::OpenGuard lines(Access::REGEL, {.report = true, .keep_position = true});
    if (!lines) {
      if (job) job->cancel();
      return answer(DocumentOutcome::Failed);
    }
    REG.clear();
    // With the rest of the record cleared, the key position lies before the order's first line.
    // The loop ends at the first line of another order.
    REG.VERKOOPORDER = number;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == number) {
      if (progress.cancelled()) {
        if (job) job->cancel();
        return answer(DocumentOutcome::Cancelled);
      }
      // A line skipped here or below never reaches vat.lines, so its amount is missing from the
      // totals as well as from the document.
      if (REG.VERBERGEN.value() != 0) continue;
      // The confirmation of an open order leaves out what is already on a packing slip; a completed one shows all.
      if (confirmation && VKO.STATUS.value() != 9 && REG.VERKOOPPAKBON.value() != 0) continue;
      Decimal quantity = REG.BESTELD.value();
      if (confirmation) {
        // Shows only what is delivered. The amount is worked out again for that quantity and put
        // in the REG buffer, from which the band, the sheet and the VAT calculation all take it.
        if (kind.deliveries_only) {
          if (REG.GELEVERD.value().is_zero()) continue;
          quantity = REG.GELEVERD.value();
          REG.BEDRAG = ovlogic::line_amount(REG, quantity, step);
        } else {
          // The larger of what is still open and what is being delivered. With 10 ordered and 4
          // delivered before, 6 are open: a delivery of 2 shows 6, a delivery of 8 shows 8.
          const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
          quantity = REG.GELEVERD.value() > open ? REG.GELEVERD.value() : open;
        }
      }
      v.quantity = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(quantity), 11);
      // A line without a date takes the order's, in the buffer only. This has to precede the week
      // below and the sheet's date column.
      if (static_cast<rt::DateNum>(REG.LEVERDATUM) == 0) REG.LEVERDATUM = static_cast<rt::DateNum>(VKO.LEVERDATUM);
      const std::string week = Ovlogic::GETDAGVANDEWEEK(REG.LEVERDATUM);
      // Takes the sixth and seventh characters as the week number; going through an integer drops
      // a leading zero, so "05" becomes "5". A shorter text gives an empty variable.
      run.set("MOD:LEVERWEEKREGEL", week.size() >= 7 ? std::to_string(std::stoi(week.substr(5, 2))) : std::string());
      ART.clear();
      ART.CODE = REG.ARTIKEL.get_text();
      // An article that cannot be read leaves a cleared record, so no weight or picture of the
      // previous line's article carries over.
      document_read_or_clear(Access::ARTIKEL, ART.CodeKey, ART);
      const std::string customer_code =
          REL.ARTIKELCODEKLANTTONEN.value() != 0 ? Ovlogic::GETARTIKELRELATIE(relation, clip(REG.ARTIKEL.get_text())) : std::string();
      run.set("MOD:ARTIKELCODEKLANT", customer_code);
      if (confirmation) {
        // What goes out now, its packs and weight, for the layouts that show them.
        const Decimal now = REG.VERKOOPPAKBON.value() != 0 ? Decimal(0) : REG.GELEVERD.value();
        run.set("MOD:LEVEREN", rt::fit_string(Ovlogic::DECIMAALNAARSTRING(now), 11));
        // Rounded per line before it is added, so the total equals the sum of the weights shown: 3
        // pieces of 0.1234 count as 0.370, not 0.3702.
        const Decimal weight = (now * ART.GEWICHT.value()).round(3);
        weight_total = weight_total + weight;
        // A pack size of 0 counts as 1, which avoids dividing by zero: 25 pieces make 2 packs at
        // size 10, and 25 packs at size 0.
        const Decimal pack = ART.EENHEIDVERPAKKING.value() == 0 ? Decimal(1) : Decimal(ART.EENHEIDVERPAKKING.value());
        // Whole packs only, as the packing slip counts them.
        const std::int64_t packs = static_cast<std::int64_t>((now / pack).truncate(0).to_int());
        packs_total += packs;
        run.set("MOD:BKG", order_number_text(weight, "@n-12`3"));
        // The total up to and including this line; it covers the whole document only once the last
        // line is done. The same goes for the pack total.
        run.set("MOD:BKGTOTAAL", order_number_text(weight_total, "@n-12`3"));
        run.set("MOD:COLLI", std::to_string(packs));
        run.set("MOD:COLLITOTAAL", std::to_string(packs_total));
      }
      if (sheet) {
        rows.line(quantity.to_string(), REG.BEDRAG.value(), customer_code);
      } else {
        if (run.image_control != 0) {
          // A line without a picture shows none, rather than an empty frame.
          const bool shown = !sync_images || REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
          report::Control& picture = r.control(run.image_control);
          picture.file =
              shown ? Ovlogic::document_path(image_folder, clip(ART.AFBEELDING1.get_text())).string() : std::string();
          picture.hidden = image_hidden || picture.file.empty();
        }
        // Overwrites the article's own EAN in the buffer, so it has to stand between the reading
        // of ART and the printing of the band.
        if (ean_per_relation)
          ART.EAN = static_cast<double>(Ovlogic::GETEANRELATIE(relation, clip(REG.ARTIKEL.get_text()), clip(VKO.VALUTA.get_text())));
        // Set on every line, both ways, because the same control serves all lines and would
        // otherwise keep the previous line's state.
        r.control(41).hidden = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || clip(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty();
        job->print("DETAIL");
        goods_code_band(*job, r, group_intrastat, "STAT", 73, 74);
        // Runs after the first DETAIL has been printed, so the controls concerned appear with that
        // line and not with later ones.
        if (first_line) {
          run.hide_first_line_controls(r);
          first_line = false;
        }
      }
      // Uses REG.BEDRAG as it stands now, after any recalculation above, so the totals rest on the
      // same amounts as the lines shown.
      vat.lines.push_back({.code = static_cast<std::int16_t>(REG.BTWCODE.value()), .amount = REG.BEDRAG.value(),
                           .line_number = REG.VERKOOPORDERREGEL.value(), .account = 0});
    }
  }

  // The totals from the one VAT calculation: the discount per code, the shipping costs under their own code.
  ovlogic::Outcome<ovlogic::VatTotals> totals = ovlogic::document_vat(vat);
  // Two passes are needed: the shipping costs depend on the total excluding VAT, and they add VAT
  // of their own. The first result supplies that total, the second includes the costs. A
  // confirmation with a status above 4 gets no shipping costs here, and with no costs the first
  // result stands.
  if (totals && !(confirmation && VKO.STATUS.value() > 4)) {
    const ovlogic::Outcome<ovlogic::ShippingCosts> shipping = ovlogic::shipping_costs(
        relation, static_cast<std::uint8_t>(VKO.VERZENDWIJZE.value()), totals->total_excl, VKO.VERZENDKOSTEN.value());
    if (shipping && !shipping->costs.is_zero()) {
      vat.shipping = shipping->costs;
      vat.shipping_code = shipping->vat_code;
      totals = ovlogic::document_vat(vat);
    }
  }
  if (!totals) {
    if (job) job->cancel();
    document_tell(tell_title, totals.message);
    return answer(DocumentOutcome::Failed);
  }
  const ovlogic::VatTotals& t = *totals;
  // These decide whether a subtotal is shown at all; without discount or shipping costs nothing
  // stands between the lines and the total excluding VAT.
  const bool discount = !t.discount.is_zero(), costs = !t.shipping.is_zero();
  const std::string percent(clip(Ovlogic::DECIMAALNAARSTRING(Decimal(std::abs(static_cast<int>(VKO.KORTING.value()))))));
  auto rate_text = [](const ovlogic::VatEntry& e) { return std::string(clip(Ovlogic::DECIMAALNAARSTRING(e.percentage))) + "%"; };
  if (sheet) {
    if (discount || costs) rows.total("Subtotaal", t.subtotal);
    if (discount) rows.total("Korting " + std::to_string(VKO.KORTING.value()) + "%", t.discount.abs());
    if (costs) rows.total("Verzendkosten", t.shipping);
    rows.total("Totaal ex.BTW", t.total_excl);
    for (const ovlogic::VatEntry& e : t.entries) rows.total(rate_text(e) + " BTW", e.vat);
    rows.total("Totaal", t.total_incl, true);
    progress.close();
    rows.finish();
    return answer(DocumentOutcome::Saved);
  }
  // The bands read these members while printing, so they are filled before the first total is
  // printed.
  v.subtotal = t.subtotal;
  v.discount = t.discount.abs();
  v.shipping = t.shipping;
  v.total_excl = t.total_excl;
  v.total_incl = t.total_incl;
  if (discount || costs) job->print("SUB");
  if (discount) {
    // Has to exist while the band prints, which is why it is a named object in this block and not
    // a temporary.
    const PrefixedText label(r.control(52), percent + "% ");
    job->print("FACTUURKORTING");
  }
  if (costs) job->print("ZEND");
  job->print("TOTEX");
  for (const ovlogic::VatEntry& e : t.entries) {
    v.vat = e.vat;
    // Made anew for each VAT entry and gone at the end of the pass, so the rates do not pile up in
    // the caption: entries of 9 and 21 percent print "9% BTW" and then "21% BTW".
    const PrefixedText label(r.control(62), rate_text(e) + " ");
    job->print("BTW");
  }
  job->print("TOTIN");
  // Closed before the target is finished, so the progress window does not stay up during what
  // follows.
  progress.close();
  const DocumentOutcome printed = target.finish(*job, tell_title);
  // Only a PDF that was really saved is mailed. From here on the answer is that of the mail: a
  // good file whose mail did not go does not count as gone out.
  if (printed != DocumentOutcome::Saved || !mail) return answer(printed);

  MailRequest request{.recipient = recipient, .body_setting = "DocOfferte", .extra = {},
                      .terms = GLO::VOORWAARDENOFFERTE.load(), .flyer = GLO::FLYEROFFERTE.load()};
  // The request starts with the quote's settings and a confirmation replaces them. A proforma
  // takes the invoice's body text and terms, but keeps the confirmation's flyer.
  if (confirmation) {
    request.body_setting = proforma ? "DocFactuur" : "DocBevestiging";
    request.terms = proforma ? GLO::VOORWAARDENFACTUUR.load() : GLO::VOORWAARDENBEVESTIGING.load();
    request.flyer = GLO::FLYERBEVESTIGING.load();
  }
  return answer(send_document_mail(target.file(), request));
}

}  // namespace ovprint
