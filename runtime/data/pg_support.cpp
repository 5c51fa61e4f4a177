// Pieces of the postgres driver that need no server: names, the NOCASE sort form and its
// server function, binary parameters, results in either form, connection strings.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/core/text.h"
#include "runtime/data/pg_internal.h"

namespace rt::data {

std::string describe(const PgConfig& c) {
  return c.user + "@" + (c.host.empty() ? std::string("localhost") : c.host) + ":" +
         std::to_string(c.port) + "/" + c.database;
}

bool parse_pg_conninfo(const std::string& conninfo, PgConfig& out, std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  if (!options) {
    // libpq's message names the faulty part of the string, never a value of it.
    error = message ? rt::to_valid_utf8(message) : "Ongeldige verbindingsgegevens";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    PQfreemem(message);
    return false;
  }
  PgConfig c;
  c.host.clear();
  c.database.clear();
  std::string address;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    std::string_view k = o->keyword;
    if (k == "host") c.host = o->val;
    else if (k == "hostaddr") address = o->val;
    else if (k == "port") c.port = std::atoi(o->val);
    else if (k == "user") c.user = o->val;
    else if (k == "password") c.password = o->val;
    else if (k == "dbname") c.database = o->val;
    else if (k == "sslmode") c.sslmode = o->val;
    else if (k == "sslrootcert") c.server_certificate = o->val;
  }
  PQconninfoFree(options);
  if (c.host.empty()) c.host = address;
  if (c.port <= 0 || c.port > 65535) {
    error = "Ongeldige poort in de verbindingsgegevens";
    return false;
  }
  if (c.database.empty()) c.database = c.user;
  out = std::move(c);
  error.clear();
  return true;
}

namespace pg_detail {

namespace {

bool plain_name(std::string_view part) {
  if (part.empty() || part.size() > 64) return false;
  return std::all_of(part.begin(), part.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The server cuts identifiers to 63 bytes; a cut name could stand for two tables.
constexpr std::size_t max_identifier = 63;

std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// The capital of each code page byte, as rt::upper maps letters.
const std::array<unsigned char, 256>& upper_bytes() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const std::string back = rt::utf8_to_cp1252(rt::upper(rt::cp1252_to_utf8(std::string(1, static_cast<char>(b)))));
      t[b] = back.size() == 1 ? static_cast<unsigned char>(back[0]) : static_cast<unsigned char>(b);
    }
    return t;
  }();
  return table;
}


}  // namespace

bool parse_table_name(const std::string& base, std::string_view file_name, TableName& out) {
  if (!plain_name(base)) return false;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  if (!file_name.empty() && (file_name[0] == '\\' || file_name[0] == '/')) start = 1;
  while (start <= file_name.size()) {
    std::size_t end = file_name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = file_name.size();
    parts.push_back(file_name.substr(start, end - start));
    start = end + 1;
  }
  if (!std::all_of(parts.begin(), parts.end(), plain_name)) return false;
  std::string schema = base;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    schema += i ? '/' : '_';
    schema += parts[i];
  }
  // Table names compare without regard to case, as SQL names and the embedded driver do;
  // folders keep theirs, as folders on the data server's disk would.
  std::string table(parts.back());
  for (char& c : table)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (schema.size() > max_identifier || table.size() > max_identifier) return false;
  out.schema = std::move(schema);
  out.table = std::move(table);
  return true;
}

std::string index_name(const std::string& table, const KeyDef& key) {
  std::string name = table + "$" + key.name;
  if (name.size() <= max_identifier) return name;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(name)));
  return name.substr(0, max_identifier - 17) + "$" + hash;
}

std::string row_index_name(const std::string& table) {
  // The server's own name for a primary key: the table's name, cut where the whole would be too long.
  return table.substr(0, max_identifier - 5) + "_pkey";
}

