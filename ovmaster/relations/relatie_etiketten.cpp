// Address labels. The four sheets are one report over the table of their published
// dimensions; a label's text comes whole from GETADRESLABEL. The sheets and the single label
// read the relations through one view whose conditions the store evaluates (the kind and the
// user's filter), in the one order every relation print shares.

#include "ovmaster/relations/relatie_etiketten.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/label_job.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
namespace report = rt::report;
using rt::data::Status;

// Published by the maker for its A4 sheets (the template dimensions of each product): label
// size, the top and side margins to the first label, and the pitches across and down. The
// text keeps clear of the labels' rounded corners; the two-across labels indent it further,
// as their designs did.
constexpr std::array<LabelSheet, 4> sheets = {{
    {"ReportRelatieAveryL7160", "L7160", 3, 7, 63.5, 38.1, 7.25, 15.15, 66.0, 38.1, 10, 4, 4, 2, 2},
    {"ReportRelatieAveryL7161", "L7161", 3, 6, 63.5, 46.6, 7.25, 8.7, 66.0, 46.6, 10, 4, 5, 2, 3},
    {"ReportRelatieAveryL7162", "L7162", 2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9, 12, 10, 3, 3, 2},
    {"ReportRelatieAveryL7163", "L7163", 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1, 12, 10, 4, 3, 2},
}};

// A whole number written as digits only; nothing otherwise.
std::optional<std::int32_t> digits(std::string_view s) {
  const std::string t = rt::stripped(s);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

char letter(std::string_view s) {
  const std::string t = rt::stripped(s);
  return t.empty() ? ' ' : t.front();
}

// The address a label shows: the visit address for 'B', else the postal address (which is the
// visit address where there is none); never the on-screen block with telephone and e-mail.
char address_letter(std::string_view adres) { return letter(adres) == 'B' ? 'B' : 'P'; }

// A key of RELATIE on the field the sort orders by after the kind, which the progress can
// follow from the first row to the last; null where RELATIE has none (the progress then counts
// the rows first, which reads them twice).
const rt::Key* progress_key(char sort) {
  switch (sort) {
    case 'U': return &REL.NummerKey;
    case 'N': return &REL.NaamKey;
    case 'Z': return &REL.ZoekKey;
    default: return nullptr;
  }
}

// The relations of a print in the order every relation print shares, the store filtering
// the kind (when given) and the user's choices.
void arrange(rt::View& view, std::string_view kind, char sort, char adres, const RelatieKeuze& keuze) {
  // By the declared key, so that each page is sought in its index: by the order's fields alone
  // a data server sorts the kind's rows for every page.
  const std::vector<rt::data::OrderPart> order = relatie_print_order(sort, adres);
  if (const rt::KeyDef* key = relatie_print_key(sort, adres)) view.order(key);
  else if (order.empty()) view.order(static_cast<const rt::Key*>(nullptr));
  else view.order(order);
  std::vector<rt::Filter> parts;
  if (!kind.empty()) // Without case, as the print orders hold the kind, so that the rows are read by keyset.
    parts.push_back(rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, std::string(kind), true));
  parts.push_back(relatie_keuze_conditions(keuze));
  view.filter(rt::Filter::all(std::move(parts)));
}

using ovlogic::label_document;
using ovlogic::LabelProcess;

