// The packing slip on the document frame: the delivered, ordered and back-ordered quantities
// per line, dangerous goods with their points, goods codes, serial numbers, one band per
// carrier shipment linked to its tracking page, and a signature block for receipt. It also
// gives the layouts their weight, volume and pack tokens for the run.
#include <cmath>
#include <filesystem>
#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/article_language.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/packing_slip.h"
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

namespace packing_slip_detail {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// Heads the messages and the finishing of the job. The progress window repeats the same words as a
// literal, so change both together.
constexpr std::string_view slip_title = "Pakbon afdrukken";

void slip_tell(const std::string& text) { document_tell(slip_title, text); }

// Day number 0 stands for no date and prints as nothing instead of as a formatted day.
std::string slip_date_text(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d6-", d); }

std::string figure_text(const Decimal& d) { return std::string(clip(Ovlogic::DECIMAALNAARSTRING(d))); }

// Texts that the design's controls are bound to. The run changes them after the design is built
// and the controls show the new values, so the object has to outlive the report. The postal
// address, delivery address and date are set once; the other four are rewritten for every printed
// line.
struct SlipValues {
  std::string postal, delivery, date, order, ordered, backorder, delivered;
};

// Builds the fixed design before a layout changes it. The control numbers are its interface: the
// run reaches 2, 3, 36, 40, 41, 52, 59 and 60 by number, and the layout replacement is given the
// range 1 to 60. A number that is moved or reused would make those steps act on another control.
report::Report slip_design(SlipValues& v) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 9};
  const int w = r.page.body_width();
  // The right column starts 200 units past the middle; the left address is half - 300 wide, which
  // leaves 300 units between the two.
  const int half = w / 2 + 200;
  std::vector<Control> head = {
      text("Pakbon", {0, 0, 3800, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Kopie", {0, 330, 1500, 0}).numbered(3).named("KOPIE").bold().hide(),
      text("Postadres:", {0, 650, 1300, 0}).numbered(4).bold(),
      value(bind(v.postal), "", {0, 850, half - 300, 1000}).numbered(5).named("POSTADRESLABEL").wrapping(),
      text("Afleveradres:", {half, 650, 1300, 0}).numbered(6).bold(),
      value(bind(v.delivery), "", {half, 850, w - half, 1000}).numbered(7).named("AFLEVERADRESLABEL").wrapping(),
  };
  // The address blocks start at 850 and are 1000 high, so they end at 1850 and the pairs can begin
  // at 2000. Three rows stand on the left and four on the right, 190 apart.
  const int y0 = 2000, step = 190, vx = 1350, rx = half, rvx = half + 1000;
  // Adds a caption and its value as two controls with their own numbers. Only the caption is
  // placed from x and y; the value control arrives with its position already set, so each call has
  // to give the same row twice.
  const auto pair = [&head](int y, int label, const char* caption, int x, int lw, Control value_control, int number) {
    head.push_back(text(caption, {x, y, lw - 50, 0}).numbered(label));
    head.push_back(std::move(value_control.numbered(number)));
  };
  pair(y0, 8, "Referentie:", 0, vx, field(VKP.REFERENTIE, "", {vx, y0, half - vx - 100, 0}), 9);
  pair(y0 + step, 10, "Opmerking:", 0, vx, field(VKP.OPMERKING, "", {vx, y0 + step, half - vx - 100, 0}), 11);
  pair(y0 + 2 * step, 12, "Verzendwijze:", 0, vx, field(VZW.OMSCHRIJVING, "", {vx, y0 + 2 * step, half - vx - 100, 0}), 13);
  pair(y0, 14, "Pakbon:", rx, 1000, field(VKP.NUMMER, "@n_9", {rvx, y0, 1500, 0}), 15);
  pair(y0 + step, 16, "Datum:", rx, 1000, value(bind(v.date), "", {rvx, y0 + step, 1500, 0}), 17);
  pair(y0 + 2 * step, 18, "Klant:", rx, 1000, field(VKP.RELATIE, "@n_9", {rvx, y0 + 2 * step, 1500, 0}), 19);
  pair(y0 + 3 * step, 20, "Order:", rx, 1000, value(bind(v.order), "", {rvx, y0 + 3 * step, 1500, 0}), 21);
  // Leaves room for the four rows on the right: 2000 + 4 × 190 + 150 = 2910, which makes the
  // header band 3240 high. Another row there means another step here.
  const int ty = y0 + 4 * step + 150;
  // The numbers 22 to 28 are kept for these headings, between the last value above (21) and the
  // DETAIL band (29).
  add_line_headers(head, ty, w, 28, 22,
                   {{.title = "Artikelcode", .x = 50, .width = 1200},
                    {.title = "Omschrijving", .x = 1300, .width = 2700},
                    {.title = "Besteld", .x = 4050, .width = 750, .right = true},
                    {.title = "Eenheid", .x = 4900, .width = 600},
                    {.title = "Backorder", .x = 5550, .width = 800, .right = true},
                    {.title = "Geleverd", .x = 6400, .width = 800, .right = true}});
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);

  // Printed by name, once for each line shown. The extended description starts at 190, the band's
  // own height, so it forms a second row, and the run hides it for lines that have none.
  r.bands.push_back(band("DETAIL", 190, {
      field(REG.ARTIKEL, "", {50, 0, 1200, 0}).numbered(30),
      field(REG.OMSCHRIJVING, "", {1300, 0, 2700, 0}).numbered(31).wrapping(),
      value(bind(v.ordered), "", {4050, 0, 750, 0}).numbered(32).right(),
      value(bind(v.backorder), "", {5550, 0, 800, 0}).numbered(33).right(),
      value(bind(v.delivered), "", {6400, 0, 800, 0}).numbered(34).right(),
      field(REG.EENHEID, "", {4900, 0, 600, 0}).numbered(35),
      field(REG.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(36).wrapping().size(8),
  }).numbered(29).on_request().may_break());
  r.bands.push_back(band("ADR", 190, {
      field(ADR.INFO, "", {1300, 0, w - 1300, 0}).numbered(38).wrapping().size(8),
  }).numbered(37).on_request());
  // Caption 40 and picture 41 may be switched to the HS code by the run. Controls 59 and 60, the
  // country of origin, start hidden and are handed to goods_code_band by number.
  r.bands.push_back(band("STAT", 190, {
      text("Intrastat:", {1300, 0, 900, 0}).numbered(40),
      field(ART.STATISTIEKCODE, "@n_12b", {2250, 0, 1200, 0}).numbered(41),
      text("Gewicht:", {3500, 0, 800, 0}).numbered(42),
      expression([] {
        // Evaluated at printing time from the article buffer, and shows the article's own weight,
        // not that of the line. The picture pads on the left, so leading blanks are cut. If only
        // blanks remain, find_first_not_of gives npos, the erase empties the text and no lone "kg"
        // is printed.
        std::string t(clip(rt::format("@n-10`3b", ART.GEWICHT.value())));
        t.erase(0, t.find_first_not_of(' '));
        return t.empty() ? t : t + " kg";
      }, "", {4350, 0, 1000, 0}).numbered(43),
      text("Land van herkomst:", {5400, 0, 1300, 0}).numbered(59).hide(),
      field(LND.NAAM, "", {6750, 0, w - 6750, 0}).numbered(60).hide(),
  }).numbered(39).on_request());
  r.bands.push_back(band("SERIE", 190, {
      text("Serienummer:", {1300, 0, 1000, 0}).numbered(45),
      field(SER.NUMMER, "", {2350, 0, 2000, 0}).numbered(46),
      text("Garantie:", {4400, 0, 800, 0}).numbered(47),
      expression([] {
        // A guarantee of 0 prints nothing; 12 prints "12 mnd".
        return SER.VERKOOPGARANTIE.value() != 0 ? std::to_string(SER.VERKOOPGARANTIE.value()) + " mnd" : std::string();
      }, "", {5250, 0, 1000, 0}).numbered(48),
  }).numbered(44).on_request());
  r.bands.push_back(band("SHIPPING", 190, {
      text("Pakket:", {1300, 0, 800, 0}).numbered(50),
      field(ZND.TRACKINGID, "", {2150, 0, 2200, 0}).numbered(51),
      text("Track & Trace", {4400, 0, 1500, 0}).numbered(52).named("TRACKTRACEURL").coloured(0xC05000),
  }).numbered(49).on_request());
  r.footer = band("FOOTER", 700, {
      line(0, 40, w, 40).numbered(54),
      text("Handtekening voor ontvangst:", {0, 100, 2500, 0}).numbered(55),
      text("Naam:", {2700, 100, 1500, 0}).numbered(56),
      text("Datum:", {4400, 100, 1500, 0}).numbered(57),
      page_number("@n~Blad ~_9", {w - 1500, 450, 1500, 0}).numbered(58).right().size(8),
  }).numbered(53);
  return r;
}

// Rounded to 0.001, as the tokens hold volumes and weights.
Decimal thousandths(const Decimal& d) { return d.round(3); }

}  // namespace packing_slip_detail

// Example: 12 delivered with a content of 2.5 and a maximum of 333 gives 30 / 333 × 1000 = 90.09,
// so 90 points. Halves round away from zero. The test on the maximum comes first and also keeps
// the division from meeting a zero.
std::int32_t dangerous_goods_points(const rt::Decimal& delivered, const rt::Decimal& content, std::int16_t maximum) {
  if (maximum <= 0) return 0;
  const double points = delivered.to_double() * content.to_double() / static_cast<double>(maximum) * 1000.0;
  return static_cast<std::int32_t>(std::lround(points));
}

// The cast drops the fraction, so a part pack does not count: 25 delivered in packs of 10 gives 2,
// and -25 gives -2.
std::int32_t packs_of(const rt::Decimal& delivered, std::int32_t pack_size) {
  if (pack_size == 0) pack_size = 1;
  return static_cast<std::int32_t>(delivered.to_double() / static_cast<double>(pack_size));
}

// Works in stages: settings and file name, design and layout, addresses and order, the lines with
// their running totals, the shipments, and last the file or mail. VKP and REL must be filled
// beforehand. The run reuses the thread's other record buffers, among them REG, ART, ADR, VKO, AFL
// and ZND, so a caller should not count on what it left in those.
DocumentOutcome packing_slip_run(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview,
                                 std::string_view output_argument) {
  using namespace packing_slip_detail;
  const std::string output(clip(output_argument));
  // Empties the queue on every way out, the early returns included. Declared ahead of the report
  // and the job, it is destroyed after them, and the mail call in the last return has finished by
  // then.
  struct QueueEmptied {
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;

  const std::int16_t admin = GLO::ADMIN.load();
  // Any value but 0 turns the serial numbers on, whereas hidden lines are shown only for exactly
  // 1, so a setting of 2 works for the first and not for the second.
  const bool serials = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "PakbonSerienummers"), 0, 255) != 0;
  const bool unhide = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "UnhidePakbonRegels"), 0, 255) == 1;
  const bool delivery_date = rt::upper(clip(Ovlogic::GETBASISVAR(admin, "DatumPakbon"))) == "L";
  // The number of one relation, with 0 for none set; it decides below whose postal address gives
  // way to the delivery address.
  const std::int64_t one_off = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "EenmaligeDebiteur"), 0, 2147483647);
  const auto slip = static_cast<std::int32_t>(VKP.NUMMER.value());
  const auto relation = static_cast<std::int32_t>(VKP.RELATIE.value());

  const LayoutHead head = layout_head(layout, "Pakbon");
  DocumentFile file;
  // The file name is settled before anything is built, so a failure here is told and ends the run
  // with nothing printed.
  if (!output.empty()) {
    file = document_file(relation, head.document, slip, FileRule::Replace);
    if (!file) {
      slip_tell(file.message);
      return DocumentOutcome::Failed;
    }
  }
  BST::EXPORT = output.empty() ? std::string() : file.path.string();

  SlipValues v;
  report::Report r = slip_design(v);
  DocumentRun run;
  if (!head.font.empty()) r.font.family = head.font;
  // The run's own tokens start empty; the running volume is one of them, so that the slip in
  // the caller's buffer keeps the volume it has stored.
  for (const char* token : {"VKP:VOLUME", "MOD:COLLITOTAAL", "MOD:NKGTOTAAL", "MOD:BKGTOTAAL", "MOD:CBMTOTAAL",
                            "MOD:ADRTOTAAL", "MOD:ARTIKELCODEKLANT"})
    run.set(token, "");
  // Comes before the run sets any control itself. The mail subject below is then taken from the
  // title as the layout left it, and the switches for the copy mark and the HS code are applied on
  // top of the layout's changes.
  REPLACEREPORTCONTROLS(r, layout, 1, 60, run);

  VZW.clear();
  VZW.NUMMER = VKP.VERZENDWIJZE.value();
  // A failed read clears the buffer again, so the slip shows a blank shipping method and not the
  // bare key or an earlier record. The reads of RAY, ART and ADR below follow the same pattern.
  if (!document_read(Access::VERZENDWIJZE, VZW.NummerKey)) VZW.clear();
  // Has to precede the postal address, which may be a copy of it.
  v.delivery = Ovlogic::GETADRESLABEL(relation, "B", VKP.AFLEVERADRES.value(), "0");
  v.postal = one_off != 0 && one_off == relation ? v.delivery : Ovlogic::GETADRESLABEL(relation, "P", 0, "0");
  r.control(3).hidden = copy == 0;
  SMTP::SUBJECT = rt::fit_string(std::string(clip(r.control(2).text)) + " " + std::to_string(slip), 40);
  run.set("MOD:LEVERWEEK", Ovlogic::GETDAGVANDEWEEK(VKP.DATUM));
  if (VKP.AFLEVERADRES.value() != 0) {
    AFL.clear();
    AFL.RELATIE = relation;
    AFL.NUMMER = VKP.AFLEVERADRES.value();
    if (document_read(Access::AFLEVERADRES, AFL.RelatieKey)) {
      // A filled phone or fax number of the delivery address takes the place of the relation's in
      // REL's buffer; a blank one leaves the relation's standing.
      if (!clip(AFL.TELEFOON.get_text()).empty()) REL.TELEFOON = AFL.TELEFOON.get_text();
      if (!clip(AFL.TELEFAX.get_text()).empty()) REL.TELEFAX = AFL.TELEFAX.get_text();
    }
  }
  GRP.clear();
  GRP.NUMMER = REL.GROEP.value();
  // The tests run in this order so that the group's flag counts only after its record was really
  // read. The result also goes to goods_code_band for every line.
  const bool group_intrastat = REL.GROEP.value() != 0 && document_read(Access::GROEP, GRP.NummerKey) && GRP.INTRASTAT.value() != 0;
  v.date = slip_date_text(delivery_date ? VKP.LEVERDATUM : VKP.DATUM);
  // Either the general code "H" or the relation's group switches the goods code to an HS code,
  // with a picture of 10 positions in place of 12.
  if (clip(GLO::INTRASTATCODE.get()) == "H" || group_intrastat) {
    r.control(40).text = "HS-code:";
    r.control(41).picture = "@n_10b";
  }
  r.info = {.title = "Pakbon",
            .subject = "Pakbon " + std::to_string(slip),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  // The slip's order: that of its first line, with its territory.
  const rt::OpenGuard lines(Access::REGEL, {.report = true, .keep_position = true});
  // Neither walk over the lines can be made without this table. Giving up here still leaves an
  // earlier file of the same name in place, as that is removed further down.
  if (!lines) return DocumentOutcome::Failed;
  REG.clear();
  REG.VERKOOPPAKBON = slip;
  Access::REGEL->set_from(REG.PakbonKey);
  // The key runs on into the next slip's lines, so the number has to be compared after each read.
  // A hidden line counts here too: the order is taken from the first line whether or not it will
  // be printed.
  if (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPPAKBON.value() == slip) {
    VKO.clear();
    VKO.NUMMER = REG.VERKOOPORDER.value();
    if (document_read(Access::VERKOOPORDER, VKO.NummerKey)) {
      RAY.clear();
      RAY.CODE = VKO.RAYON.get_text();
      if (!document_read(Access::RAYON, RAY.CodeKey)) RAY.clear();
    } else {
      VKO.clear();
    }
  }

  if (!output.empty()) {
    // An earlier file of this name goes first: a slip printed again replaces it.
    std::error_code ec;
    // The error code form does not throw, and a file that was not there is no error; the result is
    // left unused.
    fs::remove(file.path, ec);
  }
  const DocumentTarget target = output.empty() ? DocumentTarget::paper(skip_preview != 0) : DocumentTarget::pdf(file.path);
  report::PrintJob job(r, target.output());
  if (!job.open()) return target.finish(job, slip_title);
  DocumentProgress progress("Pakbon afdrukken");

  // Totals add up the rounded figures of the lines, so they agree with what the lines themselves
  // show.
  Decimal volume, cbm_total, bkg_total, nkg_total;
  std::int64_t packs_total = 0, points_total = 0;
  REG.clear();
  REG.VERKOOPPAKBON = slip;
  // Positions anew because the look at the first line above has already moved past it.
  Access::REGEL->set_from(REG.PakbonKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPPAKBON.value() == slip) {
    if (progress.cancelled()) {
      job.cancel();
      return DocumentOutcome::Cancelled;
    }
    // Skipped before any sum, so a hidden line adds nothing to the volume, weight, packs or
    // points.
    if (!unhide && REG.VERBERGEN.value() != 0) continue;
    ART.clear();
    ART.CODE = REG.ARTIKEL.get_text();
    if (!document_read(Access::ARTIKEL, ART.CodeKey)) ART.clear();
    ADR.clear();
    ADR.CODE = ART.ADRCODE.value();
    // Without a code or a record the cleared buffer leaves a maximum of 0, which below means no
    // points and a blank text.
    if (ART.ADRCODE.value() == 0 || !document_read(Access::ADRCODE, ADR.CodeKey)) ADR.clear();
    const Decimal delivered = REG.GELEVERD.value();
    // Bound to control 21 in the header, so the order number there follows the line at hand, and a
    // line without an order blanks it.
    v.order = REG.VERKOOPORDER.value() != 0 ? std::to_string(REG.VERKOOPORDER.value()) : std::string();
    v.ordered = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value()), 11);
    v.backorder = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.BACKORDER.value()), 11);
    v.delivered = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(delivered), 11);

    // Taken before ART.VOLUME is overwritten with the volume of the whole line; the cbm figure
    // below still needs the volume per unit. The article is read afresh for each line, so the
    // changed value does not carry over.
    const Decimal per_unit_volume = ART.VOLUME.value();
    const Decimal line_volume = thousandths(delivered * per_unit_volume);
    ART.VOLUME = line_volume;
    volume = volume + line_volume;
    run.set("VKP:VOLUME", figure_text(volume));
    const Decimal cbm = thousandths(delivered * per_unit_volume);
    cbm_total = cbm_total + cbm;
    run.set("MOD:CBM", figure_text(cbm));
    run.set("MOD:CBMTOTAAL", figure_text(cbm_total));
    // Corrected in the buffer as well, so that a pack size read from ART agrees with the number of
    // packs computed here.
    if (ART.EENHEIDVERPAKKING.value() == 0) ART.EENHEIDVERPAKKING = 1;
    const std::int32_t packs = packs_of(delivered, static_cast<std::int32_t>(ART.EENHEIDVERPAKKING.value()));
    packs_total += packs;
    run.set("MOD:COLLI", std::to_string(packs));
    run.set("MOD:COLLITOTAAL", std::to_string(packs_total));
    const Decimal bkg = thousandths(delivered * ART.GEWICHT.value());
    // The same weight at two decimals: 1.2 delivered at 0.457 gives 0.5484, so 0.548 for MOD:BKG
    // and 0.55 for MOD:NKG.
    const Decimal nkg = bkg.round(2);
    bkg_total = bkg_total + bkg;
    nkg_total = nkg_total + nkg;
    run.set("MOD:BKG", figure_text(bkg));
    run.set("MOD:BKGTOTAAL", figure_text(bkg_total));
    run.set("MOD:NKG", figure_text(nkg));
    run.set("MOD:NKGTOTAAL", figure_text(nkg_total));
    run.set("MOD:ARTIKELCODEKLANT", REL.ARTIKELCODEKLANTTONEN.value() != 0
                                        ? Ovlogic::GETARTIKELRELATIE(relation, clip(REG.ARTIKEL.get_text()))
                                        : std::string());
    const std::int16_t maximum = ADR.MAXIMUM.value();
    std::string points_text;
    // A maximum of -1 prints the word and adds no points, and 0 leaves the text blank. The total
    // is set in each case, so its token is filled from the first printed line on.
    if (maximum == -1) {
      points_text = std::string(8, ' ') + "ADR";
    } else if (maximum != 0) {
      const std::int32_t points = dangerous_goods_points(delivered, ART.ADRINHOUD.value(), maximum);
      points_total += points;
      points_text = std::to_string(points);
    }
    run.set("MOD:ADRPUNTEN", points_text);
    run.set("MOD:ADRTOTAAL", std::to_string(points_total));

    // Set for every line, since the flag would otherwise keep the state of the line before. The
    // tokens and bound texts above must also be in place before DETAIL is printed.
    r.control(36).hidden = clip(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty();
    job.print("DETAIL");
    if (ART.ADRCODE.value() != 0 && !clip(ADR.INFO.get_text()).empty()) job.print("ADR");
    goods_code_band(job, r, group_intrastat, "STAT", 59, 60);
    if (serials) serial_number_bands(job, "SERIE");
  }

  // One band per carrier shipment, its text a link to the shipment's tracking page: only a web
  // address, never anything else a reader's PDF program would open.
  {
    const rt::OpenGuard use(Access::ZENDING, {.report = true, .keep_position = true});
    // If the shipments cannot be opened the slip goes out without these bands.
    if (use) {
      report::Control& link = r.control(52);
      ZND.clear();
      ZND.PAKBON = slip;
      Access::ZENDING->set_from(ZND.PakbonKey);
      while (Access::ZENDING->try_next() == Status::Ok && ZND.PAKBON.value() == slip) {
        const std::string url(clip(ZND.TRACKINGURL.get_text()));
        // Lowered only for the comparison, so a scheme in capitals passes too; the link keeps the
        // address as it was stored.
        const std::string lower = rt::lower(url);
        const bool web = lower.starts_with("https://") || lower.starts_with("http://");
        link.link = web ? url : std::string();
        // Without a web address only the caption disappears; the band is still printed with its
        // tracking number.
        link.hidden = !web;
        job.print("SHIPPING");
      }
      // Puts the control back as designed, so that the last shipment's address does not stay on
      // it.
      link.link.clear();
      link.hidden = false;
    }
  }

  // Closed here and not left to the destructor, which would run only after the finishing and the
  // mailing.
  progress.close();
  const DocumentOutcome printed = target.finish(job, slip_title);
  // Only a saved file goes on to the mail. A paper slip, a failure or a cancelled job returns its
  // own outcome, and for a mailed slip the outcome of the mail is the one returned.
  if (printed != DocumentOutcome::Saved) return printed;
  if (rt::upper(output) == "PDF") return DocumentOutcome::Saved;
  return send_document_mail(file.path, {.recipient = output, .body_setting = "DocPakbon", .extra = {}, .terms = 0,
                                        .flyer = GLO::FLYERPAKBON.load()});
}

}  // namespace ovprint

// Clears both globals, runs the slip and reports through GLOBALRESPONSE: 1 when went_out accepts
// the outcome, otherwise 2. The response is written after the run, so the caller finds this result
// whatever the steps in between left there.
void ReportPakbon(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview, std::string_view output) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const ovprint::DocumentOutcome outcome = ovprint::packing_slip_run(layout, copy, skip_preview, output);
  GLOBALRESPONSE = ovprint::went_out(outcome) ? 1 : 2;
}
