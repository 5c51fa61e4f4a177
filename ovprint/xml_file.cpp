#include "ovprint/xml_file.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <vector>

#include "runtime/core/base64.h"
#include "runtime/core/date.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;

// What XML 1.0 cannot carry, not even as a character reference.
bool xml_control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Why `text` cannot go into the file, or nothing. It must be UTF-8 in its shortest form
// (RFC 3629: no surrogates, nothing past U+10FFFF), of characters XML 1.0 has: libxml2's own
// check lets U+FFFE, U+FFFF and the four-byte forms past U+10FFFF through, and a parser then
// refuses the whole file.
std::string unfit(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (xml_control(b)) return "het stuurteken " + std::to_string(static_cast<int>(b)) + " kan niet in een XML-bestand";
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    std::size_t n = 0;
    if (b >= 0xC2 && b <= 0xDF) c = b & 0x1Fu, n = 2;
    else if (b >= 0xE0 && b <= 0xEF) c = b & 0x0Fu, n = 3;
    else if (b >= 0xF0 && b <= 0xF4) c = b & 0x07u, n = 4;
    else return "de tekst is geen geldige UTF-8";
    if (i + n > text.size()) return "de tekst is geen geldige UTF-8";
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return "de tekst is geen geldige UTF-8";
      c = c << 6 | (t & 0x3Fu);
    }
    if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
      return "de tekst is geen geldige UTF-8";
    if (c == 0xFFFE || c == 0xFFFF) return "het teken U+" + std::string(c == 0xFFFE ? "FFFE" : "FFFF") + " kan niet in een XML-bestand";
    i += n;
  }
  return {};
}

std::mutex g_clock_mutex;
XmlClock g_clock;

}  // namespace

XmlFileWriter::XmlFileWriter() = default;
XmlFileWriter::~XmlFileWriter() { abandon(); }

bool XmlFileWriter::fail(std::string why) {
  error_ = std::move(why);
  abandon();
  return false;
}

bool XmlFileWriter::failed() {
  switch (xml_.fault()) {
    case rt::office::XmlWriter::Fault::Create: return fail("het bestand kan niet worden aangemaakt");
    case rt::office::XmlWriter::Fault::Memory: return fail("onvoldoende geheugen");
    case rt::office::XmlWriter::Fault::Replace: return fail("het bestand kan niet worden vervangen");
    case rt::office::XmlWriter::Fault::Refused: return fail("het bestand is afgekeurd");
    case rt::office::XmlWriter::Fault::None:
    case rt::office::XmlWriter::Fault::Write: break;
  }
  return fail("het bestand kan niet worden geschreven");
}

void XmlFileWriter::abandon() { xml_.abandon(); }

bool XmlFileWriter::create(const fs::path& target) { return create(target, {}); }

bool XmlFileWriter::create(const fs::path& target, std::function<void(std::string_view chunk)> copy) {
  error_.clear();
  return xml_.create(target, {.encoding = "UTF-8", .copy = std::move(copy)}) || failed();
}

bool XmlFileWriter::comment(std::string_view text) {
  if (!is_open()) return false;
  std::string t(text);
  if (const std::string why = unfit(t); !why.empty()) return fail(why);
  // A comment cannot hold "--" nor end in "-" (the writer does not check, and the file would not
  // parse): a blank parts them, as the comment is only read by people (an application's name
  // from the settings, "Ovrim -- test", is such a text).
  for (auto at = t.find("--"); at != std::string::npos; at = t.find("--", at + 2)) t.insert(at + 1, " ");
  if (!t.empty() && t.back() == '-') t += ' ';
  return xml_.comment(t) || failed();
}

bool XmlFileWriter::open(std::string_view name) {
  if (!is_open()) return false;
  return xml_.start(name) || failed();
}

bool XmlFileWriter::attribute(std::string_view name, std::string_view value) {
  if (!is_open()) return false;
  if (const std::string why = unfit(value); !why.empty()) return fail(std::string(name) + ": " + why);
  return xml_.attribute(name, value) || failed();
}

bool XmlFileWriter::element(std::string_view name, std::string_view value, std::string_view place) {
  if (!is_open()) return false;
  if (const std::string why = unfit(value); !why.empty())
    return fail((place.empty() ? std::string() : std::string(place) + ", ") + std::string(name) + ": " + why);
  // The writer escapes & < > and quotes itself.
  return xml_.element(name, value) || failed();
}

bool XmlFileWriter::text(std::string_view value, std::string_view place) {
  if (!is_open()) return false;
  if (const std::string why = unfit(value); !why.empty())
    return fail((place.empty() ? std::string() : std::string(place) + ": ") + why);
  return xml_.text(value) || failed();
}

bool XmlFileWriter::base64_of(const fs::path& file) {
  if (!is_open()) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("het bestand " + file.string() + " kan niet worden gelezen");
  // A multiple of three, so that only the last piece is padded.
  std::vector<char> piece(3 * 16384);
  std::string text;
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    text.clear();
    rt::append_base64(text, std::string_view(piece.data(), got));
    // The alphabet needs no escaping: written as it stands.
    if (!xml_.raw(text)) return failed();
  }
  if (in.bad()) return fail("het bestand " + file.string() + " kan niet worden gelezen");
  return true;
}

bool XmlFileWriter::close() {
  if (!is_open()) return false;
  return xml_.end() || failed();
}

bool XmlFileWriter::commit() {
  if (!is_open()) return false;
  return xml_.commit() || failed();
}

bool XmlFileWriter::commit(const std::function<std::string(const fs::path& written)>& check) {
  if (!is_open()) return false;
  std::string refused;
  const bool done = xml_.commit([&](const fs::path& written) {
    refused = check(written);
    return refused.empty();
  });
  if (done) return true;
  if (!refused.empty()) {
    error_ = std::move(refused);
    return false;
  }
  return failed();
}

std::string xml_number(const rt::Decimal& value) {
  std::string s = value.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string xml_date(std::int32_t date) {
  if (date <= 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", rt::year_of(date), rt::month_of(date), rt::day_of(date));
  return buf;
}

void set_xml_clock(XmlClock clock) {
  const std::lock_guard lock(g_clock_mutex);
  g_clock = std::move(clock);
}


std::chrono::system_clock::time_point xml_clock_now() {
  const std::lock_guard lock(g_clock_mutex);
  return g_clock ? g_clock() : std::chrono::system_clock::now();
}

std::string xml_timestamp_now() {
  const std::chrono::system_clock::time_point now = xml_clock_now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

}  // namespace ovprint