namespace {

// A literal of the server: E'...', which reads the same whatever standard_conforming_strings
// says.
std::string literal(const std::string& text) {
  std::string out = "E'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::vector<ServerFunction> server_functions() {
  // Character lists of translate(): each character of the code page (the server's texts hold
  // no NUL) becomes the character whose code point is its letter weight, or its mark weight,
  // as rt::nocase_sort_key weighs it; a character outside the code page is its own letter
  // weight (always 0x80 or more) and has no mark. For searching, each small letter becomes
  // its capital.
  // translate() looks each character up from the front of its list: the common ones first.
  std::vector<int> bytes;
  for (int b = 'a'; b <= 'z'; ++b) bytes.push_back(b);
  for (int b = 'A'; b <= 'Z'; ++b) bytes.push_back(b);
  for (int b = '0'; b <= '9'; ++b) bytes.push_back(b);
  for (int b = 1; b < 256; ++b)
    if (std::find(bytes.begin(), bytes.end(), b) == bytes.end()) bytes.push_back(b);
  std::string from, letters, marks, upper_from, upper_to;
  const auto& up = upper_bytes();
  for (int b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    const char32_t u = rt::cp1252_to_unicode(byte);
    append_utf8(from, u);
    letters += static_cast<char>(rt::nocase_letter_weight(byte));
    marks += static_cast<char>(rt::nocase_mark_weight(byte));
    const char32_t capital = rt::cp1252_to_unicode(up[b]);
    if (u != capital) {
      append_utf8(upper_from, u);
      append_utf8(upper_to, capital);
    }
  }
  // A character that sorts as two letters becomes them before its letters are weighed; its
  // mark stays its own, weighed from the text as it is (Ĳ and ĳ lie outside the code page).
  std::string expanded = "rtrim(v, ' ')";
  for (const rt::NocaseExpansion& e : rt::nocase_expansions()) {
    std::string c;
    append_utf8(c, e.c);
    expanded = "replace(" + expanded + ", " + literal(c) + ", " + literal(e.letters) + ")";
    if (rt::unicode_to_cp1252(e.c) < 0) {
      from += c;
      letters += static_cast<char>(rt::nocase_letter_weight('I'));
      marks += static_cast<char>(rt::nocase_mark_of(e.c));
    }
  }
  return {
      // One expression, so that the server inlines it into each statement instead of calling
      // it row by row; STABLE as convert_to is, or it would not.
      {"ovrim_sortkey", "(v text) RETURNS bytea LANGUAGE sql STABLE PARALLEL SAFE",
       " SELECT convert_to(translate(" + expanded + ", " + literal(from) + ", " + literal(letters) +
           // Printable ASCII has no marks: most texts skip that part.
           ") || CASE WHEN v ~ '^[ -~]*$' THEN '' ELSE "
           "regexp_replace(rtrim(regexp_replace(translate(rtrim(v, ' '), " + literal(from) + ", " +
           literal(marks) + "), '[^' || chr(1) || '-' || chr(127) || ']', chr(2), 'g'), chr(2)), "
           "'^(.)', chr(1) || E'\\\\1') END, 'UTF8') "},
      // A search tries it on every row it reads, often on several fields: printable ASCII,
      // most texts, takes the C collation's capitals (a to z only, as the code page's), some
      // ten times quicker than translate() looking each character up in its list.
      {"ovrim_upper", "(v text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE",
       " SELECT CASE WHEN v ~ '^[ -~]*$' THEN upper(v COLLATE \"C\") ELSE translate(v, " + literal(upper_from) +
           ", " + literal(upper_to) + ") END "},
      // A write of its own asks whether the table's definition is still the program's in the
      // write's transaction: a failure there keeps the server from running the write after it.
      {std::string(unchanged_function), "(same boolean) RETURNS boolean LANGUAGE plpgsql VOLATILE",
       " BEGIN IF same IS NOT TRUE THEN RAISE EXCEPTION USING ERRCODE = '" + std::string(definition_changed_state) +
           "', MESSAGE = 'de definitie van de tabel is gewijzigd'; END IF; RETURN true; END "},
  };
}

std::vector<std::string> function_sql(const std::string& schema) {
  std::vector<std::string> out;
  for (const ServerFunction& f : server_functions())
    out.push_back("CREATE OR REPLACE FUNCTION " + sql_name(schema) + "." + f.name + f.signature + " AS $ovrim$" +
                  f.body + "$ovrim$");
  return out;
}

// ------------------------------------------------------------------------------------------

namespace {

void write_be(std::array<char, 8>& out, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i, v >>= 8) out[i] = static_cast<char>(v & 0xFF);
}

}  // namespace