// The tables every label reads stay open for the whole run, not opened again for each label.
void run_sheet(const LabelSheet& sheet, std::string_view kind, std::string_view contact, std::string_view sort,
               std::string_view adres, const RelatieKeuze& keuze) {
  ovlogic::run_window({Relate::RELATIE, Access::PERSOON, Access::AFLEVERADRES, Access::LAND}, Ovmaster::settings(),
                      [&](const ui::Call&) {
    ui::Window w(ui::progress_window_spec("Etiketten afdrukken", "Afdrukken annuleren"));
    rt::View view(*Access::RELATIE);
    arrange(view, rt::stripped(kind), letter(sort), address_letter(adres), keuze);

    std::vector<std::string> texts(static_cast<std::size_t>(sheet.across));
    report::Report r = label_sheet_report(sheet, texts);
    report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovmaster::settings()});
    if (!job.open()) return ui::Response::Cancelled;

    // A row is printed when the label after it comes, and cleared before that label goes in,
    // so a partly filled last row shows none of the row before it.
    const std::string address_kind(1, address_letter(adres));
    const std::string with_contact = rt::stripped(contact);
    std::size_t column = 0;
    LabelProcess process(w, std::string(sheet.procedure), view, *Access::RELATIE, [&] {
      if (column == texts.size()) {
        job.print("DETAIL");
        std::fill(texts.begin(), texts.end(), std::string());
        column = 0;
      }
      texts[column++] = Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(REL.NUMMER.value()), address_kind, 0,
                                               with_contact);
    });
    if (const rt::Key* key = progress_key(letter(sort))) process.set_progress_key(*key);
    process.set_timer(ui::ProcessManager::default_timer);
    process.set_status("");
    const ui::Response response = process.run();
    if (!process.ran_through()) {
      job.cancel();
    } else {
      // The last row, full or not; a run without relations prints no empty row.
      if (column > 0) job.print("DETAIL");
      job.finish();  // the preview, until the user closes it
    }
    return ovlogic::completed_or_cancelled(response);
  });
}

}  // namespace

std::span<const LabelSheet> label_sheets() { return sheets; }

report::Report label_sheet_report(const LabelSheet& s, std::vector<std::string>& texts) {
  using report::mm;
  report::Report r;
  r.info = label_document("Etiketten");
  r.font = {.family = "Arial", .size = s.font_size};
  // The rows stand at the sheet's pitch from its top margin; the body holds exactly its rows,
  // so the next row after the last of a sheet starts the next sheet.
  const int row_height = mm(s.pitch_y);
  r.page.left = mm(s.left);
  r.page.top = mm(s.top);
  r.page.right = std::max(0, mm(210) - mm(s.left + (s.across - 1) * s.pitch_x + s.width));
  r.page.bottom = std::max(0, r.page.height - r.page.top - s.down * row_height);
  std::vector<report::Control> fields;
  for (int i = 0; i < s.across; ++i) {
    const int x = mm(i * s.pitch_x + s.text_left);
    report::Control c = report::value(ui::bind(texts[static_cast<std::size_t>(i)]), "",
                                      {x, mm(s.text_top), mm(s.width - s.text_left - s.text_right),
                                       mm(s.height - s.text_top - s.text_bottom)})
                            .named("?ADRESLABEL" + std::to_string(i + 1))
                            .wrapping();
    c.clip_lines = true;
    fields.push_back(std::move(c));
  }
  r.bands.push_back(report::band("DETAIL", row_height, std::move(fields)).on_request());
  return r;
}

report::Report single_label_report(std::string& text) {
  using report::mm;
  // The label is the paper; a band of 88 x 35 mm fills one label.
  report::Report r = ovlogic::label_page(mm(89), mm(36), mm(0.5), "Adreslabel 89x36mm");
  report::Control c = report::value(ui::bind(text), "", {mm(8), mm(4), mm(72), mm(28)}).named("?ADRESLABEL").wrapping();
  c.clip_lines = true;
  r.bands.push_back(report::band("DETAIL", r.page.body_height(), {std::move(c)}).on_request());
  return r;
}

}  // namespace ovmaster

void ReportRelatieAveryL7160(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze) {
  ovmaster::run_sheet(ovmaster::sheets[0], kind, contact, sort, adres, keuze);
}
void ReportRelatieAveryL7161(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze) {
  ovmaster::run_sheet(ovmaster::sheets[1], kind, contact, sort, adres, keuze);
}
void ReportRelatieAveryL7162(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze) {
  ovmaster::run_sheet(ovmaster::sheets[2], kind, contact, sort, adres, keuze);
}
void ReportRelatieAveryL7163(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze) {
  ovmaster::run_sheet(ovmaster::sheets[3], kind, contact, sort, adres, keuze);
}

