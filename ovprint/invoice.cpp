// The sales invoice on the document frame: a numbered invoice, a credit note (a negative
// total) or a proforma (no number yet), printed, saved as PDF, mailed with the UBL file where the
// customer takes it, or sent as the electronic message.
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/article_language.h"
#include "ovlogic/documents.h"
#include "ovlogic/feed_values.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "ovprint/sales_documents.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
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

constexpr std::string_view invoice_title = "Factuur afdrukken";

void invoice_tell(const std::string& text) { document_tell(invoice_title, text); }

// A zero date gives an empty string, so a cleared packing slip or repair record prints no date at
// all.
std::string invoice_date(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d6-", d); }

// What the invoice shows besides the fields of its records: the run's working values.
struct InvoiceValues {
  // The design binds its controls to these members, and the run fills them just before the band
  // showing them is printed. The object must therefore outlive the report, and a value changed
  // after the print call shows only in the next band.
  std::string quantity, feed_animal, slip_number, slip_date, slip_reference;
  Decimal protein, phosphorus, discount;
  Decimal subtotal, shipping, total_excl, vat, vat_base, total_incl;
  std::string reverse_charge_text, payment_discount_text, address;
};

// The design, with the numbers user layouts address its controls by.
report::Report invoice_design(InvoiceValues& v) {
  using namespace report;
  // Every control gets a fixed number. The run reaches captions and hidden fields by these
  // numbers, and the layout replacement runs over 1 to 97, so renumbering one here means changing
  // both the run and the existing layouts.
  Report r;
  r.font = {.family = "Arial", .size = 9};
  const int w = r.page.body_width();
  // The two x positions are shared by the header, the detail lines and the totals: the amounts of
  // lines and totals both start at `amount_x`, which keeps them in one column.
  const int label_x = 4200, amount_x = w - 1000;
  // Makes a caption and its value as a pair. The caption starts at `x` and ends 50 short of `lw`,
  // while the value brings its own position, so the caller must place it to the right: 1350 for
  // the left column, 4200 + 1250 = 5450 for the right one.
  auto row = [](int y, int label, const char* caption, int value, Control c, int x = 0, int lw = 1350) {
    return std::vector<Control>{text(caption, {x, y, lw - 50, 0}).numbered(label),
                                std::move(c.numbered(value))};
  };
  std::vector<Control> head = {
      text("Factuur", {0, 0, 3800, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Kopie", {0, 330, 1500, 0}).numbered(3).named("KOPIE").bold().hide(),
      value(bind(v.address), "", {label_x, 250, w - label_x, 1150}).numbered(4).named("ADRESLABEL").wrapping(),
  };
  const int y0 = 1550, step = 190, vx = 1350, rx = label_x, rvx = label_x + 1250;
  // The controls are moved one by one into `head`, which becomes the header band only after the
  // column headings are in as well.
  const auto add = [&head](std::vector<Control> cs) {
    for (Control& c : cs) head.push_back(std::move(c));
  };
  add(row(y0, 5, "BTW nr.:", 6, field(REL.BTWREGNR, "", {vx, y0, 2700, 0})));
  add(row(y0 + step, 7, "Rayon/verkoper:", 8, field(RAY.NAAM, "", {vx, y0 + step, 2700, 0})));
  add(row(y0 + 2 * step, 9, "Opmerking:", 10, field(VKF.OPMERKING, "", {vx, y0 + 2 * step, 2700, 0})));
  add(row(y0 + 3 * step, 11, "Referentie:", 12, field(VKF.REFERENTIE, "", {vx, y0 + 3 * step, 2700, 0})));
  add(row(y0 + 4 * step, 13, "Betalingsconditie:", 14, field(BTC.OMSCHRIJVING, "", {vx, y0 + 4 * step, 2700, 0})));
  add(row(y0, 15, "Factuur:", 16, field(VKF.NUMMER, "@n_9", {rvx, y0, 1500, 0}), rx, 1250));
  add(row(y0 + step, 17, "Debiteur:", 18, field(VKF.RELATIE, "@n_9", {rvx, y0 + step, 1500, 0}), rx, 1250));
  add(row(y0 + 2 * step, 19, "Datum:", 20, field(VKF.DATUM, "@d6-", {rvx, y0 + 2 * step, 1500, 0}), rx, 1250));
  add(row(y0 + 3 * step, 21, "Vervaldatum:", 22, field(VKF.VERVALDATUM, "@d6-", {rvx, y0 + 3 * step, 1500, 0}), rx, 1250));
  // The column headings start below the five rows of fields: 1550 + 5 * 190 + 150 = 2650. The
  // header band then ends 330 lower, at 2980, so another row of fields moves both along through
  // this one sum.
  const int ty = y0 + 5 * step + 150;
  // The line columns: code, description, quantity, unit, price, discount, amount.
  add_line_headers(head, ty, w, 30, 23, priced_line_headers(amount_x));
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);

  // This band serves two headings: the loop prints it for a new packing slip and, with the caption
  // of control 32 swapped for the moment, for a new repair. Like the other bands on request it
  // appears only when the run prints it by name.
  r.bands.push_back(band("PAKBON", 240, {
      text("Pakbon:", {50, 40, 900, 0}).numbered(32).named("PAKBONNUMMER").bold(),
      value(bind(v.slip_number), "", {1000, 40, 1000, 0}).numbered(33).bold(),
      value(bind(v.slip_date), "", {2050, 40, 1000, 0}).numbered(34),
      text("Referentie:", {3100, 40, 1000, 0}).numbered(35),
      value(bind(v.slip_reference), "", {4150, 40, 3000, 0}).numbered(36),
  }).numbered(31).on_request().keep_with_next());
  // Control 45, the extended description, stands under the row of the other fields. The run
  // decides for each line whether it is hidden before the band is printed.
  r.bands.push_back(band("DETAIL", 190, {
      field(REG.ARTIKEL, "", {50, 0, 1200, 0}).numbered(38),
      field(REG.OMSCHRIJVING, "", {1300, 0, 2500, 0}).numbered(39).wrapping(),
      value(bind(v.quantity), "", {3850, 0, 750, 0}).numbered(40).right(),
      field(REG.EENHEID, "", {4700, 0, 600, 0}).numbered(41),
      field(REG.PRIJS, "@n-12`2", {5350, 0, 800, 0}).numbered(42).right(),
      field(REG.KORTING, "@n-6`2b", {6200, 0, 350, 0}).numbered(43).right(),
      field(REG.BEDRAG, "@n-14`2", {amount_x, 0, 950, 0}).numbered(44).right(),
      field(REG.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(45).wrapping().size(8),
  }).numbered(37).on_request().may_break());
  // Wraps a text function so that an empty result stays empty instead of leaving a bare "N: " or "
  // KG" on the paper. The function is called when the band prints, so it sees the record and
  // working values of that moment.
  auto prefixed = [](const char* before, std::function<std::string()> shown, const char* after) {
    return [before, after, shown = std::move(shown)] {
      const std::string s = shown();
      return s.empty() ? std::string() : before + s + after;
    };
  };
  // Formats by the picture and strips the padding on both sides, so the prefix stands directly
  // before the digits. The pictures used here end in b, which blanks a zero: nothing but spaces is
  // left, the erase removes them all and `prefixed` then drops the caption too.
  auto number_of = [](const Decimal& d, const char* picture) {
    std::string t(clip(rt::format(picture, d)));
    t.erase(0, t.find_first_not_of(' '));
    return t;
  };
  // The nutrient values come straight from the line in REG, except protein and phosphorus, which
  // the run works out into `v` before it prints the band.
  r.bands.push_back(band("VOER", 380, {
      value(bind(v.feed_animal), "", {1300, 0, 2500, 0}).numbered(47),
      expression(prefixed("N: ", [number_of] { return number_of(REG.STIKSTOF.value(), "@n-8`3b"); }, ""), "", {3850, 0, 1100, 0}).numbered(48),
      expression(prefixed("P2O5: ", [number_of] { return number_of(REG.FOSFAAT.value(), "@n-8`3b"); }, ""), "", {5000, 0, 1300, 0}).numbered(49),
      expression(prefixed("RE: ", [&v, number_of] { return number_of(v.protein, "@n-8`3b"); }, ""), "", {1300, 190, 1100, 0}).numbered(50),
      expression(prefixed("P: ", [&v, number_of] { return number_of(v.phosphorus, "@n-8`3b"); }, ""), "", {2450, 190, 1100, 0}).numbered(51),
      expression(prefixed("VEM: ", [] { return REG.VEM.value() != 0 ? std::to_string(REG.VEM.value()) : std::string(); }, ""), "", {3600, 190, 1000, 0}).numbered(52),
      expression(prefixed("", [number_of] { return number_of(REG.DROGESTOF.value(), "@n-6`2b"); }, "% drogestof"), "", {4650, 190, 1400, 0}).numbered(53),
      expression(prefixed("", [number_of] { return number_of(REG.AANTALKG.value(), "@n-12`2b"); }, " KG"), "", {6100, 0, 1300, 0}).numbered(54),
      field(REG.LEVERDATUM, "@d6-b", {6100, 190, 1300, 0}).numbered(55),
  }).numbered(46).on_request());
  // The caption and name of the country of origin start hidden; the run hands their numbers, 96
  // and 97, to `goods_code_band` together with the band's name.
  r.bands.push_back(band("INTRA", 190, {
      text("Intrastat:", {1300, 0, 900, 0}).numbered(57),
      field(ART.STATISTIEKCODE, "@n_8b", {2250, 0, 1200, 0}).numbered(58),
      text("Gewicht:", {3500, 0, 800, 0}).numbered(59),
      expression(prefixed("", [number_of] { return number_of(ART.GEWICHT.value(), "@n-10`3b"); }, " kg"), "", {4350, 0, 1000, 0}).numbered(60),
      text("Land van herkomst:", {5400, 0, 1300, 0}).numbered(96).hide(),
      field(LND.NAAM, "", {6750, 0, w - 6750, 0}).numbered(97).hide(),
  }).numbered(56).on_request());
  r.bands.push_back(band("SERIENUMMER", 190, {
      text("S/N:", {1300, 0, 500, 0}).numbered(62),
      field(SER.NUMMER, "", {1850, 0, 2000, 0}).numbered(63),
      expression(prefixed("", [] { return SER.VERKOOPGARANTIE.value() != 0 ? std::to_string(SER.VERKOOPGARANTIE.value()) : std::string(); }, " mnd garantie"), "", {3900, 0, 2000, 0}).numbered(64),
  }).numbered(61).on_request());
  // Builds one closing line. With a rule number a line is drawn at 40 and the text moves down to
  // 80, making the band 280 high; with 0 there is no rule and the band is 200 high. Each is kept
  // with the next band, so the totals are not parted from the amount to pay.
  auto total_row = [&](const char* name, int band_no, int rule, int caption_no, const char* caption, int amount_no,
                       Decimal& amount, bool bold) {
    std::vector<Control> cs;
    const int y = rule != 0 ? 80 : 0;
    if (rule != 0) cs.push_back(line(label_x, 40, w, 40).numbered(rule));
    cs.push_back(text(caption, {label_x, y, amount_x - label_x - 100, 0}).numbered(caption_no).bold(bold));
    cs.push_back(value(bind(amount), "@n-15`2", {amount_x, y, 950, 0}).numbered(amount_no).right().bold(bold));
    return band(name, y + 200, std::move(cs)).numbered(band_no).on_request().keep_with_next();
  };
  r.bands.push_back(total_row("SUB", 65, 66, 67, "Subtotaal", 68, v.subtotal, false));
  r.bands.push_back(total_row("FACTUURKORTING", 69, 0, 70, "Korting", 71, v.discount, false));
  r.control(70).named("KORTINGTEKST");
  r.bands.push_back(total_row("ZEND", 72, 0, 73, "Verzendkosten", 74, v.shipping, false));
  r.bands.push_back(total_row("TOTEX", 75, 76, 77, "Totaal exclusief BTW", 78, v.total_excl, false));
  r.bands.push_back(total_row("BTW", 79, 0, 80, "BTW", 81, v.vat, false));
  r.control(80).named("BTWTEKST");
  r.band("BTW").controls.push_back(vat_base_control(v.vat_base, {amount_x - 1900, 0, 1800, 0}));
  // The reverse charge text, the payment discount text and the payment link have fixed places in
  // this last band and start hidden. The run shows the ones that apply, which must happen before
  // the band is printed.
  r.bands.push_back(band("TOTIN", 1500, {
      line(label_x, 40, w, 40).numbered(83),
      text("Totaal te betalen", {label_x, 80, amount_x - label_x - 400, 0}).numbered(84).bold(),
      field(VKF.MUNT, "", {amount_x - 300, 80, 250, 0}).numbered(85).bold(),
      value(bind(v.total_incl), "@n-15`2", {amount_x, 80, 950, 0}).numbered(86).right().bold(),
      line(0, 420, w, 420).numbered(88),
      text("Gelieve bij betaling te vermelden:", {0, 470, w, 0}).numbered(87).named("BETALINGSKENMERK"),
      line(0, 700, w, 700).numbered(89),
      value(bind(v.reverse_charge_text), "", {0, 760, w, 0}).numbered(90).wrapping().hide(),
      value(bind(v.payment_discount_text), "", {0, 960, w, 0}).numbered(94).wrapping().hide(),
      text("Betaal mij met een Tikkie", {0, 1200, 3000, 0}).numbered(95).named("BETAALVERZOEK").coloured(0xC05000).hide(),
  }).numbered(82).on_request());
  r.footer = band("FOOTER", 300, {
      line(0, 40, w, 40).numbered(92),
      page_number("@n~Blad ~_9", {w - 1500, 90, 1500, 0}).numbered(93).right().size(8),
  }).numbered(91);
  return r;
}

}  // namespace

}  // namespace ovprint

namespace ovprint {
namespace {

// Runs on the invoice already in the VKF buffer. An `output_argument` of "I" goes to the
// electronic message and returns before any layout work, an empty one prints on paper, and any
// other value makes a PDF. That PDF is mailed with the argument as recipient, except for
// "aanmaning", where the file alone is wanted.
DocumentOutcome invoice_run(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview,
                            std::string_view output_argument, std::string_view payment_link) {
  const std::string output(clip(output_argument));
  // An invoice number of 0 marks the proforma. The flag later decides the file name, the title,
  // where the totals come from and which VAT rows are printed.
  const bool proforma = VKF.NUMMER.value() == 0;
  // The caller's chosen attachments belong to this run's mail: whatever becomes of the invoice,
  // none of them is left to go with a later document.
  struct QueueEmptied {
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;

  if (rt::upper(output) == "I") {
    // A proforma has no number to send under: the message would carry an invoice that does not exist.
    if (proforma) {
      invoice_tell("Een proforma factuur kan niet elektronisch worden verzonden.");
      return DocumentOutcome::Failed;
    }
    // The procedure is looked up by name, so a program in which it is not registered gets a
    // message here instead of a failed call. Arguments travel as text and the result comes back
    // through GLOBALRESPONSE.
    if (!ovbase::find_procedure("PROCESSEDIVERKOOPFACTUUR")) {
      invoice_tell("De elektronische factuur kan in deze versie niet worden verstuurd.");
      return DocumentOutcome::Failed;
    }
    ovbase::call_procedure("PROCESSEDIVERKOOPFACTUUR", {std::to_string(VKF.ID.value())});
    // A message that was not written has been told about; the invoice did not go out.
    return GLOBALRESPONSE == 1 ? DocumentOutcome::Sent : DocumentOutcome::Failed;
  }
  // The invoice's settings in one question: a bulk run makes a document for every invoice.
  const Ovlogic::BasisRows settings = Ovlogic::read_basis_rows(
      GLO::ADMIN.load(), {"PakbonInfoFactuur", "FactuurSerienummers", "ContactPersoonFactuur", "EanRelatie", "EenmaligeDebiteur"});
  const bool slip_headings = rt::ui::number_argument(settings.get("PakbonInfoFactuur"), 0, 255) != 0;
  const bool serials = rt::ui::number_argument(settings.get("FactuurSerienummers"), 0, 255) != 0;
  const bool contact_setting = rt::ui::number_argument(settings.get("ContactPersoonFactuur"), 0, 255) != 0;
  const bool ean_per_relation = rt::ui::number_argument(settings.get("EanRelatie"), 0, 255) != 0;
  // Unlike the switches above, this setting holds a customer number; 0 means that there is no such
  // customer.
  const std::int64_t one_off = rt::ui::number_argument(settings.get("EenmaligeDebiteur"), 0, 2147483647);

  // Each lookup clears the buffer, fills the key and reads, then clears again when the read fails.
  // Without the second clear the key would stay behind in a record that was not found; without the
  // first, fields of the previous invoice in a bulk run could remain.
  BTC.clear();
  BTC.CODE = VKF.BETALINGSCONDITIE.value();
  if (!document_read(Access::BETALINGSCONDITIE, BTC.CodeKey)) BTC.clear();
  RAY.clear();
  RAY.CODE = VKF.RAYON.get_text();
  if (!document_read(Access::RAYON, RAY.CodeKey)) RAY.clear();
  VAL.clear();
  VAL.CODE = VKF.VALUTA.get_text();
  if (!document_read(Access::VALUTA, VAL.CodeKey)) VAL.clear();
  // The currency sign falls back on that of the currency record, so this has to follow the read of
  // VAL. The amounts in the texts further on take the sign from VKF.
  if (clip(VKF.MUNT.get_text()).empty()) VKF.MUNT = VAL.MUNT.get_text();

  const LayoutHead head = layout_head(layout, "Factuur");
  DocumentFile file;
  if (!output.empty()) {
    file = proforma ? document_file(VKF.RELATIE.value(), "Proforma", 0, FileRule::Overwrite)
                    : document_file(VKF.RELATIE.value(), head.document, VKF.NUMMER.value(), FileRule::Overwrite);
    if (!file) {
      invoice_tell(file.message);
      return DocumentOutcome::Failed;
    }
  }
  // Holds the path of the PDF, or nothing for a paper run. The UBL procedure puts the name of its
  // own file here later, and the mail step reads it back.
  BST::EXPORT = output.empty() ? std::string() : file.path.string();

  InvoiceValues v;
  report::Report r = invoice_design(v);
  add_seller_lines(r.footer, 300, r.page.body_width(), output.empty());
  DocumentRun run;
  if (!head.font.empty()) r.font.family = head.font;
  // The layout is applied before any caption is changed by the run. The tests below for words such
  // as "INVOICE", "RABATT" or "REMISE" look at the captions as the layout left them, and the
  // changes made after this point are not overwritten by it.
  REPLACEREPORTCONTROLS(r, layout, 1, 97, run);

  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  if (!document_read(Access::RELATIE, REL.NummerKey)) REL.clear();
  // A layout showing the relation's telephone and fax shows the delivery address's where it has them.
  if (VKF.AFLEVERADRES.value() != 0) {
    AFL.clear();
    AFL.RELATIE = VKF.RELATIE.value();
    AFL.NUMMER = VKF.AFLEVERADRES.value();
    if (document_read(Access::AFLEVERADRES, AFL.RelatieKey)) {
      // Only a filled number replaces the customer's own, so a delivery address without a
      // telephone or fax keeps the general one. The change is made in the REL buffer, for the
      // fields that print from it.
      if (!clip(AFL.TELEFOON.get_text()).empty()) REL.TELEFOON = AFL.TELEFOON.get_text();
      if (!clip(AFL.TELEFAX.get_text()).empty()) REL.TELEFAX = AFL.TELEFAX.get_text();
    }
  }
  GRP.clear();
  GRP.NUMMER = REL.GROEP.value();
  // The read comes first in the condition, so the flag counts only for a group that was really
  // found.
  const bool group_intrastat = document_read(Access::GROEP, GRP.NummerKey) && GRP.INTRASTAT.value() != 0;

  // A contact set on the customer wins and is passed by its number; otherwise the general setting
  // chooses between "A" and "0".
  const std::string contact = REL.CONTACTFACTUUR.value() != 0 ? std::to_string(REL.CONTACTFACTUUR.value())
                              : contact_setting                ? "A"
                                                               : "0";
  // The invoice's delivery address is passed along only when the customer is the one named in the
  // one-off setting. With 9000 in the setting, an invoice to 9000 passes its own delivery address
  // and an invoice to 9001 passes 0.
  v.address = Ovlogic::GETADRESLABEL(VKF.RELATIE.value(), "P",
                                     one_off != 0 && one_off == VKF.RELATIE.value() ? VKF.AFLEVERADRES.value() : 0, contact);
  {
    // A layout's delivery-address block: that of the packing slip of the line the buffers hold.
    const std::string delivery = REG.VERKOOPPAKBON.value() != 0
                                     ? Ovlogic::GETADRESLABEL(VKP.RELATIE.value(), "B", VKP.AFLEVERADRES.value(), "0")
                                     : Ovlogic::GETADRESLABEL(VKF.RELATIE.value(), "B", 0, "0");
    // A layout may put the marker text in any band, so all of them are searched, and each control
    // that carries it gets the address and is made to wrap.
    for (report::Band* b : r.all_bands())
      for (report::Control& c : b->controls)
        if (rt::upper(clip(c.text)) == "LABEL:AFLEVERADRES") {
          c.text = delivery;
          c.wrap = true;
        }
  }
  report::Control& title = r.control(2);
  report::Control& reference = r.control(87);
  if (!proforma) {
    r.control(3).hidden = copy == 0;
    // A negative total makes it a credit note. Only the three known titles are translated; a title
    // of the layout's own wording stays as it is. The payment reference is hidden, as there is
    // nothing for the customer to pay.
    if (VKF.TOTAALINCLUSIEF.value() < Decimal(0)) {
      const std::string t = rt::upper(clip(title.text));
      if (t == "FACTUUR") title.text = "Credit nota";
      else if (t == "INVOICE") title.text = "Credit invoice";
      else if (t == "RECHNUNG") title.text = "Gutschrift";
      reference.hidden = true;
    } else if (rt::upper(clip(BTC.BETAALWIJZE.get_text())) == "I") {
      // For payment method "I" the reference line announces the collection instead of asking for a
      // payment. It names the IBAN, or the older bank account when the IBAN is empty.
      std::string account(clip(REL.IBAN.get_text()));
      if (account.empty()) account = std::string(clip(REL.BANK.get_text()));
      reference.text = "Dit bedrag wordt rond " + invoice_date(VKF.VERVALDATUM) + " afgeschreven van uw rekening " +
                       account + ".";
    } else {
      // The customer and invoice numbers are added behind the layout's own caption: customer 100
      // with invoice 2500 gives "Gelieve bij betaling te vermelden: 100/2500".
      reference.text = std::string(clip(reference.text)) + " " + std::to_string(VKF.RELATIE.value()) + "/" +
                       std::to_string(VKF.NUMMER.value());
    }
  } else {
    title.text = "Proforma";
    reference.text = std::string(clip(reference.text)) + " " + std::to_string(VKF.RELATIE.value()) + "/proforma.";
    // The pairs 15/16 and 21/22 are the caption and value of the invoice number and of the due
    // date, neither of which a proforma shows.
    for (const int n : {15, 16, 21, 22}) r.control(n).hidden = true;
    // The header and the payment discount text read these fields from VKF, so the proforma borrows
    // today's date and the terms of its payment condition. They are set back to zero once the
    // closing bands have used them.
    VKF.DATUM = rt::today();
    VKF.BETALINGSKORTING = BTC.KORTING.value();
    VKF.BETALINGSKORTINGTERMIJN = BTC.KORTINGTERMIJN.value();
  }
  // Taken after the title has been settled, so the mail subject says "Credit nota" where the
  // document does. The loop also uses it to choose the language of the repair caption.
  const std::string shown_title(clip(title.text));
  SMTP::SUBJECT = rt::fit_string(proforma ? shown_title : shown_title + " " + std::to_string(VKF.NUMMER.value()), 40);
  // An HS code is shown with ten digits instead of eight, so the caption and the picture change
  // together.
  if (clip(GLO::INTRASTATCODE.get()) == "H" || group_intrastat) {
    r.control(57).text = "HS-code:";
    r.control(58).picture = "@n_10b";
  }
  // A negative percentage is a surcharge. The caption is replaced by one in the language the
  // layout's caption shows, with Dutch for any other wording. The percentage is put in front later
  // without its sign, so -5 reads "5% Ordertoeslag".
  if (VKF.KORTING.value() < 0) {
    report::Control& label = r.control(70);
    const std::string t = rt::upper(clip(label.text));
    label.text = t == "DISCOUNT" ? "Order surcharge" : t == "RABATT" ? "Bestellzuschlag"
               : t == "REMISE"   ? "Supplément de commande" : "Ordertoeslag";
  }
  // Only a web address becomes a link: the document never hands a reader's PDF program anything else to open.
  const std::string link = rt::fit_string(clip(payment_link), 100);
  const std::string lower_link = rt::lower(link);
  if (!link.empty() && (lower_link.starts_with("https://") || lower_link.starts_with("http://"))) {
    r.control(95).link = link;
    r.control(95).hidden = false;
  } else {
    r.control(95).hidden = true;
  }

  r.info = {.title = proforma ? "Proforma" : "Factuur",
            .subject = proforma ? std::string("Proforma") : "Factuur " + std::to_string(VKF.NUMMER.value()),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  // The totals of a proforma come from the one calculator, as posting would give them.
  ovlogic::Outcome<ovlogic::VatTotals> calculated = ovlogic::Outcome<ovlogic::VatTotals>::refused("");
  if (proforma) {
    const ovlogic::Outcome<ovlogic::VatDocument> document = ovlogic::invoice_vat_document();
    calculated = document ? ovlogic::document_vat(*document) : ovlogic::Outcome<ovlogic::VatTotals>::refused(document.message);
    if (!calculated) {
      invoice_tell(calculated.message);
      return DocumentOutcome::Failed;
    }
  }

  // From here on paper and PDF run through the same code; the target knows the difference, and its
  // `finish` turns the state of the job into the outcome, also when the job could not be opened.
  const DocumentTarget target = output.empty() ? DocumentTarget::paper(skip_preview != 0) : DocumentTarget::pdf(file.path);
  report::PrintJob job(r, target.output());
  if (!job.open()) return target.finish(job, invoice_title);
  DocumentProgress progress("Factuur afdrukken");

  // Both start at 0, so lines that belong to no slip or repair get no heading at the start. A
  // heading is printed on a change only: slips 812, 812, 790 give two of them.
  std::int32_t last_slip = 0, last_repair = 0;
  bool first_line = true;
  // Each article as read for its first line: an invoice's lines mostly repeat a few articles.
  std::map<std::string, std::unique_ptr<rt::Record>, std::less<>> articles;
  const auto id = static_cast<std::int32_t>(VKF.ID.value());
  {
    const rt::OpenGuard lines(Access::REGEL, {.report = true, .keep_position = true});
    if (!lines) return DocumentOutcome::Failed;
    // Positions the key before the invoice's first line. As the slips run downwards, the highest
    // possible number comes ahead of every real one; the 0 left by the clear would start behind
    // them.
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();  // the key runs down the slips
    Access::REGEL->set_from(REG.FactuurKey);
    // The lines of one invoice lie together in the key, so the first line of another invoice ends
    // the loop, as does any status other than Ok.
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id) {
      if (progress.cancelled()) {
        job.cancel();
        return DocumentOutcome::Cancelled;
      }
      // Hidden lines are passed over before the headings are considered, so a packing slip with
      // nothing but hidden lines gets no heading either.
      if (REG.VERBERGEN.value() != 0) continue;
      v.quantity = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()), 11);
      if (slip_headings) {
        if (REG.VERKOOPPAKBON.value() != last_slip) {
          last_slip = static_cast<std::int32_t>(REG.VERKOOPPAKBON.value());
          VKP.clear();
          VKP.NUMMER = last_slip;
          // Slip number 0 is not looked up at all. The buffer is then cleared, which leaves the
          // date and reference of the heading empty.
          if (last_slip == 0 || !document_read(Access::VERKOOPPAKBON, VKP.NummerKey)) VKP.clear();
          v.slip_number = last_slip != 0 ? std::to_string(last_slip) : std::string();
          v.slip_date = invoice_date(VKP.DATUM);
          v.slip_reference = std::string(clip(VKP.REFERENTIE.get_text()));
          job.print("PAKBON");
        }
        if (REG.REPARATIE.value() != last_repair) {
          last_repair = static_cast<std::int32_t>(REG.REPARATIE.value());
          REP.clear();
          REP.NUMMER = last_repair;
          if (last_repair == 0 || !document_read(Access::REPARATIE, REP.NummerKey)) REP.clear();
          // The caption is changed just for this one print and put back directly after it, so that
          // the next packing slip again gets the layout's own. The test searches within the title,
          // so "Credit invoice" counts as English too.
          report::Control& label = r.control(32);
          const std::string kept = label.text;
          label.text = rt::upper(shown_title).find("INVOICE") != std::string::npos ? "Repair:" : "Reparatie:";
          v.slip_number = last_repair != 0 ? std::to_string(last_repair) : std::string();
          v.slip_date = invoice_date(REP.DATUMUIT);
          v.slip_reference = std::string(clip(REP.REFERENTIE.get_text()));
          job.print("PAKBON");
          label.text = kept;
        }
      }
      const std::string article_code(REG.ARTIKEL.get_text());
      if (const auto known = articles.find(article_code); known != articles.end()) {
        ART.copy_from(*known->second);
      } else {
        ART.clear();
        ART.CODE = article_code;
        if (!document_read(Access::ARTIKEL, ART.CodeKey)) ART.clear();
        // The copy is stored before the customer's own EAN may be put into ART below, so the
        // stored record keeps the article's own. An article that was not found is stored cleared,
        // which saves searching for it again on the next line.
        articles.emplace(article_code, ART.clone());
      }
      // The customer's own article code and EAN, for the layouts that show them.
      run.set("MOD:ARTIKELCODEKLANT", REL.ARTIKELCODEKLANTTONEN.value() != 0
                                          ? Ovlogic::GETARTIKELRELATIE(VKF.RELATIE.value(), clip(REG.ARTIKEL.get_text()))
                                          : std::string());
      if (ean_per_relation)
        ART.EAN = static_cast<double>(
            Ovlogic::GETEANRELATIE(VKF.RELATIE.value(), clip(REG.ARTIKEL.get_text()), clip(VKF.VALUTA.get_text())));
      // The extended description needs both the flag on the line and a text. It is decided anew
      // for every line, as the control keeps its state from the previous one.
      r.control(45).hidden = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || clip(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty();
      job.print("DETAIL");
      // Done after the first detail band is printed, so that the controls concerned appear on that
      // line and not on the following ones.
      if (first_line) {
        run.hide_first_line_controls(r);
        first_line = false;
      }
      // A weight in kilograms is what makes it a feed line. The protein and phosphorus figures are
      // derived from the line's nitrogen and phosphate, to three decimals, before the band that
      // shows them is printed.
      if (!REG.AANTALKG.value().is_zero()) {
        v.protein = Decimal::from_double(Ovlogic::GETRUWEIWIT(REG.STIKSTOF.value().to_double()), 3);
        v.phosphorus = Decimal::from_double(Ovlogic::GETFOSFOR(REG.FOSFAAT.value().to_double()), 3);
        // Emptied first, otherwise a line without an animal would show the animal of the previous
        // feed line.
        v.feed_animal.clear();
        if (REG.STALDIER.value() != 0) {
          STL.clear();
          STL.CODE = REG.STALDIER.value();
          if (!document_read(Access::STALDIER, STL.CodeKey)) STL.clear();
          v.feed_animal = std::string(clip(STL.SOORT.get_text())) + " (" + std::to_string(REG.STALDIER.value()) + ")";
        }
        job.print("VOER");
      }
      goods_code_band(job, r, group_intrastat, "INTRA", 96, 97);
      if (serials) serial_number_bands(job, "SERIENUMMER");
    }
  }

  // The closing bands: from the stored invoice and its VAT rows, or for a proforma from the calculator.
  if (proforma) {
    v.subtotal = calculated->subtotal;
    v.shipping = calculated->shipping;
    v.total_excl = calculated->total_excl;
    v.total_incl = calculated->total_incl;
    // The sign is turned so that a discount prints as a negative amount, as it does for a stored
    // invoice below.
    v.discount = -calculated->discount;
  } else {
    v.subtotal = VKF.SUBTOTAAL.value();
    v.shipping = VKF.VERZENDKOSTEN.value();
    v.total_excl = VKF.TOTAALEXCLUSIEF.value();
    v.total_incl = VKF.TOTAALINCLUSIEF.value();
    // The discount is worked back from the stored totals. A subtotal of 100, shipping of 10 and a
    // total of 105 give 105 - 10 - 100 = -5; a surcharge comes out positive in the same way.
    v.discount = v.total_excl - v.shipping - v.subtotal;
  }
  // The subtotal is left out when it would only repeat the total excluding VAT.
  if (v.subtotal != v.total_excl) job.print("SUB");
  if (VKF.KORTING.value() != 0) {
    const PrefixedText percent(r.control(70), std::to_string(std::abs(static_cast<int>(VKF.KORTING.value()))) + "% ");
    job.print("FACTUURKORTING");
  } else {
    // Without a percentage, any difference found above is not a discount and must not be shown as
    // one.
    v.discount = Decimal(0);
  }
  if (!v.shipping.is_zero()) job.print("ZEND");
  job.print("TOTEX");
  if (!VKF.BETALINGSKORTING.value().is_zero()) {
    std::string text(clip(BTC.KORTINGOMSCHRIJVING.get_text()));
    // The discount is taken on the amount excluding VAT but deducted from the amount to pay. With
    // 1000.00 excluding, 1210.00 including and 2 percent, the customer pays 1210.00 - 20.00 =
    // 1190.00 when paying in time.
    const Decimal with_discount = v.total_incl - (v.total_excl * VKF.BETALINGSKORTING.value() / Decimal(100)).round(2);
    const std::string munt(clip(VKF.MUNT.get_text()));
    const std::string amount = munt + " " + money_text(with_discount);
    const std::string percent(clip(Ovlogic::DECIMAALNAARSTRING(VKF.BETALINGSKORTING.value())));
    // The condition's text carries plain Dutch words as placeholders: "dagen" becomes the number
    // of days, "procent" the percentage, "bedrag" the reduced amount and "datum" the last day. A
    // date is a day number, so adding the term gives that day: 1 March with 14 days becomes 15
    // March.
    text = FINDREPLACE(text, "dagen", std::to_string(VKF.BETALINGSKORTINGTERMIJN.value()));
    text = FINDREPLACE(text, "procent", percent);
    text = FINDREPLACE(text, "bedrag", amount);
    text = FINDREPLACE(text, "datum", invoice_date(static_cast<rt::DateNum>(VKF.DATUM) + VKF.BETALINGSKORTINGTERMIJN.value()));
    text = FINDREPLACE(text, "procent", percent);
    text = FINDREPLACE(text, "bedrag", amount);
    v.payment_discount_text = text;
    r.control(94).hidden = false;
  }
  report::Control& vat_label = r.control(80);
  if (proforma) {
    for (const ovlogic::VatEntry& e : calculated->entries) {
      // Only an entry with neither base nor VAT is skipped; a zero rate with a base still gets its
      // line.
      if (e.base.is_zero() && e.vat.is_zero()) continue;
      v.vat = e.vat;
      v.vat_base = e.base;
      const PrefixedText rate(vat_label, std::string(clip(Ovlogic::DECIMAALNAARSTRING(e.percentage))) + "% ");
      job.print("BTW");
    }
    // The borrowed values are removed only here, because the payment discount text above still
    // needed the date and the term.
    VKF.DATUM = 0;
    VKF.BETALINGSKORTING = Decimal(0);
    VKF.BETALINGSKORTINGTERMIJN = 0;
  } else {
    const rt::OpenGuard use(Access::VERKOOPFACTUURBTW, {.report = true, .keep_position = true});
    if (use) {
      VKB.clear();
      VKB.FACTUUR = id;
      Access::VERKOOPFACTUURBTW->set_from(VKB.FactuurKey);
      while (Access::VERKOOPFACTUURBTW->try_next() == Status::Ok && VKB.FACTUUR.value() == id) {
        v.vat = VKB.BEDRAGBTW.value();
        v.vat_base = VKB.BEDRAG.value();
        // Each row starts from the layout's caption and puts it back after printing. Otherwise the
        // second rate would be set in front of the first: "9% 21% BTW".
        const std::string kept = vat_label.text;
        if (VKB.VERLEGD.value() != 0) {
          BTW.clear();
          BTW.CODE = VKB.BTWCODE.value();
          if (document_read(Access::BTWCODE, BTW.CodeKey)) {
            const std::string munt(clip(VKF.MUNT.get_text()));
            // VERLEGD is the percentage of the base that belongs to the G amount. A base of
            // 1000.00 with 40 gives 400.00 for it and 600.00 for the rest.
            const Decimal g = (VKB.BEDRAG.value() * Decimal(VKB.VERLEGD.value()) / Decimal(100)).round(2);
            const Decimal rest = (VKB.BEDRAG.value() * Decimal(100 - VKB.VERLEGD.value()) / Decimal(100)).round(2);
            std::string text(clip(BTW.VERLEGDOMSCHRIJVING.get_text()));
            // "G-bedrag" has to be replaced before "bedrag", which is part of it. The other way
            // round the ordinary amount would land behind a loose "G-" and the G amount would find
            // no place.
            text = FINDREPLACE(text, "G-bedrag", munt + " " + money_text(g));
            text = FINDREPLACE(text, "bedrag", munt + " " + money_text(rest));
            v.reverse_charge_text = text;
            r.control(90).hidden = false;
            vat_label.text = "BTW verlegd";
          }
        } else {
          vat_label.text = std::string(clip(Ovlogic::DECIMAALNAARSTRING(VKB.PERCENTAGE.value()))) + "% " + kept;
        }
        job.print("BTW");
        vat_label.text = kept;
      }
    }
  }
  // Printed last, once the texts and the visibility of the controls in this band are settled.
  job.print("TOTIN");
  progress.close();
  const DocumentOutcome printed = target.finish(job, invoice_title);
  // Only a saved PDF goes on to the mail; a paper run, a cancelled one and a failed one end here
  // with their own outcome.
  if (printed != DocumentOutcome::Saved) return printed;
  // For a reminder the PDF is only made, not mailed; its path is still in BST:EXPORT.
  if (rt::compare_nocase(output, "aanmaning") == 0) return DocumentOutcome::Saved;

  // The mail: the PDF, with the UBL file where the customer takes it digitally (2: the UBL file alone, carrying the PDF).
  MailRequest mail{.recipient = output, .body_setting = "DocFactuur", .extra = {},
                   .terms = GLO::VOORWAARDENFACTUUR.load(), .flyer = GLO::FLYERFACTUUR.load()};
  fs::path main_file = file.path;
  const std::uint8_t digital = static_cast<std::uint8_t>(REL.KOPIEFACTUURDIGITAAL.value());
  // Without the UBL procedure the mail simply goes out with the PDF as its main file.
  if (digital != 0 && ovbase::find_procedure("PROCESSVERKOOPFACTUURUBL")) {
    // The PDF becomes the extra attachment, since the UBL file is about to take its place as the
    // main one. For a customer with value 2 it is dropped again below.
    mail.extra = file.path.string();
    ovbase::call_procedure("PROCESSVERKOOPFACTUURUBL", {std::to_string(id), file.path.string()});
    // A refused or cancelled UBL file has been told about; the mail would miss it.
    if (GLOBALRESPONSE != 1) return DocumentOutcome::Failed;
    // Read only after the response was checked, because until the UBL file has been written this
    // still holds the path of the PDF.
    main_file = fs::path(BST::EXPORT);
    if (digital == 2) mail.extra.clear();
  }
  return send_document_mail(main_file, mail);
}

}  // namespace
}  // namespace ovprint

// Runs the invoice in the VKF buffer and gives the result twice: as the returned outcome and in
// GLOBALRESPONSE. The response is set after the run because the electronic message and UBL
// procedures use the same global for their own result. It is 1 when `went_out` accepts the
// outcome, and 2 otherwise.
ovprint::DocumentOutcome ReportVerkoopFactuur(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview,
                                              std::string_view output, std::string_view payment_link) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const ovprint::DocumentOutcome outcome = ovprint::invoice_run(layout, copy, skip_preview, output, payment_link);
  // The run's result for callers that read it the old way: completed, or cancelled.
  GLOBALRESPONSE = ovprint::went_out(outcome) ? 1 : 2;
  return outcome;
}
