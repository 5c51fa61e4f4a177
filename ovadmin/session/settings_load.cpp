// OPENADMIN: the open administration's settings from BASISVAR into the session's globals, the
// records every administration needs, the user's reminder list, and the signal that the load
// has ended.

#include "ovadmin/session/settings_load.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/workstation_settings.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovadmin {

namespace {

// ------------------------------------------------------------------------------------------
// The completion signal.

struct LoadState {
  std::mutex mutex;
  std::condition_variable done;
  bool loading = false;
};

LoadState& load_state() {
  static LoadState s;
  return s;
}

// ------------------------------------------------------------------------------------------
// Settings as data: the key, where its value goes, and what an absent key gives.

struct Setting {
  std::string key;
  std::function<void(const std::string&)> assign;
  std::function<std::string()> fallback;  // empty: an empty text
};

std::function<std::string()> constant(std::string_view text) {
  if (text.empty()) return {};
  return [value = std::string(text)] { return value; };
}

template <int N>
Setting text(std::string key, ovbase::Text<N>& global, std::string_view fallback = {}) {
  return {std::move(key), [&global](const std::string& v) { global = v; }, constant(fallback)};
}

template <class T>
Setting number(std::string key, std::atomic<T>& global, std::string_view fallback = {}) {
  return {std::move(key),
          [&global](const std::string& v) {
            global = static_cast<T>(setting_number(v, std::numeric_limits<T>::min(),
                                                   std::numeric_limits<T>::max()));
          },
          constant(fallback)};
}

Setting real(std::string key, std::atomic<double>& global, std::string_view fallback = {}) {
  return {std::move(key), [&global](const std::string& v) { global = setting_real(v); },
          constant(fallback)};
}

// A default that is the value a global holds at the moment the key is read.
template <class Global>
Setting defaulting_to(Setting s, const Global& global) {
  s.fallback = [&global] {
    if constexpr (requires { global.get(); })
      return std::string(global.get());
    else
      return std::to_string(global.load());
  };
  return s;
}

void load(std::int16_t admin, const std::vector<Setting>& settings) {
  for (const Setting& s : settings)
    s.assign(Ovlogic::GETBASISVAR(admin, s.key, s.fallback ? s.fallback() : std::string()));
}

std::string below_admin_folder(std::string_view name) {
  return (std::filesystem::path(GLO::ADMINMAP.get()) / std::string(name)).string();
}

constexpr std::array<const char*, 6> colour_names = {"Paars", "Blauw", "Groen",
                                                     "Geel",  "Orange", "Rood"};

// 1. The administration's own currency exists.
void ensure_base_currency(const rt::OpenGuard& open) {
  rt::FileManager* file = Access::VALUTA;
  const std::string code = GLO::ADMINVALUTA.get();
  // A blank code names no currency; a record for it would only be in the way.
  if (!open.has(file) || code.empty()) return;
  VAL.clear();
  VAL.CODE = code;
  if (file->try_fetch(VAL.CodeKey) != rt::data::Status::NoRecord) return;
  VAL.clear();
  VAL.CODE = code;
  VAL.NAAM = code == "EUR" ? "Euro" : code == "USD" ? "US Dollar" : "Basis valuta";
  VAL.MUNT = GLO::ADMINMUNT.get();
  VAL.KOERS = 1;
  VAL.AFRONDING = rt::Decimal::from_scaled(1, 2);
  file->insert();
}

// 2. The system accounts the settings name exist.
void ensure_system_accounts(std::int16_t admin, const rt::OpenGuard& open) {
  rt::FileManager* file = Access::SCHEMA;
  if (!open.has(file)) return;
  struct Account {
    const char* key;
    const char* name;
    const char* kind;
  };
  for (const Account& a : {Account{"RekeningPeriode", "Periode tussenrekening", "B"},
                           Account{"RekeningSluit", "Systeem sluitrekening", "B"},
                           Account{"RekeningVerschillen", "Betalingsverschillen", "V"}}) {
    const std::int64_t number =
        setting_number(Ovlogic::GETBASISVAR(admin, a.key), std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max());
    if (number == 0) continue;
    SCH.clear();
    SCH.NUMMER = number;
    if (file->try_fetch(SCH.NummerKey) != rt::data::Status::NoRecord) continue;
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = a.name;
    SCH.SOORT = a.kind;
    file->try_insert();
  }
}

// 3. Sender and mail server: the administration's own server, else the workstation's again.
void load_mail_settings(std::int16_t admin) {
  load(admin, {text("SMTP:SenderName", SMTP::SENDERNAME),
               text("SMTP:SenderDomain", SMTP::SENDERDOMAIN)});
  const std::string own_address = GLO::USEREMAIL.get();
  if (GLO::USERAFZENDER.load() == 1 && !own_address.empty())
    SMTP::SENDERADDRESS = own_address;
  else
    load(admin, {text("SMTP:SenderAddress", SMTP::SENDERADDRESS)});

  if (Ovlogic::GETBASISVAR(admin, "SMTP:Server").empty()) {
    load_workstation_mail_settings(rt::IniFile(appset_file()));
    return;
  }
  load(admin, {text("SMTP:Server", SMTP::SERVER), number("SMTP:Port", SMTP::PORT),
               text("SMTP:Secure", SMTP::SECURE), text("SMTP:User", SMTP::USER),
               text("SMTP:Password", SMTP::PASSWORD), text("SMTP:HELO", SMTP::HELO)});
}

// 7, 9 and 13: the six texts of the colours.
std::vector<Setting> colour_texts(const std::string& prefix, ovbase::OneBased<ovbase::Text<20>, 6>& texts) {
  std::vector<Setting> out;
  for (int n = 1; n <= 6; ++n)
    out.push_back(text(prefix + std::to_string(n), texts[n], colour_names[static_cast<std::size_t>(n - 1)]));
  return out;
}

// 13. The signed-on user's reminders, rebuilt from the activities.
void rebuild_reminders(const rt::OpenGuard& open) {
  GLO::HERINNERING.clear();
  rt::FileManager* file = Access::ACTIVITEIT;
  if (!open.has(file)) return;
  const std::string user = GLO::USER.get();
  file->set(&ACT.HerinneringKey);
  while (file->next() == rt::Severity::Benign)
    if (rt::compare_nocase(ACT.GEBRUIKER.str(), user) == 0) Ovlogic::UPDATECRMQUEUE(1);
}

// 14. The repair statuses a new administration starts with.
void ensure_repair_statuses(const rt::OpenGuard& open) {
  rt::FileManager* file = Access::REPARATIESTATUS;
  if (!open.has(file)) return;
  std::int64_t records = -1;
  if (file->table_store()->count(records) != rt::data::Status::Ok || records != 0) return;
  // The four together or none, so that a second load does not find a table half filled.
  rt::Transaction tx({file});
  if (tx.status() != rt::data::Status::Ok) return;
  static constexpr std::array<const char*, 4> statuses = {
      "In behandeling", "Wacht op akkoord klant", "Wacht op onderdeel", "Bij leverancier"};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    RPS.clear();
    RPS.NUMMER = static_cast<std::int64_t>(i + 1);
    RPS.OMSCHRIJVING = statuses[i];
    if (file->try_insert() != rt::data::Status::Ok) return;
  }
  tx.commit();
}