void ReportRelatieEtiket(std::string_view kind, std::string_view contact, std::string_view sort,
                         std::string_view adres, const ovmaster::RelatieKeuze& keuze, std::string_view printer,
                         std::int32_t count) {
  namespace ui = rt::ui;
  namespace report = rt::report;
  using ovmaster::digits;
  ovlogic::run_window({Relate::RELATIE, Access::PERSOON, Access::AFLEVERADRES, Access::LAND}, Ovmaster::settings(),
                      [&](const ui::Call&) {
    // An address written as a number is that delivery address of the relation.
    std::string address_kind(1, ovmaster::address_letter(adres));
    std::int32_t address = 0;
    if (const auto n = digits(adres)) {
      address = *n;
      address_kind = "B";
    }
    const std::optional<std::int32_t> one = digits(kind);
    if (one) {
      // The one relation the user chose: one that is not there or is expired gets no label,
      // and the user hears why.
      REL.clear();
      REL.NUMMER = *one;
      if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
        ovlogic::tell({.title = "Adreslabel afdrukken",
                       .text = "Relatie " + std::to_string(*one) + " bestaat niet; er is geen adreslabel afgedrukt.",
                       .icon = rt::MessageIcon::Stop});
        return ui::Response::Cancelled;
      }
      if (ovmaster::relatie_afwijzing(keuze) == ovmaster::RelatieAfwijzing::Vervallen) {
        ovlogic::tell({.title = "Adreslabel afdrukken",
                       .text = "Relatie " + std::to_string(*one) + " (" + rt::stripped(REL.NAAM.str()) +
                               ") is vervallen; er is geen adreslabel afgedrukt.",
                       .icon = rt::MessageIcon::Stop});
        return ui::Response::Cancelled;
      }
    }

    ui::Window w(ui::progress_window_spec("Adreslabel afdrukken", "Afdrukken annuleren"));
    rt::View view(*Access::RELATIE);
    if (one) {
      view.order(&REL.NummerKey);
      view.range(1);
      view.filter(ovmaster::relatie_keuze_conditions(keuze));
    } else {
      ovmaster::arrange(view, rt::stripped(kind), ovmaster::letter(sort), address_kind.front(), keuze);
    }

    std::string text;
    report::Report r = ovmaster::single_label_report(text);
    // The label printer belongs to this job: the workstation's printer stays what it was.
    report::PrintJob job(r, ovlogic::label_printer_output(rt::stripped(printer), "Adreslabel 89x36mm"));
    if (!job.open()) return ui::Response::Cancelled;
    const std::string with_contact = rt::stripped(contact);
    ovlogic::LabelProcess process(w, "ReportRelatieEtiket", view, *Access::RELATIE, [&] {
      text = Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(REL.NUMMER.value()), address_kind, address,
                                    with_contact);
      for (std::int32_t i = 0; i < count; ++i) job.print("DETAIL");
    });
    if (const rt::Key* key = one ? &REL.NummerKey : ovmaster::progress_key(ovmaster::letter(sort)))
      process.set_progress_key(*key);
    process.set_timer(ui::ProcessManager::default_timer);
    process.set_status("");
    const ui::Response response = process.run();
    if (process.ran_through()) job.finish();
    else job.cancel();
    return ovlogic::completed_or_cancelled(response);
  });
}

