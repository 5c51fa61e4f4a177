// The user's and the workstation's preference windows through the headless driver: what "OK"
// writes, that "Annuleren" writes nothing, the first opening's defaults and the folder rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window_manager.h"
#include "tests/smtp_server.h"

namespace ovadmin::testing {
namespace {

namespace fs = std::filesystem;
using rt::MessageAnswer;
using rt::ui::Response;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

// The keys in the order in which "OK" writes them to the user's section. The first-opening test
// compares this list as a whole with the section, so an entry that is added, dropped or moved in
// the window has to be changed here too.
const std::vector<std::string> user_window_entries = {
    "MDItabbladen",         "MDIpositie",     "MDItype",
    "MDIscrollbars",        "CRMautostart",   "OnlineOrderindicator",
    "OnlineMeldingindicator", "WooCommerceOrderindicator", "SkipPrinterOmleiding",
    "ReminderPopupVerkoop", "ReminderPopupInkoop"};

// The keys of the AppSet section in the order written, again compared as a whole. Neither password
// is among them: those typed at ?SMTPpassword and ?IPpassword are read back through
// GETCONFIGURATIE instead.
const std::vector<std::string> application_window_entries = {
    "TemplateFolder", "ImageFolder", "DatasheetFolder", "ExportFolder", "ImportFolder", "TempFolder",
    "PuntAlsKomma", "ZoekArtikelExtra", "ZoekArtikelUitgebreid", "RealtimeSyncVoorraadIndex",
    "DecimaleKorting", "PresetUser", "EtiketPerRegel", "NoPresetFactuur", "ProductRegelMarker",
    "EigenLandcode", "Labelprinter", "Factuurprinter", "Bevestigingprinter", "Offerteprinter",
    "Paklijstprinter", "PaklijstLandscape", "PaklijstLijnen", "PaklijstInfo", "PaklijstAfbeelding",
    "Pakbonprinter", "Verzendprinter", "Werkbonprinter", "PDFengine", "PDFengineName",
    "PDFengineFolder", "SMTPserver", "SMTPport", "SMTPuser", "SMTPsecure", "SMTPHELO",
    "IPserver", "IPpoort", "IPgebruiker", "IPbeveiliging", "IPcertificaat"};

// Gives a test a session signed on as JAN, a working folder without appset.ini and a driver to
// operate the windows. The helpers below read the results back from the file and from the user
// table rather than from the window, so that a test sees what was really stored.
class PreferencesTest : public SessionTest {
protected:
  // The file goes before INITAPPLICATIE, so the initialisation runs without stored settings. When
  // the ASSERT fails, SetUp returns with driver_ still null; GoogleTest then skips the test body
  // but still runs TearDown, where resetting an empty pointer does nothing.
  void SetUp() override {
    SessionTest::SetUp();
    fs::remove(folder() / "appset.ini");
    ASSERT_EQ(INITAPPLICATIE(), 0);
    sign_on("JAN");
    driver_ = std::make_unique<Driver>();
  }
  // The driver goes first, while the session that its windows use still stands.
  void TearDown() override {
    driver_.reset();
    SessionTest::TearDown();
  }

  // The Run gives the screen on top through screen(), and through result() the Response that the
  // lambda returns once the window has ended.
  rt::ui::testing::Run<Response> user_window() {
    return driver_->start("UpdateVoorkeurenGebruiker", [] { return run_user_preferences(); });
  }
  // The tab is captured by value because the window is still running after this function has
  // returned and its parameter is gone. An empty tab opens the window without naming one.
  rt::ui::testing::Run<Response> application_window(std::string tab = {}) {
    return driver_->start("UpdateVoorkeurenApplicatie", [tab] { return run_application_preferences(tab); });
  }

  // The administration's consent to a login without TLS to a server on this machine.
  static void allow_plain_login(bool allowed) {
    // The permission is a setting of administration 1, so that becomes the current one as well. A
    // failing ASSERT leaves only this helper; the calling test goes on.
    GLO::ADMIN = 1;
    ASSERT_EQ(Ovlogic::PUTBASISVAR(1, "SMTP:PlainLocal", allowed ? "1" : "0"), 0);
  }

