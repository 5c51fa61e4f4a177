// UPDATEVOORKEURENAPPLICATIE: the workstation's preferences, kept in section "AppSet" of the
// settings file and in the configuration table (the passwords and the password rule), and the
// open administration's year filter. The window edits copies: the file (in one write), the
// tables (in one transaction) and the session values change together on "OK", and not at all
// on "Annuleren". The data-server entries take effect at the next start.
//
// To open the window on another tab than the first (the start-up that cannot reach the data
// server wants "IP-server"), call ovadmin::run_application_preferences("IP-server") on the
// thread that is to run it; it answers Completed when "OK" stored the values.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/prefs_folders.h"
#include "ovbase/connectors/test_mail.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

namespace ui = rt::ui;
using ovlogic::SettingEntry;
using ovlogic::SettingWriter;

constexpr std::string_view year_filter_key = "PresetBrowseJaarFilter";
constexpr std::string_view verification = "?Verificatie";
constexpr std::string_view test_address = "?TestAdres";
constexpr std::string_view pdf_engine = "?PDFengine";
constexpr std::string_view special_tab = "Speciaal";

// The window's copies, by the catalogue's keys: the entries of section "AppSet" it writes,
// the configuration's three, the year filter, and the window's own values.
struct AppPrefs {
  std::map<std::string, std::string, std::less<>> values;
  std::string verification = "0";  // "Verificatie voor SMTP server vereist"
  std::string test_address;
  // The administration has a mail server of its own: the window shows and stores the
  // workstation's, and leaves the session's (the administration's) as they are.
  bool own_mail_server = false;

  std::string& operator[](std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) it = values.emplace(std::string(key), std::string()).first;
    return it->second;
  }
};

bool is_mail_setting(const SettingEntry& e) { return e.global.starts_with("SMTP:"); }

// Opening: the entries without a session value come from the file (with their defaults), the
// others show the session's values, except the mail values of an administration with a mail
// server of its own, which come from the file and the configuration.
AppPrefs read_app_prefs() {
  AppPrefs p;
  const std::filesystem::path working_folder = std::filesystem::current_path();
  const rt::IniFile ini(CON::VOORKEUREN.get());
  const std::string own_server =
      GLO::ADMIN != 0 ? Ovlogic::GETBASISVAR(GLO::ADMIN, "SMTP:Server") : std::string();
  p.own_mail_server = !rt::rtrim(own_server).empty();
  auto from_file = [&](const SettingEntry& e) {
    return e.current == nullptr || (p.own_mail_server && is_mail_setting(e));
  };
  for (const SettingEntry& e : ovlogic::appset_settings()) {
    if (e.writer != SettingWriter::Application && e.writer != SettingWriter::DataServer) continue;
    // The data server's entries have no session value the window could show: it shows what the
    // next start will use.
    p[e.key] = from_file(e) ? ovlogic::read_appset(ini, e.key, working_folder) : e.current();
  }
  for (const SettingEntry& e : ovlogic::configuration_settings())
    p[e.key] = from_file(e) ? Ovlogic::GETCONFIGURATIE(e.key) : e.current();
  p[year_filter_key] = GLO::ADMIN != 0 ? Ovlogic::GETBASISVAR(GLO::ADMIN, year_filter_key, "0") : "0";

  p.verification = rt::rtrim(p["SMTPuser"]).empty() ? "0" : "1";
  if (p.verification == "0") p["SMTPpassword"].clear();
  const std::string user_address = GLO::USEREMAIL.get();
  p.test_address = rt::rtrim(user_address).empty() ? SMTP::SENDERADDRESS.get() : user_address;
  return p;
}

// ------------------------------------------------------------------------------------------
// The tabs

std::string control(std::string_view key) { return "?" + std::string(key); }

ui::ControlSpec switch_box(AppPrefs& p, std::string_view key, std::string text) {
  return ui::check(control(key), std::move(text), ui::bind(p[key]));
}

// Entries are at most as wide as a folder's; a longer value scrolls in its entry.
constexpr int widest_entry = 40;

ui::ControlSpec text_row(AppPrefs& p, std::string_view key, std::string prompt, std::string picture,
                         std::string tip = {}) {
  ui::ControlSpec e = ui::entry(control(key), ui::bind(p[key]), std::move(picture));
  const int width = ovlogic::appset_setting(key).width;
  if (width > widest_entry || width == 0) e.width(widest_entry);
  if (!tip.empty()) e.tip(std::move(tip));
  return ui::row({ui::prompt(std::move(prompt), control(key) + ":Prompt"), std::move(e)});
}

