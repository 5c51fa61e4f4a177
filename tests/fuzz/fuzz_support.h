#pragma once
// What the fuzz entry points share: an input cut into its fields, a check that stops the run
// with what differed, and strict readers of what the writers make (Base64, quoted-printable, a
// MIME message part by part), written apart from the writers so that a round trip compares two
// independent views of the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovfuzz {

// Stops the run: the sanitizer, or clang's fuzzer, reports the input that did it.
[[noreturn]] inline void fail(const char* file, int line, const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}
#define OVFUZZ_CHECK(condition, detail) \
  do {                                  \
    if (!(condition)) ::ovfuzz::fail(__FILE__, __LINE__, #condition, std::string(detail)); \
  } while (0)

// A text shown with its bytes visible, for a failure's message.
inline std::string shown(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out + "\"";
}

// A folder of the entry point's own for the whole run, removed when the run ends well.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {}
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The input's fields: the bytes between NUL bytes, the missing ones empty.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    for (;;) {
      const auto end = all.find('\0');
      fields_.push_back(all.substr(0, end));
      if (end == std::string_view::npos) break;
      all.remove_prefix(end + 1);
    }
  }
  std::string text(std::size_t i) const { return i < fields_.size() ? std::string(fields_[i]) : std::string(); }
  // A small number from a field's first byte.
  unsigned number(std::size_t i) const {
    return i < fields_.size() && !fields_[i].empty() ? static_cast<unsigned char>(fields_[i][0]) : 0u;
  }
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::string_view> fields_;
};

// Base64 as RFC 4648 writes it, nothing else: the alphabet, padding only at the end and only as
// much as the last group needs, the bits the padding leaves over zero. Nothing when it is not.
inline std::optional<std::string> strict_unbase64(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    int pad = 0;
    if (last && in[i + 3] == '=') pad = in[i + 2] == '=' ? 2 : 1;
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = k >= 4 - pad ? 0 : digit(in[i + static_cast<std::size_t>(k)]);
      if (d < 0) return std::nullopt;
      v = v << 6 | static_cast<unsigned>(d);
    }
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
    out += static_cast<char>(v >> 16 & 0xFF);
    if (pad < 2) out += static_cast<char>(v >> 8 & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

// Base64 in lines that each end in CRLF, none longer than 76 characters.
inline std::optional<std::string> strict_unbase64_lines(std::string_view in) {
  std::string joined;
  while (!in.empty()) {
    const auto end = in.find("\r\n");
    if (end == std::string_view::npos || end > 76) return std::nullopt;
    joined.append(in.substr(0, end));
    in.remove_prefix(end + 2);
  }
  return strict_unbase64(joined);
}

// Quoted-printable (RFC 2045): "=XX" in capitals, "=" at a line's end a soft break, lines of at
// most 76 characters that end in CRLF, no blank before a line's end; hard breaks as CRLF.
inline std::optional<std::string> strict_unquote(std::string_view in) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  while (!in.empty()) {
    const auto end = in.find("\r\n");
    if (end == std::string_view::npos || end > 76) return std::nullopt;
    std::string_view line = in.substr(0, end);
    in.remove_prefix(end + 2);
    bool soft = false;
    if (!line.empty() && line.back() == '=') {
      soft = true;
      line.remove_suffix(1);
    } else if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto u = static_cast<unsigned char>(line[i]);
      if (line[i] == '=') {
        if (i + 2 >= line.size()) return std::nullopt;
        const int h = hex(line[i + 1]), l = hex(line[i + 2]);
        if (h < 0 || l < 0) return std::nullopt;
        out += static_cast<char>(h << 4 | l);
        i += 2;
      } else if ((u >= 33 && u <= 126) || u == ' ' || u == '\t') {
        out += line[i];
      } else {
        return std::nullopt;
      }
    }
    if (!soft) out += "\r\n";
  }
  return out;
}

// One leaf of a MIME message: its headers (names in lower case, folded lines joined) and its
// body decoded by its Content-Transfer-Encoding.
struct MimeLeaf {
  std::map<std::string, std::string> headers;
  std::string body;
  std::string header(const std::string& name) const {
    const auto at = headers.find(name);
    return at == headers.end() ? std::string() : at->second;
  }
};

