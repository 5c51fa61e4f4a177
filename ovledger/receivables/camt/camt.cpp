/*
 * Reads camt.053 bank statements as a stream with libxml2 and hands statements and entries to a
 * sink as soon as they are complete. The Reader follows the open elements through a tree of known
 * paths for the file's version, collects the text of the elements it needs and turns it into
 * amounts, dates and names when they close. A statement's head is checked and told before its
 * first entry, so the id, account and balances must come before the entries. The first fault ends
 * the reading and becomes the message of the result, but what the sink was given before it is not
 * taken back. The load functions use the same path and gather everything in memory.
 */
#include "ovledger/receivables/camt/camt.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "ovlogic/bank_checks.h"
#include "runtime/core/text.h"
#include "runtime/office/xml_reading.h"

namespace ovledger::camt {

namespace {

// The widths of the fields the window keeps the texts in.
constexpr int statement_id_width = 35;
// IBANs are brought to their normal form before this width is applied, so blanks in the file do
// not use up room.
constexpr int iban_width = 34;
constexpr int currency_width = 3;
constexpr int batch_width = 40;
constexpr int name_width = 140;
constexpr int additional_width = 140;
// Narrower than the reference width below: an entry keeps at most this much remittance text,
// whichever field it is later copied to.
constexpr int remittance_width = 255;
constexpr int reference_width = 400;
// A text the reader keeps grows no further than this; the parser itself refuses a text node of
// 10 MB, wherever it stands.
constexpr std::size_t captured_limit = 64 * 1024;
// Balance codes kept per statement; a file naming more kinds than this is not a statement.
constexpr std::size_t balance_kinds = 16;

// A namespace must start with this and end in exactly two digits, the version: "...001.08" gives
// 8.
constexpr std::string_view namespace_prefix = "urn:iso:std:iso:20022:tech:xsd:camt.053.001.";
// Both ends are included. A new version needs more than a higher number here: the rows of
// path_table end at 13 themselves, and the message in start_root spells out the range.
constexpr int first_version = 2, last_version = 13;

// libxml2 returns null for a missing name, value or attribute; here that becomes an empty view.
// The view does not own the text, so it must be used or copied before the reader moves on.
std::string_view sv(const xmlChar* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

// libxml2's global set-up runs once per process, also when several threads create their first
// Reader together.
void init_libxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// What the text of an element is for. A path gets its value from path_table, and take_field has a
// case for each one; a new value needs both.
enum class Field : std::uint8_t {
  None,
  StmtId,
  AcctIban,
  AcctCcy,
  BalCode,
  BalAmt,
  BalInd,
  BalDate,
  BalDateTime,
  NtryAmt,
  NtryInd,
  NtrySts,
  NtryDate,
  NtryDateTime,
  Batch,
  DbtrName,
  CdtrName,
  DbtrIban,
  CdtrIban,
  AddtlInf,
  Ustrd,
};

// Elements whose start or end moves the reading on.
enum class Role : std::uint8_t { Plain, Stmt, Bal, Ntry };

// Where each thing the window needs stands, from Document down, for the versions from..to. A
// party is a choice of person or bank from .07 on (Dbtr/Pty/Nm), and so is an entry's status
// (Sts/Cd). Files of .07 are read with the party's name in either place: its schema has the
// choice, the version before and some writers of .07 do not.
struct PathRow {
  // Both versions are included, so a row from 2 to 7 and one from 7 to 13 both hold for version 7.
  int from, to;
  const char* path;
  Field field;
  Role role = Role::Plain;
};
// Paths are relative to Document. For version 7 both places of a party's name are in the tree, and
// keep_first takes whichever gives a non-empty name first. An element that is on no path here is
// skipped with all it contains.
constexpr PathRow path_table[] = {
    {2, 13, "BkToCstmrStmt/Stmt", Field::None, Role::Stmt},
    {2, 13, "BkToCstmrStmt/Stmt/Id", Field::StmtId},
    {2, 13, "BkToCstmrStmt/Stmt/Acct/Id/IBAN", Field::AcctIban},
    {2, 13, "BkToCstmrStmt/Stmt/Acct/Ccy", Field::AcctCcy},
    {2, 13, "BkToCstmrStmt/Stmt/Bal", Field::None, Role::Bal},
    {2, 13, "BkToCstmrStmt/Stmt/Bal/Tp/CdOrPrtry/Cd", Field::BalCode},
    {2, 13, "BkToCstmrStmt/Stmt/Bal/Amt", Field::BalAmt},
    {2, 13, "BkToCstmrStmt/Stmt/Bal/CdtDbtInd", Field::BalInd},
    {2, 13, "BkToCstmrStmt/Stmt/Bal/Dt/Dt", Field::BalDate},
    {2, 13, "BkToCstmrStmt/Stmt/Bal/Dt/DtTm", Field::BalDateTime},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry", Field::None, Role::Ntry},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/Amt", Field::NtryAmt},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/CdtDbtInd", Field::NtryInd},
    {2, 6, "BkToCstmrStmt/Stmt/Ntry/Sts", Field::NtrySts},
    {7, 13, "BkToCstmrStmt/Stmt/Ntry/Sts/Cd", Field::NtrySts},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/BookgDt/Dt", Field::NtryDate},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/BookgDt/DtTm", Field::NtryDateTime},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/AddtlNtryInf", Field::AddtlInf},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/Btch/PmtInfId", Field::Batch},
    {2, 7, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/Dbtr/Nm", Field::DbtrName},
    {7, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/Dbtr/Pty/Nm", Field::DbtrName},
    {2, 7, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/Cdtr/Nm", Field::CdtrName},
    {7, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/Cdtr/Pty/Nm", Field::CdtrName},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/DbtrAcct/Id/IBAN", Field::DbtrIban},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RltdPties/CdtrAcct/Id/IBAN", Field::CdtrIban},
    {2, 13, "BkToCstmrStmt/Stmt/Ntry/NtryDtls/TxDtls/RmtInf/Ustrd", Field::Ustrd},
};

// The paths of one version as a tree of element names, node 0 being Document. `shown` is the
// path a message names: from Stmt, or from Ntry within an entry.
struct PathNode {
  // Children are indexes into the tree's vector and not pointers, because the vector moves its
  // nodes as it grows.
  std::string name;
  std::string shown;
  Field field = Field::None;
  Role role = Role::Plain;
  std::vector<int> children;
};
using PathTree = std::vector<PathNode>;

// Adds the rows of one version to a shared tree, making a node for each name that is not there
// yet. "BkToCstmrStmt/Stmt/Bal/Amt" walks through the nodes that earlier rows made for
// BkToCstmrStmt, Stmt and Bal, and adds only Amt.
PathTree build_tree(int version) {
  PathTree tree(1);
  tree[0].name = tree[0].shown = "Document";
  for (const PathRow& row : path_table) {
    if (version < row.from || version > row.to) continue;
    int at = 0;
    std::string_view rest = row.path;
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      // Without a further slash this was the last name and the loop ends after it.
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      int next = -1;
      for (int c : tree[static_cast<std::size_t>(at)].children)
        if (tree[static_cast<std::size_t>(c)].name == name) next = c;
      if (next < 0) {
        next = static_cast<int>(tree.size());
        PathNode node;
        node.name = std::string(name);
        // This reference points into the vector and is invalid after the push_back below, so the
        // shown path is made first.
        const std::string& parent = tree[static_cast<std::size_t>(at)].shown;
        // The shown path starts again at Stmt and at Ntry. The full path
        // Document/BkToCstmrStmt/Stmt/Ntry/NtryDtls/Btch is shown as Ntry/NtryDtls/Btch.
        node.shown = name == "Stmt" || name == "Ntry" || parent == "Document" || parent == "BkToCstmrStmt"
                         ? std::string(name)
                         : parent + "/" + std::string(name);
        tree.push_back(std::move(node));
        tree[static_cast<std::size_t>(at)].children.push_back(next);
      }
      at = next;
    }
    // Only the last node of a row gets its field and role; nodes made on the way stay plain unless
    // a row of their own ends there.
    tree[static_cast<std::size_t>(at)].field = row.field;
    tree[static_cast<std::size_t>(at)].role = row.role;
  }
  return tree;
}

// The trees are built once, at the first call, and stay for the rest of the program, so a Reader
// can keep a pointer to one. The version must lie within first_version and last_version;
// start_root checks that before it asks.
const PathTree& tree_of(int version) {
  static const auto trees = [] {
    std::array<PathTree, last_version + 1> t;
    for (int v = first_version; v <= last_version; ++v) t[static_cast<std::size_t>(v)] = build_tree(v);
    return t;
  }();
  return trees[static_cast<std::size_t>(version)];
}

// Text from the file is shortened in messages, so that a long value does not swamp them.
std::string in_quotes(std::string_view s) { return "'" + rt::fit_string(s, 60) + "'"; }

// An amount as ISO 20022 writes it (digits, a point, decimals), exact in cents; the fault in
// words when it is none or does not fit DECIMAL(11,2).
std::optional<rt::Decimal> parse_amount(std::string_view text, std::string& why) {
  // Reads digit by digit, without floating point, into whole units and cents. "1234.5" gives units
  // 1234 and cents 5, which becomes 50, so the result is 123450 with a scale of 2. A sign is
  // refused, because the direction stands in an element of its own.
  const std::string_view t = rt::strip(text, " \t\r\n");
  if (t.empty()) {
    why = "het bedrag ontbreekt";
    return std::nullopt;
  }
  std::int64_t units = 0;
  int integer_digits = 0, fraction = 0;
  std::int64_t cents = 0;
  bool point = false, digits = false, too_fine = false;
  for (const char c : t) {
    // Only the first point is taken here; a second one falls through to the digit test and makes
    // the amount invalid.
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') {
      why = in_quotes(text) + " is geen geldig bedrag";
      return std::nullopt;
    }
    digits = true;
    const int d = c - '0';
    if (!point) {
      // Leading zeros do not count towards the nine digits, so "0000000001.00" is accepted as
      // 1.00. The limit also keeps units * 100 far within 64 bits.
      if (integer_digits > 0 || d != 0) ++integer_digits;
      if (integer_digits > 9) {
        why = in_quotes(text) + " is te groot voor een bedrag (ten hoogste 999.999.999,99)";
        return std::nullopt;
      }
      units = units * 10 + d;
    } else {
      ++fraction;
      // Zeros past the second decimal are harmless: "1.500" is 1.50. Another digit there would be
      // lost, so "1.505" is refused below instead of being rounded.
      if (fraction <= 2) cents = cents * 10 + d;
      else if (d != 0) too_fine = true;
    }
  }
  // Catches what the loop lets through: a lone point, "12." without decimals and ".50" without a
  // whole part.
  if (!digits || (point && fraction == 0) || t.front() == '.') {
    why = in_quotes(text) + " is geen geldig bedrag";
    return std::nullopt;
  }
  if (too_fine) {
    why = in_quotes(text) + " heeft meer dan twee decimalen";
    return std::nullopt;
  }
  // A single decimal stands for tenths: ".5" after the units means 50 cents.
  if (fraction == 1) cents *= 10;
  return rt::Decimal::from_scaled(static_cast<rt::Int128>(units * 100 + cents), 2);
}

// yyyy-mm-dd, or the date of yyyy-mm-ddThh:mm:ss with whatever follows.
std::optional<rt::DateNum> parse_date(std::string_view text, bool with_time) {
  const std::string_view t = rt::strip(text, " \t\r\n");
  // The length is tested first, because the fixed positions below are read without further bounds
  // checks. A plain date must be exactly ten characters; one with a time needs a T at the
  // eleventh, and what follows it is not examined.
  if (t.size() < 10 || (!with_time && t.size() != 10) || (with_time && (t.size() < 11 || t[10] != 'T')))
    return std::nullopt;
  auto number = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      out = out * 10 + (t[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (!number(0, 4, y) || t[4] != '-' || !number(5, 2, m) || t[7] != '-' || !number(8, 2, d)) return std::nullopt;
  // The shape alone is not enough: "2023-02-29" has the right form but is no date.
  if (!rt::is_valid_date(y, m, d)) return std::nullopt;
  return rt::make_date(y, m, d);
}

// Changes only a to z and leaves other bytes alone, whatever the locale; the codes compared with
// the result are plain ASCII.
std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The reader's own limits (a text or name too long, nesting too deep) come as libxml2's memory
// and internal errors; the other codes read as every XML reader of the program tells them.
std::string libxml_fault(int code) {
  if (code == XML_ERR_NO_MEMORY || code == XML_ERR_INTERNAL_ERROR)
    return "het bestand bevat een tekst of naam die te lang is of het is te diep genest";
  return rt::office::xml_read_fault(code);
}

// The balance being read, before its direction is known.
struct PendingBalance {
  // Filled by take_field in whatever order the elements come, and made into a Balance by
  // end_balance. An amount without a value means none was read, which differs from an amount of
  // zero.
  std::string code;
  std::optional<rt::Decimal> amount;
  std::string currency;
  std::string indicator;
  rt::DateNum date = 0;
  std::int64_t line = 0;
};

struct PendingEntry {
  Entry entry;
  // The amount in the entry cannot tell a missing one from 0.00, so this flag does.
  bool has_amount = false;
  std::string indicator;
  std::string status;
  std::string remittance;  // joined, cut at the end
};

// Reads one file or buffer and is then finished: the result, the open elements and the ids seen
// are not reset. It keeps a reference to the sink, which must outlive it.
class Reader {
 public:
  explicit Reader(const Sink& sink) : sink_(sink) {
    init_libxml();
    // What the encoders say goes to the generic handler, not the reader's: it is said in the
    // message instead, not on the terminal.
    saved_handler_ = xmlGenericError;
    saved_context_ = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, &Reader::quiet);
  }
  ~Reader() {
    // The reader goes before the file, since it reads through file_. The generic handler found at
    // construction is put back last, so libxml2 is also quiet while the reader is being freed.
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
    if (file_ != nullptr) std::fclose(file_);
    xmlSetGenericErrorFunc(saved_context_, saved_handler_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The first bytes are looked at before the parser gets the file; the rewind then lets the parser
  // start at the beginning again. The file stays open until the destructor, as the parser reads it
  // piece by piece.
  ReadResult from_file(const std::filesystem::path& path) {
    file_ = std::fopen(path.string().c_str(), "rb");
    if (file_ == nullptr) return failed(0, {}, "het bestand kan niet worden geopend");
    std::vector<char> head(head_size);
    const std::size_t n = std::fread(head.data(), 1, head.size(), file_);
    std::rewind(file_);
    if (!check_head(std::string_view(head.data(), n))) return result_;
    reader_ = xmlReaderForIO(&Reader::read_input, &Reader::close_input, this, nullptr, nullptr, options);
    return run();
  }

  // The bytes are not copied here and must stay in place during the call; the reading is finished
  // when it returns.
  ReadResult from_memory(std::string_view bytes) {
    if (!check_head(bytes.substr(0, head_size))) return result_;
    reader_ = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    return run();
  }

 private:
  // No network, no DTD fetched or applied, no entity replaced; lines past 65535 counted.
  static constexpr int options =
      XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_BIG_LINES | XML_PARSE_NOBLANKS;

  // Gives libxml2 the next piece of the file: 0 means the end, and -1 a read error, which would
  // otherwise look like a file that simply stops.
  static int read_input(void* context, char* buffer, int len) {
    auto* self = static_cast<Reader*>(context);
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(len), self->file_);
    if (n == 0 && std::ferror(self->file_)) return -1;
    return static_cast<int>(n);
  }
  // The file belongs to the Reader and is closed in its destructor, so libxml2 must not close it
  // as well.
  static int close_input(void*) { return 0; }
  static void quiet(void*, const char*, ...) {}

  // libxml2 calls this from within xmlTextReaderRead. Warnings are passed over, and only the first
  // error counts, since later ones often follow from it. The fault set here makes the loop in run
  // stop.
  static void on_error(void* context, xmlErrorPtr error) {
    auto* self = static_cast<Reader*>(context);
    if (error == nullptr || error->level < XML_ERR_ERROR || self->faulted_) return;
    // The push parser under the reader says "extra content" also for a file that ends with
    // elements still open: those it still holds tell the two apart.
    const auto* parser = static_cast<const xmlParserCtxt*>(error->ctxt);
    const bool cut_off = (error->code == XML_ERR_DOCUMENT_END && parser != nullptr && parser->nameNr > 0) ||
                         error->code == XML_ERR_TAG_NOT_FINISHED;
    const bool huge = error->message != nullptr && std::string_view(error->message).find("huge") != std::string_view::npos;
    self->fault(error->line, parser_element(parser),
                cut_off ? "het bestand houdt op voordat alle elementen zijn afgesloten; is het onvolledig?"
                : huge  ? "de tekst is te lang"
                        : libxml_fault(error->code));
  }

  // The element the parser stands in (it reads ahead of the reader), named from the entry or
  // statement it is part of.
  static std::string parser_element(const xmlParserCtxt* parser) {
    // Walks back from the innermost open element to the nearest Ntry or Stmt and joins the names
    // from there. With Document, BkToCstmrStmt, Stmt, Ntry and Amt open the result is "Ntry/Amt".
    // Outside a statement only the innermost name is given.
    if (parser == nullptr || parser->nameNr <= 0 || parser->nameTab == nullptr) return {};
    int from = parser->nameNr - 1;
    while (from > 0) {
      const std::string_view name = sv(parser->nameTab[from]);
      if (name == "Ntry" || name == "Stmt") break;
      --from;
    }
    if (sv(parser->nameTab[from]) != "Ntry" && sv(parser->nameTab[from]) != "Stmt") from = parser->nameNr - 1;
    std::string path;
    for (int i = from; i < parser->nameNr; ++i) {
      if (!path.empty()) path += '/';
      path += sv(parser->nameTab[i]);
    }
    return path;
  }

  // How far a document type declaration is looked for, past the comments before it.
  static constexpr std::size_t head_size = 64 * 1024;

  // What the first bytes tell: an empty file, or a document type declaration before the first
  // element (refused before the parser reads its internal subset).
  bool check_head(std::string_view head) {
    // Goes from one "<" to the next through processing instructions and comments, and stops at the
    // first element. Comments are skipped whole, so a DOCTYPE mentioned inside one does not count.
    // If a comment does not end within these bytes the search stops, and the check in run on the
    // document type node remains.
    if (head.empty()) {
      fault(0, {}, "het bestand is leeg");
      return false;
    }
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
      const std::string_view rest = head.substr(at);
      if (rest.starts_with("<!DOCTYPE")) {
        // The parser has not started yet, so the line is counted here: the newlines before the
        // declaration plus one.
        const auto line = 1 + std::count(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        fault(line, {}, "het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard");
        return false;
      }
      if (rest.starts_with("<!--")) {
        const std::size_t end = head.find("-->", at);
        if (end == std::string_view::npos) break;
        at = end + 3;
        continue;
      }
      if (!rest.starts_with("<?")) break;  // the first element: no declaration before it
      ++at;
    }
    return true;
  }

  // Lets a caller set the fault and return the result in one statement; an earlier fault keeps its
  // message.
  ReadResult failed(std::int64_t line, std::string_view element, std::string why) {
    fault(line, element, std::move(why));
    return result_;
  }

  void fault(std::int64_t line, std::string_view element, std::string why) {
    // The first fault is kept, as it is the nearest to the cause.
    if (faulted_) return;
    faulted_ = true;
    std::string text;
    if (line > 0) {
      text = "Regel " + std::to_string(line);
      if (!element.empty()) text += ", element " + std::string(element);
      text += ": " + why;
    } else {
      text = why;
      if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    if (!text.ends_with('.') && !text.ends_with('?')) text += '.';
    result_.message = std::move(text);
  }

  // The element a fault of the XML itself stands in, as a message names it.
  std::string open_element() const {
    // An element off the paths has no node and so no shown path; its bare name was kept when it
    // opened.
    if (stack_.empty()) return {};
    if (stack_.back() >= 0) return (*tree_)[static_cast<std::size_t>(stack_.back())].shown;
    return open_name_;
  }

  std::int64_t node_line() const {
    // The parser reads ahead, so its line can lie past the element being handled; the line of the
    // node itself is preferred and the parser's is the fallback.
    if (xmlNodePtr node = xmlTextReaderCurrentNode(reader_); node != nullptr) return xmlGetLineNo(node);
    return xmlTextReaderGetParserLineNumber(reader_);
  }

  // Takes the nodes one at a time until the end, a fault or a sink that returns false. Stopping at
  // the sink's request sets no message.
  ReadResult run() {
    if (reader_ == nullptr) return failed(0, {}, "het bestand kan niet worden gelezen");
    xmlTextReaderSetStructuredErrorHandler(reader_, &Reader::on_error, this);
    bool root_seen = false;
    while (!faulted_ && !stopped_) {
      const int r = xmlTextReaderRead(reader_);
      if (r < 0) {
        // Usually on_error has already set a more precise fault and this one is ignored; it makes
        // sure that a failed read does not pass as the end of the file.
        fault(xmlTextReaderGetParserLineNumber(reader_), open_element(), libxml_fault(XML_ERR_INTERNAL_ERROR));
        break;
      }
      if (r == 0) {
        // The input ended without any element, for instance a file with only blanks or comments.
        if (!root_seen) fault(0, {}, "het bestand bevat geen XML");
        break;
      }
      const int type = xmlTextReaderNodeType(reader_);
      switch (type) {
        case XML_READER_TYPE_ELEMENT: {
          const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
          if (!root_seen) {
            root_seen = true;
            if (!start_root()) break;
            // An empty root has no end node, so it is taken off the stack here.
            if (empty) stack_.pop_back();
            break;
          }
          start_element();
          // libxml2 reports no end for an element written as <Amt/>. Ending it here keeps the
          // stack in step and lets an empty amount be refused like any other missing one.
          if (empty && !faulted_) end_element();
          break;
        }
        case XML_READER_TYPE_END_ELEMENT: end_element(); break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          if (!stack_.empty() && stack_.back() >= 0 &&
              (*tree_)[static_cast<std::size_t>(stack_.back())].field != Field::None) {
            // Text can arrive in several pieces, for instance around a comment or a CDATA section,
            // so it is added up until the element ends. The limit is tested before adding, so
            // text_ does not grow past it.
            const std::string_view value = sv(xmlTextReaderConstValue(reader_));
            if (text_.size() + value.size() > captured_limit)
              fault(node_line(), open_element(), "de tekst is te lang");
            else
              text_ += value;
          }
          break;
        case XML_READER_TYPE_DOCUMENT_TYPE:
          // Further on than the first bytes: the parser is past it already and cannot tell its line.
          fault(0, {}, "het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard");
          break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
        case XML_READER_TYPE_ENTITY:
          // Entities are not replaced, so a reference comes through as a node of its own. Skipping
          // it would silently leave a gap in a name or text; the file is refused instead.
          fault(node_line(), open_element(), libxml_fault(XML_ERR_UNDECLARED_ENTITY));
          break;
        default: break;
      }
    }
    return result_;
  }

  // Accepts only a Document in a camt.053 namespace of a known version, then picks that version's
  // tree and puts its root on the stack. Until this succeeds there is no tree, so no other element
  // may be handled before it.
  bool start_root() {
    const std::int64_t line = node_line();
    const std::string_view name = sv(xmlTextReaderConstLocalName(reader_));
    const std::string_view uri = sv(xmlTextReaderConstNamespaceUri(reader_));
    if (name != "Document") {
      fault(line, name, "het bestand is geen bankafschrift (camt.053): het hoofdelement is <" + std::string(name) + ">");
      return false;
    }
    if (uri.empty()) {
      fault(line, name, "het element heeft geen naamruimte; een bankafschrift (camt.053) wordt verwacht");
      return false;
    }
    if (!uri.starts_with(namespace_prefix)) {
      fault(line, name, "het bestand is geen bankafschrift (camt.053) maar " + in_quotes(uri));
      return false;
    }
    const std::string_view number = uri.substr(namespace_prefix.size());
    int version = 0;
    // The length is tested as well as the digits, so "2" and "002" are refused although their
    // value would be in range.
    bool digits = number.size() == 2;
    for (const char c : number) {
      if (c < '0' || c > '9') digits = false;
      else version = version * 10 + (c - '0');
    }
    if (!digits || version < first_version || version > last_version) {
      fault(line, name,
            "versie camt.053.001." + std::string(number) + " wordt niet ondersteund (wel .02 tot en met .13)");
      return false;
    }
    result_.version = version;
    tree_ = &tree_of(version);
    stack_.push_back(0);
    return true;
  }

  void start_element() {
    // Finds the element among the children of the one it stands in, by local name, so a namespace
    // prefix makes no difference. Below an element off the paths the parent is -1 and so is
    // everything under it, which keeps an Amt deep inside an unknown block from being taken for
    // the entry's amount.
    const int parent = stack_.empty() ? -1 : stack_.back();
    int node = -1;
    const std::string_view name = sv(xmlTextReaderConstLocalName(reader_));
    if (parent >= 0) {
      for (int c : (*tree_)[static_cast<std::size_t>(parent)].children)
        if ((*tree_)[static_cast<std::size_t>(c)].name == name) {
          node = c;
          break;
        }
    }
    // Pushed for unknown elements too, since each end takes one off; otherwise the depth would no
    // longer match the file.
    stack_.push_back(node);
    if (node < 0) {
      open_name_ = std::string(name);
      return;
    }
    const PathNode& n = (*tree_)[static_cast<std::size_t>(node)];
    switch (n.role) {
      case Role::Stmt: start_statement(); return;
      case Role::Bal:
        // Starts afresh, so that a balance without a date or direction does not inherit that of
        // the one before.
        balance_ = PendingBalance{};
        balance_.line = node_line();
        return;
      case Role::Ntry: start_entry(); return;
      case Role::Plain: break;
    }
    if (n.field != Field::None) {
      // Cleared when a field opens and not when it closes, so text_ holds just this element's text
      // when take_field reads it.
      text_.clear();
      field_line_ = node_line();
      if (n.field == Field::BalAmt || n.field == Field::NtryAmt) {
        // The currency is an attribute and can only be read while the reader is at the start of
        // the element, so it waits in currency_ until the amount has been read. The returned
        // string belongs to the caller and has to be freed; a missing attribute gives an empty
        // currency.
        xmlChar* ccy = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>("Ccy"));
        currency_ = rt::fit_string(rt::strip(sv(ccy), " \t\r\n"), currency_width);
        xmlFree(ccy);
      }
    }
  }

  void end_element() {
    if (stack_.empty()) return;
    // The node is taken off before it is handled, so a fault raised by the sink side or by
    // open_element no longer counts it as open.
    const int node = stack_.back();
    stack_.pop_back();
    if (node < 0) return;
    const PathNode& n = (*tree_)[static_cast<std::size_t>(node)];
    switch (n.role) {
      case Role::Stmt: end_statement(); return;
      case Role::Bal: end_balance(); return;
      case Role::Ntry: end_entry(); return;
      case Role::Plain: break;
    }
    if (n.field != Field::None) take_field(n);
  }

  void start_statement() {
    // The ids already seen are left alone here, because duplicates are recognised over the whole
    // file, while entry numbers start again for each statement.
    statement_ = Statement{};
    statement_.line = node_line();
    head_told_ = false;
    duplicate_ = false;
    next_id_ = 0;
  }

  void take_field(const PathNode& n) {
    // Stores the text of a field that has just closed in the statement, balance or entry being
    // read. The amount and date parsers get the raw text and strip it themselves.
    const std::string_view value = rt::strip(text_, " \t\r\n");
    std::string why;
    switch (n.field) {
      case Field::None: break;
      case Field::StmtId: statement_.id = rt::fit_string(value, statement_id_width); break;
      case Field::AcctIban: statement_.iban = rt::fit_string(ovlogic::iban_normal(value), iban_width); break;
      case Field::AcctCcy: statement_.currency = rt::fit_string(value, currency_width); break;
      // Upper case, so that end_balance recognises a repeated kind however the file writes it.
      case Field::BalCode: balance_.code = upper_ascii(rt::fit_string(value, 4)); break;
      case Field::BalAmt:
        balance_.amount = parse_amount(text_, why);
        balance_.currency = currency_;
        // The fault names the line where the field opened, as the reader has moved on to its end
        // by now.
        if (!balance_.amount) fault(field_line_, n.shown, why);
        break;
      case Field::BalInd:
        balance_.indicator = upper_ascii(value);
        check_indicator(balance_.indicator, n);
        break;
      case Field::BalDate:
      case Field::BalDateTime:
        if (const auto d = parse_date(text_, n.field == Field::BalDateTime)) balance_.date = *d;
        else fault(field_line_, n.shown, in_quotes(value) + " is geen bestaande datum");
        break;
      case Field::NtryAmt:
        if (const auto a = parse_amount(text_, why)) {
          entry_.entry.amount = *a;
          entry_.entry.currency = currency_;
          entry_.has_amount = true;
        } else {
          fault(field_line_, n.shown, why);
        }
        break;
      case Field::NtryInd:
        entry_.indicator = upper_ascii(value);
        check_indicator(entry_.indicator, n);
        break;
      case Field::NtrySts: entry_.status = upper_ascii(value); break;
      case Field::NtryDate:
      case Field::NtryDateTime:
        if (const auto d = parse_date(text_, n.field == Field::NtryDateTime)) entry_.entry.booking_date = *d;
        else fault(field_line_, n.shown, in_quotes(value) + " is geen bestaande datum");
        break;
      // An entry can hold several transactions, each with its own parties; the first non-empty
      // value of a field is kept and those after it are passed over.
      case Field::Batch: keep_first(entry_.entry.batch_id, value, batch_width); break;
      case Field::DbtrName: keep_first(entry_.entry.debtor_name, value, name_width); break;
      case Field::CdtrName: keep_first(entry_.entry.creditor_name, value, name_width); break;
      case Field::DbtrIban: keep_first(entry_.entry.debtor_iban, ovlogic::iban_normal(value), iban_width); break;
      case Field::CdtrIban: keep_first(entry_.entry.creditor_iban, ovlogic::iban_normal(value), iban_width); break;
      case Field::AddtlInf: keep_first(entry_.entry.additional_info, value, additional_width); break;
      case Field::Ustrd:
        // Each line of the remittance text joined by a blank, no more kept than the field holds.
        if (!value.empty() && entry_.remittance.size() < 4 * remittance_width) {
          // The size is tested before adding, so the last line may run past 4 * 255 = 1020 bytes;
          // end_entry brings the whole to its width. Empty lines add no blank.
          if (!entry_.remittance.empty()) entry_.remittance += ' ';
          entry_.remittance += value;
        }
        break;
    }
  }

  static void keep_first(std::string& into, std::string_view value, int width) {
    // An empty value leaves the field open for a later one.
    if (into.empty()) into = rt::fit_string(value, width);
  }

  void check_indicator(const std::string& indicator, const PathNode& n) {
    if (indicator != "CRDT" && indicator != "DBIT")
      fault(field_line_, n.shown, in_quotes(indicator) + " is geen bekende richting (CRDT of DBIT)");
  }

  void end_balance() {
    if (faulted_) return;
    // The amount and direction can only be missed once the balance has ended, as their elements
    // may come in either order or not at all.
    if (!balance_.amount) return fault(balance_.line, "Stmt/Bal", "het saldo heeft geen bedrag");
    if (balance_.indicator.empty()) return fault(balance_.line, "Stmt/Bal", "het saldo heeft geen richting (CRDT of DBIT)");
    // From here the sign carries the direction: 50.00 with DBIT is kept as -50.00.
    Balance b{balance_.code, balance_.indicator == "DBIT" ? -*balance_.amount : *balance_.amount, balance_.currency,
              balance_.date};
    // A later balance of a kind replaces the earlier one in its place.
    for (Balance& kept : statement_.balances)
      if (kept.code == b.code) {
        kept = std::move(b);
        return;
      }
    // Once the list is full, a balance of a new kind is left out without a fault; one of a kind
    // already kept is still replaced above.
    if (statement_.balances.size() < balance_kinds) statement_.balances.push_back(std::move(b));
  }

  // The statement's head, told once before its first entry (or at its end when it has none).
  void tell_head() {
    // Called at the start of each entry and at the end of the statement; the flag makes only the
    // first call count. What the sink gets is the head as read so far, so balances standing after
    // the first entry are not part of this check.
    if (head_told_ || faulted_) return;
    head_told_ = true;
    if (statement_.id.empty())
      return fault(statement_.line, "Stmt/Id", "het afschrift heeft geen kenmerk");
    if (statement_.iban.empty())
      return fault(statement_.line, "Stmt/Acct/Id/IBAN", "het afschrift " + in_quotes(statement_.id) + " heeft geen IBAN");
    if (statement_.balances.empty())
      return fault(statement_.line, "Stmt/Bal", "het afschrift " + in_quotes(statement_.id) + " heeft geen saldi");
    const Balances b = balances_of(statement_);
    if (!b.has_opening)
      return fault(statement_.line, "Stmt/Bal",
                   "het afschrift " + in_quotes(statement_.id) + " heeft geen beginsaldo (OPBD of PRCD)");
    if (!b.has_closing)
      return fault(statement_.line, "Stmt/Bal", "het afschrift " + in_quotes(statement_.id) + " heeft geen eindsaldo (CLBD)");
    // A second statement with the same id in the file is read and checked but not told: neither it
    // nor its entries nor its end reach the sink.
    duplicate_ = !ids_.insert(statement_.id).second;
    if (!duplicate_ && sink_.statement && !sink_.statement(statement_)) stopped_ = true;
  }

  void start_entry() {
    // The head goes first, so a sink gets the statement before any of its entries; collect relies
    // on that.
    tell_head();
    entry_ = PendingEntry{};
    entry_.entry.line = node_line();
  }

  void end_entry() {
    if (faulted_) return;
    // The amount and direction are checked before the status, so a pending entry without an amount
    // still refuses the file.
    if (!entry_.has_amount) return fault(entry_.entry.line, "Ntry/Amt", "de post heeft geen bedrag");
    if (entry_.indicator.empty())
      return fault(entry_.entry.line, "Ntry/CdtDbtInd", "de post heeft geen richting (CRDT of DBIT)");
    // Pending and informative entries are not on the account yet; an entry of nothing moves
    // nothing: neither takes a place in the statement's list.
    if (entry_.status == "PDNG" || entry_.status == "INFO" || entry_.status == "FUTR") return;
    if (entry_.entry.amount.is_zero()) return;
    Entry& e = entry_.entry;
    // Signed like the balances, so that the opening balance plus the entries can be compared with
    // the closing balance: 100.00 with a DBIT of 30.00 gives 70.00.
    if (entry_.indicator == "DBIT") e.amount = -e.amount;
    e.remittance = rt::fit_string(entry_.remittance, remittance_width);
    // Counts only the entries that are kept, from 1 within each statement. If the second of three
    // is pending, the third gets number 2.
    e.id = ++next_id_;
    if (!duplicate_ && !stopped_ && sink_.entry && !sink_.entry(statement_, e)) stopped_ = true;
  }

  void end_statement() {
    // For a statement without entries this is where its head is told. That call can set the fault,
    // duplicate or stopped flag, so they are tested after it.
    tell_head();
    if (faulted_ || duplicate_ || stopped_) return;
    if (sink_.statement_end && !sink_.statement_end(statement_)) stopped_ = true;
  }

  // The sink is the caller's, and a callback in it that is not set is skipped.
  const Sink& sink_;
  xmlGenericErrorFunc saved_handler_ = nullptr;
  void* saved_context_ = nullptr;
  std::FILE* file_ = nullptr;
  xmlTextReaderPtr reader_ = nullptr;
  ReadResult result_;
  // Faulted means the file is refused with a message; stopped means the sink asked for no more.
  // Either ends the loop in run.
  bool faulted_ = false, stopped_ = false;

  const PathTree* tree_ = nullptr;
  std::vector<int> stack_;  // the open elements' nodes, -1 for one off the paths
  std::string open_name_;   // the last element off the paths, for a fault of the XML in it
  std::string text_;
  std::string currency_;
  std::int64_t field_line_ = 0;

  Statement statement_;
  bool head_told_ = false, duplicate_ = false;
  std::int32_t next_id_ = 0;
  PendingBalance balance_;
  PendingEntry entry_;
  std::unordered_set<std::string> ids_;
};

// Gathers what a reading tells its sink. Each entry goes to the statement told last, which exists
// because the Reader tells the head before the entries.
Loaded collect(const std::function<ReadResult(const Sink&)>& read) {
  Loaded out;
  Sink sink;
  sink.statement = [&](const Statement& s) {
    out.statements.push_back({s, {}});
    return true;
  };
  sink.entry = [&](const Statement&, const Entry& e) {
    out.statements.back().entries.push_back(e);
    return true;
  };
  out.result = read(sink);
  // A refused file gives no statements at all, not the part that was read before the fault.
  if (!out.result.ok()) out.statements.clear();
  return out;
}

}  // namespace

// Picks the opening and closing balance out of the list. OPBD and PRCD both count as opening, and
// the one later in the list wins when both are there. The currency is taken from the opening
// balance only. Without one of the two, its flag tells that the amount means nothing.
Balances balances_of(const Statement& statement) {
  Balances out;
  for (const Balance& b : statement.balances) {
    const std::string code = upper_ascii(b.code);
    if (code == "PRCD" || code == "OPBD") {
      out.has_opening = true;
      out.opening = b.amount;
      out.opening_date = b.date;
      out.currency = b.currency;
    } else if (code == "CLBD") {
      out.has_closing = true;
      out.closing = b.amount;
      out.closing_date = b.date;
    }
  }
  return out;
}

// Money coming in has the debtor as the other side, money going out the creditor. An entry of
// +25.00 gives the debtor's name and IBAN.
Counterparty counterparty(const Entry& entry, std::string_view own_iban) {
  const bool money_in = entry.amount.sign() >= 0;
  Counterparty first{money_in ? entry.debtor_name : entry.creditor_name,
                     money_in ? entry.debtor_iban : entry.creditor_iban};
  const Counterparty other{money_in ? entry.creditor_name : entry.debtor_name,
                           money_in ? entry.creditor_iban : entry.debtor_iban};
  // One of the two is enough: a name without an IBAN still tells who it is.
  if (!first.name.empty() || !first.iban.empty()) return first;
  // Some entries name only the other role. That party is used unless its IBAN is the account's
  // own, which would make the account its own counterparty. The entry's IBANs were normalised
  // while reading, so the own one must be too before they can be compared.
  const std::string own = ovlogic::iban_normal(own_iban);
  if (!other.iban.empty() && other.iban == own) return {};
  return other;
}

std::string reference_of(const Entry& entry) {
  // The first text that is not empty is used: the remittance text, then the bank's additional
  // information, then the batch id with a label before it. With none of them the reference is
  // empty.
  if (!entry.remittance.empty()) return rt::fit_string(entry.remittance, reference_width);
  if (!entry.additional_info.empty()) return rt::fit_string(entry.additional_info, reference_width);
  if (!entry.batch_id.empty()) return rt::fit_string("Batch :" + entry.batch_id, reference_width);
  return {};
}

// Each call has its own Reader, so the ids of one file do not count as duplicates in the next.
ReadResult read_file(const std::filesystem::path& file, const Sink& sink) {
  Reader reader(sink);
  return reader.from_file(file);
}

ReadResult read_memory(std::string_view bytes, const Sink& sink) {
  Reader reader(sink);
  return reader.from_memory(bytes);
}

// Keeps all entries in memory; for large files read_file with a sink holds only the one being
// read.
Loaded load_file(const std::filesystem::path& file) {
  return collect([&](const Sink& sink) { return read_file(file, sink); });
}

Loaded load_memory(std::string_view bytes) {
  return collect([&](const Sink& sink) { return read_memory(bytes, sink); });
}

}  // namespace ovledger::camt