void run_settings_load() {
  const std::int16_t admin = GLO::ADMIN.load();
  const rt::OpenGuard open({Access::ACTIVITEIT, Access::BASIS, Access::VALUTA,
                            Access::REPARATIESTATUS, Access::SCHEMA, Access::BASISVAR});

  ensure_base_currency(open);
  ensure_system_accounts(admin, open);
  load_mail_settings(admin);

  load(admin, {
                  // 4. The own company.
                  text("AangeverNaam", GLO::AANGEVERNAAM),
                  text("AangeverAdres", GLO::AANGEVERADRES),
                  number("AangeverHuisnummer", GLO::AANGEVERHUISNUMMER),
                  text("AangeverToevoeging", GLO::AANGEVERTOEVOEGING),
                  text("AangeverPostcode", GLO::AANGEVERPOSTCODE),
                  text("AangeverPlaats", GLO::AANGEVERPLAATS),
                  text("AangeverLand", GLO::AANGEVERLAND, "NL"),
                  text("AangeverTelefoon", GLO::AANGEVERTELEFOON),
                  text("AangeverEmail", GLO::AANGEVEREMAIL),
                  text("AangeverIBAN", GLO::AANGEVERIBAN),
                  text("AangeverBIC", GLO::AANGEVERBIC),
                  number("AangeverKvK", GLO::AANGEVERKVK),
                  number("AangeverKvKlocatie", GLO::AANGEVERKVKLOCATIE),
                  text("AangeverFiscaalnummer", GLO::AANGEVERFISCAALNUMMER),
                  text("AangeverBTWnummer", GLO::AANGEVERBTWNUMMER),
                  text("AangeverOvmineral", GLO::AANGEVEROVMINERAL),
                  text("AangeverGLN", GLO::AANGEVERGLN),
                  // 5. General.
                  number("AutoFavoriet", GLO::AUTOFAVORIET),
                  text("WebExportFolder", GLO::MAPWEBEXPORT, below_admin_folder("WebExport")),
                  number("Betalingsconditie", GLO::BETALINGSCONDITIE),
                  number("Verzendwijze", GLO::VERZENDWIJZE),
                  number("IntraStatFactuur", GLO::INTRASTATFACTUUR),
                  text("IntraStatCode", GLO::INTRASTATCODE, "C"),
              });

  // 6. Electronic documents, for a company with a location number only.
  if (!GLO::AANGEVERGLN.get().empty())
    load(admin, {text("EDIportaal", EDI::PORTAAL), number("EDIpaklijst", EDI::PAKLIJST, "0"),
                 real("EDIpaklijstGLN", EDI::PAKLIJSTGLN, "0"),
                 text("EDImapimport", EDI::MAPIMPORT), text("EDImapexport", EDI::MAPEXPORT)});

  // 7. The legends of the document lists, per kind of document.
  static constexpr std::array<const char*, 5> kinds = {"DBJ", "VKF", "VKO", "IKO", "REP"};
  for (std::size_t k = 0; k < kinds.size(); ++k)
    load(admin, colour_texts(std::string(kinds[k]) + "Legenda", GLO::LEGENDA[static_cast<int>(k + 1)]));

  // 8. Payment requests.
  load(admin, {number("TikkieActief", GLO::TIKKIEACTIEF), text("TikkieIBAN", GLO::TIKKIEIBAN),
               number("TikkieMaxAmount", GLO::TIKKIEMAXAMOUNT),
               number("TikkieExpire", GLO::TIKKIEEXPIRE), text("TikkieKey", GLO::TIKKIEKEY),
               text("TikkieToken", GLO::TIKKIETOKEN), text("TikkieURL", GLO::TIKKIEURL)});

  // 9. Flags of articles and invoices.
  load(admin, colour_texts("TekstVlag", GLO::TEKSTFLAG));
  load(admin, {number("ResetVlagFactuur", GLO::RESETVLAGFACTUUR),
               number("FactuurReferentieGrootboek", GLO::FACTUURREFERENTIEGROOTBOEK),
               // 10. Orders.
               number("ResetVlagVerkooporder", GLO::RESETVLAGVERKOOPORDER),
               number("ResetVlagInkooporder", GLO::RESETVLAGINKOOPORDER),
               number("OrderToeslagToestaan", GLO::ORDERTOESLAGTOESTAAN),
               number("OrderToeslag", GLO::ORDERTOESLAG),
               // 11. Stock.
               number("Standaardmagazijn", GLO::MAGAZIJN),
               text("ControleVrijeVoorraad", GLO::VOORRAADCONTROLE, "G"),
               text("ControleNegatieveVoorraad", GLO::VOORRAADCONTROLENEGATIEF, "G"),
               number("AlternatieveVoorraadLocaties", GLO::VOORRAADSUBLOCATIES, "0"),
               number("ControleVrijeVoorraadBackorders", GLO::VOORRAADCONTROLEBACKORDERS, "0"),
               text("ReminderVoorraadIndex", GLO::REMINDERVOORRAADINDEX, "O"),
               number("ReminderVoorraadIndexDagen", GLO::REMINDERVOORRAADINDEXDAGEN, "7"),
               // 12. Web shop, store and ordering portal.
               text("WebServer", GLO::WEBSERVER), text("WebService", GLO::WEBSERVICE),
               text("WebLicentie", GLO::WEBLICENTIE), text("WebUsername", GLO::WEBGEBRUIKERSNAAM),
               text("WebPassword", GLO::WEBWACHTWOORD),
               number("WebSyncInDirect", GLO::WEBSYNCINDIRECT),
               number("WebSyncOutDirect", GLO::WEBSYNCOUTDIRECT),
               number("WebSyncOutRetry", GLO::WEBSYNCOUTRETRY),
               defaulting_to(number("WebMagazijn", GLO::WEBMAGAZIJN), GLO::MAGAZIJN),
               text("WebVoorraadInfo", GLO::WEBVOORRAADINFO, "G"), text("WCurl", WC::URL),
               text("WCkey", WC::KEY), text("WCsecret", WC::SECRET)});
  load(admin, {number("WCdirectSync", WC::DIRECTSYNC, "0"), number("WCsyncOut", WC::SYNCOUT, "1"),
               number("WCsyncIn", WC::SYNCIN, "15"), number("WCdeleteOut", WC::DELETEOUT, "30"),
               number("WCdeleteIn", WC::DELETEIN, "365"),
               number("WCmerkAlsCategorie", WC::MERKALSCATEGORIE),
               defaulting_to(number("WCmagazijn", WC::MAGAZIJN), GLO::MAGAZIJN),
               number("WCgroep", WC::GROEP), number("WCverzendwijze", WC::VERZENDWIJZE),
               text("WCafbeeldingLink", WC::AFBEELDINGLINK),
               number("WCafbeeldingSync", WC::AFBEELDINGSYNC),
               number("WCvoorraadSync", WC::VOORRAADSYNC, "1"),
               number("WCuitgebreidSync", WC::UITGEBREIDSYNC, "1"),
               number("WCproductinfoSync", WC::PRODUCTINFOSYNC, "1"),
               text("B2Bserver", B2B::SERVER), text("B2Bservice", B2B::SERVICE),
               text("B2Bid", B2B::ID), text("B2Buser", B2B::GEBRUIKERSNAAM),
               text("B2Bpassword", B2B::WACHTWOORD), number("B2BdirectSync", B2B::DIRECTSYNC, "0"),
               number("B2BpopInterval", B2B::POPINTERVAL, "15"), number("B2BnoOEM", B2B::NOOEM, "0"),
               number("B2BnoEAN", B2B::NOEAN, "0")});
  B2B::VERSIE22ACTIEF = 1;

  // 13. Relationship management: texts of labels, markers and trajectory stages, one colour at
  // a time, then the reminders.
  for (int n = 1; n <= 6; ++n) {
    const std::string colour = colour_names[static_cast<std::size_t>(n - 1)];
    load(admin, {text("TekstLabel" + std::to_string(n), GLO::TEKSTLABEL[n], colour),
                 text("TekstMarker" + std::to_string(n), GLO::TEKSTMARKER[n], colour),
                 text("TekstTraject" + std::to_string(n), GLO::TEKSTTRAJECT[n])});
  }
  rebuild_reminders(open);

  // 14. Workshop.
  load(admin, {number("ResetVlagReparatie", GLO::RESETVLAGREPARATIE)});
  ensure_repair_statuses(open);

  load(admin, {
                  // 15. Dossiers.
                  number("DossierOrder", GLO::DOSSIERORDER, "0"),
                  number("DossierReparatie", GLO::DOSSIERREPARATIE, "0"),
                  number("DossierFactuur", GLO::DOSSIERFACTUUR, "0"),
                  number("DossierInkoop", GLO::DOSSIERINKOOP, "0"),
                  // 16. Parcel carriers.
                  text("SendParcelKey", GLO::SENDPARCELKEY),
                  text("SendParcelSecret", GLO::SENDPARCELSECRET),
                  text("SendParcelURL", GLO::SENDPARCELURL, Ovlogic::default_sendparcel_url),
                  text("GLSuser", GLO::GLSUSER),
                  text("GLSpassword", GLO::GLSPASSWORD),
                  text("GLSlink", GLO::GLSLINK, Ovlogic::default_gls_link),
                  text("GLSmap", GLO::GLSMAP, below_admin_folder("GLS")),
                  text("GLSprinter", GLO::GLSPRINTER),
                  // 17. Documents.
                  number("PresetVerzamelFactuurOrder", GLO::PRESETVERZAMELFACTUUR, "0"),
                  text("ReminderPrijsafspraak", GLO::REMINDERPRIJSAFSPRAAK, "N"),
                  number("ReminderPrijsafspraakDagen", GLO::REMINDERPRIJSAFSPRAAKDAGEN, "0"),
                  number("PakbonRegelsVervallen", GLO::PAKBONREGELSVERVALLEN, "0"),
                  text("FlyerDoc", GLO::FLYERDOC),
                  number("FlyerFactuur", GLO::FLYERFACTUUR),
                  number("FlyerOfferte", GLO::FLYEROFFERTE),
                  number("FlyerBevestiging", GLO::FLYERBEVESTIGING),
                  number("FlyerPakbon", GLO::FLYERPAKBON),
                  text("DocVoorwaarden", GLO::VOORWAARDENDOC),
                  defaulting_to(text("DocVoorwaardenInkoop", GLO::VOORWAARDENDOCINKOOP),
                                GLO::VOORWAARDENDOC),
                  number("VoorwaardenHerinnering", GLO::VOORWAARDENHERINNERING),
                  number("VoorwaardenFactuur", GLO::VOORWAARDENFACTUUR),
                  number("VoorwaardenBevestiging", GLO::VOORWAARDENBEVESTIGING),
                  number("VoorwaardenOfferte", GLO::VOORWAARDENOFFERTE),
                  number("VoorwaardenInkooporder", GLO::VOORWAARDENINKOOP),
                  number("VoorwaardenAanvraag", GLO::VOORWAARDENAANVRAAG),
              });
}