// The value of parameter `name` of a header value ("...; name=\"x\""), quotes and backslashes
// undone; nothing when it is not there.
inline std::optional<std::string> parameter(std::string_view value, std::string_view name) {
  for (std::size_t at = value.find(';'); at != std::string_view::npos; at = value.find(';', at + 1)) {
    std::size_t p = at + 1;
    while (p < value.size() && (value[p] == ' ' || value[p] == '\t')) ++p;
    if (value.compare(p, name.size(), name) != 0 || p + name.size() >= value.size() || value[p + name.size()] != '=')
      continue;
    p += name.size() + 1;
    std::string out;
    if (p < value.size() && value[p] == '"') {
      for (++p; p < value.size() && value[p] != '"'; ++p) {
        if (value[p] == '\\' && p + 1 < value.size()) ++p;
        out += value[p];
      }
      if (p >= value.size()) return std::nullopt;
    } else {
      while (p < value.size() && value[p] != ';' && value[p] != ' ') out += value[p++];
    }
    return out;
  }
  return std::nullopt;
}

// Reads `entity` (headers, a blank line, a body) into its leaves, opening nested multiparts in
// place; false where it breaks the rules the writer promises (lines in CRLF, ASCII headers, a
// closing boundary for every multipart, a body its encoding can read).
inline bool read_mime(std::string_view entity, std::vector<MimeLeaf>& out, std::string& why) {
  const auto split = entity.find("\r\n\r\n");
  if (split == std::string_view::npos) return why = "no blank line after the headers", false;
  std::string_view head = entity.substr(0, split + 2);
  const std::string_view body = entity.substr(split + 4);
  MimeLeaf leaf;
  std::string last;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    for (const char c : line)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n')
        return why = "a header line that is not plain ASCII: " + shown(line), false;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (last.empty()) return why = "a folded line without a header", false;
      leaf.headers[last] += std::string(line);
      continue;
    }
    const auto colon = line.find(": ");
    if (colon == std::string_view::npos || colon == 0) return why = "a header line without a name: " + shown(line), false;
    last.clear();
    for (const char c : line.substr(0, colon)) last += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (leaf.headers.count(last) != 0) return why = "the header " + last + " twice", false;
    leaf.headers[last] = std::string(line.substr(colon + 2));
  }
  const std::string type = leaf.header("content-type");
  if (type.rfind("multipart/", 0) == 0) {
    const auto boundary = parameter(type, "boundary");
    if (!boundary || boundary->empty()) return why = "a multipart without a boundary", false;
    const std::string open = "--" + *boundary + "\r\n", between = "\r\n--" + *boundary;
    if (body.substr(0, open.size()) != open) return why = "a multipart that does not start at its boundary", false;
    std::size_t start = open.size();
    for (;;) {
      const auto next = body.find(between, start);
      if (next == std::string_view::npos) return why = "a multipart without its closing boundary", false;
      // The part's own last CRLF belongs to it: the boundary line starts after it.
      if (!read_mime(body.substr(start, next + 2 - start), out, why)) return false;
      const std::string_view rest = body.substr(next + between.size());
      if (rest.substr(0, 2) == "\r\n") {
        start = next + between.size() + 2;
        continue;
      }
      if (rest != "--\r\n") return why = "text after the closing boundary: " + shown(rest.substr(0, 40)), false;
      return true;
    }
  }
  const std::string encoding = leaf.header("content-transfer-encoding");
  if (encoding == "base64") {
    auto decoded = strict_unbase64_lines(body);
    if (!decoded) return why = "a base64 body the rules do not allow", false;
    leaf.body = std::move(*decoded);
  } else if (encoding == "quoted-printable") {
    auto decoded = strict_unquote(body);
    if (!decoded) return why = "a quoted-printable body the rules do not allow", false;
    leaf.body = std::move(*decoded);
  } else if (encoding == "7bit") {
    for (const char c : body)
      if (static_cast<unsigned char>(c) >= 0x80) return why = "a 7bit body with a byte above 127", false;
    leaf.body = std::string(body);
  } else {
    return why = "the encoding " + shown(encoding), false;
  }
  out.push_back(std::move(leaf));
  return true;
}

// A text as a mail body carries it: CRLF line ends, a last line end, no lone CR.
inline std::string crlf_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

// A header value of encoded words ("=?UTF-8?B?...?=", blanks between), decoded; nothing when a
// word is not one or is longer than the 75 characters RFC 2047 allows.
inline std::optional<std::string> unencode_words(std::string_view value) {
  std::string out;
  while (!value.empty()) {
    const auto end = value.find(' ');
    const std::string_view word = value.substr(0, end);
    value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
    if (word.empty()) continue;
    if (word.size() > 75 || word.substr(0, 10) != "=?UTF-8?B?" || word.size() < 12 ||
        word.substr(word.size() - 2) != "?=")
      return std::nullopt;
    const auto bytes = strict_unbase64(word.substr(10, word.size() - 12));
    if (!bytes || bytes->empty()) return std::nullopt;
    out += *bytes;
  }
  return out;
}

}  // namespace ovfuzz
