#pragma once
// Protection of the passwords that the workstation's configuration table keeps (the mail
// server's and the data server's), so that they never stand in the clear in the table's
// database file or in a copy of it.
//
// A password is enciphered (ChaCha20, through libsodium) with a random key of this installation and user, kept in
// its own file beside the user's settings store, readable by the user only. The table holds
// "~~" followed by base64 of a random 3-byte nonce, one check byte and the enciphered text:
// 40 characters for the longest password that fits (max_secret_length). A value without that
// form is one stored before protection and reads as it stands.
//
// Not part of the library's interface.

#include <filesystem>
#include <string>
#include <string_view>

namespace ovlogic {

// The longest password, in characters, whose protected form fits in a configuration value.
inline constexpr int max_secret_length = 24;

enum class SealResult {
  Ok,
  TooLong,     // more than max_secret_length characters
  BadText,     // characters that the table cannot hold
  NoKey,       // the key file can be neither read nor made
};

// Whether the configuration setting `key` is a password.
bool is_secret_setting(std::string_view key);

// The protected form of `secret` in `sealed`; an empty secret stays empty.
SealResult seal_secret(std::string_view secret, std::string& sealed);
// The password from its protected form; a value in another form as it stands; empty when it
// was protected with another key (the key file was lost or replaced).
std::string open_secret(std::string_view stored);

// Where the key is kept: beside the adopted settings store, else in the user's configuration
// folder.
std::filesystem::path secret_key_file();

}  // namespace ovlogic