  // The whole file as bytes, read in binary mode so that line ends count in a comparison. A
  // missing file gives an empty string.
  std::string file() const {
    std::ifstream in(folder() / "appset.ini", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A new IniFile for each call, so that the answer comes from the file as it is now and not from
  // an object made before the window wrote.
  std::vector<std::string> entries(std::string_view section) const {
    return rt::IniFile(folder() / "appset.ini").entries(section);
  }
  // The fallback "<geen>" tells a missing key from one stored empty: a test that expects "" passes
  // only when the key was really written.
  std::string entry(std::string_view section, std::string_view key) const {
    return rt::IniFile(folder() / "appset.ini").get(section, key, "<geen>");
  }

  // Reads the user's row back by its code. USR is the table's shared record buffer, so the call
  // overwrites what it held, and the folder is copied out before the file is closed.
  static std::string stored_map(std::string_view user) {
    rt::FileManager* users = Access::USERS;
    users->open();
    USR.clear();
    USR.CODE = user;
    users->fetch(USR.CodeKey);
    std::string map = USR.MAP.str();
    users->close();
    return map;
  }

  static std::string text_of(const Screen& box) { return box.caption() + ": " + box.message().text; }

  std::unique_ptr<Driver> driver_;
};

// ------------------------------------------------------------------------------------------
// User preferences

TEST_F(PreferencesTest, UserFirstOpeningShowsTheDefaultsAndOkWritesTheElevenEntriesInOrder) {
  // A known start, so that the check before "OK" can tell whether ticking the box alone already
  // changed the session.
  GLO::REMINDERRELATIEVERKOOP = 0;
  auto run = user_window();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Voorkeuren");
  EXPECT_EQ(w.tooltip("?OK"), "Wijzigingen opslaan en venster sluiten");
  EXPECT_EQ(w.value("?MDItype"), "V");
  EXPECT_EQ(w.value("?MDIpositie"), "B");
  EXPECT_EQ(w.value("?MDItabbladen"), "0");
  // Without the tabs their style and place are off, and are written all the same.
  for (const char* name : {"?MDItype", "?MDItype:Prompt", "?MDIpositie", "?MDIpositie:Prompt"})
    EXPECT_FALSE(w.enabled(name)) << name;
  // Ticking the tabs switches their style and place on, which is what allows the next line to
  // choose a place.
  w.check("?MDItabbladen", true);
  EXPECT_TRUE(w.enabled("?MDItype"));
  // Chosen by its text and stored by its letter: the field goes from "B" to "O". Unticking the
  // tabs next only disables the field, so the "O" is still there to be written on "OK".
  w.choose("?MDIpositie", "Onder");
  w.check("?MDItabbladen", false);
  EXPECT_FALSE(w.enabled("?MDIpositie"));
  w.check("?ReminderPopupVerkoop", true);
  EXPECT_EQ(GLO::REMINDERRELATIEVERKOOP.load(), 0) << "changed before OK";
  // Three levels that do not exist yet, so "OK" has to make the parents as well as the folder
  // itself.
  const fs::path temp = folder() / "nog" / "niet" / "daar";
  w.type("?GLO:USERMAP", temp.string());
  w.press("?OK");

  // "OK" does not end the window at once: it first tells that a restart is needed, and the run
  // completes after that box is answered.
  Screen box = run.screen();
  EXPECT_EQ(text_of(box), "Activeren: U moet Ovrim opnieuw starten om de wijzigingen te activeren.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), Response::Completed);

  // The section name holds the user code padded with spaces to eight characters: JAN is followed
  // by five.
  const std::string section = "Gebruiker:JAN     ";
  EXPECT_EQ(entries(section), user_window_entries);
  EXPECT_EQ(entry(section, "MDItype"), "V");
  EXPECT_EQ(entry(section, "MDIpositie"), "O");
  EXPECT_EQ(entry(section, "MDItabbladen"), "0");
  EXPECT_EQ(entry(section, "ReminderPopupVerkoop"), "1");
  EXPECT_EQ(GLO::REMINDERRELATIEVERKOOP.load(), 1);
  EXPECT_TRUE(fs::is_directory(temp));  // made
  EXPECT_EQ(stored_map("JAN"), temp.string());
  EXPECT_EQ(GLO::USERMAP.get(), temp.string());
  // The user's window leaves the workstation's section alone; only the application window writes
  // AppSet.
  EXPECT_EQ(entries("AppSet"), std::vector<std::string>{});
}

TEST_F(PreferencesTest, UserCancelChangesNothing) {
  // Seeds the file directly, so that there are contents to compare afterwards and the window has
  // something other than its defaults to show.
  rt::IniFile(folder() / "appset.ini").put("Gebruiker:JAN     ", "MDItabbladen", "1");
  const std::string before = file();
  auto run = user_window();
  Screen w = run.screen();
  EXPECT_EQ(w.value("?MDItabbladen"), "1");
  EXPECT_TRUE(w.enabled("?MDItype"));
  // Changes of three kinds follow, an entry with a global, another one and the folder of the user
  // record, so that a value leaking out by any of these ways is noticed.
  w.check("?ReminderPopupVerkoop", true);
  w.check("?OnlineOrderindicator", true);
  w.type("?GLO:USERMAP", (folder() / "elders").string());
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(GLO::REMINDERRELATIEVERKOOP.load(), 0);
  EXPECT_EQ(B2B::NIEUWEORDERINDICATOR.load(), 0);
  EXPECT_EQ(GLO::USERMAP.get(), "");
  EXPECT_EQ(stored_map("JAN"), "");
  // The folder is made on "OK" and not while it is typed, so cancelling leaves none behind.
  EXPECT_FALSE(fs::exists(folder() / "elders"));
}

// JAN is padded to eight characters and PIETERSZ fills them exactly, so the two codes cover both
// forms of the section name.
TEST_F(PreferencesTest, TwoUsersKeepSectionsOfTheirOwnUnderTheirPaddedCodes) {
  add_user("PIETERSZ", "Piet Pietersz");
  for (const char* user : {"JAN", "PIETERSZ"}) {
    sign_on(user);
    auto run = user_window();
    Screen w = run.screen();
    // The users tick different boxes. Had both written to one section, or had one read the
    // other's, the cross-check at the end would find a "1" where a "0" belongs.
    w.check(std::string(user) == "JAN" ? "?MDIscrollbars" : "?CRMautostart", true);
    w.press("?OK");
    run.screen().answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), Response::Completed);
  }
  EXPECT_EQ(rt::IniFile(folder() / "appset.ini").sections(),
            (std::vector<std::string>{"Gebruiker:JAN     ", "Gebruiker:PIETERSZ"}));
  const rt::IniFile ini(folder() / "appset.ini");
  // In each row the first pair is the setting this user ticked and the second the one the other
  // user ticked, which must read "0" here. The codes are given without padding, so
  // read_user_setting has to find the padded section by itself.
  const std::pair<const char*, const char*> cases[][2] = {
      {{"JAN", "MDIscrollbars"}, {"JAN", "CRMautostart"}},
      {{"PIETERSZ", "CRMautostart"}, {"PIETERSZ", "MDIscrollbars"}}};
  for (const auto& [on, off] : cases) {
    EXPECT_EQ(ovlogic::read_user_setting(ini, on.first, on.second), "1") << on.first << " " << on.second;
    EXPECT_EQ(ovlogic::read_user_setting(ini, off.first, off.second), "0") << off.first << " " << off.second;
  }
}

// A folder that cannot be made: one below a file.
fs::path unusable_folder(const fs::path& base) {
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // path below it is used. No folder can be made under a regular file, whatever rights the user
  // running the tests has.
  std::ofstream(base / "bestand") << "geen map";
  return base / "bestand" / "map";
}

// The folder is checked before anything is stored: after the refusal there is neither a settings
// file nor a changed user record, and the window keeps both the focus and the wrong text to
// correct.
TEST_F(PreferencesTest, UserUnusableFolderIsNamedAndKeepsTheWindowOnIt) {
  const fs::path bad = unusable_folder(folder());
  auto run = user_window();
  Screen w = run.screen();
  // Ticked before the refusal and not touched again. That it is stored as "1" at the end shows
  // that the refused "OK" did not reset the other fields.
  w.check("?CRMautostart", true);
  w.type("?GLO:USERMAP", bad.string());
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_NE(box.message().text.find("\"" + bad.string() + "\""), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?GLO:USERMAP");
  EXPECT_EQ(w.value("?GLO:USERMAP"), bad.string());
  // SetUp removed the file, so its mere existence would betray a write made before the folder was
  // checked.
  EXPECT_FALSE(fs::exists(folder() / "appset.ini"));
  EXPECT_EQ(stored_map("JAN"), "");

  // Emptied, the temporary files go to the workstation's folder.
  w.type("?GLO:USERMAP", "");
  w.press("?OK");
  run.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(entry("Gebruiker:JAN     ", "CRMautostart"), "1");
}

// A settings file that cannot be written takes back the user record's change too.
TEST_F(PreferencesTest, UserSettingsFileThatCannotBeWrittenStoresNothing) {
  const fs::path bad = unusable_folder(folder());
  // The settings path is set below a regular file, so writing it must fail. The folder typed below
  // can be used, which makes the settings file the only cause of the refusal.
  CON::VOORKEUREN = (bad / "appset.ini").string();
  auto run = user_window();
  Screen w = run.screen();
  w.type("?GLO:USERMAP", (folder() / "tijdelijk").string());
  w.check("?OnlineOrderindicator", true);
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_NE(box.message().text.find("kunnen niet worden opgeslagen"), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  // Neither the user's folder nor the order indicator may keep the new value, or the session and
  // the table would disagree with the file that was not written.
  EXPECT_EQ(stored_map("JAN"), "");
  EXPECT_EQ(B2B::NIEUWEORDERINDICATOR.load(), 0);
  // The failure leaves the window open, so the run ends only when it is cancelled here.
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

// ------------------------------------------------------------------------------------------
// Application preferences

TEST_F(PreferencesTest, ApplicationFirstOpeningShowsTheDefaultsAndOkWritesThePartsEntriesInOrder) {
  // The window also stores a setting of the administration, PresetBrowseJaarFilter, which is read
  // back below under number 1.
  GLO::ADMIN = 1;
  auto run = application_window();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Applicatie voorkeurinstellingen");
  // With nothing stored, these four folders are shown below the working folder, while the image
  // and datasheet folders follow the session's globals.
  EXPECT_EQ(w.value("?TemplateFolder"), (folder() / "Sjablonen").string());
  EXPECT_EQ(w.value("?ExportFolder"), (folder() / "Export").string());
  EXPECT_EQ(w.value("?ImportFolder"), (folder() / "Import").string());
  EXPECT_EQ(w.value("?TempFolder"), (folder() / "Temp").string());
  EXPECT_EQ(w.value("?ImageFolder"), GLO::MAPAFBEELDING.get());
  EXPECT_EQ(w.value("?DatasheetFolder"), GLO::MAPDATASHEET.get());
  EXPECT_EQ(w.value("?EigenLandcode"), "NL");
  EXPECT_EQ(w.value("?PuntAlsKomma"), "1");
  EXPECT_EQ(w.value("?PaklijstInfo"), "M");
  EXPECT_EQ(w.value("?SMTPport"), "25");
  EXPECT_EQ(w.value("?SMTPsecure"), "G");
  EXPECT_EQ(w.value("?IPpoort"), "5432");
  EXPECT_EQ(w.value("?IPbeveiliging"), "require");
  EXPECT_EQ(w.tooltip("?Labelprinter:Kies"), "Selecteer een printer");
  EXPECT_EQ(w.tooltip("?TestMail"), "Verstuur een test e-mail");
  // No mail user: no verification, and its entries are off.
  EXPECT_EQ(w.value("?Verificatie"), "0");
  EXPECT_FALSE(w.enabled("?SMTPuser"));
  EXPECT_FALSE(w.enabled("?SMTPpassword"));
  // The PDF printer's fields show only with the PDF engine.
  EXPECT_TRUE(w.hidden("?PDFengineName"));
  // Ticked and left so: the fields appear at once, and after "OK" both the entry and the session's
  // PDFENGINE are 1.
  w.check("?PDFengine", true);
  EXPECT_FALSE(w.hidden("?PDFengineName"));
  EXPECT_FALSE(w.hidden("?PDFengineFolder:Prompt"));

  w.type("?SMTPserver", "smtp.example.nl");
  w.type("?IPserver", "dbhost");
  w.type("?IPpassword", "db-geheim");
  w.press("?OK");
  // Unlike the user's window, this one ends on "OK" without a message to answer first.
  EXPECT_EQ(run.result(), Response::Completed);

  EXPECT_EQ(entries("AppSet"), application_window_entries);
  for (const char* folder_key : {"TemplateFolder", "ExportFolder", "ImportFolder", "TempFolder"})
    EXPECT_TRUE(fs::is_directory(entry("AppSet", folder_key))) << folder_key;
  EXPECT_EQ(entry("AppSet", "IPpoort"), "5432");
  EXPECT_EQ(entry("AppSet", "PDFengine"), "1");
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("IPpassword"), "db-geheim");
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "PresetBrowseJaarFilter", "<geen>"), "0");
  // The data server's password comes back through GETCONFIGURATIE, yet its plain text may stand
  // nowhere in appset.ini, under whatever key.
  EXPECT_EQ(file().find("db-geheim"), std::string::npos);
  // The session takes the mail server at once, the data server at the next start.
  EXPECT_EQ(SMTP::SERVER.get(), "smtp.example.nl");
  EXPECT_EQ(GLO::PDFENGINE.load(), 1);
  EXPECT_EQ(IP::SERVER.get(), "");
}

TEST_F(PreferencesTest, ApplicationCancelChangesNothing) {
  rt::IniFile(folder() / "appset.ini").put("AppSet", "SMTPuser", "post");
  // Runs the initialisation again, now with the seeded file, since SetUp ran it before the file
  // existed.
  ASSERT_EQ(INITAPPLICATIE(), 0);
  const std::string before = file();
  auto run = application_window();
  Screen w = run.screen();
  // Not an entry of its own: the box is ticked because a mail user is stored, and is off when that
  // user is empty, as at the first opening.
  EXPECT_EQ(w.value("?Verificatie"), "1");
  w.type("?SMTPserver", "ander.example.nl");
  w.check("?ZoekArtikelExtra", true);
  w.type("?IPpassword", "nieuw");
  // Closes the window without a button; the outcome must be the same Cancelled that "Annuleren"
  // gives.
  w.close();
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(SMTP::SERVER.get(), "");
  EXPECT_EQ(GLO::ZOEKARTIKELEXTRA.load(), 0);
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("IPpassword"), "");
}

// Unticking empties the user and password at once, and ticking again opens the fields without
// bringing the old values back. The user typed after that must vanish too when the box is off on
// "OK".
TEST_F(PreferencesTest, UncheckedVerificationStoresNoMailUserOrPassword) {
  rt::IniFile(folder() / "appset.ini").put("AppSet", "SMTPuser", "post");
  Ovlogic::PUTCONFIGURATIE("SMTPpassword", "post-geheim");
  ASSERT_EQ(INITAPPLICATIE(), 0);
  auto run = application_window("Mail-server");
  Screen w = run.screen();
  EXPECT_EQ(w.value("?SMTPuser"), "post");
  EXPECT_TRUE(w.enabled("?SMTPpassword"));
  w.check("?Verificatie", false);
  EXPECT_EQ(w.value("?SMTPuser"), "");
  EXPECT_FALSE(w.enabled("?SMTPuser"));
  w.check("?Verificatie", true);
  EXPECT_TRUE(w.enabled("?SMTPuser"));
  EXPECT_EQ(w.value("?SMTPpassword"), "");
  w.type("?SMTPuser", "ander");
  w.check("?Verificatie", false);
  w.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  // Expects the key written with an empty value. Had it been left out, entry() would give
  // "<geen>".
  EXPECT_EQ(entry("AppSet", "SMTPuser"), "");
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("SMTPpassword"), "");
  EXPECT_EQ(SMTP::USER.get(), "");
  EXPECT_EQ(SMTP::PASSWORD.get(), "");
}

// The administration's own mail server stays the session's; the window keeps the workstation's.
TEST_F(PreferencesTest, OwnMailServerOfTheAdministrationStaysTheSessionsWhileTheWorkstationsIsEdited) {
  rt::IniFile(folder() / "appset.ini").put("AppSet", "SMTPserver", "werkplek.example.nl");
  Ovlogic::PUTCONFIGURATIE("SMTPpassword", "werkplek-geheim");
  ASSERT_EQ(INITAPPLICATIE(), 0);
  GLO::ADMIN = 1;
  Ovlogic::PUTBASISVAR(1, "SMTP:Server", "adm.example.nl");
  // Set by hand after INITAPPLICATIE, as a session has them once the administration's own server
  // has taken over. From here the session and the workstation's file differ, and the window must
  // show the file's server.
  SMTP::SERVER = "adm.example.nl";
  SMTP::PASSWORD = "adm-geheim";

  auto run = application_window("Mail-server");
  Screen w = run.screen();
  EXPECT_EQ(w.value("?SMTPserver"), "werkplek.example.nl");
  EXPECT_FALSE(w.hidden("?EigenServer"));
  w.type("?SMTPserver", "nieuw.example.nl");
  w.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(entry("AppSet", "SMTPserver"), "nieuw.example.nl");
  EXPECT_EQ(SMTP::SERVER.get(), "adm.example.nl");
  EXPECT_EQ(SMTP::PASSWORD.get(), "adm-geheim");
}

TEST_F(PreferencesTest, ApplicationUnusableFolderIsNamedAndKeepsTheWindowOnItsTab) {
  const fs::path bad = unusable_folder(folder());
  auto run = application_window();
  Screen w = run.screen();
  w.type("?ExportFolder", bad.string());
  // Moves away from the folders' tab, so that the refusal has to bring back the tab as well as the
  // focus: tab 0, where ?ExportFolder stands.
  w.choose_tab("?Sheet", "Printers");
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_NE(box.message().text.find("\"" + bad.string() + "\""), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?ExportFolder");
  EXPECT_EQ(w.value("?Sheet"), "0");
  EXPECT_EQ(w.value("?ExportFolder"), bad.string());
  EXPECT_FALSE(fs::exists(folder() / "appset.ini"));
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(PreferencesTest, PrinterButtonsChooseThroughThePrinterDialogWithTheirTitles) {
  auto run = application_window("Printers");
  Screen w = run.screen();
  // The button opens the printer dialog under a title of its own, and the name chosen there lands
  // in the entry beside it without being stored until "OK".
  w.press("?Factuurprinter:Kies");
  Screen dialog = run.screen();
  EXPECT_EQ(dialog.caption(), "Selecteer een voorkeurprinter voor facturen");
  dialog.answer(rt::ui::DialogAnswer{.chosen = true, .printer = "Kantoor"});
  EXPECT_EQ(w.value("?Factuurprinter"), "Kantoor");
  w.press("?Werkbonprinter:Kies");
  Screen second = run.screen();
  EXPECT_EQ(second.caption(), "Selecteer een voorkeurprinter voor werkbonnen");
  second.close();  // cancelled: the entry keeps what it had
  EXPECT_EQ(w.value("?Werkbonprinter"), "");
  w.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(entry("AppSet", "Factuurprinter"), "Kantoor");
}

// The test mail goes out with what the screen shows, stored or not: first to a port where
// nothing listens, whose failure names the server, then to the small server of the mail tests
// with the login typed.
TEST_F(PreferencesTest, TestMailUsesTheValuesOnTheScreen) {
  const ovtest::TestCertificate certificate = ovtest::make_test_certificate(folder(), "smtp");
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, certificate, "post:Geheim-1");
  SMTP::SENDERADDRESS = "boekhouding@example.nl";
  // Allowed first, so that the attempt at port 1 fails on the connection. Otherwise the refusal of
  // the login would come instead, and that text is tested separately below.
  allow_plain_login(true);
  auto run = application_window("Mail-server");
  Screen w = run.screen();
  w.type("?SMTPserver", "127.0.0.1");
  w.type("?SMTPport", "1");
  w.check("?Verificatie", true);
  w.type("?SMTPuser", "post");
  w.type("?SMTPpassword", "Geheim-1");
  w.type("?TestAdres", "jan@example.nl");
  w.press("?TestMail");
  Screen failure = driver_->wait_for("E-mail verzenden");
  EXPECT_NE(failure.message().text.find("127.0.0.1"), std::string::npos) << failure.message().text;
  failure.answer(MessageAnswer::Ok);
  // After a failure the window of the mail itself is still open below the message and has to be
  // cancelled before the preferences can be used again.
  driver_->wait_for("Verzenden e-mail").press("?Annuleren");

  // A login without TLS goes only where the administration allows it for this machine.
  allow_plain_login(false);
  w.type("?SMTPport", std::to_string(server.port()));
  w.press("?TestMail");
  Screen refused = driver_->wait_for("E-mail verzenden");
  EXPECT_NE(refused.message().text.find("zonder beveiligde verbinding"), std::string::npos) << refused.message().text;
  refused.answer(MessageAnswer::Ok);
  driver_->wait_for("Verzenden e-mail").press("?Annuleren");
  // The refusal must come before anything is delivered: the server is listening on this port and
  // would have kept the mail.
  EXPECT_TRUE(server.mails().empty());

  allow_plain_login(true);
  // Nothing on the screen has changed since the refusal. Only the administration's permission
  // differs, so that alone decides whether the mail goes.
  w.press("?TestMail");
  driver_->wait_for("E-mail verzenden").answer(MessageAnswer::Ok);
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  // An ASSERT, because the lines below index the first mail. It also shows that the two earlier
  // attempts delivered nothing.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].login, "post");
  EXPECT_EQ(mails[0].to, "jan@example.nl");
  EXPECT_EQ(mails[0].from, "boekhouding@example.nl");

  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  // The mail went out with values that were only on the screen: no settings file was made and the
  // session's server is still empty.
  EXPECT_FALSE(fs::exists(folder() / "appset.ini"));
  EXPECT_EQ(SMTP::SERVER.get(), "");
}

TEST_F(PreferencesTest, CtrlSShowsAndHidesTheSpecialTabAndTheWindowOpensOnANamedTab) {
  auto run = application_window("IP-server");
  Screen w = run.screen();
  EXPECT_EQ(w.value("?Sheet"), "3");
  // Looks the tab up by its text in a new snapshot at each call, since an older one would not show
  // the change a key made. A tab that is missing altogether fails the test instead of passing as
  // visible.
  auto special_hidden = [&] {
    for (const rt::ui::Control& c : w.snapshot()->controls)
      if (c.kind == rt::ui::ControlKind::Tab && c.text == "Speciaal") return c.hidden;
    ADD_FAILURE() << "no tab Speciaal";
    return false;
  };
  EXPECT_TRUE(special_hidden());
  // The first Ctrl+S shows the tab and selects it (4). The second hides it while it is selected,
  // so the sheet has to fall back on a tab that is visible, the first (0).
  w.key(rt::ui::ctrl(rt::ui::letter('S')));
  EXPECT_FALSE(special_hidden());
  EXPECT_EQ(w.value("?Sheet"), "4");
  w.key(rt::ui::ctrl(rt::ui::letter('S')));
  EXPECT_TRUE(special_hidden());
  EXPECT_EQ(w.value("?Sheet"), "0");
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

}  // namespace
}  // namespace ovadmin::testing
