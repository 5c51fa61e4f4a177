/*
 * Writes the reference chart of accounts to an XML file and replaces the table's rows with the
 * accounts read from one. Reader pulls one Account at a time out of libxml2, and fill_record
 * checks it and puts it in the global RGS record; objections collect in a Faults list. Replacement
 * is driven by repeated calls of run: it reads the whole file to check it, then in a single
 * transaction unlinks if asked, empties the table, reads the file a second time to insert, and
 * commits. Writer expects begin, then add for each account, then commit.
 */
#include "ovpick/referentie_schema_uitwisseling_xml.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/xml_reading.h"
#include "runtime/office/xml_writer.h"

namespace ovpick::rgs {

namespace {

using rt::data::Status;

// libxml2 is set up once per process before any thread uses it.
void init_libxml() {
  // A second thread arriving here waits until xmlInitParser has finished.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// The view borrows the parser's string, so use or copy it before the reader moves on. Null becomes
// an empty view.
std::string_view sv(const xmlChar* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The account's six children, in the file's order, with the widths of their fields.
struct Child {
  // Compared exactly, so a tag in other capitals is an unknown element.
  const char* name;
  // A pointer to member lets this one table drive the writing, the reading and the checking.
  std::string Account::*value;
  // Counted in characters, not in UTF-8 bytes.
  int width;
  const char* what;  // in messages
};
// A position in this table is also the value of State::child and the bit number in seen_children;
// reordering it changes the order in which the file is written.
constexpr std::array<Child, 6> children = {{
    {"Reference", &Account::code, 13, "de code"},
    {"Number", &Account::number, 10, "het nummer"},
    {"Description", &Account::description, 255, "de omschrijving"},
    {"Balance", &Account::balance, 1, "debet/credit"},
    {"Level", &Account::level, 1, "het niveau"},
    {"Wrapper", &Account::wrapper, 13, "de omslagcode"},
}};

// A character XML 1.0 cannot carry, not even as a reference.
bool xml_forbidden(char32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The bytes of a multi-byte UTF-8 sequence are all 0x80 or higher, so a test per byte cannot take
// part of a letter for a control character.
char32_t first_forbidden(std::string_view utf8) {
  for (unsigned char c : utf8)
    if (xml_forbidden(c)) return c;
  return 0;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Faults

void Faults::add(Fault fault) {
  // Counts the faults that are not kept too, so that message() can say how many more there are.
  ++count_;
  // Faults found late (duplicates, at the end) can stand on earlier lines than those listed.
  auto at = std::upper_bound(first_.begin(), first_.end(), fault.line,
                             [](std::int64_t line, const Fault& f) { return line < f.line; });
  // With a full list, a fault that sorts behind the kept ones is only counted. Because of
  // upper_bound, faults on the same line stay in the order they came.
  if (at - first_.begin() >= static_cast<std::ptrdiff_t>(listed)) return;
  first_.insert(at, std::move(fault));
  // An earlier line pushed into a full list drops the last one, so the lowest line numbers remain.
  if (first_.size() > listed) first_.pop_back();
}

std::string Faults::message(const std::filesystem::path& file) const {
  std::string text = "Het bestand " + file.filename().string() + " kan niet worden ingelezen; er is niets gewijzigd.";
  for (const Fault& f : first_) {
    text += "|";
    if (f.line > 0) text += "Regel " + std::to_string(f.line);
    if (!f.account.empty()) text += std::string(f.line > 0 ? ", " : "") + "code " + in_quotes(f.account);
    if (f.line > 0 || !f.account.empty()) text += ": ";
    text += f.text;
  }
  const std::int64_t more = count_ - static_cast<std::int64_t>(first_.size());
  if (more == 1) text += "|En nog 1 fout.";
  if (more > 1) text += "|En nog " + std::to_string(more) + " fouten.";
  return text;
}

// ------------------------------------------------------------------------------------------
// Writing

std::string timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
#if defined(_WIN32)
  // gmtime_s takes the result first and gmtime_r the time first; both fill the caller's struct
  // instead of a buffer shared between threads.
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  char buf[32];
  // The literal Z is right only because the fields above were broken down as UTC.
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

Writer::Writer() = default;
// Also runs after a successful commit, so abandoning a finished writer must do no harm.
Writer::~Writer() { abandon(); }

// Keeps the reason, gives up the file and returns false, so that callers can return the result
// directly.
bool Writer::fail(std::string why) {
  why_ = std::move(why);
  abandon();
  return false;
}

// Turns the XML writer's fault into a message. The fault is read before fail() abandons the
// writer.
bool Writer::failed() {
  switch (xml_.fault()) {
    case rt::office::XmlWriter::Fault::Create:
      return fail("Het bestand kan niet worden aangemaakt in de map " + target_.parent_path().string() + ".");
    case rt::office::XmlWriter::Fault::Memory: return fail("Er is onvoldoende geheugen.");
    case rt::office::XmlWriter::Fault::Replace: return fail("Het bestand " + target_.string() + " kan niet worden vervangen.");
    // These have no text of their own and get the general message below.
    case rt::office::XmlWriter::Fault::None:
    case rt::office::XmlWriter::Fault::Refused:
    case rt::office::XmlWriter::Fault::Write: break;
  }
  return fail("Het bestand kan niet worden geschreven.");
}

void Writer::abandon() { xml_.abandon(); }

// Stops at the first call that fails. On success RGS and Accounts are left open: add() puts its
// elements inside them, and no end() for them is called here or in commit(), which leaves that to
// xml_.commit().
bool Writer::begin(const std::filesystem::path& target, std::string_view comment, std::string_view time_stamp) {
  why_.clear();
  target_ = target;
  // A file that replaces the chart the user keeps: on disk before it takes the old one's place.
  const bool ok = xml_.create(target, {.encoding = "ISO-8859-1", .sync = true}) && xml_.comment(comment) &&
                  xml_.start("RGS") && xml_.start("Head") && xml_.attribute("TimeStamp", time_stamp) &&
                  xml_.element("Description", "Referentie Grootboekschema") && xml_.element("Version", "2.0") &&
                  xml_.end() && xml_.start("Accounts");
  return ok || failed();
}

bool Writer::add(const Account& a) {
  // After an earlier failure this returns without touching why_, so the first reason remains.
  if (!xml_.is_open()) return false;
  for (const Child& c : children) {
    // All six fields are examined before the element is started. One bad character gives up the
    // whole file, not just this account; a bell character, for example, is reported as number 7.
    if (const char32_t bad = first_forbidden(a.*c.value); bad != 0)
      return fail("Code " + in_quotes(a.code) + ": " + c.what + " bevat het stuurteken " + std::to_string(bad) +
                  ", dat een XML-bestand niet kan bevatten.");
  }
  bool ok = xml_.start("Account");
  // The writer escapes & < > and a carriage return, and writes what ISO-8859-1 lacks as a
  // character reference.
  for (const Child& c : children) ok = ok && xml_.element(c.name, a.*c.value);
  // The element is closed only if all its children were written; otherwise the writer's fault
  // becomes the reason.
  return (ok && xml_.end()) || failed();
}

// Needs a begin() that succeeded and no failure since; otherwise it returns false and adds no
// reason.
bool Writer::commit() {
  if (!xml_.is_open()) return false;
  return xml_.commit() || failed();
}

// ------------------------------------------------------------------------------------------
// Reading

namespace {

// SingleByte input is converted by read_input before the parser sees it, Utf8 is handed on as it
// is, and Unknown makes the Reader refuse the file.
enum class Encoding : std::uint8_t { Utf8, SingleByte, Unknown };

// What the declaration says, from the file's first bytes; `label` the name as written.
Encoding declared_encoding(std::string_view head, std::string& label, bool& bom) {
  // The byte order mark must be taken off first, or the test for "<?xml" below would miss the
  // declaration.
  bom = head.starts_with("\xEF\xBB\xBF");
  if (bom) head.remove_prefix(3);
  // A UTF-16 mark settles it: the declaration would not be readable as single bytes.
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
    label = "UTF-16";
    return Encoding::Unknown;
  }
  // Without a declaration XML defaults to UTF-8.
  if (!head.starts_with("<?xml")) return Encoding::Utf8;
  const std::size_t end = head.find("?>");
  // If "?>" is not found, substr takes the whole head.
  const std::string_view decl = head.substr(0, end);
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return Encoding::Utf8;
  // Either kind of quote may open the name and the same kind must close it: encoding='latin1'
  // gives the label latin1, compared as LATIN1.
  at = decl.find_first_of("\"'", at);
  if (at == std::string_view::npos) return Encoding::Utf8;
  const std::size_t close = decl.find(decl[at], at + 1);
  if (close == std::string_view::npos) return Encoding::Utf8;  // the parser reports it
  label = std::string(decl.substr(at + 1, close - at - 1));
  const std::string name = rt::upper(label);
  if (name == "UTF-8" || name == "UTF8") return Encoding::Utf8;
  // The ISO-8859-1 names share the windows-1252 conversion, which differs only for bytes 0x80 to
  // 0x9F. A UTF-8 mark in front of such a name is a contradiction, hence Unknown.
  if (name == "ISO-8859-1" || name == "ISO_8859-1" || name == "LATIN1" || name == "WINDOWS-1252" ||
      name == "CP1252")
    return bom ? Encoding::Unknown : Encoding::SingleByte;
  return Encoding::Unknown;
}

// Tells whether a stream of bytes, fed in pieces, is UTF-8 in every non-ASCII byte.
class Utf8Watch {
public:
  // State is kept between calls, so a character split over two reads is still followed. For é, C3
  // sets pending_ to 1 and A9 brings it back to 0.
  void feed(std::string_view bytes) {
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        // An ASCII byte while a continuation byte is due, as when a single-byte E9 is followed by
        // a letter, proves the text is not UTF-8.
        if (pending_ > 0) valid_ = false;
        pending_ = 0;
        continue;
      }
      non_ascii_ = true;
      if (pending_ > 0) {
        // A continuation byte has the form 10xxxxxx.
        if ((c & 0xC0) != 0x80) valid_ = false;
        --pending_;
        continue;
      }
      // The lead byte tells how many bytes follow. C0, C1, F5 and higher, and a continuation byte
      // without a lead, are invalid.
      if (c >= 0xC2 && c <= 0xDF) pending_ = 1;
      else if (c >= 0xE0 && c <= 0xEF) pending_ = 2;
      else if (c >= 0xF0 && c <= 0xF4) pending_ = 3;
      else valid_ = false;
    }
  }
  // Pure ASCII gives false, because it says nothing about the encoding; so does a sequence cut off
  // at the end.
  bool all_utf8() const { return non_ascii_ && valid_ && pending_ == 0; }

private:
  bool non_ascii_ = false, valid_ = true;
  int pending_ = 0;
};


}  // namespace

// All that a reading needs between two calls of next(). libxml2 holds its address as the
// callbacks' context, so it must not move; the Reader therefore keeps it behind a pointer.
struct Reader::State {
  // Owned by the caller, and must outlive the Reader.
  Faults& faults;
  std::FILE* file = nullptr;
  // read counts bytes of the file itself, before conversion, so it can be set against size.
  std::uintmax_t size = 0, read = 0;
  Encoding encoding = Encoding::Utf8;
  std::string label;
  // Fed for single-byte files only.
  Utf8Watch watch;
  std::string raw;  // single-byte input before it is handed on as UTF-8
  xmlTextReaderPtr reader = nullptr;
  // Once set, next() returns false without touching the parser.
  bool stopped = false;
  bool fault_seen = false;  // a fault of the XML itself, reported once

  // Where the reading stands.
  bool root = false, accounts_seen = false, in_accounts = false, in_account = false;
  int child = -1;                 // the account's child being read (index into `children`)
  unsigned seen_children = 0;     // bits of the children read already
  bool child_nested = false;      // an element inside a child was reported
  int skip_depth = -1;            // an element whose content is ignored, at this depth
  // Text of the current child, gathered until its end tag.
  std::string text;
  Account account;
  // The line on which the current Account starts; its faults are reported there.
  std::int64_t line = 0;

  explicit State(Faults& f) : faults(f) {}
  ~State() {
    // The reader goes first, since its callbacks work on the file.
    if (reader != nullptr) xmlFreeTextReader(reader);
    if (file != nullptr) std::fclose(file);
  }

  // Input callback of libxml2: returns the number of bytes put in buffer, 0 at the end of the file
  // and -1 on a read error.
  static int read_input(void* context, char* buffer, int len) {
    auto* s = static_cast<State*>(context);
    if (s->encoding == Encoding::Utf8) {
      const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(len), s->file);
      if (n == 0 && std::ferror(s->file)) return -1;
      s->read += n;
      return static_cast<int>(n);
    }
    // Code page 1252 as UTF-8 for the parser: a byte becomes at most three.
    s->raw.resize(static_cast<std::size_t>(std::max(1, len / 3)));
    // With len 4000 at most 1333 bytes are read, which fill at most 3999 of the buffer.
    const std::size_t n = std::fread(s->raw.data(), 1, s->raw.size(), s->file);
    if (n == 0 && std::ferror(s->file)) return -1;
    s->read += n;
    const std::string_view bytes(s->raw.data(), n);
    // The watch must see the bytes as they stand in the file; after the conversion they would be
    // UTF-8 in any case.
    s->watch.feed(bytes);
    const std::string utf8 = rt::cp1252_to_utf8(bytes);
    std::copy(utf8.begin(), utf8.end(), buffer);
    return static_cast<int>(utf8.size());
  }
  // Nothing to close here: the file belongs to State, whose destructor closes it.
  static int close_input(void*) { return 0; }

  static void on_error(void* context, xmlErrorPtr error) {
    auto* s = static_cast<State*>(context);
    // Warnings are passed over; a recoverable error ends the reading just as a fatal one does.
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    // The push parser under the reader says "extra content" also for a file that ends with
    // elements still open: those it still holds tell the two apart.
    const auto* parser = static_cast<const xmlParserCtxt*>(error->ctxt);
    // nameNr is the number of elements still open. Above zero, the document was cut short rather
    // than followed by something extra.
    if (error->code == XML_ERR_DOCUMENT_END && parser != nullptr && parser->nameNr > 0) {
      s->fatal(error->line, "het bestand houdt op voordat alle elementen zijn afgesloten; is het onvolledig?");
      return;
    }
    s->fatal(error->line, rt::office::xml_read_fault(error->code));
  }

  void fatal(std::int64_t at, std::string why) {
    // Only the first is listed, since later ones tend to follow from it. Calling this again is
    // harmless, and next() relies on that.
    if (!fault_seen) faults.add({at, {}, std::move(why)});
    fault_seen = true;
    stopped = true;
  }
  // Unlike fatal(), lets the reading go on, so that one run can report several faults.
  void note(std::string why) { faults.add({current_line(), {}, std::move(why)}); }
  // The code is named only if Reference has been read by now; before that the line alone
  // identifies the account.
  void note_account(std::string why) { faults.add({line, rt::rtrim(account.code).empty() ? std::string() : std::string(rt::rtrim(account.code)), std::move(why)}); }
  // The line the node being read starts on (the parser itself is ahead, by its buffer).
  std::int64_t current_line() const {
    if (reader == nullptr) return 0;
    if (xmlNodePtr node = xmlTextReaderCurrentNode(reader); node != nullptr) return xmlGetLineNo(node);
    return xmlTextReaderGetParserLineNumber(reader);
  }

  // Clears what the previous account left behind; its strings may have been moved out by next().
  void start_account() {
    in_account = true;
    account = {};
    // A child that does not come leaves its field empty. fill_record refuses that for the code,
    // debet/credit and the level, but not for the other three.
    seen_children = 0;
    child = -1;
    line = current_line();
  }
};

// Does not throw for a file it cannot use: the reason goes into faults, and the first next()
// returns false.
Reader::Reader(const std::filesystem::path& file, Faults& faults) : s_(std::make_unique<State>(faults)) {
  init_libxml();
  State& s = *s_;
  std::error_code ec;
  s.size = std::filesystem::file_size(file, ec);
  s.file = ec ? nullptr : std::fopen(file.string().c_str(), "rb");
  if (s.file == nullptr) {
    s.fatal(0, "het bestand kan niet worden geopend");
    return;
  }
  if (s.size == 0) {
    s.fatal(0, "het bestand is leeg");
    return;
  }
  char head[512];
  const std::size_t n = std::fread(head, 1, sizeof head, s.file);
  // The parser must get the file from its first byte, including the part just examined.
  std::rewind(s.file);
  bool bom = false;
  s.encoding = declared_encoding(std::string_view(head, n), s.label, bom);
  if (s.encoding == Encoding::Unknown) {
    // Two different refusals: a UTF-8 mark contradicted by the declared name, or a name that is
    // not supported.
    s.fatal(1, bom && !s.label.empty() && s.label != "UTF-16"
                   ? "het bestand begint als UTF-8 maar noemt de codering " + s.label
                   : "de codering " + s.label + " wordt niet ondersteund (wel ISO-8859-1, windows-1252 en UTF-8)");
    return;
  }
  // Single-byte text reaches the parser as UTF-8, so its declaration is not to be believed.
  int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
  // Otherwise the parser would decode again what read_input has converted, and an é, by then two
  // bytes, would become two characters.
  if (s.encoding == Encoding::SingleByte) options |= XML_PARSE_IGNORE_ENC;
  s.reader = xmlReaderForIO(&State::read_input, &State::close_input, &s, nullptr, nullptr, options);
  if (s.reader == nullptr) {
    s.fatal(0, "het bestand kan niet worden gelezen");
    return;
  }
  // In place before the first xmlTextReaderRead, so that a fault in the document is reported with
  // its line and cause.
  xmlTextReaderSetStructuredErrorHandler(s.reader, &State::on_error, &s);
}

// Defined here because State is a complete type only in this source file.
Reader::~Reader() = default;

double Reader::fraction() const {
  // Avoids dividing by zero for an empty file. The cap below covers a file that grows while it is
  // read.
  if (s_->size == 0) return 1;
  return std::min(1.0, static_cast<double>(s_->read) / static_cast<double>(s_->size));
}

// Walks the nodes until one Account is complete and returns it. False means the end or a fatal
// fault; faults tells which. An account with noted faults is still returned. Depths: RGS 0,
// Accounts 1, Account 2, its children 3, their text 4.
bool Reader::next(Account& account, std::int64_t& line) {
  State& s = *s_;
  while (!s.stopped) {
    const int r = xmlTextReaderRead(s.reader);
    if (r < 0) {
      s.fatal(s.current_line(), rt::office::xml_read_fault(XML_ERR_INTERNAL_ERROR));  // when the handler said nothing
      return false;
    }
    if (r == 0) {
      // Only at the end is it certain that an element never came. A single-byte file whose
      // non-ASCII bytes all form UTF-8 is refused as well, since each é in it has been read as two
      // characters.
      s.stopped = true;
      if (!s.root) s.fatal(0, "het bestand bevat geen XML");
      else if (!s.accounts_seen) s.fatal(0, "het bestand bevat geen element <Accounts> onder <RGS>");
      else if (s.encoding == Encoding::SingleByte && s.watch.all_utf8())
        s.fatal(1, "het bestand noemt de codering " + s.label + " maar is in UTF-8 geschreven");
      return false;
    }
    const int type = xmlTextReaderNodeType(s.reader);
    const int depth = xmlTextReaderDepth(s.reader);
    const std::string_view name = sv(xmlTextReaderConstName(s.reader));
    // An element written as <X/> brings no end-element node, so each branch below must finish such
    // an element at once.
    const bool empty = type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(s.reader) == 1;

    // This node comes before the root element, so the file is refused before any account is
    // returned.
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      s.fatal(s.current_line(), "het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard");
      return false;
    }
    // Entities are not substituted by the parser, so a reference to one arrives as a node of its
    // own. Passing over it would silently drop text from a field.
    if (type == XML_READER_TYPE_ENTITY_REFERENCE || type == XML_READER_TYPE_ENTITY) {
      s.fatal(s.current_line(), rt::office::xml_read_fault(XML_ERR_UNDECLARED_ENTITY));
      return false;
    }
    if (s.skip_depth >= 0) {
      // For an unknown element at depth 3, nodes at depth 4 and deeper are ignored. Its own end
      // tag at depth 3 ends the skipping and is consumed, so it is not taken for the end of a
      // known child.
      if (depth > s.skip_depth) continue;
      s.skip_depth = -1;
      if (type == XML_READER_TYPE_END_ELEMENT) continue;
    }

    if (type == XML_READER_TYPE_ELEMENT) {
      if (depth == 0) {
        // The name includes any prefix, so a prefixed root is refused too.
        if (name != "RGS") {
          s.fatal(s.current_line(), "het hoofdelement is <" + std::string(name) + ">, niet <RGS>");
          return false;
        }
        s.root = true;
      } else if (depth == 1 && name == "Accounts" && !s.accounts_seen) {
        // Head and its contents match none of these branches and pass unread.
        s.accounts_seen = true;
        // An empty <Accounts/> counts as seen, but with no end tag to come it must not be marked
        // open.
        s.in_accounts = !empty;
      } else if (depth == 2 && s.in_accounts) {
        if (name == "Account") {
          s.start_account();
          // An empty <Account/> is returned with blank fields; fill_record then refuses it for its
          // missing code.
          if (empty) {
            s.in_account = false;
            account = s.account;
            line = s.line;
            return true;
          }
        } else {
          // Noted once for the element; its contents are then skipped rather than reported one by
          // one.
          s.note("element <" + std::string(name) + "> hoort niet in <Accounts>");
          if (!empty) s.skip_depth = depth;
        }
      } else if (depth == 3 && s.in_account) {
        const auto c = std::find_if(children.begin(), children.end(), [&](const Child& ch) { return name == ch.name; });
        if (c == children.end()) {
          s.note_account("element <" + std::string(name) + "> hoort niet in <Account>");
          if (!empty) s.skip_depth = depth;
        } else {
          const int index = static_cast<int>(c - children.begin());
          // Description has index 2 and so bit 4. A repeated child is a fault, yet it is still
          // read and its value replaces the first.
          if ((s.seen_children & (1u << index)) != 0) s.note_account("<" + std::string(name) + "> staat twee keer in het account");
          s.seen_children |= 1u << index;
          s.text.clear();
          s.child_nested = false;
          // For an empty child there is no text to wait for; its value is set right below.
          s.child = empty ? -1 : index;
          if (empty) s.account.*children[static_cast<std::size_t>(index)].value = std::string();
        }
      } else if (depth >= 4 && s.in_account && s.child >= 0) {
        // Reported once per child, however many elements it holds. Their contents are skipped,
        // while the text around them is still gathered.
        if (!s.child_nested)
          s.note_account("<" + std::string(children[static_cast<std::size_t>(s.child)].name) +
                         "> mag geen elementen bevatten");
        s.child_nested = true;
        if (!empty) s.skip_depth = depth;
      }
      continue;
    }

    if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA || type == XML_READER_TYPE_WHITESPACE ||
        type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
      const std::string_view value = sv(xmlTextReaderConstValue(s.reader));
      // Appended, because a value can come in pieces: A<![CDATA[&]]>B arrives as three nodes and
      // gives A&B.
      if (s.in_account && s.child >= 0 && depth == 4) {
        s.text += value;
      } else if ((s.in_accounts && (depth == 2 || depth == 3)) &&
                 value.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        // Only text other than white space gets here; indentation between the elements is
        // accepted.
        if (s.in_account) s.note_account("tekst buiten de elementen van het account");
        else s.note("tekst buiten een <Account>");
      }
      continue;
    }