namespace ovmaster {

namespace {

// The window's values, for as long as the window and the label it prints.
struct EtiketValues {
  std::int32_t relation = 0;
  std::string adres = "P";
  std::int32_t afleveradres = 0;
  std::uint8_t contact = 0;
  std::int32_t persoon = 0;
  std::string labelprinter;
  std::int32_t aantal = 1;
};

// Reads the rows of `file` from `key` on while `same` holds, each in the buffer when `take`
// runs; the caller's buffer and position are put back afterwards.
template <class Same, class Take>
void each_row(rt::FileManager* file, const rt::Key& key, Same same, Take take) {
  if (file == nullptr) return;
  const rt::OpenGuard use(*file, {.report = false, .keep_position = true});
  if (!use) return;
  file->set_from(key);
  while (file->try_next() == Status::Ok && same()) take();
}

// The relation's delivery addresses that are not expired: street and number, postcode and place.
std::vector<ui::Choice> delivery_choices(std::int32_t relation) {
  std::vector<ui::Choice> out;
  AFL.clear();
  AFL.RELATIE = relation;
  each_row(
      Access::AFLEVERADRES, AFL.RelatieKey, [relation] { return AFL.RELATIE.value() == relation; },
      [&out] {
        if (AFL.VERVALLEN.value() != 0) return;
        std::string street = rt::stripped(AFL.ADRES.str());
        if (AFL.HUISNUMMER.value() != 0) street += " " + std::to_string(AFL.HUISNUMMER.value());
        street += rt::stripped(AFL.TOEVOEGING.str());
        std::string text = street;
        for (const std::string& part : {rt::stripped(AFL.POSTCODE.str()), rt::stripped(AFL.PLAATS.str())})
          if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
        if (text.empty()) text = rt::stripped(AFL.NAAM.str());
        out.push_back({.text = text, .value = std::to_string(AFL.NUMMER.value())});
      });
  return out;
}

std::vector<ui::Choice> person_choices(std::int32_t relation) {
  std::vector<ui::Choice> out;
  PER.clear();
  PER.RELATIE = relation;
  each_row(
      Access::PERSOON, PER.RelatieKey, [relation] { return PER.RELATIE.value() == relation; },
      [&out] {
        std::string name = Ovlogic::GETCONTACTPERSOON();
        if (name.size() > 50) name.resize(50);
        out.push_back({.text = name, .value = std::to_string(PER.NUMMER.value())});
      });
  return out;
}

std::optional<rt::IniFile> preferences() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return std::nullopt;
  return std::optional<rt::IniFile>(std::in_place, std::filesystem::path(file));
}

void read_preferences(EtiketValues& v) {
  const std::optional<rt::IniFile> ini = preferences();
  if (!ini) return;
  const std::string stored = rt::stripped(ovlogic::read_user_setting(*ini, GLO::USER.get(), "PostBezoekAdres"));
  if (stored == "B" || stored == "P" || stored == "A") v.adres = stored;
  v.labelprinter = rt::stripped(ovlogic::read_appset(*ini, "Labelprinter", {}));
}

// The address choice, as the user left it: a chosen delivery address counts as 'A'.
void write_preferences(const EtiketValues& v) {
  std::optional<rt::IniFile> ini = preferences();
  if (!ini) return;
  ini->put(ovlogic::user_section(GLO::USER.get()), "PostBezoekAdres", v.afleveradres != 0 ? "A" : v.adres);
}

// The delivery address list while the choice is 'A', the person list while the check box is
// ticked; leaving 'A' forgets the chosen address.
void follow(ui::Window& w, EtiketValues& v) {
  const bool delivery = v.adres == "A";
  if (!delivery) v.afleveradres = 0;
  w.enable(w.id_of("?LOC:AFLEVERADRES:Prompt"), delivery);
  w.enable(w.id_of("?LOC:AFLEVERADRES"), delivery);
  w.enable(w.id_of("?LOC:PERSOON:Prompt"), v.contact != 0);
  w.enable(w.id_of("?LOC:PERSOON"), v.contact != 0);
  w.display();
}

ui::SettingsFormDecl etiket_window(EtiketValues& v) {
  ui::SettingsFormDecl d{.procedure = "PresetRelatieEtiket", .caption = "Adreslabel afdrukken", .icon = "Icons\\print.ico"};
  d.ok_tip = "Adreslabel afdrukken";
  d.tabs = {ui::tab(
      "&Algemeen",
      {
          ui::row({ui::prompt("&Adres:"),
                   ui::option("?LOC:ADRES", "", ui::bind(v.adres),
                              {ui::radio("Bezoekadres", "B"), ui::radio("Postadres", "P"),
                               ui::radio("Afleveradres", "A")})}),
          ui::row({ui::prompt("A&fleveradres:", "?LOC:AFLEVERADRES:Prompt"),
                   ui::drop_list("?LOC:AFLEVERADRES", ui::bind(v.afleveradres), "")
                       .tip("Selecteer een afleveradres")
                       .striped()
                       .width(160)}),
          ui::check("?LOC:CONTACTPERSOONAFDRUKKEN", "Contact&persoon vermelden", ui::bind(v.contact)).disabled(),
          ui::row({ui::prompt("&Contactpersoon:", "?LOC:PERSOON:Prompt"),
                   ui::drop_list("?LOC:PERSOON", ui::bind(v.persoon), "").striped().width(160)}),
          ui::row({ui::prompt("&Labelprinter:"), ui::entry("?LOC:LABELPRINTER", ui::bind(v.labelprinter), "@s40"),
                   ui::button("?LookupLabelprinter", "")
                       .icon("Icons\\magnifier.ico")
                       .tip(std::string(CON::SELECTPRINTER))
                       .width(14)}),
          ui::row({ui::prompt("Aa&ntal:"), ui::entry("?LOC:AANTAL", ui::bind(v.aantal), "@n3").width(6)}),
      })};

  d.on_open = [&v](ui::Window& w) {
    w.change(w.id_of("?LOC:AFLEVERADRES")).choices = delivery_choices(v.relation);
    const std::vector<ui::Choice> persons = person_choices(v.relation);
    // A relation without persons keeps the check box disabled.
    if (!persons.empty()) {
      w.enable(w.id_of("?LOC:CONTACTPERSOONAFDRUKKEN"));
      if (v.persoon == 0) v.persoon = std::stoi(persons.front().value);
    }
    w.change(w.id_of("?LOC:PERSOON")).choices = persons;
    follow(w, v);
  };
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?LOC:ADRES" || name == "?LOC:CONTACTPERSOONAFDRUKKEN") follow(w, v);
    if (name == "?LookupLabelprinter") {
      if (const auto a = ui::ask_printer("Selecteer een labelprinter", v.labelprinter); a && a->chosen) {
        v.labelprinter = a->printer;
        w.display();
      }
    }
  };
  d.check = [&v]() -> ui::Verdict {
    if (v.adres == "A" && v.afleveradres == 0)
      return ui::refuse("?LOC:AFLEVERADRES", "Kies het afleveradres waarvoor het adreslabel wordt afgedrukt.");
    if (v.aantal < 1) return ui::refuse("?LOC:AANTAL", "Geef het aantal adreslabels op (1 tot en met 999).");
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    if (v.contact == 0) v.persoon = 0;
    const std::string adres = v.afleveradres != 0 ? std::to_string(v.afleveradres) : v.adres;
    ReportRelatieEtiket(std::to_string(v.relation), std::to_string(v.persoon), "", adres, RelatieKeuze{},
                        v.labelprinter, v.aantal);
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovmaster

void PresetRelatieEtiket(std::string_view) {
  ovlogic::run_window({Relate::RELATIE}, Ovmaster::settings(), [](const rt::ui::Call& call) {
    ovmaster::EtiketValues v;
    v.relation = static_cast<std::int32_t>(REL.NUMMER.value());
    v.persoon = static_cast<std::int32_t>(REL.CONTACTPERSOON.value());
    ovmaster::read_preferences(v);
    const rt::ui::Response response = rt::ui::run_settings_form(ovmaster::etiket_window(v), call);
    ovmaster::write_preferences(v);
    return response;
  });
}
