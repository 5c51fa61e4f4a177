#include "runtime/net/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/base64.h"
#include "runtime/core/text.h"
#include "runtime/net/curl_init.h"

namespace rt::net {

namespace {

constexpr long connect_timeout_seconds = 30;
constexpr long answer_timeout_seconds = 60;

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A mailbox as the envelope carries it: something on both sides of one "@", nothing that
// would part it or end it.
bool plausible_address(std::string_view a) {
  const auto at = a.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < a.size() && a.find('@', at + 1) == std::string_view::npos &&
         a.find_first_of(" \t\r\n<>,;\"") == std::string_view::npos;
}

// A Content-ID as it may stand in a header between angle brackets: printable ASCII, no blank,
// no bracket.
bool plain_content_id(std::string_view id) {
  return !id.empty() &&
         std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F && c != '<' && c != '>'; });
}

// A header text as it may stand in a header: plain ASCII as it is, anything else encoded, in
// words short enough for a line each (a word of at most 75 characters, never parting the bytes
// of one character).
std::string header_text(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  constexpr std::size_t bytes_per_word = 45;  // 60 characters of base64
  std::string out;
  while (!text.empty()) {
    std::size_t n = std::min(bytes_per_word, text.size());
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    // A run of continuation bytes longer than a word is no UTF-8 at all: cut it anywhere, rather
    // than take nothing for ever.
    if (n == 0) n = std::min(bytes_per_word, text.size());
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + rt::base64(text.substr(0, n)) + "?=";
    text.remove_prefix(n);
  }
  return out;
}

// The name before an address: a name with characters that mean something in an address
// (a comma would part two addresses) goes in quotes.
std::string display_name(std::string_view name) {
  if (!is_ascii(name)) return header_text(name);
  if (name.find_first_of("()<>[]:;@\\,.\"") == std::string_view::npos) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Quoted-printable (RFC 2045) for a text that is not all ASCII; lines end in CRLF.
std::string quoted_printable(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out, line;
  auto flush = [&](bool hard) {
    if (hard && !line.empty() && (line.back() == ' ' || line.back() == '\t')) {
      const char c = line.back();
      line.pop_back();
      // Written out the blank takes three characters: past 76 the line breaks (softly) first.
      if (line.size() + 3 > 76) {
        out += line;
        out += "=\r\n";
        line.clear();
      }
      line += {'=', hex[c >> 4 & 15], hex[c & 15]};
    }
    out += line;
    out += hard ? "\r\n" : "=\r\n";
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') continue;
    if (c == '\n') {
      flush(true);
      continue;
    }
    std::string piece;
    if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t')
      piece = static_cast<char>(c);
    else
      piece = {'=', hex[c >> 4], hex[c & 15]};
    if (line.size() + piece.size() > 75) flush(false);
    line += piece;
  }
  if (!line.empty()) flush(true);
  return out;
}

// The text with CRLF line ends and a final line end.
std::string crlf_lines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  if (out.empty() || out.back() != '\n') out += "\r\n";
  return out;
}

// A file name as a header parameter: quoted, and for a name that is not ASCII also in the
// RFC 2231 form that mail programs read the accented letters from.
std::string name_parameter(std::string_view parameter, std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += u < 0x80 ? c : '_';
  }
  quoted += '"';
  std::string out = std::string(parameter) + "=" + quoted;
  if (is_ascii(name)) return out;
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '.' || c == '-' || c == '_')
      encoded += c;
    else
      encoded += {'%', hex[u >> 4], hex[u & 15]};
  }
  return out + ";\r\n " + std::string(parameter) + "*=UTF-8''" + encoded;
}

// The text part's headers and body.
std::string text_part(std::string_view text) {
  std::string m = "Content-Type: text/plain; charset=UTF-8\r\n";
  if (is_ascii(text)) return m + "Content-Transfer-Encoding: 7bit\r\n\r\n" + crlf_lines(text);
  return m + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quoted_printable(text);
}

// A boundary that no line of the text holds (the files are base64 and the HTML quoted-printable,
// which cannot hold one); `kind` keeps the boundaries of nested parts apart.
std::string boundary_for(std::string_view text, std::string_view kind = "part") {
  for (int n = 0;; ++n) {
    std::string b = "=_ovrim_" + std::string(kind) + "_" + std::to_string(n);
    if (text.find(b) == std::string_view::npos) return b;
  }
}

std::string html_part(std::string_view html) {
  return "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
         quoted_printable(html);
}