    if (type == XML_READER_TYPE_END_ELEMENT) {
      if (depth == 3 && s.in_account && s.child >= 0) {
        // Stored untrimmed; trailing blanks are dealt with in fill_record.
        s.account.*children[static_cast<std::size_t>(s.child)].value = s.text;
        s.child = -1;
      } else if (depth == 2 && s.in_account) {
        s.in_account = false;
        // The moved-from account is not used again before start_account() resets it.
        account = std::move(s.account);
        line = s.line;
        return true;
      } else if (depth == 1 && s.in_accounts) {
        // From here on, elements after </Accounts> are not read as accounts.
        s.in_accounts = false;
      }
    }
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// The rules of an account

bool fill_record(const Account& a, std::int64_t line, Faults& faults) {
  // Checks all rules, so one account can give several faults, and fills the global RGS record
  // along the way. check_slice takes its keys from RGS and add_slice inserts it, so both must use
  // it before the next call.
  const std::string code(rt::rtrim(a.code));
  bool ok = true;
  auto refuse = [&](std::string why) {
    faults.add({line, code, std::move(why)});
    ok = false;
  };
  for (const Child& c : children) {
    const std::string_view value = rt::rtrim(a.*c.value);
    if (const std::string outside = rt::chars_outside_cp1252(value); !outside.empty())
      refuse(std::string(c.what) + " bevat " + outside + ", dat buiten de tekenset valt");
    // The general width message would only double the more precise refusals that follow.
    if (c.value == &Account::balance || c.value == &Account::level) continue;  // by their rules below
    // Characters are counted, so 255 times é fits the description although it takes 510 bytes in
    // UTF-8.
    const std::size_t n = rt::char_count(value);
    if (n > static_cast<std::size_t>(c.width))
      refuse(std::string(c.what) + " is " + std::to_string(n) + " tekens lang; er passen er " +
             std::to_string(c.width) + " in");
  }
  if (code.empty()) refuse("de code is leeg");

  // The level from its whole text: "12" is twelve, not one.
  const std::string_view level_text = rt::rtrim(a.level);
  // Stays -1 for text that is not a plain number, such as "", "+3", "03" or "1234".
  std::int64_t level = -1;
  // The limit of three digits keeps stoll within range; a leading zero is accepted only for "0"
  // itself.
  if (!level_text.empty() && level_text.size() <= 3 && (level_text.size() == 1 || level_text[0] != '0') &&
      std::all_of(level_text.begin(), level_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    level = std::stoll(std::string(level_text));

  REFERENTIEGROOTBOEKSCHEMA& r = RGS;
  // Nothing of the previous account may stay in the shared record.
  r.clear();
  r.CODE = a.code;
  r.NUMMER = a.number;
  r.OMSCHRIJVING = a.description;
  r.DC = a.balance;
  // Clamped before the cast, which would otherwise turn 257 into 1. The unclamped level is tested
  // below, so -1 and 257 are both refused.
  r.NIVEAU = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
  r.OMSLAGCODE = a.wrapper;
  rt::FileManager& file = *Access::REFERENTIEGROOTBOEKSCHEMA;
  // validate_field gets a field number and no value, so the record has to be filled first. The
  // length of the text is tested separately: "DX" is refused whatever the one-character field made
  // of it.
  if (rt::rtrim(a.balance).size() != 1 || file.validate_field(r.DC.number(), false) != rt::Severity::Benign)
    refuse("debet/credit is " + in_quotes(a.balance) + "; dat moet D of C zijn");
  if (level < 0 || level > 255 || file.validate_field(r.NIVEAU.number(), false) != rt::Severity::Benign)
    refuse("het niveau is " + in_quotes(a.level) + "; dat moet 1 tot en met 5 zijn");
  return ok;
}

// ------------------------------------------------------------------------------------------
// Replacing the table

namespace {

// Equal texts give equal hashes, but different texts may too, so a match is only a suspicion. Both
// readings must hash in the same way for a suspect to be recognised.
std::uint64_t hash_of(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// With time_point::max() this stays true, so run_all gets slices that end only when their work
// does.
bool before(std::chrono::steady_clock::time_point until) { return std::chrono::steady_clock::now() < until; }

// Rows per page of a view, and also the number of inserts between two calls of note_write in
// add_slice.
constexpr int page_rows = 256;

}  // namespace

// The codes and numbers met in the file, in memory of a fixed size whatever the file's: a
// filter of bits that answers "maybe met before" or "certainly not". A maybe is a suspect; the
// file is read again for the suspects' texts only, to tell a real duplicate from a chance hit.
struct Replacement::Keys {
  class Seen {
  public:
    Seen() : bits_(words, 0) {}
    // Notes the hash; true when it may have been noted before.
    bool add(std::uint64_t h) {
      // Stays true only if all five bits were set already. A hash noted before therefore gives
      // true without fail, and no real duplicate is missed.
      bool maybe = true;
      // Made odd, so that the five probes fall on five different bits: the number of bits is a
      // power of two, 2^23.
      const std::uint64_t step = (h >> 29) | 1;
      for (int i = 0; i < probes; ++i, h += step) {
        const std::uint64_t bit = h % (words * 64);
        // Bit 200, for example, is bit 8 of word 3.
        std::uint64_t& word = bits_[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        maybe = maybe && (word & mask) != 0;
        word |= mask;
      }
      return maybe;
    }

  private:
    static constexpr std::size_t words = std::size_t{1} << 17;  // a megabyte
    static constexpr int probes = 5;
    std::vector<std::uint64_t> bits_;
  };

  Seen codes, numbers;
  // Hashes only; the texts behind them are collected in confirm_duplicates.
  std::set<std::uint64_t> suspect_codes, suspect_numbers;

  // Numbers that differ only in case count as the same; codes are compared as they are.
  static std::string number_key(std::string_view number) { return rt::fold_nocase(number); }
};

// Opens both tables and starts the first reading. A table that does not open leads to Failed at
// once, while a file that cannot be read ends up in faults_ and leads to Refused when the check
// runs.
Replacement::Replacement(std::filesystem::path file, bool unlink)
    : file_(std::move(file)), unlink_(unlink), keys_(std::make_unique<Keys>()) {
  tables_ = std::make_unique<rt::OpenGuard>(
      std::initializer_list<rt::OpenGuard::Table>{Access::REFERENTIEGROOTBOEKSCHEMA, Access::SCHEMA},
      rt::OpenGuard::Options{.report = false});
  if (!*tables_) {
    fail("De tabellen van het grootboekschema kunnen niet worden geopend.");
    return;
  }
  reader_ = std::make_unique<Reader>(file_, faults_);
}

// An object destroyed halfway leaves the tables as they were.
Replacement::~Replacement() {
  if (transaction_ && transaction_->active()) transaction_->rollback();
}

// The caller builds the text before the rollback here, so it still holds the error of the call
// that failed.
void Replacement::fail(std::string why) {
  if (transaction_ && transaction_->active()) transaction_->rollback();
  transaction_.reset();
  failure_ = std::move(why);
  phase_ = Phase::Failed;
  // The rollback has undone the inserts, so none are left to report.
  added_ = 0;
}

void Replacement::cancel() {
  // A replacement that has already ended keeps its outcome.
  if (!running()) return;
  if (transaction_ && transaction_->active()) transaction_->rollback();
  transaction_.reset();
  phase_ = Phase::Cancelled;
  added_ = 0;
}

// Emptying puts a new reader in place, so from then on this follows the second reading. Without a
// reader it gives 1.
double Replacement::checked_fraction() const { return reader_ ? reader_->fraction() : 1.0; }

Replacement::Phase Replacement::run_all() {
  while (running()) run(std::chrono::steady_clock::time_point::max());
  return phase_;
}

// Does one slice of the current phase and returns the phase reached; call it again while
// running(). The slices test the time after their work, so even a deadline already past brings
// some progress.
Replacement::Phase Replacement::run(std::chrono::steady_clock::time_point until) {
  switch (phase_) {
    case Phase::Checking:
      if (check_slice(until)) {
        // Duplicates are looked for only when the accounts are otherwise in order. That search
        // reads the file in one go, without regard to until.
        if (!faults_.empty() || !confirm_duplicates()) {
          phase_ = Phase::Refused;
        } else if (begin_writing()) {
          phase_ = unlink_ ? Phase::Unlinking : Phase::Emptying;
        }
      }
      break;
    case Phase::Unlinking:
      if (unlink_slice(until)) phase_ = Phase::Emptying;
      break;
    case Phase::Emptying: {
      rt::FileManager& rgs = *Access::REFERENTIEGROOTBOEKSCHEMA;
      std::int64_t old = 0;
      // Counted before emptying, because these rows are part of the total against which done_
      // runs.
      if (rgs.table_store()->count(old) != Status::Ok || rgs.table_store()->empty() != Status::Ok) {
        fail("De oude codes kunnen niet worden verwijderd: " + rgs.connection()->last_error());
        break;
      }
      rt::Transaction::note_write(rgs.connection());
      done_ += old;
      // The first reader stands at the end of the file, so inserting needs one that starts anew.
      reader_ = std::make_unique<Reader>(file_, faults_);
      phase_ = Phase::Adding;
      break;
    }
    case Phase::Adding:
      // Both return false after setting Failed or Refused themselves, so only success sets the
      // phase here.
      if (add_slice(until) && finish()) phase_ = Phase::Done;
      break;
    default:
      break;
  }
  return phase_;
}

bool Replacement::check_slice(std::chrono::steady_clock::time_point until) {
  Account a;
  std::int64_t line = 0;
  do {
    // True says that the reading is over, by the end of the file or by a fatal fault; run() looks
    // in faults_ to tell which.
    if (!reader_->next(a, line)) return true;
    ++accounts_;
    if (!fill_record(a, line, faults_)) continue;
    // confirm_duplicates hashes the trimmed text from the file, so the field's text must equal
    // that for a suspect to be found again.
    if (const std::uint64_t h = hash_of(RGS.CODE.str()); keys_->codes.add(h)) keys_->suspect_codes.insert(h);
    // An empty number may occur in many accounts and is no duplicate.
    if (!RGS.NUMMER.empty())
      if (const std::uint64_t h = hash_of(Keys::number_key(RGS.NUMMER.str())); keys_->numbers.add(h))
        keys_->suspect_numbers.insert(h);
  } while (before(until));
  return false;
}

// Suspected duplicates read again with their texts: a code twice, or a number twice without
// regard to case, is a fault of the later line.
bool Replacement::confirm_duplicates() {
  // Taking ownership frees both filters, a megabyte each, on return.
  const std::unique_ptr<Keys> keys = std::move(keys_);
  if (keys->suspect_codes.empty() && keys->suspect_numbers.empty()) return true;
  // The first reading has already reported what it found; its faults must not be listed twice.
  Faults ignored;
  Reader again(file_, ignored);
  // Holds the suspects' texts only, each with the line where it was first met.
  std::unordered_map<std::string, std::int64_t> codes, numbers;
  Account a;
  std::int64_t line = 0;
  while (again.next(a, line)) {
    const std::string code(rt::rtrim(a.code));
    if (keys->suspect_codes.contains(hash_of(code))) {
      if (auto [at, fresh] = codes.emplace(code, line); !fresh)
        faults_.add({line, code, "deze code staat ook op regel " + std::to_string(at->second)});
    }
    const std::string number(rt::rtrim(a.number));
    if (number.empty()) continue;
    const std::string key = Keys::number_key(number);
    if (keys->suspect_numbers.contains(hash_of(key))) {
      if (auto [at, fresh] = numbers.emplace(key, line); !fresh)
        faults_.add({line, code, "het nummer " + in_quotes(number) + " staat ook op regel " + std::to_string(at->second) +
                                     " (hoofdletters en kleine letters tellen gelijk)"});
    }
  }
  // run() calls this only with an empty list, so any fault here is a duplicate.
  return faults_.empty();
}

bool Replacement::begin_writing() {
  rt::FileManager& rgs = *Access::REFERENTIEGROOTBOEKSCHEMA;
  rt::FileManager& sch = *Access::SCHEMA;
  // One transaction over both tables, so unlinking, emptying and adding take effect together or
  // not at all.
  transaction_ = std::make_unique<rt::Transaction>(std::initializer_list<rt::FileManager*>{&rgs, &sch});
  if (transaction_->status() != Status::Ok) {
    const std::string why = transaction_->error_text();
    fail(std::string("De tabellen kunnen niet worden bijgewerkt: ") +
         (transaction_->status() == Status::TransactionTimeout ? "een andere gebruiker schrijft er nu in." : why));
    return false;
  }
  // The counts of the work: what is there now and what the file holds.
  std::int64_t old = 0;
  if (rgs.table_store()->count(old) != Status::Ok) {
    fail("De codes kunnen niet worden geteld: " + rgs.connection()->last_error());
    return false;
  }
  // With 900 old codes, 1000 accounts in the file and 300 links to blank, total_ ends at 2200.
  total_ = old + accounts_;
  if (unlink_) {
    rt::View linked(sch);
    linked.order(&SCH.RGSkey);  // OPT: only the accounts with a code
    std::int64_t n = 0;
    Status st = linked.first(page_rows);
    while (st == Status::Ok && linked.size() > 0) {
      n += linked.size();
      // A page that is not full is the last, which saves one more read.
      if (linked.size() < page_rows) break;
      st = linked.after(linked.position(linked.size() - 1), page_rows);
    }
    if (st != Status::Ok) {
      fail("Het grootboekschema kan niet worden gelezen: " + sch.connection()->last_error());
      return false;
    }
    total_ += n;
  }
  // Many writes in a row: the data server need not answer each before the next.
  rgs.connection()->defer_write_answers();
  return true;
}

bool Replacement::unlink_slice(std::chrono::steady_clock::time_point until) {
  rt::FileManager& sch = *Access::SCHEMA;
  // A blanked account leaves the key's order, so the first page is always the next work.
  rt::View linked(sch);
  linked.order(&SCH.RGSkey);
  do {
    // Read again from the start each round. Paging on with after() would gain nothing, since the
    // rows handled have left this order.
    const Status st = linked.first(page_rows);
    if (st != Status::Ok) {
      fail("Het grootboekschema kan niet worden gelezen: " + sch.connection()->last_error());
      return false;
    }
    if (linked.size() == 0) return true;
    for (int i = 0; i < linked.size(); ++i) {
      // The change is made in a copy; the view's own row stays as it was read.
      std::unique_ptr<rt::Record> account = linked.row(i).clone();
      account->field(SCH.RGS.number()).set_text({});
      if (sch.table_store()->update(linked.id(i), *account, nullptr) != Status::Ok) {
        fail("Een grootboekrekening kan niet worden ontkoppeld: " + sch.connection()->last_error());
        return false;
      }
      ++done_;
    }
    rt::Transaction::note_write(sch.connection());
  } while (before(until));
  // False means more work or a failure; after a failure phase_ is already Failed, and run() leaves
  // it so.
  return false;
}

bool Replacement::add_slice(std::chrono::steady_clock::time_point until) {
  rt::FileManager& rgs = *Access::REFERENTIEGROOTBOEKSCHEMA;
  Account a;
  std::int64_t line = 0;
  do {
    if (!reader_->next(a, line)) {
      // The file was checked; one that changed since then is refused as it is now.
      if (!faults_.empty() || added_ != accounts_) {
        if (faults_.empty()) faults_.add({0, {}, "het bestand is veranderd tijdens het inlezen"});
        transaction_->rollback();
        transaction_.reset();
        // Refused rather than Failed, because the reasons are in faults_ and not in failure_.
        phase_ = Phase::Refused;
        added_ = 0;
        return false;
      }
      return true;
    }
    // Goes on after a fault to collect the others; the refusal follows at the end of the file.
    if (!fill_record(a, line, faults_)) continue;
    rt::data::RowId id = 0;
    // This reading does not look for duplicates itself; one that appeared since the check is
    // stopped by the table's unique keys.
    if (const Status st = rgs.table_store()->insert(RGS, id); st != Status::Ok) {
      fail("Code " + in_quotes(RGS.CODE.str()) + " kan niet worden toegevoegd: " +
           (st == Status::DuplicateKey ? std::string("de code of het nummer bestaat al")
                                       : rgs.connection()->last_error()));
      return false;
    }
    ++added_;
    ++done_;
    if (added_ % page_rows == 0) rt::Transaction::note_write(rgs.connection());
  } while (before(until));
  return false;
}

bool Replacement::finish() {
  rt::FileManager& rgs = *Access::REFERENTIEGROOTBOEKSCHEMA;
  rt::FileManager& sch = *Access::SCHEMA;
  // Covers the inserts since the last multiple of 256.
  rt::Transaction::note_write(rgs.connection());
  // After "Nee": the links that name a code no longer there, counted for the closing text.
  if (!unlink_) {
    rt::View linked(sch);
    linked.order(&SCH.RGSkey);
    // The condition counts fields from 0, one less than the field's number.
    const int code_field = RGS.CODE.number() - 1;
    Status st = linked.first(page_rows);
    while (st == Status::Ok && linked.size() > 0) {
      for (int i = 0; i < linked.size(); ++i) {
        const std::string code(linked.row(i).field(SCH.RGS.number()).get_text());
        rt::data::ReadSpec spec;
        spec.conditions.push_back({.field = code_field, .value = code});
        rt::data::Page page;
        // Looked up after the new rows were added, so only codes missing from the new chart count.
        // It counts linked accounts, not codes: two accounts naming the same lost code add 2.
        if (rgs.table_store()->read(spec, page) == Status::Ok && page.count == 0) ++orphans_;
      }
      if (linked.size() < page_rows) break;
      st = linked.after(linked.position(linked.size() - 1), page_rows);
    }
  }
  if (const Status st = transaction_->commit(); st != Status::Ok) {
    fail("De wijzigingen kunnen niet worden opgeslagen: " + transaction_->error_text());
    return false;
  }
  // Released after a successful commit, so the destructor finds nothing to roll back.
  transaction_.reset();
  return true;
}

}  // namespace ovpick::rgs
