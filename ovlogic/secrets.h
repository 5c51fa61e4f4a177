#pragma once
// Protection of the secrets the tables keep, so that they never stand in the clear in a
// database file, on the data server or in a copy of either:
//   - the passwords of the workstation's configuration table (the mail server's and the data
//     server's), with the workstation's key: a random key of this workstation and user, kept
//     in its own file beside the user's settings store;
//   - the secrets of the administrations' settings (BASISVAR: the mail password, the payment
//     request key and token, the carriers', the web shop's and the portal's passwords), with
//     the installation's key. BASISVAR is shared by every workstation of the installation, so
//     each of them must read these with the same key; it is kept outside the database, in the
//     file "installatie.key" beside the workstation's data-server settings (the working folder
//     that holds "appset.ini"), readable and writable by its owner only. The first workstation
//     that stores such a secret makes it; on an installation of several workstations it is
//     copied into the working folder of each, as the data server's settings are entered on
//     each. A workstation without it (or with another one) reads those secrets as empty and is
//     asked to give them again; it makes no key of its own while the table holds secrets of
//     another key, which would leave the other workstations unable to read what it stores.
//
// Sealed with libsodium's secretbox (XSalsa20 with Poly1305): a protected value is "~~~"
// followed by base64 of a random 24-byte nonce, the 16-byte authenticator and the enciphered
// text, so that a wrong key or a changed byte gives an empty value, never garbage (sealed_length
// characters). A value of "~~" and base64 alone was protected by the former cipher, ChaCha20
// with a nonce of 3 or 4 bytes and no authenticator: it still reads, and its reader seals it
// anew (former_secret). A value without either form is one stored before protection and reads
// as it stands. docs/secrets.md says what the key files protect against and what not.
//
// Not part of the library's interface.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovlogic {

// The longest password, in characters, whose protected form fits in a configuration value.
inline constexpr int max_secret_length = 24;
// The longest secret whose protected form fits in an administration's setting.
inline constexpr int max_installation_secret_length = 50;
// The length of the protected form of a secret of `characters` characters: the mark, and base64
// of nonce, authenticator and text.
constexpr int sealed_length(int characters) { return 3 + ((24 + 16 + characters) * 4 + 2) / 3; }

// Whose key protects a value.
enum class SecretKey {
  Workstation,   // the workstation's configuration table
  Installation,  // the administrations' settings
};

enum class SealResult {
  Ok,
  TooLong,     // more than max_secret_length (max_installation_secret_length) characters
  BadText,     // characters that the table cannot hold
  NoKey,       // the key file can be neither read nor made
  KeyMissing,  // (installation) there is no key file, and another key protects stored values
};

// Whether the configuration setting `key` is a password.
bool is_secret_setting(std::string_view key);

// The protected form of `secret` in `sealed`; an empty secret stays empty. The installation's
// key is made when there is none yet, unless `others_stored` says that values protected with
// another key are stored (KeyMissing).
SealResult seal_secret(std::string_view secret, std::string& sealed, SecretKey key = SecretKey::Workstation,
                       bool others_stored = false);
// The secret from its protected form; a value in another form as it stands; empty when it
// was protected with another key (the key file was lost or replaced, or this workstation has
// not got the installation's).
std::string open_secret(std::string_view stored, SecretKey key = SecretKey::Workstation);
// Whether `stored` is in the protected form.
bool is_sealed(std::string_view stored);
// Whether a protected value opens with this workstation's key (a value in another form does).
bool opens(std::string_view stored, SecretKey key);
// The secret of a value that the former cipher protected and that opens with the key; nullopt
// for every other value. Its reader stores seal_secret's form of it in its place.
std::optional<std::string> former_secret(std::string_view stored, SecretKey key);

// Where the workstation's key is kept: beside the adopted settings store, else in the user's
// configuration folder.
std::filesystem::path secret_key_file();
// Where the installation's key is kept: beside the workstation's settings file (CON:VOORKEUREN),
// else beside the adopted settings store.
std::filesystem::path installation_key_file();
// Whether this workstation has the installation's key.
bool has_installation_key();

}  // namespace ovlogic
