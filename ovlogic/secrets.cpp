#include "ovlogic/secrets.h"
#include "runtime/core/fault.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <system_error>

#include <sodium.h>

#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/adopted.h"
#include "runtime/core/platform.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

namespace fs = std::filesystem;

using Key = std::array<std::uint32_t, 8>;

constexpr std::string_view sealed_mark = "~~";
// The sealed form; a value with only the two marks is of the former cipher. '~' is no base64
// character, so the two never mix.
constexpr std::string_view box_mark = "~~~";
constexpr std::string_view key_file_name = "ovlogic.key";
constexpr std::string_view installation_key_name = "installatie.key";

// ------------------------------------------------------------------------------------------
// The cipher and the randomness come from libsodium.

void ensure_sodium() {
  static const int ready = sodium_init();
  if (ready < 0) rt::fault<std::runtime_error>("libsodium kan niet worden gestart");
}

// The key as the 32 bytes its file spells, for the time of one use.
struct KeyBytes {
  explicit KeyBytes(const Key& key) {
    for (std::size_t i = 0; i < key.size(); ++i)
      for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(key[i] >> (8 * b));
  }
  ~KeyBytes() { sodium_memzero(bytes.data(), bytes.size()); }
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;
  std::array<unsigned char, 32> bytes{};
};
static_assert(crypto_secretbox_KEYBYTES == 32 && crypto_stream_chacha20_ietf_KEYBYTES == 32);

// The former cipher, kept to read what it protected: block 0 of ChaCha20 (RFC 8439) under the
// key and the value's short nonce; the first bytes are the check, the rest are XORed with the
// text. It had no authentication and a nonce of 3 or 4 bytes that repeats after some thousands
// of values: its values are sealed anew as soon as they are read.
std::array<std::uint8_t, 64> former_key_stream(const Key& key, std::string_view nonce) {
  ensure_sodium();
  std::array<unsigned char, crypto_stream_chacha20_ietf_NONCEBYTES> n{};
  for (std::size_t i = 0; i < nonce.size() && i < n.size(); ++i) n[i] = static_cast<unsigned char>(nonce[i]);
  const KeyBytes k(key);
  std::array<std::uint8_t, 64> out{};
  crypto_stream_chacha20_ietf(out.data(), out.size(), n.data(), k.bytes.data());
  return out;
}

// Base64 without padding.
std::string to_base64(std::string_view bytes) {
  ensure_sodium();
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> from_base64(std::string_view text) {
  ensure_sodium();
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// ------------------------------------------------------------------------------------------
// The key file: 64 hexadecimal digits.

std::string random_bytes(std::size_t n) {
  ensure_sodium();
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xf];
  }
  return out;
}

std::optional<Key> parse_key(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() != 64) return std::nullopt;
  Key key{};
  for (std::size_t i = 0; i < 64; ++i) {
    const char c = text[i];
    std::uint32_t v;
    if (c >= '0' && c <= '9') v = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<std::uint32_t>(c - 'A' + 10);
    else return std::nullopt;
    // Each word takes its four bytes little-endian, two digits a byte.
    const std::size_t byte = i / 2;
    const int shift = static_cast<int>(8 * (byte % 4) + (i % 2 == 0 ? 4 : 0));
    key[byte / 4] |= v << shift;
  }
  return key;
}

std::optional<Key> read_key(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse_key(text.str());
}

// A new key file, readable and writable by its owner only. It is written completely under a
// name of its own and then linked in place, so that two processes making the key at the same
// moment end up using the same one: the second link fails and that process reads the first.
std::optional<Key> make_key(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path draft = fs::path(file).concat("." + to_hex(random_bytes(6)));
  {
    std::ofstream out(draft, std::ios::binary | std::ios::trunc);
    if (!out) return std::nullopt;
  }
  fs::permissions(draft, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  {
    std::ofstream out(draft, std::ios::binary | std::ios::trunc);
    out << to_hex(random_bytes(32)) << '\n';
    out.close();
    if (!out) {
      fs::remove(draft, ec);
      return std::nullopt;
    }
  }
  fs::create_hard_link(draft, file, ec);
  if (ec && !fs::exists(file)) {
    // A file system without hard links: put the draft in place unless someone was first.
    std::error_code rename_ec;
    fs::rename(draft, file, rename_ec);
  }
  fs::remove(draft, ec);
  return read_key(file);
}

struct KeyCache {
  std::mutex mutex;
  fs::path file;
  std::optional<Key> key;
};

KeyCache& key_cache(SecretKey which) {
  static KeyCache workstation;
  static KeyCache installation;
  return which == SecretKey::Workstation ? workstation : installation;
}

fs::path key_file(SecretKey which) {
  return which == SecretKey::Workstation ? secret_key_file() : installation_key_file();
}

// The key; with `create`, made when there is no key file yet. A key file that cannot be read
// is never replaced: that would make every secret protected with it unreadable for good.
std::optional<Key> stored_key(SecretKey which, bool create) {
  KeyCache& cache = key_cache(which);
  const fs::path file = key_file(which);
  std::lock_guard lock(cache.mutex);
  if (cache.key && cache.file == file) return cache.key;
  std::optional<Key> key = read_key(file);
  std::error_code ec;
  if (!key && create && !fs::exists(file, ec)) key = make_key(file);
  if (key) {
    cache.file = file;
    cache.key = key;
  }
  return key;
}

std::size_t longest(SecretKey which) {
  return static_cast<std::size_t>(which == SecretKey::Workstation ? max_secret_length : max_installation_secret_length);
}

bool is_boxed(std::string_view stored) { return stored.starts_with(box_mark); }

// The text of a sealed value: nullopt when it does not open with the key (or there is none),
// and when a byte of it was changed: the seal is authenticated.
std::optional<std::string> open_box(std::string_view stored, SecretKey which) {
  const std::optional<std::string> bytes = from_base64(stored.substr(box_mark.size()));
  constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (!bytes || bytes->size() < overhead || bytes->size() > overhead + longest(which)) return std::nullopt;
  const std::optional<Key> key = stored_key(which, false);
  if (!key) return std::nullopt;
  const KeyBytes k(*key);
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes->data());
  const auto* box = nonce + crypto_secretbox_NONCEBYTES;
  std::string text(bytes->size() - overhead, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()), box,
                                 bytes->size() - crypto_secretbox_NONCEBYTES, nonce, k.bytes.data()) != 0)
    return std::nullopt;
  return rt::cp1252_to_utf8(text);
}