// Folders are kept at the length the file system allows, shown in the entry's width.
ui::ControlSpec folder_row(AppPrefs& p, std::string_view key, std::string prompt) {
  ui::ControlSpec r = text_row(p, key, std::move(prompt), "@s254");
  r.children.back().width(ovlogic::appset_setting(key).width);
  return r;
}

// A printer's entry with the button that chooses it in the printer dialog.
struct PrinterField {
  std::string_view key;
  const char* prompt;
  const char* title;  // the dialog's
};

const PrinterField printers[] = {
    {"Labelprinter", "&Labelprinter:", "Selecteer een voorkeurprinter voor adreslabels"},
    {"Factuurprinter", "&Factuurprinter:", "Selecteer een voorkeurprinter voor facturen"},
    {"Bevestigingprinter", "&Bevestigingprinter:", "Selecteer een voorkeurprinter voor orderbevestigingen"},
    {"Offerteprinter", "&Offerteprinter:", "Selecteer een voorkeurprinter voor offertes"},
    {"Paklijstprinter", "Pa&klijstprinter:", "Selecteer een voorkeurprinter voor magazijnpaklijsten"},
    {"Pakbonprinter", "&Pakbonprinter:", "Selecteer een voorkeurprinter voor pakbonnen"},
    {"Verzendprinter", "&Verzendprinter:", "Selecteer een voorkeurprinter voor verzendetiketten"},
    {"Werkbonprinter", "&Werkbonprinter:", "Selecteer een voorkeurprinter voor werkbonnen"},
    {"PDFengineName", "PDF p&rinter:", "Selecteer de PDF printer"},
};

std::string printer_button(std::string_view key) { return control(key) + ":Kies"; }

ui::ControlSpec printer_row(AppPrefs& p, const PrinterField& f) {
  const int width = ovlogic::appset_setting(f.key).width;
  return ui::row({ui::prompt(f.prompt, control(f.key) + ":Prompt"),
                  ui::entry(control(f.key), ui::bind(p[f.key]), "@s" + std::to_string(width)).width(32),
                  ui::button(printer_button(f.key), "...").tip("Selecteer een printer")});
}

std::vector<ui::ControlSpec> general_tab(AppPrefs& p) {
  return {
      folder_row(p, "TemplateFolder", "Map voor &sjablonen:"),
      folder_row(p, "ImageFolder", "Map voor &afbeeldingen:"),
      folder_row(p, "DatasheetFolder", "Map voor &datasheets:"),
      folder_row(p, "ExportFolder", "Map voor e&xport:"),
      folder_row(p, "ImportFolder", "Map voor &import:"),
      folder_row(p, "TempFolder", "Map voor &tijdelijke bestanden:"),
      text_row(p, "EigenLandcode", "&Eigen landcode:", "@s2",
               "Landcode van het eigen bedrijf, bijvoorbeeld NL"),
      switch_box(p, "PuntAlsKomma", "Punt van het numerieke toetsenbord als komma gebruiken"),
      switch_box(p, "ZoekArtikelExtra", "Artikelen ook zoeken op artikelcode en zoekcode"),
      switch_box(p, "ZoekArtikelUitgebreid", "Artikelen ook zoeken in de uitgebreide omschrijving"),
      switch_box(p, "UserPasswordRequired", "Wachtwoord verplicht voor alle gebruikers"),
  };
}

std::vector<ui::ControlSpec> printers_tab(AppPrefs& p) {
  std::vector<ui::ControlSpec> c;
  for (const PrinterField& f : printers)
    if (f.key != "PDFengineName") c.push_back(printer_row(p, f));
  c.push_back(switch_box(p, "PaklijstLandscape", "Magazijnpaklijst liggend afdrukken"));
  c.push_back(switch_box(p, "PaklijstLijnen", "Artikelen op de paklijst onderstrepen"));
  c.push_back(ui::row({ui::prompt("Extra kolom paklijst:", "?PaklijstInfo:Prompt"),
                       ui::drop_list("?PaklijstInfo", ui::bind(p["PaklijstInfo"]),
                                     "Magazijnlocatie|#M|EAN code|#E|OEM code|#O|Gewicht|#G")}));
  c.push_back(switch_box(p, "PaklijstAfbeelding", "Artikelafbeelding op de paklijst"));
  c.push_back(ui::check(
      std::string(pdf_engine),
      "PDFCreator als PDF engine gebruiken voor uitgaande documenten die per e-mail worden verzonden",
      ui::bind(p["PDFengine"])));
  c.push_back(printer_row(p, printers[std::size(printers) - 1]));
  c.push_back(folder_row(p, "PDFengineFolder", "PDF &map:"));
  return c;
}