// The body without the attachments: the text, the HTML, or both as alternatives, with the
// HTML's pictures beside them.
std::string body_part(const MailMessage& message) {
  if (message.html.empty()) return text_part(message.text);
  std::string body;
  if (message.text.empty()) {
    body = html_part(message.html);
  } else {
    const std::string b = boundary_for(message.text, "alt");
    body = "Content-Type: multipart/alternative; boundary=\"" + b + "\"\r\n\r\n";
    body += "--" + b + "\r\n" + text_part(message.text);
    body += "--" + b + "\r\n" + html_part(message.html);
    body += "--" + b + "--\r\n";
  }
  if (message.related.empty()) return body;
  const std::string b = boundary_for(message.text, "rel");
  std::string m = "Content-Type: multipart/related; boundary=\"" + b + "\"\r\n\r\n";
  m += "--" + b + "\r\n" + body;
  for (const MailAttachment& a : message.related) {
    const std::string type = a.content_type.empty() ? content_type_of(a.name) : a.content_type;
    m += "--" + b + "\r\n";
    m += "Content-Type: " + type + "; " + name_parameter("name", a.name) + "\r\n";
    m += "Content-ID: <" + a.content_id + ">\r\n";
    m += "Content-Disposition: inline; " + name_parameter("filename", a.name) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += rt::base64_lines(a.content);
  }
  return m + "--" + b + "--\r\n";
}

// What an attribute value names as a file: "%xx" decoded, a backslash read as "/"; empty when it
// is an address, starts at the root or climbs out.
std::string local_picture(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '%' && i + 2 < value.size() && std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c == '\\' ? '/' : c;
    }
  }
  // "http:", "data:", "cid:", "C:" ...: not a file beside the body.
  if (out.empty() || out.find(':') != std::string::npos || out.front() == '/' || out.find('\0') != std::string::npos)
    return {};
  for (std::size_t at = 0; at <= out.size();) {
    const auto end = std::min(out.find('/', at), out.size());
    if (out.compare(at, end - at, "..") == 0) return {};
    at = end + 1;
  }
  return out;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

std::string rfc5322_date() {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
#ifdef _WIN32
  gmtime_s(&t, &now);
#else
  gmtime_r(&now, &t);
#endif
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday], t.tm_mday,
                months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

struct Upload {
  std::string_view data;
  std::size_t offset = 0;
};

size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, up->data.size() - up->offset);
  std::copy_n(up->data.data() + up->offset, n, buffer);
  up->offset += n;
  return n;
}

int check_cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel != nullptr && cancel->load() ? 1 : 0;
}

// What a failure means to the user; the library's own words follow on a line of their own.
std::string lead_line(CURLcode code, long answer, const SmtpSettings& s, int port) {
  const std::string where = "de mailserver " + std::string(rt::strip(s.server));
  // A refusal of the sender, a recipient or the mail comes back as a failed send; the server's
  // answer says which.
  if (code == CURLE_SEND_ERROR && answer >= 400) {
    if (answer == 530) return "De mailserver vraagt om een aanmelding: geef de gebruiker en het wachtwoord op.";
    if (answer >= 500) return "De mailserver weigert de e-mail.";
    return "De mailserver kan de e-mail nu niet aannemen; probeer het later opnieuw.";
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "De mailserver " + std::string(rt::strip(s.server)) + " is niet gevonden.";
    case CURLE_COULDNT_CONNECT:
      return "Er is geen verbinding met " + where + " op poort " + std::to_string(port) + ".";
    case CURLE_OPERATION_TIMEDOUT:
      return "De mailserver " + std::string(rt::strip(s.server)) + " antwoordt niet.";
    case CURLE_LOGIN_DENIED:
      return "De mailserver weigert de aanmelding: controleer de gebruiker en het wachtwoord.";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "Het certificaat van " + where +
             " wordt niet vertrouwd of hoort niet bij deze naam: de verbinding is niet veilig.";
    case CURLE_SSL_CACERT_BADFILE:
      return "Het bestand met vertrouwde certificaten is niet te lezen.";
    case CURLE_SSL_CONNECT_ERROR:
      return "Een beveiligde verbinding met " + where + " is niet gelukt.";
    case CURLE_USE_SSL_FAILED:
      return "De mailserver biedt geen beveiligde verbinding aan (STARTTLS).";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "De verbinding met " + where + " is onderbroken.";
    case CURLE_WEIRD_SERVER_REPLY:
      return "De mailserver " + std::string(rt::strip(s.server)) + " geeft een onverwacht antwoord.";
    case CURLE_URL_MALFORMAT:
      return "De naam van de mailserver is ongeldig.";
    default:
      break;
  }
  return "Het verzenden van de e-mail is mislukt.";
}