// Ends the load's bookkeeping however the load ends.
struct LoadMark {
  LoadMark() { mark_settings_loading(); }
  ~LoadMark() { mark_settings_loaded(); }
  LoadMark(const LoadMark&) = delete;
  LoadMark& operator=(const LoadMark&) = delete;
};

}  // namespace

void mark_settings_loading() {
  LoadState& s = load_state();
  std::lock_guard lock(s.mutex);
  s.loading = true;
}

void mark_settings_loaded() {
  LoadState& s = load_state();
  {
    std::lock_guard lock(s.mutex);
    s.loading = false;
  }
  s.done.notify_all();
}

bool administration_settings_ready() {
  LoadState& s = load_state();
  std::lock_guard lock(s.mutex);
  return !s.loading;
}

void wait_for_administration_settings() {
  LoadState& s = load_state();
  std::unique_lock lock(s.mutex);
  s.done.wait(lock, [&s] { return !s.loading; });
}

bool wait_for_administration_settings(std::chrono::milliseconds timeout) {
  LoadState& s = load_state();
  std::unique_lock lock(s.mutex);
  return s.done.wait_for(lock, timeout, [&s] { return !s.loading; });
}

}  // namespace ovadmin

void OPENADMIN() {
  const ovadmin::LoadMark mark;
  ovadmin::run_settings_load();
}
