/*
 * Prints a pick list for the sales order held in the VKO buffer, upright or landscape. Both entry
 * points turn their flags into one set of choices for a shared routine, which reads the
 * workstation's settings and describes the run to ovlogic's table report as a set of callbacks.
 * These fill the heading values, refill one line record from the table buffers per row, print that
 * row and close the list. The layout binds its controls to those same two records, so both must
 * stay alive at the same addresses until the run ends.
 */
#include "ovprint/paklijst.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "runtime/core/messages.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/table_report.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace {

namespace report = rt::report;
using report::mm;
using rt::Decimal;
using rt::data::Status;

// The values of the line being printed, taken from the buffers.
struct Regel {
  std::string artikel, omschrijving, eenheid, uitgebreid;
  // Quantities are kept as finished text because the controls bind to strings. The weight is
  // worked out from the buffers, not from these.
  std::string besteld, backorder, leveren;
  std::string info, prijseenheid, datum, ean_tekst;
  // Read for both layouts, but only the landscape one acts on it, by printing the line in grey.
  bool verbergen = false;
  std::string afbeelding;  // the picture's file, found; empty none
};

// The workstation's settings of the list (appset.ini).
struct Instellingen {
  char info = 'M';   // "E" EAN, "O" OEM, "G" weight, else the location
  std::string marker;  // before a component line's article
  bool lijnen = false;
};

// Without a preferences file no key is looked up and each one reads as empty, which gives the
// location column and no marker. Keys are read with their trailing blanks cut off.
Instellingen lees_instellingen(bool liggend) {
  Instellingen i;
  const std::string file = CON::VOORKEUREN.get();
  std::optional<rt::IniFile> ini;
  if (!file.empty()) ini.emplace(std::filesystem::path(file));
  const auto lees = [&ini](std::string_view key) {
    if (!ini) return std::string();
    const std::string v = ovlogic::read_appset(*ini, key, {});
    return std::string(rt::rtrim(v));
  };
  const std::string info = rt::upper(lees("PaklijstInfo"));
  // Only the first letter counts, in either case, so "gewicht" selects 'G'. An unknown letter is
  // kept as it is and ends up in the default branches, which show the location.
  i.info = info.empty() ? 'M' : info.front();
  // The landscape list has no weight mode. Turning 'G' into 'M' here also keeps the weight total
  // from being added up and printed there, since both steps test this same letter.
  if (liggend && i.info == 'G') i.info = 'M';
  i.marker = lees("ProductRegelMarker");
  // The marker is one character at most. A setting of " *" is cut to a single blank and then
  // cleared by the next test, so a blank never counts as a marker.
  if (i.marker.size() > 1) i.marker.resize(1);
  if (i.marker == " ") i.marker.clear();
  i.lijnen = !liggend && ovlogic::setting_integer(lees("PaklijstLijnen"), 0, 255) != 0;
  return i;
}

// Everything defaults to false, so an entry point names just the choices it offers; the landscape
// one leaves out the two that have no parameter there.
struct Keuzes {
  bool op_locatie = false;  // "L"
  bool alleen_leveren = false;
  bool zonder_uitgebreid = false;
  bool liggend = false;
  bool zonder_voorbeeld = false;
  bool afbeeldingen = false;
};

// What the header shows of the order, taken when the list starts.
struct Kop {
  std::string identificatie, adres, order, klant, rayon, referentie, opmerking, dag, verzendwijze;
  std::string totaal;  // "Totaal gewicht:" of the portrait list in weight mode
  // Dates and times stay numbers and get their form from the pictures in opmaak. A zero delivery
  // date means there is none, and the weekday then stays empty.
  rt::DateNum datum = 0, leverdatum = 0, vandaag = 0;
  rt::TimeNum tijd = 0;
};

// The picture's box at the left of a line, 20 mm square with its margin.
const int afbeelding_breedte = report::mm(20);

