/*
 * Checks how settings, configuration values and user rights are stored and looked up, against
 * tables and key files on disk. Most tests write through PUTBASISVAR or PUTCONFIGURATIE and read
 * back through the matching GET call or read_basis_rows. The secrets tests also go round those
 * calls: stored_configuration and stored_setting show the raw column, while store_raw and
 * former_seal plant values the current code would not write. The tests share the global record
 * buffers and session globals, so helpers clear a buffer before filling it. An empty shown() means
 * that no message reached the user.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/library.h"
#include "ovlogic/secrets.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/open_guard.h"
#include "tests/temp_folder.h"

#include <sodium.h>

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

TEST(OvlogicLibrary, OnlyTheFirstInitAdoptsItsObjects) {
  rt::ErrorObject other_errors;
  rt::SettingsStore other_settings("Ander", ovtest::program_subfolder());
  // The program's own objects are already adopted here, so neither a second pair nor a pair of
  // nulls may replace them. The second pair are locals: had they been adopted, the library would
  // hold dangling pointers once this test returns.
  Ovlogic::INIT(&other_errors, &other_settings);
  Ovlogic::INIT(nullptr, nullptr);
  EXPECT_EQ(adopted_errors(), &program_errors());
  EXPECT_EQ(adopted_settings(), &program_settings());
  std::filesystem::remove_all(other_settings.file().parent_path());
}

using Settings = OvlogicTest;

TEST_F(Settings, KeysMatchInAnySpellingPerAdministrationAndCutToThirtyCharacters) {
  EXPECT_EQ(PUTBASISVAR(1, "DagboekVerkopen", "V1"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "DAGBOEKVERKOPEN", "V2"), 0);  // the same setting, replaced
  EXPECT_EQ(PUTBASISVAR(2, "DagboekVerkopen", "W"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "ControleVrijeVoorraadBackorders", "1"), 0);  // 31 characters

  struct Case {
    std::int16_t admin;
    const char* key;
    const char* expected;
  };
  // The stored 31-character key is found by its first 30 characters, and also by all 31 with the
  // last letter in another case, because the lookup key is cut just as the stored one was.
  for (const Case& c : {Case{1, "dagboekverkopen", "V2"}, Case{2, "DagboekVerkopen", "W"},
                        Case{1, "ControleVrijeVoorraadBackorder", "1"},
                        Case{1, "controlevrijevoorraadbackorderS", "1"}})
    EXPECT_EQ(GETBASISVAR(c.admin, c.key), c.expected) << c.admin << " " << c.key;
  // Four writes leave three rows: V1 and V2 share one, administration 2 has its own, and the long
  // key is the third.
  EXPECT_EQ(count(basisvar_file()), 3);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, SettingsReadTogetherAreWhatEachReadGivesAndNoOthers) {
  EXPECT_EQ(PUTBASISVAR(1, "DagboekVerkopen", "61"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "Garantiedatum", "P"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "Dagboekmemo", "90"), 0);
  EXPECT_EQ(PUTBASISVAR(2, "Garantiedatum", "F"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "ControleVrijeVoorraadBackorders", "1"), 0);  // 31 characters

  const BasisRows rows =
      read_basis_rows(1, {"dagboekverkopen", "GARANTIEDATUM", "HideBackorderregels", "ControleVrijeVoorraadBackorderS"});
  // HideBackorderregels was asked for but never stored, so both ways of reading must fall back to
  // the same "-". It takes no place in the result either: four keys asked for, three rows held.
  for (const char* key : {"DagboekVerkopen", "Garantiedatum", "HideBackorderregels", "ControleVrijeVoorraadBackorders"})
    EXPECT_EQ(rows.get(key, "-"), GETBASISVAR(1, key, "-")) << key;
  EXPECT_FALSE(rows.has("Dagboekmemo"));  // not asked for
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(read_basis_rows(2, {"Garantiedatum"}).get("Garantiedatum"), "F");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, AbsentKeyGivesTheDefaultAndDeletingRemovesOnlyThatSetting) {
  EXPECT_EQ(GETBASISVAR(1, "LaatsteKoers2024USD"), "");
  EXPECT_EQ(GETBASISVAR(1, "LaatsteKoers2024USD", "1,0"), "1,0");

  PUTBASISVAR(1, "BalanspostID2023", "7");
  PUTBASISVAR(1, "ResultaatpostID2023", "8");
  DELBASISVAR(1, "balanspostid2023");
  DELBASISVAR(1, "BestaatNiet");  // no error
  // The default comes back only when the row is really gone; a row left behind with an empty value
  // would not prove the deletion.
  EXPECT_EQ(GETBASISVAR(1, "BalanspostID2023", "weg"), "weg");
  EXPECT_EQ(GETBASISVAR(1, "ResultaatpostID2023"), "8");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, CallsLeaveTheCallersBufferAndReadingPositionAsTheyWere) {
  for (const char* key : {"A", "B", "C"}) PUTBASISVAR(1, key, key);
  rt::FileManager& file = basisvar_file();
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  file.set(&BAV.NummerKey);
  ASSERT_EQ(file.next(), rt::Severity::Benign);
  ASSERT_EQ(BAV.SLEUTEL.str(), "A");
  // This edit exists only in the shared buffer. A library call that reads its own row through the
  // same buffer must put the contents back, or the caller's unsaved change is lost.
  BAV.WAARDE = "changed, not yet written";

  EXPECT_EQ(GETBASISVAR(1, "C"), "C");
  PUTBASISVAR(1, "D", "D");
  EXPECT_EQ(BAV.SLEUTEL.str(), "A");
  EXPECT_EQ(BAV.WAARDE.str(), "changed, not yet written");
  // The position must be restored as well as the buffer: after A the next row is B, not whatever
  // follows the C that was looked up or the D that was inserted.
  ASSERT_EQ(file.next(), rt::Severity::Benign);
  EXPECT_EQ(BAV.SLEUTEL.str(), "B");
  file.close();
}

std::string file_bytes(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on every platform, which the searches for secrets rely
  // on. A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte the store wrote below the data folder (database, journal and WAL files).
std::string everything_stored(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += file_bytes(entry.path());
  return all;
}

TEST_F(Settings, PasswordsComeBackAsGivenButNeverStandInTheClearOnDisk) {
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", "Geheim-Wachtwoord-1"), 0);
  ASSERT_EQ(PUTCONFIGURATIE("IPpassword", "Zeer€Geheim"), 0);
  ASSERT_EQ(PUTCONFIGURATIE("UserPasswordRequired", "1"), 0);
  // An ordinary setting serves as the control: it must be found in the clear, otherwise not
  // finding the passwords would prove nothing.
  ASSERT_EQ(PUTBASISVAR(1, "Proefwaarde", "ZichtbaarOpSchijf"), 0);

  EXPECT_EQ(GETCONFIGURATIE("smtppassword"), "Geheim-Wachtwoord-1");
  EXPECT_EQ(GETCONFIGURATIE("IPpassword"), "Zeer€Geheim");
  EXPECT_EQ(GETCONFIGURATIE("UserPasswordRequired"), "1");
  EXPECT_EQ(GETCONFIGURATIE("Onbekend"), "");

  const std::string disk = everything_stored(folder_);
  ASSERT_NE(disk.find("ZichtbaarOpSchijf"), std::string::npos);  // the search does find values
  EXPECT_EQ(disk.find("Geheim-Wachtwoord-1"), std::string::npos);
  EXPECT_EQ(disk.find("Zeer€Geheim"), std::string::npos);

#ifndef _WIN32  // there the user's profile folder keeps it private
  // The comparison is exact: any permission for group or others fails, and so does an execute bit
  // for the owner.
  const auto perms = std::filesystem::status(secret_key_file()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, PasswordTooLongToProtectIsRefusedAndTheStoredOneKept) {
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", "kort"), 0);
  const std::string longest(max_secret_length, 'x');
  // One character over the limit returns 1, shows one message and leaves the earlier "kort" in
  // place; exactly the limit, further down, is accepted.
  EXPECT_EQ(PUTCONFIGURATIE("SMTPpassword", longest + "y"), 1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], "Configuratie: Het wachtwoord is te lang: hoogstens 24 tekens.");
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), "kort");

  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", longest), 0);
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), longest);
}

// The raw value of a configuration row or an administration's setting, as the store holds it.
std::string stored_configuration(std::string_view key) {
  rt::FileManager& file = configuratie_file();
  const rt::OpenGuard use(file, use_silent);
  auto& cfg = static_cast<CONFIGURATIE&>(file.buffer());
  cfg.clear();
  cfg.SLEUTEL = key;
  return file.try_fetch(cfg.SleutelKey) == rt::data::Status::Ok ? cfg.WAARDE.str() : "<none>";
}

std::string stored_setting(std::int16_t admin, std::string_view key) {
  rt::FileManager& file = basisvar_file();
  const rt::OpenGuard use(file, use_silent);
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  bav.clear();
  bav.NUMMER = admin;
  bav.SLEUTEL = key;
  return file.try_fetch(bav.NummerKey) == rt::data::Status::Ok ? bav.WAARDE.str() : "<none>";
}

// Writes `value` as it stands, past the sealing.
void store_raw(rt::FileManager& file, const std::function<void()>& fill) {
  const rt::OpenGuard use(file, use_silent);
  file.buffer().clear();
  // The callback fills the global record that is this file's buffer, so it has to run after the
  // clear and before the insert. A failed ASSERT here leaves only this helper; the calling test
  // goes on.
  fill();
  ASSERT_EQ(file.try_insert(), rt::data::Status::Ok);
}

// A value as the former cipher protected it: ChaCha20 block 0 under the key file's key and a
// short nonce padded with zeros; `check` bytes of the stream, then the text XORed with the rest.
std::string former_seal(const std::filesystem::path& key_file, std::string_view text, std::string_view nonce,
                        std::size_t check) {
  // The key file starts with 64 hexadecimal digits, two for each of the 32 key bytes; cutting
  // there drops the line end. The file must already exist, since std::stoi throws on the empty
  // text a missing one would give.
  std::string hex = file_bytes(key_file).substr(0, 64);
  std::array<unsigned char, 32> key{};
  for (std::size_t i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  std::array<unsigned char, 12> n{};
  // The nonce may be at most 12 bytes; a shorter one fills the front and the zeros stay behind it.
  // Callers pass it as a C string, so it cannot contain a zero byte.
  std::copy(nonce.begin(), nonce.end(), n.begin());
  // One block of 64 bytes has to cover the check bytes and the text together:
  // "oude-tikkie-sleutel" with four check bytes uses 4 + 19 = 23 of them.
  std::array<unsigned char, 64> stream{};
  crypto_stream_chacha20_ietf(stream.data(), stream.size(), n.data(), key.data());
  std::string bytes(nonce);
  for (std::size_t i = 0; i < check; ++i) bytes += static_cast<char>(stream[i]);
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes += static_cast<char>(static_cast<unsigned char>(text[i]) ^ stream[check + i]);
  // The encoded length includes the terminating null, which c_str() drops again below. A nonce of
  // 3, 1 check byte and the 14 of "Oud-Wachtwoord" make 18 bytes, so 24 characters in a buffer of
  // 25.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  // Two tildes mark the former form and three the present one. Base64 has no tilde, so a former
  // value can never be taken for a present one.
  return "~~" + std::string(out.c_str());
}

// The sealed form carries its own random nonce and an authenticator: the same secret seals
// differently each time, the longest fits its field, and a value with any byte changed, cut
// short or moved to another key's table reads as empty, never as a garbled secret.
TEST_F(Settings, ASealedSecretRoundTripsAndAChangedByteIsRefused) {
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  // The limit counts characters, not bytes: the euro sign takes three bytes in UTF-8, yet this
  // text is accepted as exactly the longest.
  const std::string longest = std::string(max_secret_length - 1, 'x') + "€";
  const std::string longest_setting(max_installation_secret_length, 'k');
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", longest), 0);
  const std::string first = stored_configuration("SMTPpassword");
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", longest), 0);
  const std::string sealed = stored_configuration("SMTPpassword");
  ASSERT_EQ(PUTBASISVAR(1, "TikkieKey", longest_setting), 0);
  const std::string sealed_setting = stored_setting(1, "TikkieKey");

  EXPECT_TRUE(sealed.starts_with("~~~")) << sealed;
  EXPECT_NE(sealed, first);
  EXPECT_EQ(sealed.size(), std::size_t(sealed_length(max_secret_length)));
  EXPECT_EQ(sealed_setting.size(), std::size_t(sealed_length(max_installation_secret_length)));
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), longest);
  EXPECT_EQ(GETBASISVAR(1, "TikkieKey"), longest_setting);

  const auto changed = [&](std::size_t at) {
    std::string v = sealed;
    // The replacement depends on the character found, so that the value really changes even where
    // an 'A' already stood.
    v[at] = v[at] == 'A' ? 'B' : 'A';
    return v;
  };
  // Each case spoils one thing. Cutting four characters takes off three whole bytes and leaves
  // well-formed base64, so the refusal must come from the contents; '*' fails in the decoding; the
  // last value is intact but belongs to the other key.
  const struct {
    const char* what;
    std::string value;
  } cases[] = {
      {"a byte of the nonce", changed(5)},
      {"a byte of the authenticator", changed(40)},
      {"a byte of the text", changed(sealed.size() - 2)},
      {"cut short", sealed.substr(0, sealed.size() - 4)},
      {"not base64", sealed.substr(0, 10) + "*" + sealed.substr(11)},
      {"sealed with the installation's key", sealed_setting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_secret(c.value), "") << c.what;
    EXPECT_FALSE(opens(c.value, SecretKey::Workstation)) << c.what;
  }
  // The untouched value still opens, so the refusals above are due to the changes and not to the
  // key.
  EXPECT_EQ(open_secret(sealed), longest);
  EXPECT_TRUE(shown().empty());
}

// What the former cipher protected reads once and is then stored sealed anew; the
// administration's secrets of a load all in one transaction.
TEST_F(Settings, AFormerlyProtectedSecretIsSealedAnewWhenRead) {
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  // Both keys exist as a workstation would have them.
  ASSERT_EQ(PUTCONFIGURATIE("IPpassword", "maak-de-sleutel"), 0);
  ASSERT_EQ(PUTBASISVAR(1, "SMTP:Password", "maak-de-sleutel"), 0);
  // Emptying the setting leaves the installation's key file in place, and former_seal needs that
  // file below.
  ASSERT_EQ(PUTBASISVAR(1, "SMTP:Password", ""), 0);

  // The two keys had different layouts: a nonce of 3 bytes and 1 check byte for the workstation's,
  // 4 and 4 for the installation's. A wrong split would shift the text against the stream.
  const std::string former = former_seal(secret_key_file(), "Oud-Wachtwoord", "\x11\x22\x33", 1);
  store_raw(configuratie_file(), [&] {
    CFG.SLEUTEL = "SMTPpassword";
    CFG.WAARDE = former;
  });
  store_raw(basisvar_file(), [&] {
    BAV.NUMMER = 2;
    BAV.SLEUTEL = "TikkieKey";
    BAV.WAARDE = former_seal(installation_key_file(), "oude-tikkie-sleutel", "\x44\x55\x66\x77", 4);
  });
  // A second secret for administration 2, so that a single load has more than one value to seal
  // anew.
  store_raw(basisvar_file(), [&] {
    BAV.NUMMER = 2;
    BAV.SLEUTEL = "TikkieToken";
    BAV.WAARDE = former_seal(installation_key_file(), "oud-token", "\x01\x02\x03\x04", 4);
  });
  store_raw(basisvar_file(), [&] {
    BAV.NUMMER = 3;
    BAV.SLEUTEL = "TikkieKey";
    BAV.WAARDE = former_seal(installation_key_file(), "via-getbasisvar", "\x05\x06\x07\x08", 4);
  });
  // A former value of another key stays as it is: it does not open here.
  {
    // The inner block closes the stream, which writes the key out before former_seal reads the
    // file. Sixty-four times 'a' is a valid key of 32 bytes 0xAA.
    std::ofstream other(folder_ / "ander.key");
    other << std::string(64, 'a') << '\n';
  }
  const std::string foreign = former_seal(folder_ / "ander.key", "ander", "\x09\x0a\x0b\x0c", 4);

  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), "Oud-Wachtwoord");
  EXPECT_TRUE(stored_configuration("SMTPpassword").starts_with("~~~"));
  // The first read went through the former cipher and replaced the row; this one has to open the
  // newly sealed value and give the same text.
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), "Oud-Wachtwoord");

  // Without a list of keys the whole administration is loaded. Both secrets must come out readable
  // and both rows be replaced by this one call.
  const BasisRows rows = read_basis_rows(2);
  EXPECT_EQ(rows.get("TikkieKey"), "oude-tikkie-sleutel");
  EXPECT_EQ(rows.get("TikkieToken"), "oud-token");
  EXPECT_TRUE(rows.unreadable().empty());
  for (const char* key : {"TikkieKey", "TikkieToken"}) EXPECT_TRUE(stored_setting(2, key).starts_with("~~~")) << key;
  EXPECT_EQ(read_basis_rows(2).get("TikkieToken"), "oud-token");

  EXPECT_EQ(GETBASISVAR(3, "TikkieKey"), "via-getbasisvar");
  EXPECT_TRUE(stored_setting(3, "TikkieKey").starts_with("~~~"));
  EXPECT_EQ(GETBASISVAR(3, "TikkieKey"), "via-getbasisvar");

  // Under the installation's key the check bytes do not match, so there is no value rather than a
  // garbled one. "gewoon" lacks the tildes and is not taken for a protected value at all.
  EXPECT_FALSE(former_secret(foreign, SecretKey::Installation).has_value());
  EXPECT_FALSE(former_secret("gewoon", SecretKey::Installation).has_value());
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

using Rights = OvlogicTest;

TEST_F(Rights, SignedOnUserFromTheLoadedLevelsOthersFromTheRightsTable) {
  rt::FileManager users(USR);  // the rights table checks that the user exists through it
  ASSERT_EQ(users.open(), rt::Severity::Benign);
  for (const char* code : {"JAN", "PIET"}) {
    USR.clear();
    USR.CODE = code;
    ASSERT_EQ(users.insert(), rt::Severity::Benign);
  }
  rt::FileManager& rights = usersbev_file();
  ASSERT_EQ(rights.open(), rt::Severity::Benign);
  struct Row {
    const char* user;
    std::int16_t right;
    std::uint8_t level;
  };
  // JAN's row for 13 contradicts the level loaded at sign-on, to show which of the two counts.
  // PIET's row for 257 holds an explicit 0, which must be told from having no row.
  for (const Row& r : {Row{"JAN", 13, 1}, Row{"PIET", 12, 1}, Row{"PIET", 403, 2}, Row{"PIET", 257, 0}}) {
    USB.clear();
    USB.USER = r.user;
    USB.ACTIVITEIT = r.right;
    USB.BEVOEGHEID = r.level;
    ASSERT_EQ(rights.insert(), rt::Severity::Benign);
  }
  rights.close();
  users.close();
  GLO::USERBEVOEGDHEID[12] = 1;  // as sign-on loaded them; 13 stays 0 whatever the table says

  struct Case {
    const char* user;
    std::int16_t right;
    std::uint8_t expected;
  };
  // JAN, in either spelling, is answered from the loaded levels: 12 gives 1 without a row, 13
  // gives 0 despite its row. PIET and KEES are answered from the table, where a missing row means
  // 0 for an ordinary right but 1 for 257. The numbers 0, 1000 and -1 give 0.
  for (const Case& c : {Case{"JAN", 12, 1}, Case{"jan", 12, 1}, Case{"JAN", 13, 0},
                        Case{"PIET", 12, 1}, Case{"piet", 403, 2}, Case{"PIET", 13, 0},
                        Case{"KEES", 12, 0}, Case{"JAN", 0, 0}, Case{"PIET", 1000, 0},
                        // a restriction without a row restricts nobody
                        Case{"KEES", 257, 1}, Case{"PIET", 257, 0},
                        Case{"PIET", -1, 0}})
    EXPECT_EQ(GETBEVOEGDHEID(c.user, c.right), c.expected) << c.user << " " << c.right;
}

}  // namespace
}  // namespace ovlogic::testing
