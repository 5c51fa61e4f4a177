// The purchase order to a supplier and the price request, its reduced form: printed, mailed as
// a PDF (the order with our own order XML beside it), written to a sheet, or for the order sent
// as an INSBOU003 message to the supplier's EDI intake. Both read the order the purchasing
// windows leave in IKO's buffer, with its supplier, condition, shipping method and currency.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/checks.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/purchase_order_xml.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// The sheet of the purchase documents; a thread writes one at a time.
constexpr std::int32_t purchase_sheet_ole = 111;

// The caller fills the key's fields in the file's buffer first. False covers both a file that
// would not open and a record that is not there, and neither is told to the user.
bool purchase_read(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == Status::Ok;
}

std::string setting(std::string_view key, std::string_view fallback = {}) {
  return clip(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key, fallback));
}

// What the purchase order and the price request differ in.
struct PurchaseKind {
  bool request;             // the price request: no prices, totals, pictures or XML
  const char* title;        // the report's own title: the PDF's title, the progress window's
  const char* file_name;    // the PDF's name when the layout has none
  const char* mail_text;    // the setting naming the mail's text
  // 48 and 33 are the highest control numbers purchase_order_design gives out for the order and
  // the request. Add a control there and this number has to grow with it, or a layout cannot reach
  // the new control.
  int last_control;         // the highest number a layout may change
};
constexpr PurchaseKind order_kind{false, "Inkooporder", "Inkooporder", "DocInkooporder", 48};
constexpr PurchaseKind request_kind{true, "Prijsaanvraag", "Aanvraag", "DocAanvraag", 33};

// The run's own values the designs show.
struct PurchaseValues {
  // The design binds its controls to these members, so the object must outlive the report.
  // purchase_run refills article and quantity before each DETAIL is printed.
  std::string article, quantity, supplier_label, delivery_label;
  Decimal total;
};