std::vector<ui::ControlSpec> mail_tab(AppPrefs& p) {
  std::vector<ui::ControlSpec> c = {
      text_row(p, "SMTPserver", "SMTP &server:", "@s80",
               "Naam of IP-adres van de server voor uitgaande e-mail"),
      text_row(p, "SMTPport", "&Poort:", "@s5", "Poort van de server, meestal 25, 465 (SSL) of 587 (TLS)"),
      ui::row({ui::prompt("&Beveiliging:", "?SMTPsecure:Prompt"),
               ui::drop_list("?SMTPsecure", ui::bind(p["SMTPsecure"]), "Geen|#G|SSL|#S|TLS|#T")}),
      text_row(p, "SMTPHELO", "&HELO naam:", "@s40", "Naam waarmee het programma zich bij de server meldt"),
      ui::check(std::string(verification), "Verificatie voor SMTP server vereist", ui::bind(p.verification)),
      text_row(p, "SMTPuser", "&Gebruiker:", "@s40"),
      ui::row({ui::prompt("&Wachtwoord:", "?SMTPpassword:Prompt"),
               ui::entry("?SMTPpassword", ui::bind(p["SMTPpassword"]), "@s20").password()}),
      ui::row({ui::prompt("Stuur test e-mail naar:", std::string(test_address) + ":Prompt"),
               ui::entry(std::string(test_address), ui::bind(p.test_address), "@s80").width(widest_entry),
               ui::button("?TestMail", "Test").tip("Verstuur een test e-mail")}),
  };
  if (p.own_mail_server)
    c.push_back(ui::string(
        "?EigenServer", "Deze administratie heeft een eigen mail-server; hier staat die van de werkplek."));
  return c;
}

std::vector<ui::ControlSpec> data_server_tab(AppPrefs& p) {
  return {
      text_row(p, "IPserver", "&Server:", "@s20", "Naam of IP-adres van de PostgreSQL server"),
      text_row(p, "IPpoort", "&Poort:", "@s5", "Poort van de server, meestal 5432"),
      text_row(p, "IPgebruiker", "&Gebruiker:", "@s20"),
      ui::row({ui::prompt("&Wachtwoord:", "?IPpassword:Prompt"),
               ui::entry("?IPpassword", ui::bind(p["IPpassword"]), "@s20").password()}),
      ui::row({ui::prompt("&Beveiliging:", "?IPbeveiliging:Prompt"),
               ui::drop_list("?IPbeveiliging", ui::bind(p["IPbeveiliging"]),
                             "Standaard: versleuteld (TLS) vereist|#require|"
                             "Versleuteld (TLS) vereist, certificaat van de server controleren|#verify-full|"
                             "Uit: versleuteld (TLS) alleen als de server het aanbiedt|#prefer")}),
      text_row(p, "IPcertificaat", "&Certificaat:", "@s254",
               "Bestand met het certificaat van de server (PEM), voor de controle van de server"),
      ui::string("?IPUitleg", "Een gewijzigde server wordt gebruikt vanaf de volgende start van Ovrim."),
  };
}

std::vector<ui::ControlSpec> special_tab_controls(AppPrefs& p) {
  return {
      switch_box(p, "DecimaleKorting", "Kortingen met twee decimalen"),
      switch_box(p, "RealtimeSyncVoorraadIndex", "Voorraadindex direct synchroniseren"),
      switch_box(p, "PresetUser", "Gebruikerscode voorinvullen als rayon/verkoper"),
      switch_box(p, "EtiketPerRegel", "Verzendetiket per orderregel afdrukken"),
      switch_box(p, "NoPresetFactuur", "Afdrukken van facturen niet vooraf aankruisen"),
      text_row(p, "ProductRegelMarker", "&Markering productregels paklijst:", "@s1"),
      switch_box(p, year_filter_key,
                 "Jaarfilter vooraf aankruisen in de historie van facturen, orders en pakbonnen"),
  };
}

// ------------------------------------------------------------------------------------------
// States

void follow_verification(ui::Window& w, AppPrefs& p, bool clear) {
  const bool on = p.verification == "1";
  if (!on && clear) {
    p["SMTPuser"].clear();
    p["SMTPpassword"].clear();
  }
  for (const char* name : {"?SMTPuser:Prompt", "?SMTPuser", "?SMTPpassword:Prompt", "?SMTPpassword"})
    w.enable(w.id_of(name), on);
  w.display();
}