// How a value of the former cipher is laid out for each key.
struct FormerLayout {
  std::size_t nonce;
  std::size_t check;
};

FormerLayout former_layout(SecretKey which) {
  return which == SecretKey::Workstation ? FormerLayout{3, 1} : FormerLayout{4, 4};
}

// The text of a value of the former cipher: nullopt when it does not open with the key (or there
// is none); a value that does not have its form is one stored before protection, as it stands.
std::optional<std::string> open_former(std::string_view stored, SecretKey which) {
  const FormerLayout form = former_layout(which);
  const std::optional<std::string> bytes = from_base64(stored.substr(sealed_mark.size()));
  if (!bytes || bytes->size() <= form.nonce + form.check - 1 || bytes->size() > form.nonce + form.check + longest(which))
    return std::string(stored);  // not a protected value after all
  const std::optional<Key> key = stored_key(which, false);
  if (!key) return std::nullopt;
  const auto stream = former_key_stream(*key, std::string_view(*bytes).substr(0, form.nonce));
  for (std::size_t i = 0; i < form.check; ++i)
    if (static_cast<std::uint8_t>((*bytes)[form.nonce + i]) != stream[i]) return std::nullopt;
  std::string text;
  for (std::size_t i = form.nonce + form.check; i < bytes->size(); ++i)
    text += static_cast<char>(static_cast<std::uint8_t>((*bytes)[i]) ^ stream[i - form.nonce]);
  return rt::cp1252_to_utf8(text);
}

std::optional<std::string> unseal(std::string_view stored, SecretKey which) {
  return is_boxed(stored) ? open_box(stored, which) : open_former(stored, which);
}

}  // namespace

bool is_secret_setting(std::string_view key) {
  const std::string name = rt::fit_string(key, 20);
  return rt::compare_nocase(name, "SMTPpassword") == 0 || rt::compare_nocase(name, "IPpassword") == 0;
}

fs::path secret_key_file() {
  if (rt::SettingsStore* settings = adopted_settings()) return settings->file().parent_path() / key_file_name;
  return rt::user_config_dir() / key_file_name;
}

fs::path installation_key_file() {
  const std::string settings_file = CON::VOORKEUREN.get();
  if (!settings_file.empty()) return fs::path(settings_file).parent_path() / installation_key_name;
  return secret_key_file().parent_path() / installation_key_name;
}

bool has_installation_key() { return stored_key(SecretKey::Installation, false).has_value(); }

bool is_sealed(std::string_view stored) { return stored.starts_with(sealed_mark); }

SealResult seal_secret(std::string_view secret, std::string& sealed, SecretKey which, bool others_stored) {
  sealed.clear();
  if (secret.empty()) return SealResult::Ok;
  if (!rt::is_valid_utf8(secret) || !rt::chars_outside_cp1252(secret).empty()) return SealResult::BadText;
  const std::string text = rt::utf8_to_cp1252(secret);
  if (text.size() > longest(which)) return SealResult::TooLong;
  std::optional<Key> key = stored_key(which, false);
  if (!key && which == SecretKey::Installation && others_stored) return SealResult::KeyMissing;
  if (!key) key = stored_key(which, true);
  if (!key) return SealResult::NoKey;

  // A random nonce of 24 bytes: no two values of one key share it, however many are sealed.
  std::string bytes = random_bytes(crypto_secretbox_NONCEBYTES);
  bytes.resize(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size());
  auto* nonce = reinterpret_cast<unsigned char*>(bytes.data());
  const KeyBytes k(*key);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(text.data()),
                        text.size(), nonce, k.bytes.data());
  sealed = std::string(box_mark) + to_base64(bytes);
  return SealResult::Ok;
}

std::string open_secret(std::string_view stored, SecretKey which) {
  if (!is_sealed(stored)) return std::string(stored);
  return unseal(stored, which).value_or(std::string());
}

bool opens(std::string_view stored, SecretKey which) {
  return !is_sealed(stored) || unseal(stored, which).has_value();
}

std::optional<std::string> former_secret(std::string_view stored, SecretKey which) {
  if (!is_sealed(stored) || is_boxed(stored)) return std::nullopt;
  std::optional<std::string> text = open_former(stored, which);
  if (text && *text == stored) return std::nullopt;  // not of the former cipher's form
  return text;
}

}  // namespace ovlogic