// Whether `server` names this machine by its loopback name or address; a name that merely
// resolves there is not taken on trust.
bool on_this_machine(std::string_view server) {
  std::string s(server);
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (s == "localhost" || s == "::1" || s == "[::1]") return true;
  // 127.0.0.0/8, written as four numbers.
  int parts[4] = {-1, -1, -1, -1};
  char rest = 0;
  if (std::sscanf(s.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4) return false;
  for (int p : parts)
    if (p < 0 || p > 255) return false;
  return parts[0] == 127;
}

// Takes out what must never be shown, should the library's text ever repeat it.
std::string without(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "***");
  return text;
}

}  // namespace

SmtpSecurity security_of(std::string_view secure) {
  const std::string_view s = rt::strip(secure);
  if (s.empty()) return SmtpSecurity::Plain;
  switch (s.front()) {
    case 'S':
    case 's':
      return SmtpSecurity::Tls;
    case 'T':
    case 't':
      return SmtpSecurity::StartTls;
    default:
      return SmtpSecurity::Plain;
  }
}

bool attach_file(const std::filesystem::path& file, MailAttachment& out) {
  // A folder opens as a file but fails its first read; read through the stream iterators, that
  // failure is an exception that nothing catches ("<img src=\".\">" ended the program).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string content;
  char piece[16384];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) content.append(piece, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return false;
  out = {.name = file.filename().string(), .content = std::move(content), .content_type = {}};
  return true;
}

EmbeddedHtml embed_images(std::string_view html, const std::filesystem::path& folder) {
  EmbeddedHtml out;
  std::map<std::string, std::string> ids;  // file as named -> its Content-ID
  std::size_t copied = 0;
  std::string lower(html);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // One pass over the text: at each "src=" or "background=" that begins an attribute, its value.
  for (std::size_t at = 0; at < html.size(); ++at) {
    std::size_t name_length = 0;
    if (lower.compare(at, 3, "src") == 0) name_length = 3;
    else if (lower.compare(at, 10, "background") == 0) name_length = 10;
    if (name_length == 0 || (at > 0 && name_char(html[at - 1]))) continue;
    std::size_t v = at + name_length;
    while (v < html.size() && std::isspace(static_cast<unsigned char>(html[v]))) ++v;
    if (v >= html.size() || html[v] != '=') continue;
    ++v;
    while (v < html.size() && std::isspace(static_cast<unsigned char>(html[v]))) ++v;
    if (v >= html.size()) break;
    std::size_t begin = v, end = 0;
    if (html[v] == '"' || html[v] == '\'') {
      begin = v + 1;
      end = html.find(html[v], begin);
      if (end == std::string_view::npos) break;
    } else {
      end = begin;
      while (end < html.size() && !std::isspace(static_cast<unsigned char>(html[end])) && html[end] != '>') ++end;
    }
    const std::string value(html.substr(begin, end - begin));
    const std::string named = local_picture(value);
    at = end;
    if (named.empty()) continue;
    // One Content-ID per file, however it is spelt ("map//foto.gif", "map/./foto.gif").
    const std::string file = std::filesystem::path(named).lexically_normal().generic_string();
    auto known = ids.find(file);
    if (known == ids.end()) {
      MailAttachment picture;
      if (!attach_file(folder / file, picture)) continue;
      picture.content_id = "image" + std::to_string(out.related.size() + 1) + "@ovrim";
      known = ids.emplace(file, picture.content_id).first;
      out.related.push_back(std::move(picture));
    }
    out.html.append(html.substr(copied, begin - copied));
    out.html += "cid:" + known->second;
    copied = end;
  }
  out.html.append(html.substr(copied));
  return out;
}

std::string content_type_of(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {"pdf", "application/pdf"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
      {"xml", "application/xml"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"htm", "text/html"},
      {"html", "text/html"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"gif", "image/gif"},
  };
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : types)
      if (e == extension) return std::string(type);
  }
  return "application/octet-stream";
}

std::string compose_mail(const SmtpSettings& settings, const MailMessage& message, std::string_view date) {
  const std::string_view name = rt::strip(settings.sender_name);
  const std::string_view to_name = rt::strip(message.recipient_name);
  std::string m;
  m += "Date: " + std::string(date) + "\r\n";
  // A blank name still stands before the address: the header shows the name as given.
  m += "From: " + display_name(name) + " <" + std::string(rt::strip(settings.sender_address)) + ">\r\n";
  m += "To: ";
  if (!to_name.empty()) m += display_name(to_name) + " ";
  m += "<" + std::string(rt::strip(message.recipient)) + ">\r\n";
  m += "Subject: " + header_text(message.subject) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  if (message.attachments.empty()) return m + body_part(message);
  const std::string boundary = boundary_for(message.text);
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "--" + boundary + "\r\n" + body_part(message);
  for (const MailAttachment& a : message.attachments) {
    const std::string type = a.content_type.empty() ? content_type_of(a.name) : a.content_type;
    m += "--" + boundary + "\r\n";
    m += "Content-Type: " + type + "; " + name_parameter("name", a.name) + "\r\n";
    m += "Content-Disposition: attachment; " + name_parameter("filename", a.name) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += rt::base64_lines(a.content);
  }
  m += "--" + boundary + "--\r\n";
  return m;
}