// Builds the bands for both kinds. The control numbers are a contract: layouts change controls by
// number, and purchase_run itself addresses 2, 30, 36, 47 and 48. The request leaves controls out
// and numbers its table, detail and footer lower, which is why several numbers below depend on
// `request`.
report::Report purchase_order_design(PurchaseValues& v, bool request) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 9};
  const int w = r.page.body_width();
  const int label_x = 4200, amount_x = w - 1000;
  std::vector<Control> head = {
      text(request ? "Prijsaanvraag" : "Inkooporder", {0, 0, 3800, 0}).numbered(2).named("TITEL").size(16).bold(),
      value(bind(v.supplier_label), "", {label_x, 250, w - label_x, 1150}).numbered(3).named("ADRESLABEL").wrapping(),
  };
  if (!request) {
    head.push_back(check("Directe Levering", bind(IKO.DIRECTELEVERING), {0, 450, 2000, 0}).numbered(47));
    head.push_back(value(bind(v.delivery_label), "", {0, 650, 3800, 850}).numbered(48).named("AFLEVERADRES").wrapping());
  }
  // Four rows of captions and values stand 190 apart from 1550, so the last is at 1550 + 3 * 190 =
  // 2120. The table's head follows at 1550 + 5 * 190 = 2500.
  const int y0 = 1550, step = 190, vx = 1350, rvx = label_x + 1250;
  // Pushes the caption and then its value, in that order. `label` is the caption's number; each
  // call below numbers the value one higher.
  auto row = [&head](int y, int x, int lw, int label, const char* caption, Control c) {
    head.push_back(text(caption, {x, y, lw - 50, 0}).numbered(label));
    head.push_back(std::move(c));
  };
  row(y0, 0, vx, 4, "Opmerking:", field(IKO.OPMERKING, "", {vx, y0, 2700, 0}).numbered(5));
  row(y0 + step, 0, vx, 6, "Referentie:", field(IKO.REFERENTIE, "", {vx, y0 + step, 2700, 0}).numbered(7));
  row(y0 + 2 * step, 0, vx, 8, "Betalingsconditie:", field(BTC.OMSCHRIJVING, "", {vx, y0 + 2 * step, 2700, 0}).numbered(9));
  row(y0 + 3 * step, 0, vx, 10, "Verzendwijze:", field(VZW.OMSCHRIJVING, "", {vx, y0 + 3 * step, 2700, 0}).numbered(11));
  row(y0, label_x, 1250, 12, request ? "Aanvraag:" : "Order:", field(IKO.NUMMER, "@n_9", {rvx, y0, 1500, 0}).numbered(13));
  row(y0 + step, label_x, 1250, 14, "Klant:", field(REL.KLANTNUMMER, "", {rvx, y0 + step, 1500, 0}).numbered(15));
  row(y0 + 2 * step, label_x, 1250, 16, "Datum:", field(IKO.DATUM, "@d6-", {rvx, y0 + 2 * step, 1500, 0}).numbered(17));
  row(y0 + 3 * step, label_x, 1250, 18, "Leverdatum:", field(IKO.LEVERDATUM, "@d6-b", {rvx, y0 + 3 * step, 1500, 0}).numbered(19));
  const int ty = y0 + 5 * step;
  // A price request asks for prices: it has no columns for them.
  std::vector<LineHeader> columns = priced_line_headers(amount_x);
  // Four headers remain, matching the four detail controls a request has: code, description,
  // quantity and unit. With numbering from 20 they take 20 to 23, which is why 24 is free for the
  // next argument below; an order's seven take 20 to 26, with 27 after them.
  if (request) columns.resize(4);
  add_line_headers(head, ty, w, request ? 24 : 27, 20, columns);
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);

  // The detail band itself takes the number before this one, 25 or 28. The four shared controls
  // then run 26 to 29 for a request and 29 to 32 for an order, whose price, discount and amount
  // continue with 33 to 35.
  const int d = request ? 26 : 29;  // the detail's first control
  std::vector<Control> detail = {
      value(bind(v.article), "", {50, 0, 1200, 0}).numbered(d),
      field(REG.OMSCHRIJVING, "", {1300, 0, 2500, 0}).numbered(d + 1).wrapping(),
      value(bind(v.quantity), "", {3850, 0, 750, 0}).numbered(d + 2).right(),
      field(REG.EENHEID, "", {4700, 0, 600, 0}).numbered(d + 3),
  };
  if (!request) {
    detail.push_back(field(REG.PRIJS, "@n-12`2", {5350, 0, 800, 0}).numbered(33).right());
    detail.push_back(field(REG.KORTING, "@n-6`2b", {6200, 0, 350, 0}).numbered(34).right());
    detail.push_back(field(REG.BEDRAG, "@n-14`2", {amount_x, 0, 950, 0}).numbered(35).right());
  }
  // Stands one row below the figures. purchase_run refers to it as 36 or 30 to hide it on lines
  // without an extended description, so these numbers must stay equal to the ones there.
  detail.push_back(field(REG.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(request ? 30 : 36).wrapping().size(8));
  r.bands.push_back(band("DETAIL", 190, std::move(detail)).numbered(request ? 25 : 28).on_request().may_break());
  if (!request) {
    // Printed once by name, after the last line, when v.total holds the sum of the line amounts. A
    // request has no such band, so it must not be asked for there.
    r.bands.push_back(band("TOTAAL", 420, {
        line(label_x, 40, w, 40).numbered(38),
        text("Totaal exclusief BTW", {label_x, 80, amount_x - label_x - 400, 0}).numbered(39).bold(),
        field(VAL.MUNT, "", {amount_x - 300, 80, 250, 0}).numbered(40).bold(),
        value(bind(v.total), "@n-15`2", {amount_x, 80, 950, 0}).numbered(41).right().bold(),
        line(label_x, 300, w, 300).numbered(42),
        line(label_x, 330, w, 330).numbered(43),
    }).numbered(37).on_request());
  }
  // The footer and its two controls end the request's numbering at 31 to 33. For an order they
  // take 44 to 46, and the delivery controls in the header have 47 and 48.
  const int f = request ? 31 : 44;
  r.footer = band("FOOTER", 300, {
      line(0, 40, w, 40).numbered(f + 1),
      page_number("@n~Blad ~_9", {w - 1500, 90, 1500, 0}).numbered(f + 2).right().size(8),
  }).numbered(f);
  return r;
}