void follow_pdf_engine(ui::Window& w, AppPrefs& p) {
  const bool on = p["PDFengine"] == "1";
  for (std::string_view key : {"PDFengineName", "PDFengineFolder"}) {
    w.hide(w.id_of(control(key) + ":Prompt"), !on);
    w.hide(w.id_of(control(key)), !on);
  }
  w.hide(w.id_of(printer_button("PDFengineName")), !on);
}

// Ctrl+S: the tab "Speciaal" shows, in front, or hides again; when it was in front, the first
// tab takes its place.
void toggle_special_tab(ui::Window& w) {
  const ui::ControlId tab = ui::settings_tab(w, special_tab);
  if (w.control(tab).hidden) {
    ui::show_settings_tab(w, tab);
    return;
  }
  const ui::ControlId sheet = w.id_of("?Sheet");
  const std::vector<ui::ControlId> tabs = w.children(sheet);
  const auto in_front =
      static_cast<std::size_t>(ovlogic::setting_integer(w.control(sheet).value, 0, INT32_MAX));
  w.hide(tab);
  if (in_front < tabs.size() && tabs[in_front] == tab) w.set_value(sheet, "0");
}

void choose_printer(ui::Window& w, AppPrefs& p, std::string_view button) {
  for (const PrinterField& f : printers) {
    if (printer_button(f.key) != button) continue;
    if (std::optional<ui::DialogAnswer> a = ui::ask_printer(f.title, p[f.key]); a && a->chosen) {
      p[f.key] = a->printer;
      w.display();
    }
    return;
  }
}

// ------------------------------------------------------------------------------------------
// "OK"

struct FolderCheck {
  std::string_view key;
  const char* prompt;
};

const FolderCheck folders[] = {
    {"TemplateFolder", "Map voor sjablonen"},   {"ImageFolder", "Map voor afbeeldingen"},
    {"DatasheetFolder", "Map voor datasheets"}, {"ExportFolder", "Map voor export"},
    {"ImportFolder", "Map voor import"},        {"TempFolder", "Map voor tijdelijke bestanden"},
};

// A port: a whole number the session can keep; empty only while there is no server.
ui::Verdict check_port(AppPrefs& p, std::string_view key, std::string_view server, std::string_view what) {
  const std::string text(rt::rtrim(p[key]));
  if (text.empty() && rt::rtrim(p[server]).empty()) return ui::passed();
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const std::int64_t port = digits ? ovlogic::setting_integer(text, 0, INT64_MAX) : 0;
  if (port >= 1 && port <= INT16_MAX) return ui::passed();
  return ui::refuse(control(key), "De poort van de " + std::string(what) +
                                      " moet een getal van 1 tot en met " + std::to_string(INT16_MAX) +
                                      " zijn.");
}

ui::Verdict check_app_prefs(AppPrefs& p) {
  for (const FolderCheck& f : folders) {
    const std::string folder(rt::rtrim(p[f.key]));
    if (folder.empty())
      return ui::refuse(control(f.key), "Geef een map op bij \"" + std::string(f.prompt) + "\".");
    if (Ovlogic::CHECKDIR(folder, 1) != 0)
      return ui::refuse(control(f.key), unusable_folder_text(f.prompt, folder));
  }
  if (p["PDFengine"] == "1") {
    const std::string folder(rt::rtrim(p["PDFengineFolder"]));
    if (!folder.empty() && Ovlogic::CHECKDIR(folder, 1) != 0)
      return ui::refuse("?PDFengineFolder", unusable_folder_text("PDF map", folder));
  }
  if (ui::Verdict v = check_port(p, "SMTPport", "SMTPserver", "mail-server")) return v;
  if (ui::Verdict v = check_port(p, "IPpoort", "IPserver", "data-server")) return v;
  // A server that is to be checked needs the certificate to check it against.
  const std::string certificate(rt::rtrim(p["IPcertificaat"]));
  // A certificate named beside "require" checks the server as well (set_data_server_tls).
  const bool checked = p["IPbeveiliging"] == "verify-full" || (p["IPbeveiliging"] == "require" && !certificate.empty());
  if (checked && !rt::rtrim(p["IPserver"]).empty()) {
    if (certificate.empty())
      return ui::refuse(control("IPcertificaat"),
                        "Geef bij \"Certificaat\" het bestand met het certificaat van de server op: de beveiliging "
                        "controleert de server daarmee.");
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::u8string(certificate.begin(), certificate.end())), error))
      return ui::refuse(control("IPcertificaat"), "Het certificaat " + certificate + " is niet gevonden.");
  }
  return ui::passed();
}

