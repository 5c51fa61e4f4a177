#include "ovlogic/secrets.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include "ovlogic/adopted.h"
#include "runtime/core/platform.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

namespace fs = std::filesystem;

using Key = std::array<std::uint32_t, 8>;

constexpr std::string_view sealed_mark = "~~";
constexpr std::size_t nonce_size = 3;
constexpr std::string_view key_file_name = "ovlogic.key";

// ------------------------------------------------------------------------------------------
// ChaCha20 (RFC 8439): one 64-byte block of key stream.

constexpr std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarter_round(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
  a += b; d ^= a; d = rotl(d, 16);
  c += d; b ^= c; b = rotl(b, 12);
  a += b; d ^= a; d = rotl(d, 8);
  c += d; b ^= c; b = rotl(b, 7);
}

std::uint32_t load_le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::array<std::uint8_t, 64> chacha20_block(const Key& key, std::uint32_t counter,
                                            const std::array<std::uint8_t, 12>& nonce) {
  std::array<std::uint32_t, 16> state = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i) state[4 + i] = key[i];
  state[12] = counter;
  for (int i = 0; i < 3; ++i) state[13 + i] = load_le(nonce.data() + 4 * i);
  std::array<std::uint32_t, 16> x = state;
  for (int round = 0; round < 10; ++round) {
    quarter_round(x[0], x[4], x[8], x[12]);
    quarter_round(x[1], x[5], x[9], x[13]);
    quarter_round(x[2], x[6], x[10], x[14]);
    quarter_round(x[3], x[7], x[11], x[15]);
    quarter_round(x[0], x[5], x[10], x[15]);
    quarter_round(x[1], x[6], x[11], x[12]);
    quarter_round(x[2], x[7], x[8], x[13]);
    quarter_round(x[3], x[4], x[9], x[14]);
  }
  std::array<std::uint8_t, 64> out{};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t v = x[i] + state[i];
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  return out;
}

// Check byte and key stream for a value: byte 0 of the block is the check byte, bytes 1.. are
// XORed with the text (at most 63 bytes, more than a protected value can hold).
std::array<std::uint8_t, 64> key_stream(const Key& key, std::string_view nonce) {
  std::array<std::uint8_t, 12> n{};
  for (std::size_t i = 0; i < nonce.size() && i < n.size(); ++i) n[i] = static_cast<std::uint8_t>(nonce[i]);
  return chacha20_block(key, 0, n);
}

// ------------------------------------------------------------------------------------------
// Base64 without padding

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string to_base64(std::string_view bytes) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += alphabet[(acc >> bits) & 0x3f];
    }
  }
  if (bits > 0) out += alphabet[(acc << (6 - bits)) & 0x3f];
  return out;
}

std::optional<std::string> from_base64(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const std::size_t v = alphabet.find(c);
    if (v == std::string_view::npos) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

// ------------------------------------------------------------------------------------------
// The key file: 64 hexadecimal digits.

std::string random_bytes(std::size_t n) {
  std::random_device device;
  std::string out;
  while (out.size() < n) {
    std::uint32_t v = device();
    for (int b = 0; b < 4 && out.size() < n; ++b) out += static_cast<char>((v >> (8 * b)) & 0xff);
  }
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

KeyCache& key_cache() {
  static KeyCache cache;
  return cache;
}

// The key; with `create`, made when there is no key file yet. A key file that cannot be read
// is never replaced: that would make every password protected with it unreadable for good.
std::optional<Key> installation_key(bool create) {
  KeyCache& cache = key_cache();
  const fs::path file = secret_key_file();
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

}  // namespace

bool is_secret_setting(std::string_view key) {
  const std::string name = rt::fit_string(key, 20);
  return rt::compare_nocase(name, "SMTPpassword") == 0 || rt::compare_nocase(name, "IPpassword") == 0;
}

fs::path secret_key_file() {
  if (rt::SettingsStore* settings = adopted_settings()) return settings->file().parent_path() / key_file_name;
  return rt::user_config_dir() / key_file_name;
}

SealResult seal_secret(std::string_view secret, std::string& sealed) {
  sealed.clear();
  if (secret.empty()) return SealResult::Ok;
  if (!rt::is_valid_utf8(secret) || !rt::chars_outside_cp1252(secret).empty()) return SealResult::BadText;
  const std::string text = rt::utf8_to_cp1252(secret);
  if (text.size() > static_cast<std::size_t>(max_secret_length)) return SealResult::TooLong;
  const std::optional<Key> key = installation_key(true);
  if (!key) return SealResult::NoKey;

  const std::string nonce = random_bytes(nonce_size);
  const auto stream = key_stream(*key, nonce);
  std::string bytes = nonce;
  bytes += static_cast<char>(stream[0]);
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes += static_cast<char>(static_cast<std::uint8_t>(text[i]) ^ stream[1 + i]);
  sealed = std::string(sealed_mark) + to_base64(bytes);
  return SealResult::Ok;
}

std::string open_secret(std::string_view stored) {
  if (!stored.starts_with(sealed_mark)) return std::string(stored);
  const std::optional<std::string> bytes = from_base64(stored.substr(sealed_mark.size()));
  if (!bytes || bytes->size() <= nonce_size ||
      bytes->size() > nonce_size + 1 + static_cast<std::size_t>(max_secret_length))
    return std::string(stored);
  const std::optional<Key> key = installation_key(false);
  if (!key) return {};
  const auto stream = key_stream(*key, std::string_view(*bytes).substr(0, nonce_size));
  if (static_cast<std::uint8_t>((*bytes)[nonce_size]) != stream[0]) return {};
  std::string text;
  for (std::size_t i = nonce_size + 1; i < bytes->size(); ++i)
    text += static_cast<char>(static_cast<std::uint8_t>((*bytes)[i]) ^ stream[i - nonce_size]);
  return rt::cp1252_to_utf8(text);
}

}  // namespace ovlogic