std::int64_t Result::int8_text(int row, int col) const {
  const std::string_view v = bytes(row, col);
  std::int64_t n = 0;
  std::from_chars(v.data(), v.data() + v.size(), n);
  return n;
}

double Result::float8_text(int row, int col) const {
  std::string_view v = bytes(row, col);
  // from_chars takes no sign before the infinity's name, and the server spells it out.
  const bool minus = v.starts_with('-');
  if (minus) v.remove_prefix(1);
  double d = 0;
  if (v == "Infinity") d = std::numeric_limits<double>::infinity();
  else if (v == "NaN") d = std::numeric_limits<double>::quiet_NaN();
  else std::from_chars(v.data(), v.data() + v.size(), d);
  return minus ? -d : d;
}

std::string Result::bytea_text(int row, int col) const {
  std::string_view v = bytes(row, col);
  if (v.starts_with("\\x")) v.remove_prefix(2);
  const auto digit = [](char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  std::string out(v.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(digit(v[2 * i]) << 4 | digit(v[2 * i + 1]));
  return out;
}

long Result::affected() const {
  const char* n = r_ ? PQcmdTuples(r_) : nullptr;
  return n && *n ? std::strtol(n, nullptr, 10) : 0;
}

void Params::clear() {
  slots_.clear();
  numbers_used_ = owned_used_ = 0;
}

void Params::int8(std::int64_t v) {
  if (numbers_used_ == numbers_.size()) numbers_.emplace_back();
  write_be(numbers_[numbers_used_], static_cast<std::uint64_t>(v), 8);
  slots_.push_back({nullptr, 8, static_cast<int>(numbers_used_++)});
}

void Params::int4(std::int32_t v) {
  if (numbers_used_ == numbers_.size()) numbers_.emplace_back();
  write_be(numbers_[numbers_used_], static_cast<std::uint32_t>(v), 4);
  slots_.push_back({nullptr, 4, static_cast<int>(numbers_used_++)});
}

void Params::float8(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (numbers_used_ == numbers_.size()) numbers_.emplace_back();
  write_be(numbers_[numbers_used_], bits, 8);
  slots_.push_back({nullptr, 8, static_cast<int>(numbers_used_++)});
}

void Params::bytes(std::string_view v) {
  // A null pointer would be SQL NULL: an empty value points at a constant.
  slots_.push_back({v.data() ? v.data() : "", static_cast<int>(v.size()), -1});
}

std::string& Params::owned() {
  if (owned_used_ == owned_.size()) owned_.emplace_back();
  std::string& s = owned_[owned_used_];
  s.clear();
  slots_.push_back({nullptr, -1, -2 - static_cast<int>(owned_used_++)});
  return s;
}

void Params::finish() {
  values_.resize(slots_.size());
  lengths_.resize(slots_.size());
  formats_.assign(slots_.size(), 1);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.data) {
      values_[i] = s.data;
      lengths_[i] = s.length;
    } else if (s.index <= -2) {
      const std::string& o = owned_[static_cast<std::size_t>(-2 - s.index)];
      values_[i] = o.data();
      lengths_[i] = static_cast<int>(o.size());
    } else {
      values_[i] = numbers_[static_cast<std::size_t>(s.index)].data();
      lengths_[i] = s.length;
    }
  }
}

}  // namespace pg_detail
}  // namespace rt::data
