#include "ovprint/paklijst.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/report_texts.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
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

struct Regel {
  std::string artikel, omschrijving, eenheid, locatie, uitgebreid;
  std::string besteld, backorder, leveren;
  bool te_leveren = false;
  int magazijn = 0;
};

struct Keuzes {
  bool op_locatie = false;  // "L"
  bool alleen_leveren = false;
  bool zonder_uitgebreid = false;
  bool liggend = false;
  bool zonder_voorbeeld = false;
};

// The order's lines that no packing slip holds yet, each with its stock location, in line
// order; by warehouse and location where asked (lines of one place keep their line order).
bool lees_regels(std::int32_t order, bool op_locatie, std::vector<Regel>& regels) {
  rt::View view(*Access::REGEL);
  view.join(*Access::VOORRAAD, VRD.ArtikelKey, {"ARTIKEL", "MAGAZIJN"});
  view.order(&REG.OrderKey);
  REG.clear();
  REG.VERKOOPORDER = order;
  view.range(1);
  view.filter(0, "VERKOOPPAKBON", rt::data::Condition::Op::Eq, std::int64_t{0});
  if (view.open() != Status::Ok) return false;
  constexpr int page = 200;
  Status st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const REGEL&>(view.row(i));
      const auto& v = static_cast<const VOORRAAD&>(view.joined(1, i));
      regels.push_back(Regel{.artikel = std::string(r.ARTIKEL.get_text()),
                             .omschrijving = std::string(r.OMSCHRIJVING.get_text()),
                             .eenheid = std::string(r.EENHEID.get_text()),
                             .locatie = std::string(v.LOCATIE.get_text()),
                             .uitgebreid = std::string(r.OMSCHRIJVINGUITGEBREID.get_text()),
                             .besteld = Ovlogic::DECIMAALNAARSTRING(r.BESTELD.value()),
                             .backorder = Ovlogic::DECIMAALNAARSTRING(r.BACKORDER.value()),
                             .leveren = Ovlogic::DECIMAALNAARSTRING(r.GELEVERD.value()),
                             .te_leveren = !r.GELEVERD.value().is_zero(),
                             .magazijn = static_cast<int>(r.MAGAZIJN.value())});
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  if (op_locatie)
    std::stable_sort(regels.begin(), regels.end(), [](const Regel& a, const Regel& b) {
      if (a.magazijn != b.magazijn) return a.magazijn < b.magazijn;
      return rt::collate_nocase(a.locatie, b.locatie) < 0;
    });
  return st == Status::Ok;
}

// What the header shows of the order, taken when the list starts.
struct Kop {
  std::string identificatie, adres, order, klant, referentie, opmerking, dag;
  rt::DateNum datum = 0, leverdatum = 0, vandaag = 0;
  rt::TimeNum tijd = 0;
};