ui::Verdict store_app_prefs(AppPrefs& p) {
  if (p.verification != "1") {
    p["SMTPuser"].clear();
    p["SMTPpassword"].clear();
  }
  // The configuration's and the administration's first: each tells the user itself why it
  // could not store, and the transaction then takes back what was stored.
  for (const SettingEntry& e : ovlogic::configuration_settings())
    if (Ovlogic::PUTCONFIGURATIE(e.key, p[e.key]) != 0) return ui::refuse(control(e.key));
  if (GLO::ADMIN != 0 && Ovlogic::PUTBASISVAR(GLO::ADMIN, year_filter_key, p[year_filter_key]) != 0)
    return ui::refuse(control(year_filter_key));

  std::vector<rt::IniEntry> entries;
  for (const SettingEntry& e : ovlogic::appset_settings())
    if (e.writer == SettingWriter::Application || e.writer == SettingWriter::DataServer)
      entries.push_back({std::string(ovlogic::appset_section), std::string(e.key), p[e.key]});
  if (!rt::IniFile(CON::VOORKEUREN.get()).put_all(entries)) return ui::refuse({}, settings_file_refusal());
  return ui::passed();
}

// The session takes over the stored values; the data server's wait for the next start, and an
// administration with a mail server of its own keeps sending through it.
void apply_app_prefs(AppPrefs& p) {
  for (const SettingEntry& e : ovlogic::appset_settings()) {
    if (e.load == nullptr || (p.own_mail_server && is_mail_setting(e))) continue;
    e.load(p[e.key]);
  }
  for (const SettingEntry& e : ovlogic::configuration_settings()) {
    if (e.load == nullptr || (p.own_mail_server && is_mail_setting(e))) continue;
    e.load(p[e.key]);
  }
}

// The test mail goes out with the mail values on the screen, stored or not, and the
// session's sender.
void send_test_mail(AppPrefs& p) {
  rt::net::SmtpSettings s;
  s.server = rt::rtrim(p["SMTPserver"]);
  s.port = static_cast<int>(ovlogic::setting_integer(p["SMTPport"], 0, 65535));
  if (p.verification == "1") {
    s.user = rt::rtrim(p["SMTPuser"]);
    s.password = p["SMTPpassword"];
  }
  s.helo = rt::rtrim(p["SMTPHELO"]);
  s.secure = p["SMTPsecure"];
  // The administration alone may let a password go without TLS, to a server on this machine.
  s.plain_login_here = GLO::ADMIN != 0 && Ovlogic::GETBASISVAR(GLO::ADMIN, "SMTP:PlainLocal").starts_with("1");
  s.sender_name = SMTP::SENDERNAME.get();
  s.sender_address = SMTP::SENDERADDRESS.get();
  SENDTESTMAIL(s, rt::rtrim(p.test_address));
}

}  // namespace

rt::ui::Response run_application_preferences(std::string_view tab) {
  AppPrefs p = read_app_prefs();

  ui::SettingsFormDecl d{.procedure = "UpdateVoorkeurenApplicatie",
                         .caption = "Applicatie voorkeurinstellingen",
                         .icon = "Icons\\preferences.ico"};
  d.tabs = {
      ui::tab("Algemeen", general_tab(p)),
      ui::tab("Printers", printers_tab(p)),
      ui::tab("Mail-server", mail_tab(p)),
      ui::tab("IP-server", data_server_tab(p)),
      ui::tab(std::string(special_tab), special_tab_controls(p)).hidden(),
  };
  d.start_tab = std::string(tab);
  d.keys = {{ui::ctrl(ui::letter('S')), toggle_special_tab}};
  d.on_open = [&p](ui::Window& w) {
    follow_verification(w, p, true);
    follow_pdf_engine(w, p);
  };
  d.on_accepted = [&p](ui::Window& w, const std::string& name) {
    if (name == verification)
      follow_verification(w, p, true);
    else if (name == pdf_engine)
      follow_pdf_engine(w, p);
    else if (name == "?TestMail")
      send_test_mail(p);
    else if (name.ends_with(":Kies"))
      choose_printer(w, p, name);
  };
  d.check = [&p] { return check_app_prefs(p); };
  d.tables = {Access::CONFIGURATIE, Access::BASISVAR};
  d.save = [&p] { return store_app_prefs(p); };
  d.saved = [&p] { apply_app_prefs(p); };

  rt::ui::Response response = rt::ui::Response::Cancelled;
  ovlogic::run_window({}, Ovadmin::settings(), [&](const rt::ui::Call& call) {
    response = ui::run_settings_form(d, call);
    return response;
  });
  return response;
}

}  // namespace ovadmin

void UPDATEVOORKEURENAPPLICATIE() { ovadmin::run_application_preferences({}); }