void purchase_tell(const PurchaseKind& kind, const std::string& text) {
  rt::message_service()->show({.title = std::string(kind.title) + " afdrukken", .text = text,
                               .icon = rt::MessageIcon::Exclamation});
}

// The supplier's purchase-price row of the line's article in the order's currency; cleared
// when there is none, so the supplier's code is blank.
void read_purchase_price() {
  // The first clear drops the previous line's row. The three fields filled next are the key, so
  // IKO and REG must already hold the order and the current line.
  PRI.clear();
  PRI.RELATIE = IKO.RELATIE.value();
  PRI.ARTIKEL = REG.ARTIKEL.get_text();
  PRI.VALUTA = IKO.VALUTA.get_text();
  if (!purchase_read(Access::PRIJSINKOOP, PRI.RelatieKey)) PRI.clear();
}

// The copy of the order XML into the collection folder, where the settings ask for one.
void copy_order_xml(const fs::path& xml) {
  // The copy is made only when this setting is exactly "1" and a folder is named. With
  // XMLFolderRelatie on, relation 4711 gets its own subfolder "4711".
  if (setting("XMLKopie1") != "1") return;
  fs::path folder = setting("XMLFolder");
  if (folder.empty()) return;
  if (setting("XMLFolderRelatie") == "1") folder /= std::to_string(IKO.RELATIE.value());
  (void)Ovlogic::CHECKDIR(folder.string(), 1);
  // Taking the error code keeps a failed copy from throwing. The user is told, but the run's
  // result stays as it was, since the copy is an extra beside the mail.
  std::error_code ec;
  fs::copy_file(xml, folder / xml.filename(), fs::copy_options::overwrite_existing, ec);
  if (ec)
    rt::message_service()->show({.title = "Bestandsfout", .text = "Het XML-bestand kon niet worden opgeslagen.",
                                 .icon = rt::MessageIcon::Exclamation});
}