std::string mail_date() { return rfc5322_date(); }

std::string send_mail(const SmtpSettings& settings, const MailMessage& message, const std::atomic<bool>* cancel) {
  const std::string server(rt::strip(settings.server));
  const std::string from(rt::strip(settings.sender_address));
  const std::string to(rt::strip(message.recipient));
  if (server.empty()) return "Er is geen mailserver (SMTP-server) opgegeven.";
  if (from.empty()) return "Er is geen e-mailadres van de afzender opgegeven.";
  if (to.empty()) return "Er is geen e-mailadres opgegeven om naar te verzenden.";
  for (std::string_view field : {std::string_view(settings.sender_name), std::string_view(from),
                                 std::string_view(to), std::string_view(message.recipient_name),
                                 std::string_view(message.subject), std::string_view(settings.helo)})
    if (has_line_break(field)) return "Een adres, naam of onderwerp van de e-mail bevat een regelovergang.";
  for (const MailAttachment& a : message.attachments)
    if (has_line_break(a.name) || has_line_break(a.content_type) || rt::strip(a.name).empty())
      return "De naam van een bijlage van de e-mail is ongeldig.";
  for (const MailAttachment& a : message.related)
    if (has_line_break(a.name) || has_line_break(a.content_type) || rt::strip(a.name).empty() ||
        !plain_content_id(a.content_id))
      return "Een afbeelding in de tekst van de e-mail is ongeldig.";
  if (!plausible_address(from)) return "Het e-mailadres van de afzender (" + from + ") is ongeldig.";
  if (!plausible_address(to)) return "Het e-mailadres " + to + " is ongeldig.";
  if (settings.port < 0 || settings.port > 65535)
    return "De poort van de mailserver (" + std::to_string(settings.port) + ") is ongeldig.";

  const SmtpSecurity security = security_of(settings.secure);
  if (security == SmtpSecurity::Plain && !rt::strip(settings.user).empty()) {
    if (!settings.plain_login_here)
      return "Aanmelden bij de mailserver zonder beveiligde verbinding stuurt het wachtwoord leesbaar over het "
             "netwerk en wordt niet gedaan.|Kies als beveiligingsniveau SSL of TLS.";
    if (!on_this_machine(server))
      return "Aanmelden zonder beveiligde verbinding mag alleen bij een mailserver op deze computer, niet bij " +
             server + ".|Kies als beveiligingsniveau SSL of TLS.";
  }

  detail::curl_init_once();
  const int port = settings.port > 0 ? settings.port : security == SmtpSecurity::Tls ? 465 : 25;

  std::unique_ptr<CURLU, detail::UrlDeleter> url(curl_url());
  std::unique_ptr<CURL, detail::EasyDeleter> curl(curl_easy_init());
  if (!url || !curl) return "Het verzenden van de e-mail is mislukt: te weinig geheugen.";
  const std::string helo(rt::strip(settings.helo));
  if (curl_url_set(url.get(), CURLUPART_SCHEME, security == SmtpSecurity::Tls ? "smtps" : "smtp", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, server.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, std::to_string(port).c_str(), 0) != CURLUE_OK ||
      // The path of an SMTP address is the name this machine gives in its greeting.
      (!helo.empty() && curl_url_set(url.get(), CURLUPART_PATH, ("/" + helo).c_str(), CURLU_URLENCODE) != CURLUE_OK))
    return "De naam van de mailserver (" + server + ") of de naam van deze computer (HELO) is ongeldig.";

  const std::string mail = compose_mail(settings, message, mail_date());
  Upload upload{mail};
  std::unique_ptr<curl_slist, detail::ListDeleter> recipients(curl_slist_append(nullptr, ("<" + to + ">").c_str()));
  char details[CURL_ERROR_SIZE] = {};

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_CURLU, url.get());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, answer_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, details);
  curl_easy_setopt(c, CURLOPT_USE_SSL, security == SmtpSecurity::Plain ? static_cast<long>(CURLUSESSL_NONE)
                                                                        : static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.ca_file.c_str());
  const std::string user(rt::strip(settings.user));
  if (!user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.size()));
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, check_cancel);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancel);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return {};
  if (code == CURLE_ABORTED_BY_CALLBACK) return std::string(cancelled_text);
  long answer = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer);
  std::string said = details[0] != '\0' ? std::string(details) : std::string(curl_easy_strerror(code));
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  return lead_line(code, answer, settings, port) + "|(" + without(said, settings.password) + ")";
}

}  // namespace rt::net