report::Report opmaak(const Keuzes& k, Kop& kop, Regel& regel) {
  using namespace report;
  using rt::ui::bind;
  Report r;
  r.page.landscape = k.liggend;
  r.info = DocumentInfo{.title = "Magazijnpaklijst", .subject = "Magazijnpaklijst", .author = GLO::USERNAME.get(),
                        .keywords = {}, .creator = std::string(CON::APPLICATIE),
                        .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  const int adres_x = width - mm(70);
  constexpr int label = 1300, regel_h = 200;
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
      {"Order:", bind(kop.order)},         {"Datum:", bind(kop.datum)},
      {"Klant:", bind(kop.klant)},         {"Referentie:", bind(kop.referentie)},
      {"Opmerking:", bind(kop.opmerking)}, {"Leverdatum:", bind(kop.leverdatum)},
  };
  int y = 700;
  for (const auto& [titel, waarde] : velden) {
    header.push_back(text(titel, {0, y, label, 0}));
    const bool datum = std::string_view(titel) == "Datum:" || std::string_view(titel) == "Leverdatum:";
    header.push_back(value(waarde, datum ? "@d6-b" : "", {waarde_x, y, 3000, 0}));
    y += regel_h;
  }
  header.push_back(value(bind(kop.dag), "", {waarde_x + 1000, y - regel_h, 1500, 0}).named("?DAGVANDEWEEK"));

  // The columns, left to right; the figures right-aligned.
  struct Kolom {
    const char* titel;
    std::string* waarde;
    int breedte;
    bool rechts;
    const char* naam;
  };
  const int omschrijving = width - mm(28 + 18 * 3 + 10 + 26 + 6);
  const Kolom kolommen[] = {
      {"Artikel", &regel.artikel, mm(28), false, "?REG:ARTIKEL"},
      {"Omschrijving", &regel.omschrijving, omschrijving, false, "?REG:OMSCHRIJVING"},
      {"Besteld", &regel.besteld, mm(18), true, "?LOC:BESTELD"},
      {"Backorder", &regel.backorder, mm(18), true, "?LOC:BACKORDER"},
      {"Leveren", &regel.leveren, mm(18), true, "?LOC:GELEVERD"},
      {"", &regel.eenheid, mm(10), false, "?REG:EENHEID"},
      {"Locatie", &regel.locatie, mm(26), false, "?LOC:INFO"},
  };
  constexpr int inset = 50;
  const int kop_y = y + 100;
  header.push_back(box({0, kop_y, width, 260}).filled(0xE0E0E0));
  std::vector<Control> detail;
  int x = 0, omschrijving_x = 0;
  for (const Kolom& c : kolommen) {
    const Rect cel{x + inset, 0, c.breedte - 2 * inset, 0};
    if (c.waarde == &regel.omschrijving) omschrijving_x = cel.x;
    Control kop_tekst = text(c.titel, {cel.x, kop_y + 40, cel.width, 0}).bold();
    Control waarde = value(bind(*c.waarde), "", cel).named(c.naam);
    if (c.rechts) {
      kop_tekst.right();
      waarde.right();
    }
    // Only what is to be delivered now: the ordered and back-order columns go.
    if (k.alleen_leveren && (c.waarde == &regel.besteld || c.waarde == &regel.backorder)) {
      kop_tekst.hide();
      waarde.hide();
    }
    header.push_back(std::move(kop_tekst));
    detail.push_back(std::move(waarde));
    x += c.breedte;
  }
  detail.push_back(box({x + inset, 20, mm(2), mm(2)}).named("?CHECKBOX"));
  r.header = band("HEADER", kop_y + 320, std::move(header));
  r.bands.push_back(band("DETAIL", 200, std::move(detail)));
  // The extended description under the line's own, where it has one and it is wanted.
  Band uitgebreid = band("UITGEBREID", 200, {
      value(bind(regel.uitgebreid), "", {omschrijving_x, 0, width - omschrijving_x - mm(30), 0})
          .named("?REG:OMSCHRIJVINGUITGEBREID")
          .size(8)
          .wrapping(),
  });
  const bool met_uitgebreid = !k.zonder_uitgebreid;
  uitgebreid.only_when([&regel, met_uitgebreid] { return met_uitgebreid && !regel.uitgebreid.empty(); });
  r.bands.push_back(std::move(uitgebreid));
  return r;
}

std::uint8_t paklijst(const Keuzes& k) {
  std::vector<Regel> regels;
  if (!lees_regels(VKO.NUMMER.value(), k.op_locatie, regels)) return 0;
  if (k.alleen_leveren)
    std::erase_if(regels, [](const Regel& r) { return !r.te_leveren; });
  // Nothing to pick: nothing prints, and the list counts as done.
  if (regels.empty()) return 1;

  Kop kop;
  Regel regel;
  report::Report r = opmaak(k, kop, regel);
  report::PrintJob job(r, paper_output(k.zonder_voorbeeld));
  if (!job.open()) return 0;
  kop.identificatie = Ovlogic::GETBASISID(GLO::BOEKJAAR.load());
  kop.vandaag = rt::today();
  kop.tijd = rt::clock_time();
  kop.adres = Ovlogic::GETADRESLABEL(VKO.RELATIE.value(), "B", VKO.AFLEVERADRES.value(), "0");
  kop.order = std::to_string(VKO.NUMMER.value());
  kop.klant = VKO.RELATIE.value() != 0 ? std::to_string(VKO.RELATIE.value()) : std::string();
  kop.referentie = std::string(VKO.REFERENTIE.get_text());
  kop.opmerking = std::string(VKO.OPMERKING.get_text());
  kop.datum = VKO.DATUM;
  kop.leverdatum = VKO.LEVERDATUM;
  if (kop.leverdatum != 0) kop.dag = Ovlogic::GETDAGVANDEWEEK(kop.leverdatum);
  for (Regel& volgende : regels) {
    regel = std::move(volgende);
    job.row();
  }
  return job.finish() == report::Outcome::Printed ? 1 : 0;
}

}  // namespace

}  // namespace ovprint

std::uint8_t ReportPaklijst(std::uint8_t skip_preview, std::string_view order, std::uint8_t deliver_only,
                            std::uint8_t skip_extended, std::uint8_t, std::string_view) {
  return ovprint::paklijst({.op_locatie = rt::upper(order) == "L",
                            .alleen_leveren = deliver_only != 0,
                            .zonder_uitgebreid = skip_extended != 0,
                            .liggend = false,
                            .zonder_voorbeeld = skip_preview != 0});
}

std::uint8_t ReportPaklijstLandscape(std::uint8_t skip_preview, std::string_view order, std::uint8_t) {
  return ovprint::paklijst({.op_locatie = rt::upper(order) == "L", .liggend = true,
                            .zonder_voorbeeld = skip_preview != 0});
}