// Runs either document from the buffers to its destination. It first settles the file names, then
// builds the design and applies the layout, writes the order XML's head, fills the header values
// and opens the print job. One loop over the order's lines feeds the sheet, the EDI message or the
// print job, and the part after it finishes whichever was used. The steps share IKO, REL, REG, PRI
// and ART, so their order matters.
std::uint8_t purchase_run(const PurchaseKind& kind, std::uint8_t layout, std::uint8_t skip_preview,
                          std::string_view output_argument, std::string_view recipient, std::uint8_t export_flag) {
  const std::string output = rt::upper(clip(output_argument));
  const bool order = !kind.request;
  // Our own XML goes only beside a mailed order. A request, or an order put out any other way,
  // ignores the export flag.
  bool with_xml = order && output == "M" && export_flag != 0;
  const std::string code_setting = rt::upper(setting("InkooporderArtikelcode"));
  const bool sync_pictures = order && rt::ui::number_argument(setting("SyncAfbeeldingInkoop"), 0, 255) != 0;
  // The fallback "P" is given to the lookup, and the test after it also covers a setting that
  // comes back blank.
  std::string address_kind = setting("PostBezoekAdresInkoop", "P");
  if (address_kind.empty()) address_kind = "P";
  const std::string picture_folder = order ? clip(GLO::MAPAFBEELDING.get()) : std::string();
  // The caller's attachments belong to this run's mail only.
  struct QueueEmptied {
    // A destructor does this because the run has many early returns. It is declared before the
    // mail is sent and acts at the end of the function, so the attachments are still there for the
    // mail.
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;

  // The supplier's telephone and fax as the caller left them: the header blanks them or shows
  // the delivery address's, and the caller gets its own back when the run ends.
  const std::string kept_phone(REL.TELEFOON.get_text()), kept_fax(REL.TELEFAX.get_text());
  // Assumes success. A faulty EDI line or a declined question at the end of the sheet lowers it to
  // 0; other failures return 0 directly.
  std::uint8_t result = 1;
  const std::int32_t number = IKO.NUMMER.value();
  const LayoutHead head = layout_head(layout, kind.file_name);

  DocumentFile file;
  fs::path xml_path;
  // Filled only for an order with output "I"; later code tests it to recognise the EDI route. A
  // request given "I" leaves it empty and is printed on paper.
  std::optional<Insbou003Writer> edi;
  if (output == "M") {
    file = document_file(IKO.RELATIE.value(), head.document, number, FileRule::Counter);
    if (!file) {
      purchase_tell(kind, file.message);
      return 0;
    }
    // The XML shares the PDF's name, so the two can be matched: "Inkooporder4711.pdf" gets
    // "Inkooporder4711.xml" beside it. The PDF's name therefore has to be settled first, including
    // whatever the counter adds.
    if (with_xml) xml_path = fs::path(file.path).replace_extension(".xml");
  } else if (order && output == "I") {
    // The message names both parties by their GLN; without them the supplier cannot read it.
    if (clip(GLO::AANGEVERGLN.get()).empty() || clip(REL.ID.get_text()).empty()) {
      purchase_tell(kind, "De inkooporder kan niet als INSBOU003-bericht worden verzonden: het GLN-nummer van de eigen "
                          "administratie of van de leverancier ontbreekt.");
      return 0;
    }
    const fs::path folder = setting("EDIFolder");
    xml_path = folder / ("inkooporder" + std::to_string(number) + ".xml");
    std::error_code ec;
    // An earlier message for the same order has the same name. It is removed first, so that a run
    // failing further on does not leave the old order standing in the folder as if it were the new
    // one.
    fs::remove(xml_path, ec);
    edi.emplace();
    if (!edi->header(xml_path)) {
      rt::message_service()->show({.title = "Fout", .text = "Fout: " + edi->error() + " " + xml_path.string(),
                                   .icon = rt::MessageIcon::Stop});
      return 0;
    }
  }
  BST::EXPORT = output == "M" ? file.path.string() : std::string();

  // Declared before the report that binds to it, so it is destroyed after it.
  PurchaseValues v;
  report::Report r = purchase_order_design(v, kind.request);
  DocumentRun run;
  if (!head.font.empty()) r.font.family = head.font;
  // Applies the layout to controls 1 up to the kind's last one. It has to precede everything that
  // reads or hides a control: the mail's subject is taken from control 2, and the picture control
  // is looked up in `run`.
  REPLACEREPORTCONTROLS(r, layout, 1, kind.last_control, run);
  // Landscape holds when either the design or the layout asks for it; a layout cannot turn it back
  // to portrait.
  r.page.landscape = r.page.landscape || head.landscape;

  // The order XML first: its direct-delivery names read the customer into the relation buffer
  // and the supplier back, before the header takes the delivery address's telephone.
  std::optional<OrderXmlWriter> order_xml;
  if (with_xml) {
    order_xml.emplace();
    // A failure here costs only the XML. After the message the writer is dropped, later steps see
    // an empty `order_xml`, and the order itself is still made and mailed.
    if (!order_xml->header(xml_path)) {
      rt::message_service()->show({.title = "Fout", .text = "Fout: " + order_xml->error() + " " + xml_path.string(),
                                   .icon = rt::MessageIcon::Stop});
      order_xml.reset();
      with_xml = false;
    }
  }
  // Restores the supplier's numbers on each return from here on. It holds the values read at the
  // start of the run, because the order XML's head may have read the relation again and the code
  // below overwrites both fields.
  struct PhoneBack {
    std::string phone, fax;
    ~PhoneBack() {
      REL.TELEFOON = phone;
      REL.TELEFAX = fax;
    }
  } phone_back{kept_phone, kept_fax};
  if (order) {
    if (IKO.DIRECTELEVERING.value() != 0) {
      v.delivery_label = Ovlogic::GETADRESLABEL(IKO.AFNEMER.value(), "B", IKO.AFNEMERADRES.value(), "0");
      REL.TELEFOON = AFL.TELEFOON.get_text();
      REL.TELEFAX = AFL.TELEFAX.get_text();
    } else {
      // Without a direct delivery both the check mark and the delivery address disappear. These
      // controls exist only in the order's design, hence the enclosing test.
      r.control(47).hidden = true;
      r.control(48).hidden = true;
      REL.TELEFOON = "";
      REL.TELEFAX = "";
    }
  }
  v.supplier_label = Ovlogic::GETADRESLABEL(IKO.RELATIE.value(), address_kind, 0, std::to_string(IKO.PERSOON.value()));
  // Taken from the title control after the layout was applied, so a layout that renames the
  // document renames the mail too. The plain order 4711 gives "Inkooporder 4711", fitted to 40
  // characters.
  SMTP::SUBJECT = rt::fit_string(clip(r.control(2).text) + " " + std::to_string(number), 40);
  run.set("MOD:LEVERWEEK", rt::fit_string(Ovlogic::GETDAGVANDEWEEK(static_cast<rt::DateNum>(IKO.LEVERDATUM)), 7));
  r.info = {.title = kind.title,
            .subject = std::string(kind.title) + " " + std::to_string(number),
            .author = clip(GLO::USERNAME.get()),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  const bool to_sheet = output == "E";
  // Decides whether `job` is filled. The sheet and the EDI message leave it empty, so the code
  // below may use it only on the route that remains: paper or PDF.
  const bool printing = !to_sheet && !edi;
  const DocumentTarget target = output == "M" ? DocumentTarget::pdf(file.path) : DocumentTarget::paper(skip_preview != 0);
  std::optional<report::PrintJob> job;
  if (printing) {
    job.emplace(r, target.output());
    if (!job->open()) {
      // No document was started, so the XML already begun must not stay behind either.
      if (order_xml) order_xml->abandon();
      return 0;
    }
  }

  // Row 3 holds the column titles, and the counter names the last row used. While it is still 3 no
  // line has been written: the loop takes that as the sign to set up the sheet, and an order
  // without lines gets no sheet at all.
  std::int32_t sheet_row = 3;
  bool first_line = true;
  const rt::DateNum order_due = static_cast<rt::DateNum>(IKO.LEVERDATUM);
  {
    // The inner block ends the use of the line file, and gives back its position, before totals,
    // messages and mail follow.
    const rt::OpenGuard lines(Access::REGEL, {.report = true, .keep_position = true});
    if (!lines) return 0;
    const auto id = IKO.ID.value();
    // Positions on the first line with this order's ID and reads on in key order. The loop stops
    // at the first line of another order, which works because InkoopKey keeps the lines of one
    // INKOOPID together.
    REG.clear();
    REG.INKOOPID = id;
    Access::REGEL->set_from(REG.InkoopKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id) {
      // A partly received order asks for what is still outstanding; the request for all of it.
      const Decimal quantity = order && !REG.BACKORDER.value().is_zero() ? REG.BACKORDER.value() : REG.BESTELD.value();
      // With 10 ordered and 4 in BACKORDER an order shows 4 and a request 10. With BACKORDER at
      // zero both show 10.
      v.quantity = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(quantity), 11);
      // Only the buffer changes; the line is not written back. It must happen before the outputs
      // below, which all take the line's date from REG: the order XML, for one, then finds it
      // equal to the order's date and leaves it out.
      if (static_cast<rt::DateNum>(REG.LEVERDATUM) == 0) REG.LEVERDATUM = order_due;
      // Has to come before the article code, the sheet, the EDI line and the XML line, since each
      // of them can read PRI.BESTELCODE.
      read_purchase_price();
      ART.clear();
      ART.CODE = REG.ARTIKEL.get_text();
      // An unknown article leaves ART blank, so the previous line's EAN, description or picture
      // cannot end up on this one.
      if (!purchase_read(Access::ARTIKEL, ART.CodeKey)) ART.clear();
      // "L" puts the supplier's code in the article column, blank when no purchase price was
      // found. With any other setting it is our own code.
      v.article = code_setting == "L" ? clip(PRI.BESTELCODE.get_text()) : clip(REG.ARTIKEL.get_text());
      v.total += REG.BEDRAG.value();
      const std::string extended(REG.OMSCHRIJVINGUITGEBREID.get_text());
      if (to_sheet) {
        if (sheet_row == 3) {
          Ovlogic::EXCELWERKBLAD(purchase_sheet_ole, 1);
          Ovlogic::EXCELCEL(purchase_sheet_ole, 1, 1, "Inkooporder " + std::to_string(number), "A");
          Ovlogic::EXCELRIJVET(purchase_sheet_ole, 1);
          struct Column {
            const char* title;
            int width;
            const char* format;
          };
          // The "@" format makes both code columns text, so a code such as 00123 keeps its zeros.
          // The column order is fixed: the cells below and the total's formula count on Bedrag
          // being the eighth, H.
          constexpr Column columns[] = {{"Onze code", 14, "@"}, {"Uw code", 14, "@"},      {"Artikel", 40, ""},
                                        {"Aantal", 12, ""},     {"Eenheid", 12, ""},       {"Prijs", 12, "#.##0,00"},
                                        {"Korting (%)", 12, ""}, {"Bedrag", 12, "#.##0,00"}, {"Leverdatum", 12, ""}};
          for (int c = 0; c < 9; ++c) {
            Ovlogic::EXCELKOLOM(purchase_sheet_ole, c + 1, "", columns[c].width, columns[c].format);
            Ovlogic::EXCELCEL(purchase_sheet_ole, 3, c + 1, columns[c].title, "A");
          }
          Ovlogic::EXCELRIJVET(purchase_sheet_ole, 3);
        }
        // Counts up before writing, so the first line lands in row 4. If it has an extended
        // description that takes row 5, and the next line goes to row 6.
        const std::int32_t at = ++sheet_row;
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 1, clip(REG.ARTIKEL.get_text()), "A");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 2, clip(PRI.BESTELCODE.get_text()), "A");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 3, clip(order ? REG.OMSCHRIJVING.get_text() : ART.OMSCHRIJVING.get_text()), "A");
        if (order) Ovlogic::EXCELCEL(purchase_sheet_ole, at, 4, clip(v.quantity), "A");
        else Ovlogic::EXCELCEL(purchase_sheet_ole, at, 4, REG.BESTELD.value().to_string(), "D2");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 5, clip(REG.EENHEID.get_text()), "A");
        // Amounts as number cells, so that the total's formula adds them.
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 6, REG.PRIJS.value().to_string(), "D2b");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 7, REG.KORTING.value().to_string(), "D2b");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 8, REG.BEDRAG.value().to_string(), "D2b");
        Ovlogic::EXCELCEL(purchase_sheet_ole, at, 9, std::to_string(static_cast<rt::DateNum>(REG.LEVERDATUM)), "D");
        if (order && REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
          Ovlogic::EXCELCEL(purchase_sheet_ole, ++sheet_row, 3, clip(extended).substr(0, 1000), "A");
      } else if (edi) {
        // The loop goes on after a faulty line, so the user hears about the faults on the later
        // lines too. One such line is enough for the run to return 0.
        const std::string problem = edi->line(quantity);
        if (!problem.empty()) {
          rt::message_service()->show({.title = "", .text = problem, .icon = rt::MessageIcon::Information});
          result = 0;
        }
      } else {
        if (order && run.image_control != 0) {
          // With this setting on, a line whose extended description is switched off shows no
          // picture either. Only the buffer is blanked, and ART is read afresh for the next line.
          if (sync_pictures && REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) ART.AFBEELDING1 = "";
          const std::string picture = clip(ART.AFBEELDING1.get_text());
          // Set on each line, also to nothing; otherwise a line without a picture would repeat the
          // one before it.
          r.control(run.image_control).file =
              picture.empty() || picture_folder.empty() ? std::string() : (fs::path(picture_folder) / picture).string();
        }
        // The control keeps its state between prints, so it is set again for each line.
        r.control(order ? 36 : 30).hidden = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || clip(extended).empty();
        job->print("DETAIL");
        if (first_line) {
          // Comes after the first DETAIL was printed, so those controls appear on that line and
          // are gone from the second on.
          run.hide_first_line_controls(r);
          first_line = false;
        }
        // A failed line ends the XML but not the document. The writer is dropped, so the message
        // comes once and the mail later goes without an XML.
        if (order_xml && !order_xml->line(extended)) {
          rt::message_service()->show({.title = "Fout", .text = "Fout: " + order_xml->error() + " " + xml_path.string(),
                                       .icon = rt::MessageIcon::Stop});
          order_xml.reset();
        }
      }
    }
  }

  if (to_sheet) {
    if (sheet_row > 3) {
      const std::int32_t total_row = sheet_row + 1;
      Ovlogic::EXCELCEL(purchase_sheet_ole, total_row, 7, "Totaal", "A");
      // With three lines in rows 4 to 6 the total stands in row 7 as =SOM(H4:H6). Rows with an
      // extended description have nothing in column H and add nothing.
      Ovlogic::EXCELCEL(purchase_sheet_ole, total_row, 8, Ovlogic::Formula("=SOM(H4:H" + std::to_string(sheet_row) + ")"));
      Ovlogic::EXCELRIJVET(purchase_sheet_ole, total_row);
      Ovlogic::EXCELWERKBLAD(purchase_sheet_ole, 255);
      // The order is not placed here: its status stays as it is and the answer only decides the
      // result. No is the default, so 1 comes back only on an explicit Yes.
      if (order && IKO.STATUS.value() == 2 &&
          rt::message_service()->show({.title = "Inkooporder plaatsen", .text = "Wilt u de order definitief plaatsen?",
                                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                                       .default_answer = rt::MessageAnswer::No}) != rt::MessageAnswer::Yes)
        result = 0;
    }
    return result;
  }
  if (edi) {
    if (!edi->finish()) {
      // Faulty lines were already told one by one in the loop, so only a write error still needs a
      // message.
      if (!edi->failed_line())
        rt::message_service()->show({.title = "Fout", .text = "Fout: " + edi->error() + " " + xml_path.string(),
                                     .icon = rt::MessageIcon::Stop});
      return 0;
    }
    return result;
  }

  if (order) job->print("TOTAAL");
  // An order XML goes only with the document it belongs to.
  if (!went_out(target.finish(*job, std::string(kind.title) + " afdrukken"))) {
    // The document was cancelled or failed, so the XML is dropped before it is finished.
    if (order_xml) order_xml->abandon();
    return 0;
  }
  // The XML is completed only now that the PDF has been made. If that fails, this stays false and
  // the mail goes with the PDF alone.
  bool xml_made = false;
  if (order_xml) {
    xml_made = order_xml->finish();
    if (!xml_made)
      rt::message_service()->show({.title = "Fout", .text = "Fout: " + order_xml->error() + " " + xml_path.string(),
                                   .icon = rt::MessageIcon::Stop});
  }
  // Paper ends here; what follows is the mail.
  if (output != "M") return result;

  const bool terms = order ? GLO::VOORWAARDENINKOOP.load() != 0 : GLO::VOORWAARDENAANVRAAG.load() != 0;
  // Only an order XML that was made goes with the mail.
  const MailRequest mail{.recipient = std::string(clip(recipient)), .body_setting = kind.mail_text,
                         .extra = xml_made ? xml_path.string() : std::string(),
                         .terms = static_cast<std::uint8_t>(terms ? 2 : 0), .flyer = 0};
  const DocumentOutcome sent = send_document_mail(file.path, mail);
  // The copy does not wait for the mail's outcome: it is made even when sending was cancelled or
  // failed. The return value depends on the mail alone.
  if (xml_made) copy_order_xml(xml_path);
  return went_out(sent) ? result : 0;
}

}  // namespace
}  // namespace ovprint

std::uint8_t ReportInkooporder(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                               std::string_view recipient, std::uint8_t export_flag) {
  return ovprint::purchase_run(ovprint::order_kind, layout, skip_preview, output, recipient, export_flag);
}

std::uint8_t ReportAanvraag(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                            std::string_view recipient) {
  // The request has no order XML, hence the fixed 0 for the export flag.
  return ovprint::purchase_run(ovprint::request_kind, layout, skip_preview, output, recipient, 0);
}