// Builds the page once; the values come later. The controls hold bindings to the fields of kop and
// regel, so whatever the callbacks put in those fields before a band prints is what appears on
// paper. Both objects must outlive the report returned here.
report::Report opmaak(const Keuzes& k, const Instellingen& inst, Kop& kop, Regel& regel) {
  using namespace report;
  using rt::ui::bind;
  Report r;
  r.page.landscape = k.liggend;
  r.info = DocumentInfo{.title = "Magazijnpaklijst", .subject = "Magazijnpaklijst", .author = GLO::USERNAME.get(),
                        .keywords = {}, .creator = std::string(CON::APPLICATIE),
                        .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  const int adres_x = width - mm(70);
  // A caption's line as high as the printed font's line spacing needs, so none runs into the next.
  constexpr int label = 1300, regel_h = 220;
  const int waarde_x = label;
  std::vector<Control> header = {
      text("Magazijnpaklijst", {0, 0, 4000, 0}).named("?Titel").size(14).bold(),
      value(bind(kop.identificatie), "", {0, 320, 5000, 0}).named("?BASISID").size(9),
      value(bind(kop.vandaag), "@d6-", {adres_x - 2600, 0, 1200, 0}).named("?DATUM").size(9),
      value(bind(kop.tijd), "@t1", {adres_x - 1300, 0, 1000, 0}).named("?TIJD").size(9),
      page_number("@n~blad: ~_9", {adres_x - 2600, 220, 1500, 0}).named("?Blad").size(9),
      value(bind(kop.adres), "", {adres_x, 0, mm(70), mm(28)}).named("?ADRESLABEL").wrapping(),
  };
  const std::pair<const char*, std::shared_ptr<rt::ui::Binding>> velden[] = {
      {"Order:", bind(kop.order)},          {"Datum:", bind(kop.datum)},
      {"Klant:", bind(kop.klant)},          {"Rayon/verkoper:", bind(kop.rayon)},
      {"Referentie:", bind(kop.referentie)}, {"Opmerking:", bind(kop.opmerking)},
      {"Leverdatum:", bind(kop.leverdatum)}, {"Verzendwijze:", bind(kop.verzendwijze)},
  };
  int y = 620;
  for (const auto& [titel, waarde] : velden) {
    header.push_back(text(titel, {0, y, label, 0}));
    // The captions are plain character pointers; wrapping them in a string_view compares their
    // text instead of their addresses. The two captions found here get a date picture, and the
    // delivery date also gets its weekday on the same row.
    const bool datum = std::string_view(titel) == "Datum:" || std::string_view(titel) == "Leverdatum:";
    header.push_back(value(waarde, datum ? "@d6-b" : "", {waarde_x, y, 3000, 0}));
    if (std::string_view(titel) == "Leverdatum:")
      header.push_back(value(bind(kop.dag), "", {waarde_x + 1000, y, 1500, 0}).named("?DAGVANDEWEEK"));
    y += regel_h;
  }

  // The columns, left to right; the figures right-aligned.
  struct Kolom {
    const char* titel;
    // Serves twice: as the string the column's control is bound to, and as the column's identity
    // in the loop below, which recognises a column by comparing this pointer with a field of
    // regel.
    std::string* waarde;
    int breedte;
    bool rechts;
    const char* naam;
  };
  const int liggend_extra = k.liggend ? mm(18 + 22) : 0;
  // The article's picture stands at the left of its line, the columns beside it.
  const int links = k.afbeeldingen ? afbeelding_breedte : 0;
  // The description takes what the fixed columns leave: 28 for the article, three figures of 18,
  // 10 for the unit, 26 for the information and 6 for the tick box, 124 mm together. A body of 190
  // mm leaves it 66 mm, or 46 mm with pictures. Landscape gives up another 40 mm for its two extra
  // columns. A column added or widened below must be taken off here too, or the line runs past the
  // body.
  const int omschrijving = width - mm(28 + 18 * 3 + 10 + 26 + 6) - liggend_extra - links;
  // The information column's heading follows the workstation's choice.
  const char* info_kop = inst.info == 'E' ? "EAN" : inst.info == 'O' ? "OEM" : inst.info == 'G' ? "     Gewicht" : "Locatie";
  std::vector<Kolom> kolommen = {
      {"Artikel", &regel.artikel, mm(28), false, "?LOC:ARTIKEL"},
      {"Omschrijving", &regel.omschrijving, omschrijving, false, "?REG:OMSCHRIJVING"},
      {"Besteld", &regel.besteld, mm(18), true, "?LOC:BESTELD"},
      {"Backorder", &regel.backorder, mm(18), true, "?LOC:BACKORDER"},
      {"Leveren", &regel.leveren, mm(18), true, "?LOC:GELEVERD"},
      {"", &regel.eenheid, mm(10), false, "?REG:EENHEID"},
  };
  if (k.liggend) kolommen.push_back({"", &regel.prijseenheid, mm(18), true, "?LOC:PRIJSEENHEID"});
  kolommen.push_back({info_kop, &regel.info, mm(26), false, "?LOC:INFO"});
  if (k.liggend) kolommen.push_back({"Afw.lev.dat.", &regel.datum, mm(22), false, "?DATUMWEEK"});
  // Eight field rows of 220 starting at 620 leave y at 2380, so the grey bar starts at 2480, the
  // titles stand at 2520 and the header band becomes 2800 high. Another field row moves all of
  // these along.
  const int kop_y = y + 100;
  header.push_back(box({0, kop_y, width, 260}).filled(0xE0E0E0));
  std::vector<Control> detail;
  int x = links, omschrijving_x = 0;
  for (const Kolom& c : kolommen) {
    const Rect cel{x + inset, 0, c.breedte - 2 * inset, 0};
    // Remembered for the extended description, which gets a band of its own and has to start under
    // this column, also when pictures push the columns to the right.
    if (c.waarde == &regel.omschrijving) omschrijving_x = cel.x;
    Control kop_tekst = text(c.titel, {cel.x, kop_y + 40, cel.width, 0}).bold();
    if (std::string_view(c.naam) == "?LOC:INFO") kop_tekst.named("?LOCATIE:PROMPT");
    Control waarde = value(bind(*c.waarde), "", cel).named(c.naam);
    if (c.rechts) {
      kop_tekst.right();
      waarde.right();
    }
    // Only what is to be delivered now: the ordered and back-order columns go.
    if (k.alleen_leveren && (c.waarde == &regel.besteld || c.waarde == &regel.backorder)) {
      // The controls are hidden, not left out, and x still moves on by their width, so the other
      // columns stay where they are in both kinds of list.
      kop_tekst.hide();
      waarde.hide();
    }
    header.push_back(std::move(kop_tekst));
    detail.push_back(std::move(waarde));
    x += c.breedte;
  }
  detail.push_back(box({x + inset, 20, mm(2), mm(2)}).named("?CHECKBOX"));
  r.header = band("HEADER", kop_y + 320, std::move(header));
  if (!k.liggend) detail.push_back(value(bind(regel.ean_tekst), "@s13", {0, 0, mm(28), 0}).named("LOC:EAN").hide());
  detail.push_back(image("", {0, 20, afbeelding_breedte - mm(2), afbeelding_breedte - mm(2)}).named("?AFBEELDING").hide());
  r.bands.push_back(band("DETAIL", k.afbeeldingen ? afbeelding_breedte + 20 : 200, std::move(detail)));
  // The extended description under the line's own, where it has one and it is wanted.
  Band uitgebreid = band("UITGEBREID", 200, {
      value(bind(regel.uitgebreid), "", {omschrijving_x, 0, width - omschrijving_x - mm(30), 0})
          .named("?REG:OMSCHRIJVINGUITGEBREID")
          .size(8)
          .wrapping(),
  });
  const bool met_uitgebreid = !k.zonder_uitgebreid;
  // The condition is tested while printing, so it takes regel by reference to see the current
  // line. The flag is copied, because a local of this function would be gone by then.
  uitgebreid.only_when([&regel, met_uitgebreid] { return met_uitgebreid && !regel.uitgebreid.empty(); });
  r.bands.push_back(std::move(uitgebreid));
  // Printed by the run: the separator under a line, the weight total, and the empty band at the
  // end that shows the sign-off fields in the last page's footer.
  r.bands.push_back(band("LIJN", 60, {line(0, 30, width, 0).named("?LIJN")}).on_request());
  r.bands.push_back(band("TOTAAL", 260, {
      text("Totaal gewicht:", {width - mm(70), 40, mm(35), 0}).bold(),
      value(bind(kop.totaal), "", {width - mm(35), 40, mm(35), 0}).named("LOC:GEWICHTTOTAAL").right().bold(),
  }).on_request());
  r.bands.push_back(band("DUMMY", 0, {}).on_request());
  // The sign-off fields, hidden until the last line has printed.
  const int veld = (width - mm(30)) / 4;
  std::vector<Control> voet;
  const char* velden_voet[] = {"Behandeld door", "Gecontroleerd door", "Aantal colli", "Gewicht (kg)"};
  for (int i = 0; i < 4; ++i) {
    const int vx = i * veld;
    // Boxes take the even numbers 90 to 96 and their captions the odd ones 91 to 97, which leaves
    // 98 for the check.
    voet.push_back(box({vx, 0, veld - mm(2), mm(14)}).numbered(90 + i * 2).hide());
    voet.push_back(text(velden_voet[i], {vx + 60, 40, veld - mm(4), 0}).size(8).numbered(91 + i * 2).hide());
  }
  voet.push_back(check("Verzendklaar", nullptr, {4 * veld, mm(5), mm(28), 0}).numbered(98).hide());
  r.footer = band("FOOTER", mm(16), std::move(voet));
  return r;
}

// A weight with three decimals and a decimal comma, " KG" after it.
std::string kilo(const Decimal& kg) {
  // The picture pads the figure on the left to a fixed width; those blanks are removed so that the
  // text can stand in a left-aligned column.
  std::string t = rt::format("@n-15`3", kg);
  t.erase(0, t.find_first_not_of(' '));
  return t + " KG";
}

// The callbacks below refer to locals of this function, so they are valid only while
// run_report_outcome is running. VKO must hold the order on entry; nothing here fetches it.
std::uint8_t paklijst(const Keuzes& k) {
  const Instellingen inst = lees_instellingen(k.liggend);
  const std::string weernummer = Ovlogic::GETBASISVAR(GLO::ADMIN, "WeernummerTonen");
  const bool weeknummer = k.liggend && rt::rtrim(weernummer) == "1";
  // Taken once and copied into arrange, so the range stays on this order even if the VKO buffer
  // changes later.
  const std::int32_t order = VKO.NUMMER.value();
  Kop kop;
  Regel regel;
  Decimal totaal;

  ovlogic::TableReport t;
  t.procedure = k.liggend ? "ReportPaklijstLandscape" : "ReportPaklijst";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "paklijst";
  t.caption = "Afdrukken";
  t.title = "Magazijnpaklijst";
  t.order = &REG.OrderKey;
  // Clearing REG would wipe the order number too, so it is set after the clear and before
  // range(1), which holds the view to that leading field of the key. The filter keeps lines whose
  // packing slip number is still 0. The two joins supply the stock place and the article's own
  // data that on_row reads.
  t.arrange = [order](rt::View& view) {
    view.join(*Access::VOORRAAD, VRD.ArtikelKey, {"ARTIKEL", "MAGAZIJN"});
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
    view.order(&REG.OrderKey);
    REG.clear();
    REG.VERKOOPORDER = order;
    view.range(1);
    view.filter(0, "VERKOOPPAKBON", rt::data::Condition::Op::Eq, std::int64_t{0});
  };
  // By warehouse and stock place, lines of one place in their line order.
  if (k.op_locatie) {
    // The key is text: the warehouse number first, then the location as written. Places therefore
    // sort by character, with "A10" before "A2".
    t.sort_key = [] {
      return ovlogic::number_key(REG.MAGAZIJN.value()) +
             std::string(VRD.LOCATIE.get_text());
    };
    // on_row reads VRD and ART as well as REG, so the sorted rows need these two joined tables
    // along with the order line.
    t.kept = {Access::VOORRAAD, Access::ARTIKEL};
  }
  // Only what is to be delivered now.
  if (k.alleen_leveren) t.filter = [] { return !REG.GELEVERD.value().is_zero(); };
  // An empty list ends in a notice and not in the Stopped outcome, so the caller gets 1 for it,
  // just as for a printed list.
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.preview = !k.zonder_voorbeeld;
  t.page = [&] { return opmaak(k, inst, kop, regel); };
  t.opened = [&kop] {
    kop.identificatie = Ovlogic::GETBASISID(GLO::BOEKJAAR.load());
    kop.vandaag = rt::today();
    kop.tijd = rt::clock_time();
    kop.adres = Ovlogic::GETADRESLABEL(VKO.RELATIE.value(), "B", VKO.AFLEVERADRES.value(), "0");
    kop.order = std::to_string(VKO.NUMMER.value());
    // Customer number 0 prints as an empty field and not as "0".
    kop.klant = VKO.RELATIE.value() != 0 ? std::to_string(VKO.RELATIE.value()) : std::string();
    kop.referentie = std::string(VKO.REFERENTIE.get_text());
    kop.opmerking = std::string(VKO.OPMERKING.get_text());
    kop.datum = VKO.DATUM;
    kop.leverdatum = VKO.LEVERDATUM;
    if (kop.leverdatum != 0) kop.dag = Ovlogic::GETDAGVANDEWEEK(kop.leverdatum);
    kop.rayon = std::string(rt::rtrim(RAY.NAAM.get_text()));
    kop.verzendwijze = std::string(rt::rtrim(VZW.OMSCHRIJVING.get_text()));
  };
  t.on_row = [&] {
    // Starting from an empty record matters because price unit, date and picture are filled only
    // under conditions; otherwise they would carry over from the line before. Assigning into the
    // same object keeps the addresses the controls are bound to.
    regel = Regel{};
    regel.artikel = std::string(REG.ARTIKEL.get_text());
    regel.omschrijving = std::string(REG.OMSCHRIJVING.get_text());
    regel.eenheid = std::string(REG.EENHEID.get_text());
    regel.uitgebreid = std::string(REG.OMSCHRIJVINGUITGEBREID.get_text());
    regel.besteld = Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value());
    regel.backorder = Ovlogic::DECIMAALNAARSTRING(REG.BACKORDER.value());
    regel.leveren = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
    regel.verbergen = REG.VERBERGEN.value() != 0;
    switch (inst.info) {
      case 'E': {
        // A 13-digit number fits exactly in a double, so the step through long long loses nothing.
        // Zero means no code and leaves the column empty.
        const double ean = ART.EAN.get_real();
        regel.info = ean != 0 ? rt::format("@n_14b", Decimal(static_cast<long long>(ean))) : std::string();
        break;
      }
      case 'O': regel.info = std::string(rt::rtrim(ART.OEM.get_text())); break;
      case 'G': {
        // Each line is rounded before it is added, so the total equals the sum of the weights on
        // paper. Two lines of 0.0336 print as 0,034 each and total 0,068, where adding first would
        // give 0,067. The sum grows here, so this must run once for each printed line.
        const Decimal gewicht = (ART.GEWICHT.value() * REG.GELEVERD.value()).round(3);
        totaal = totaal + gewicht;
        regel.info = gewicht.is_zero() ? std::string() : kilo(gewicht);
        break;
      }
      default: regel.info = std::string(VRD.LOCATIE.get_text());
    }
    regel.info.erase(0, regel.info.find_first_not_of(' '));
    // A component line (3.01) under its product line carries the marker.
    const Decimal nummer = REG.VERKOOPORDERREGEL.value();
    // 3.00 equals its own truncation and keeps its bare article; 3.01 does not, so with marker "*"
    // article "AB12" prints as "*AB12".
    if (nummer != nummer.truncate(0) && !inst.marker.empty()) regel.artikel = inst.marker + regel.artikel;
    if (k.liggend) {
      const Decimal eenheidprijs = REG.EENHEIDPRIJS.value();
      // The price unit is shown only where it tells something: with a multiplication set and a
      // unit other than 1.
      if (REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0 && eenheidprijs != Decimal(1))
        regel.prijseenheid = Ovlogic::DECIMAALNAARSTRING(eenheidprijs);
      const auto leverdatum = static_cast<rt::DateNum>(REG.LEVERDATUM);
      if (leverdatum != 0)
        regel.datum = weeknummer ? Ovlogic::GETDAGVANDEWEEK(leverdatum) : rt::format_date("@d6-b", leverdatum);
    }
    if (k.afbeeldingen) regel.afbeelding = std::string(rt::rtrim(ART.AFBEELDING1.get_text()));
  };
  t.print_row = [&](report::Report& r, report::PrintJob& job) {
    // The controls belong to the report and keep their state from row to row, so each property
    // changed here must be set again for every line, and before job.row() prints them.
    report::Band& detail = r.band("DETAIL");
    for (report::Control& c : detail.controls) {
      // A hidden line in grey, the next in the usual colour again.
      if (k.liggend && c.kind == report::ControlKind::Text) c.colour = regel.verbergen ? report::Colour{0x808080} : report::black;
      if (c.name == "?AFBEELDING") {
        if (k.afbeeldingen) Ovlogic::TOONIMAGE(GLO::MAPAFBEELDING.get(), regel.afbeelding, c, 20, 20);
        else c.hidden = true;
      }
    }
    job.row();
    if (inst.lijnen) job.print("LIJN");
  };
  t.closing = [&](report::Report& r, report::PrintJob& job) {
    if (inst.info == 'G') {
      // The total's control is bound to this field, so it has to be filled before TOTAAL is
      // printed.
      kop.totaal = kilo(totaal);
      job.print("LIJN");
      job.print("TOTAAL");
    }
    // The sign-off fields in the footer of the last page only.
    for (report::Control& c : r.footer.controls) c.hidden = false;
    job.print("DUMMY");
  };
  // Nothing to pick counts as done: the notice has told it.
  return ovlogic::run_report_outcome(t, "P", Ovprint::settings()) == ovlogic::RunOutcome::Stopped ? 0 : 1;
}

}  // namespace

}  // namespace ovprint

std::uint8_t ReportPaklijst(std::uint8_t skip_preview, std::string_view order, std::uint8_t deliver_only,
                            std::uint8_t skip_extended, std::uint8_t pictures, std::string_view) {
  // The order letter may be in either case but must be exactly "L"; any other text, an empty one
  // included, gives line order.
  return ovprint::paklijst({.op_locatie = rt::upper(order) == "L",
                            .alleen_leveren = deliver_only != 0,
                            .zonder_uitgebreid = skip_extended != 0,
                            .liggend = false,
                            .zonder_voorbeeld = skip_preview != 0,
                            .afbeeldingen = pictures != 0});
}

std::uint8_t ReportPaklijstLandscape(std::uint8_t skip_preview, std::string_view order, std::uint8_t pictures) {
  return ovprint::paklijst({.op_locatie = rt::upper(order) == "L", .liggend = true,
                            .zonder_voorbeeld = skip_preview != 0, .afbeeldingen = pictures != 0});
}
