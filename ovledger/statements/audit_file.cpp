#include "ovledger/statements/audit_file.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/statements/year_lines.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "ovprint/xml_file.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace audit_detail {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

#include "ovledger/xaf_schema.inc"

constexpr std::string_view xaf_namespace = "http://www.auditfiles.nl/XAF/3.2";
constexpr std::string_view instance_namespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view schema_file = "XmlAuditfileFinancieel3.2.xsd";
constexpr const char* unknown = "Onbekend";
constexpr const char* title = "Auditfile (financieel)";

const std::string& schema_text() {
  static const std::string text = [] {
    std::string t;
    for (const char* chunk : xaf_3_2) t += chunk;
    return t;
  }();
  return text;
}

// The values a simple type of the schema lists (its enumeration).
std::set<std::string, std::less<>> listed(std::string_view type) {
  std::set<std::string, std::less<>> out;
  const std::string& s = schema_text();
  const std::size_t at = s.find("<xsd:simpleType name=\"" + std::string(type) + "\"");
  if (at == std::string::npos) return out;
  const std::size_t end = s.find("</xsd:simpleType>", at);
  constexpr std::string_view tag = "<xsd:enumeration value=\"";
  for (std::size_t i = s.find(tag, at); i != std::string::npos && i < end; i = s.find(tag, i)) {
    i += tag.size();
    const std::size_t close = s.find('"', i);
    if (close == std::string::npos) break;
    out.emplace(s.substr(i, close - i));
  }
  return out;
}

// The schema, read once from the program's own copy.
std::mutex g_schema_mutex;

xmlSchemaPtr schema() {
  static xmlSchemaPtr parsed = [] {
    xmlInitParser();
    const std::string& text = schema_text();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    if (parser == nullptr) return static_cast<xmlSchemaPtr>(nullptr);
    xmlSchemaPtr s = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return s;
  }();
  return parsed;
}

#if LIBXML_VERSION >= 21200
void on_schema_error(void* data, const xmlError* error) {
#else
void on_schema_error(void* data, xmlErrorPtr error) {
#endif
  auto* first = static_cast<std::string*>(data);
  if (error == nullptr || !first->empty() || error->message == nullptr) return;
  std::string message = error->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  *first = error->line > 0 ? "regel " + std::to_string(error->line) + ": " + message : message;
}

// Where the parser of the check is, for the validator's messages.
int parser_line(void* parser, const char** file, unsigned long* line) {
  *file = nullptr;
  *line = static_cast<unsigned long>(xmlSAX2GetLineNumber(parser));
  return 0;
}

// The elements the parser has opened and not yet closed, as the validator was told of them. A
// check that stops before the end of the file tells the validator they are closed: it keeps the
// state of an open element (its keys and references) past its own end otherwise.
struct OpenElement {
  const xmlChar *local, *prefix, *uri;  // the parser's own strings, kept while it lives
};
struct OpenElements {
  std::vector<OpenElement> stack;
  startElementNsSAX2Func start = nullptr;
  endElementNsSAX2Func end = nullptr;
};
// One check runs on its own thread: the parser's events find its elements here.
thread_local OpenElements* t_open_elements = nullptr;

void on_element_start(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                      const xmlChar** declared, int attributes, int defaulted, const xmlChar** values) {
  t_open_elements->stack.push_back({local, prefix, uri});
  t_open_elements->start(user, local, prefix, uri, namespaces, declared, attributes, defaulted, values);
}

void on_element_end(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  if (!t_open_elements->stack.empty()) t_open_elements->stack.pop_back();
  t_open_elements->end(user, local, prefix, uri);
}

#if LIBXML_VERSION >= 21200
void ignore_schema_error(void*, const xmlError*) {}
#else
void ignore_schema_error(void*, xmlErrorPtr) {}
#endif

// What AuditSchemaCheck does: the parser with the validator plugged into it runs on a thread
// of its own and takes the chunks from a queue of a few megabytes at most.
class SchemaStream {
 public:
  SchemaStream() : thread_([this] { run(); }) {}
  ~SchemaStream() {
    {
      const std::lock_guard lock(mutex_);
      dropped_ = true;
    }
    (void)finish();
  }
  SchemaStream(const SchemaStream&) = delete;
  SchemaStream& operator=(const SchemaStream&) = delete;

  // A chunk of the file, in the order written; waits while the check is far behind.
  void feed(std::string_view chunk) {
    std::unique_lock lock(mutex_);
    if (ended_) return;
    room_.wait(lock, [this] { return queued_ < max_queued || dropped_; });
    chunks_.emplace_back(chunk);
    queued_ += chunk.size();
    ready_.notify_one();
  }
  // What is wrong with the whole file, once its last chunk is in; empty when it passes.
  std::string finish() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
    return fault_;
  }

 private:
  static constexpr std::size_t max_queued = 8u << 20;

  void run() {
    const std::lock_guard schema_lock(g_schema_mutex);
    xmlSchemaPtr s = schema();
    xmlSchemaValidCtxtPtr valid = s != nullptr ? xmlSchemaNewValidCtxt(s) : nullptr;
    xmlSchemaSAXPlugPtr plug = nullptr;
    xmlParserCtxtPtr parser = nullptr;
    // What the plug hands over: it writes the two back as it is unplugged, so they live as long.
    xmlSAXHandlerPtr sax = nullptr;
    void* user = nullptr;
    xmlSAXHandler handler{};
    OpenElements open;
    std::string first;
    if (valid != nullptr) {
      xmlSchemaSetValidStructuredErrors(valid, on_schema_error, &first);
      // Without a handler of its own the validator takes the parser's events directly: no
      // document is built.
      plug = xmlSchemaSAXPlug(valid, &sax, &user);
      if (plug != nullptr) {
        // The validator's own handler, with the elements followed on their way to it.
        handler = *sax;
        open.start = sax->startElementNs;
        open.end = sax->endElementNs;
        if (open.start != nullptr && open.end != nullptr) {
          handler.startElementNs = on_element_start;
          handler.endElementNs = on_element_end;
        }
        t_open_elements = &open;
        parser = xmlCreatePushParserCtxt(&handler, user, nullptr, 0, nullptr);
      }
      if (parser != nullptr) {
        xmlCtxtUseOptions(parser, XML_PARSE_NONET);
        xmlSchemaValidateSetLocator(valid, parser_line, parser);
        // The parser's own complaints (a file that is no XML) on this thread, as the first.
        xmlSetStructuredErrorFunc(&first, on_schema_error);
      }
    }
    bool parsing = parser != nullptr;
    for (;;) {
      std::string chunk;
      bool last = false;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !chunks_.empty() || ended_; });
        if (chunks_.empty()) {
          last = true;
        } else {
          chunk = std::move(chunks_.front());
          chunks_.pop_front();
          queued_ -= chunk.size();
        }
        if (dropped_) parsing = false;
      }
      room_.notify_one();
      if (parsing && (xmlParseChunk(parser, chunk.data(), static_cast<int>(chunk.size()), last ? 1 : 0) != 0 ||
                      !first.empty()))
        parsing = false;  // the first fault is the one told; the rest of the file is not read
      if (last) break;
    }
    if (s == nullptr) {
      fault_ = "het schema kan niet worden gelezen";
    } else if (parser == nullptr) {
      fault_ = "onvoldoende geheugen";
    } else if (!first.empty()) {
      fault_ = first;
    } else if (parser->wellFormed == 0 || xmlSchemaIsValid(valid) != 1) {
      fault_ = "het bestand voldoet niet aan het schema";
    }
    // What the file left open is closed for the validator, with nothing more to say: the
    // outcome is known.
    if (!open.stack.empty()) {
      xmlSchemaSetValidStructuredErrors(valid, ignore_schema_error, nullptr);
      for (auto e = open.stack.rbegin(); e != open.stack.rend(); ++e) open.end(user, e->local, e->prefix, e->uri);
      open.stack.clear();
    }
    t_open_elements = nullptr;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (parser != nullptr) xmlFreeParserCtxt(parser);
    if (plug != nullptr) xmlSchemaSAXUnplug(plug);
    if (valid != nullptr) xmlSchemaFreeValidCtxt(valid);
  }

  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::string> chunks_;
  std::size_t queued_ = 0;
  bool ended_ = false, dropped_ = false;
  std::string fault_;
  std::thread thread_;
};


std::string trimmed(const rt::FieldBase& f) { return rt::rtrimmed(f.get_text()); }

std::string amount(const Decimal& d) { return (d.sign() < 0 ? -d : d).round(2).to_string(); }

std::string three_digits(std::int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(n));
  return buf;
}

std::string date_text(std::int32_t d) { return ovprint::xml_date(d); }

void tell(std::string text, rt::MessageIcon icon = rt::MessageIcon::Stop) {
  ovlogic::tell({.title = title, .text = std::move(text), .icon = icon});
}

constexpr const char* no_file = "; er is geen auditfile aangemaakt.";

// A page of the store's rows in key order, handed one by one to `each`: false when the store
// failed.
template <typename Each>
bool each_row(rt::View& view, Each&& each) {
  constexpr int page = 256;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) each(i);
    if (view.size() < page) return true;
    st = view.after(view.position(view.size() - 1), page);
  }
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// ---- What must hold before any file is made ------------------------------------------------

// The first entry of the year (with lines) that has no date or a period outside 0 to 12, as the
// refusal names it; empty when there is none. Nullopt when the store failed.
std::optional<std::string> entry_refusal(std::int16_t year) {
  const rt::OpenGuard use({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, ovlogic::use_silent);
  if (!use) return std::nullopt;
  struct Test {
    Op op;
    const char* field;
    std::int64_t value;
    const char* why;
  };
  for (const Test& t : {Test{Op::Eq, "DATUM", 0, "heeft geen datum"}, Test{Op::Gt, "PERIODE", 12, "heeft een ongeldige periode"}}) {
    rt::View entries(*Access::DAGBOEKJOURNAAL);
    entries.order(&DBJ.BoekjaarKey);
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    entries.range(1);
    entries.filter(0, t.field, t.op, t.value);
    std::string found;
    bool lines_failed = false;
    const bool read = each_row(entries, [&](int i) {
      if (!found.empty()) return;
      const auto& e = static_cast<const DAGBOEKJOURNAAL&>(entries.row(i));
      // An entry without lines writes nothing, and so cannot spoil the file.
      rt::View lines(*Access::GROOTBOEKJOURNAAL);
      lines.order(&GBJ.IDkey);
      GBJ.clear();
      GBJ.ID = e.ID.value();
      lines.range(1);
      const Status st = lines.first(1);
      if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) lines_failed = true;
      if (st == Status::Ok && lines.size() > 0)
        found = "Journaalpost " + std::to_string(e.STUKNUMMER.value()) + " van dagboek " +
                std::to_string(e.DAGBOEK.value()) + " " + t.why;
    });
    if (!read || lines_failed) return std::nullopt;
    if (!found.empty()) return found;
  }
  return std::string();
}

}  // namespace audit_detail

bool audit_country_code(std::string_view code) {
  static const auto codes = audit_detail::listed("CountrycodeIso3166");
  return codes.find(code) != codes.end();
}

bool audit_currency_code(std::string_view code) {
  static const auto codes = audit_detail::listed("CurrencycodeIso4217");
  return codes.find(code) != codes.end();
}

std::string audit_text(std::string_view text, std::size_t length) {
  std::string s = rt::rtrimmed(std::string(text));
  // Counted in characters: a continuation byte of UTF-8 starts none.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars++ == length) {
      s.resize(i);
      break;
    }
  }
  return rt::rtrimmed(s);
}

std::string audit_file_name(const std::string& folder, std::int16_t admin, std::int32_t year) {
  std::string f = rt::rtrimmed(folder);
  if (!f.empty() && f.back() != '\\' && f.back() != '/') f += std::filesystem::path::preferred_separator;
  return f + audit_detail::three_digits(admin) + "_" + std::to_string(year) + ".XAF";
}

AuditSchemaCheck::AuditSchemaCheck() : stream_(std::make_unique<audit_detail::SchemaStream>()) {}
AuditSchemaCheck::~AuditSchemaCheck() = default;
void AuditSchemaCheck::feed(std::string_view chunk) { stream_->feed(chunk); }
std::string AuditSchemaCheck::finish() { return stream_->finish(); }

namespace audit_detail {

// ---- The writer ----------------------------------------------------------------------------

class AuditWriter {
 public:
  AuditWriter(std::int16_t year, bool cost_centres, AuditLists lists, std::string country)
      : year_(year), costs_(cost_centres), lists_(std::move(lists)), country_(std::move(country)) {
    currency_ = trimmed_text(GLO::ADMINVALUTA.get());
  }

  ovprint::XmlFileWriter x;

  bool leaf(std::string_view name, const std::string& value, std::string_view place = {}) {
    return x.element(name, value, place);
  }
  // An optional element: left out when blank.
  bool optional(std::string_view name, const std::string& value, std::string_view place = {}) {
    return value.empty() || x.element(name, value, place);
  }

  bool head(const fs::path& target, AuditSchemaCheck& check) {
    bool ok = x.create(target, [&check](std::string_view chunk) { check.feed(chunk); }) &&
              x.open("auditfile") && x.attribute("xmlns", xaf_namespace) &&
              x.attribute("xmlns:xsi", instance_namespace) &&
              x.attribute("xsi:schemaLocation", std::string(xaf_namespace) + " " + std::string(schema_file));
    const std::string y = std::to_string(year_);
    ok = ok && x.open("header") && leaf("fiscalYear", y) && leaf("startDate", y + "-01-01") &&
         leaf("endDate", y + "-12-31") && leaf("curCode", currency_) && leaf("dateCreated", date_text(rt::today())) &&
         leaf("softwareDesc", audit_text(CON::APPLICATIE, 50)) &&
         leaf("softwareVersion", audit_text(CON::VERSIE.normalized().to_string() + std::string(CON::VERSIEEXTENSIE), 20)) &&
         x.close();
    ok = ok && x.open("company") && leaf("companyIdent", three_digits(GLO::ADMIN.load())) &&
         leaf("companyName", audit_text(GLO::AANGEVERNAAM.get(), 999), "bedrijfsnaam") &&
         leaf("taxRegistrationCountry", country_) &&
         leaf("taxRegIdent", audit_text(GLO::AANGEVERFISCAALNUMMER.get(), 30), "fiscaalnummer");
    ok = ok && address("streetAddress", GLO::AANGEVERADRES.get(), GLO::AANGEVERPLAATS.get(), GLO::AANGEVERPOSTCODE.get(),
                       country_, "adres van de aangever");
    return ok;
  }

  bool address(std::string_view name, std::string_view street, std::string_view city, std::string_view postcode,
               const std::string& country, std::string_view place) {
    const std::string s = audit_text(street, 999), c = audit_text(city, 50), p = audit_text(postcode, 10);
    const std::string land = audit_country_code(rt::rtrimmed(country)) ? rt::rtrimmed(country) : std::string();
    if (s.empty() && c.empty() && p.empty() && land.empty()) return true;
    return x.open(name) && optional("streetname", s, place) && optional("city", c, place) &&
           optional("postalCode", p, place) && optional("country", land) && x.close();
  }

  // The relations the lines name, in number order, read a page at a time over the range of
  // their numbers (on a data server a statement for many, not a round trip each); a number the
  // table lacks is listed as unknown. False when the table could not be read.
  bool relations() {
    if (lists_.relations.empty()) return true;
    bool ok = x.open("customersSuppliers");
    auto next = lists_.relations.begin();
    const auto unknown_before = [&](std::int64_t number) {
      for (; ok && next != lists_.relations.end() && *next < number; ++next)
        ok = x.open("customerSupplier") && leaf("custSupID", std::to_string(*next)) && leaf("custSupName", unknown) &&
             x.close();
    };
    rt::View view(*Access::RELATIE);
    view.order(&REL.NummerKey);
    view.filter(0, "NUMMER", Op::Ge, std::int64_t{*lists_.relations.begin()});
    view.filter(0, "NUMMER", Op::Le, std::int64_t{*lists_.relations.rbegin()});
    bool read = view.open() == Status::Ok;
    rt::ViewWalk walk(view);
    for (Status st = read ? walk.first() : Status::StoreError; ok; st = walk.next()) {
      if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) {
        read = false;
        break;
      }
      for (int i = 0; ok && i < view.size(); ++i) {
        const std::int32_t number = static_cast<const RELATIE&>(view.row(i)).NUMMER.value();
        unknown_before(number);
        if (next == lists_.relations.end() || *next != number) continue;
        ++next;
        REL.copy_from(view.row(i));
        ok = relation(number);
      }
      if (st != Status::Ok || walk.at_end()) break;
    }
    view.close();
    unknown_before(std::numeric_limits<std::int64_t>::max());
    return read && ok && x.close();
  }

  // The relation in the buffer.
  bool relation(std::int32_t number) {
    const std::string place = "relatie " + std::to_string(number);
    bool ok = x.open("customerSupplier") && leaf("custSupID", std::to_string(number));
    std::string contact;
    if (REL.CONTACTPERSOON.value() != 0) {
      PER.clear();
      PER.NUMMER = REL.CONTACTPERSOON.value();
      if (Access::PERSOON->try_fetch(PER.NummerKey) == Status::Ok) contact = audit_text(Ovlogic::GETCONTACTPERSOON(), 50);
    }
    const std::string land = trimmed(REL.LAND);
    const bool known_land = audit_country_code(land);
    std::string bank = trimmed(REL.IBAN);
    if (bank.empty()) bank = trimmed(REL.BANK);
    ok = ok && optional("custSupName", audit_text(trimmed(REL.NAAM) + " " + trimmed(REL.NAAMEXTRA), 50), place) &&
         optional("contact", contact, place) && optional("telephone", audit_text(REL.TELEFOON.get_text(), 30), place) &&
         optional("fax", audit_text(REL.TELEFAX.get_text(), 30), place) &&
         optional("eMail", audit_text(REL.EMAIL.get_text(), 999), place) &&
         optional("website", audit_text(REL.WEBSITE.get_text(), 999), place) &&
         optional("commerceNr", REL.KVK.value() != 0 ? std::to_string(REL.KVK.value()) : std::string()) &&
         optional("taxRegistrationCountry", known_land ? land : std::string()) &&
         optional("taxRegIdent", audit_text(REL.BTWREGNR.get_text(), 30), place) &&
         leaf("custSupTp", trimmed(REL.SOORT) == "D" ? "C" : "S") &&
         optional("custSupGrpID", REL.GROEP.value() != 0 ? std::to_string(REL.GROEP.value()) : std::string()) &&
         address("streetAddress", REL.ADRES.get_text(), REL.PLAATS.get_text(), REL.POSTCODE.get_text(), land, place);
    if (ok && !trimmed(REL.ADRES2).empty())
      ok = address("postalAddress", REL.ADRES2.get_text(), REL.PLAATS2.get_text(), REL.POSTCODE2.get_text(), land, place);
    if (ok && !bank.empty()) ok = x.open("bankAccount") && leaf("bankAccNr", audit_text(bank, 35), place) && x.close();
    return ok && x.close();
  }

  // The VAT codes are read before the accounts: the accounts they book to are in the ledger list.
  void read_vat_codes() {
    for (const std::int32_t code : lists_.vat_codes) {
      Vat v;
      BTW.clear();
      BTW.CODE = code;
      if (Access::BTWCODE->try_fetch(BTW.CodeKey) == Status::Ok) {
        v.found = true;
        v.desc = audit_text(BTW.OMSCHRIJVING.get_text(), 999);
        v.sales = trimmed(BTW.SOORT) == "V";
        v.account = BTW.REKENING.value();
        v.percentage = BTW.PERCENTAGE.value();
        if (v.account != 0) lists_.accounts.insert(v.account);
      }
      vat_.emplace(code, std::move(v));
    }
  }

  bool ledger() {
    bool ok = x.open("generalLedger");
    for (const std::int32_t number : lists_.accounts) {
      if (!ok) break;
      SCH.clear();
      SCH.NUMMER = number;
      const bool found = Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok;
      const std::string desc = found ? audit_text(SCH.NAAM.get_text(), 999) : std::string(unknown);
      ok = x.open("ledgerAccount") && leaf("accID", std::to_string(number)) &&
           leaf("accDesc", desc, "rekening " + std::to_string(number)) &&
           leaf("accTp", found && trimmed(SCH.SOORT) == "B" ? "B" : "P") && x.close();
    }
    if (ok && costs_ && !lists_.cost_centres.empty()) {
      ok = x.open("basics");
      for (const std::int32_t number : lists_.cost_centres) {
        if (!ok) break;
        KST.clear();
        KST.NUMMER = number;
        const bool found = Access::KOSTENPLAATS->try_fetch(KST.NummerKey) == Status::Ok;
        ok = x.open("basic") && leaf("basicType", "02") && leaf("basicID", std::to_string(number)) &&
             leaf("basicDesc", found ? audit_text(KST.NAAM.get_text(), 9999) : std::string(unknown),
                  "kostenplaats " + std::to_string(number)) &&
             x.close();
      }
      ok = ok && x.close();
    }
    return ok && x.close();
  }

  bool vat_codes() {
    if (vat_.empty()) return true;
    bool ok = x.open("vatCodes");
    for (const auto& [code, v] : vat_) {
      if (!ok) break;
      ok = x.open("vatCode") && leaf("vatID", std::to_string(code)) &&
           leaf("vatDesc", v.found ? v.desc : std::string(unknown), "btw-code " + std::to_string(code));
      if (ok && v.account != 0) ok = leaf(v.sales ? "vatToPayAccID" : "vatToClaimAccID", std::to_string(v.account));
      ok = ok && x.close();
    }
    return ok && x.close();
  }

  bool periods() {
    bool ok = x.open("periods");
    for (int p = 0; ok && p <= 12; ++p) {
      const int month = p == 0 ? 1 : p;
      const std::int32_t start = rt::make_date(year_, month, 1);
      const std::int32_t end = p == 0 ? start : rt::make_date(year_, month, rt::days_in_month(year_, month));
      ok = x.open("period") && leaf("periodNumber", std::to_string(p)) &&
           optional("periodDesc", audit_text(Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(p), "M"), 50)) &&
           leaf("startDatePeriod", date_text(start)) && leaf("endDatePeriod", date_text(end)) && x.close();
    }
    return ok && x.close();
  }

  bool transactions_head() {
    return x.open("transactions") && leaf("linesCount", std::to_string(lists_.lines)) &&
           leaf("totalDebit", amount(lists_.debit)) && leaf("totalCredit", amount(lists_.credit));
  }

  // One line, with its entry and journal in their buffers.
  bool line() {
    bool ok = true;
    const std::int32_t journal = DBJ.DAGBOEK.value();
    const std::int32_t entry = DBJ.ID.value();
    const bool sales = trimmed(DGB.SOORT) == "V";
    if (journal != journal_) {
      if (entry_ != 0) ok = x.close();
      if (journal_ >= 0) ok = ok && x.close();
      entry_ = 0;
      journal_ = journal;
      ok = ok && x.open("journal") && leaf("jrnID", std::to_string(journal)) &&
           leaf("desc", audit_text(DGB.NAAM.get_text(), 9999), "dagboek " + std::to_string(journal)) &&
           leaf("jrnTp", journal_type(trimmed(DGB.SOORT)));
      if (ok && DGB.REKENING.value() != 0) ok = leaf("offsetAccID", std::to_string(DGB.REKENING.value()));
      std::string bank = trimmed(DGB.IBAN);
      if (bank.empty()) bank = trimmed(DGB.BANKREKENING);
      ok = ok && optional("bankAccNr", audit_text(bank, 35));
    }
    const std::string place = "journaalpost " + std::to_string(DBJ.STUKNUMMER.value()) + " van dagboek " +
                              std::to_string(journal) + ", regel " + xml_line(GBJ.REGEL.value());
    if (entry != entry_) {
      if (entry_ != 0) ok = ok && x.close();
      entry_ = entry;
      entry_desc_ = audit_text(DBJ.OMSCHRIJVING.get_text(), 9999);
      if (entry_desc_.empty() && sales) entry_desc_ = "Verkoopfactuur " + std::to_string(DBJ.FACTUUR.value());
      entry_date_ = DBJ.DATUM;
      ok = ok && x.open("transaction") && leaf("nr", std::to_string(DBJ.STUKNUMMER.value())) &&
           optional("desc", entry_desc_, place) && leaf("periodNumber", std::to_string(DBJ.PERIODE.value())) &&
           leaf("trDt", date_text(entry_date_));
    }
    const Decimal a = GBJ.BEDRAG.value();
    const bool credit = a.sign() < 0;
    std::string desc = audit_text(GBJ.OMSCHRIJVING.get_text(), 9999);
    if (desc.empty() && GBJ.REGEL.value().is_zero()) desc = entry_desc_;
    const std::int32_t date = GBJ.DATUM != 0 ? static_cast<std::int32_t>(GBJ.DATUM) : entry_date_;
    ok = ok && x.open("trLine") && leaf("nr", xml_line(GBJ.REGEL.value())) &&
         leaf("accID", std::to_string(GBJ.REKENING.value())) && leaf("docRef", std::to_string(GBJ.ID.value())) &&
         leaf("effDate", date_text(date)) && optional("desc", desc, place) && leaf("amnt", amount(a)) &&
         leaf("amntTp", credit ? "C" : "D");
    if (ok && GBJ.RELATIE.value() != 0) ok = leaf("custSupID", std::to_string(GBJ.RELATIE.value()));
    if (ok && GBJ.FACTUUR.value() != 0) ok = leaf("invRef", std::to_string(GBJ.FACTUUR.value()));
    if (ok && costs_ && GBJ.KOSTENPLAATS.value() != 0) ok = leaf("costID", std::to_string(GBJ.KOSTENPLAATS.value()));
    if (ok && GBJ.BTWCODE.value() != 0) {
      const auto v = vat_.find(GBJ.BTWCODE.value());
      const Decimal perc = v != vat_.end() && v->second.found ? v->second.percentage : Decimal();
      ok = x.open("vat") && leaf("vatID", std::to_string(GBJ.BTWCODE.value())) &&
           leaf("vatPerc", (perc.sign() < 0 ? -perc : perc).round(3).to_string()) &&
           leaf("vatAmnt", amount(GBJ.BTWBEDRAG.value())) && leaf("vatAmntTp", credit ? "C" : "D") && x.close();
    }
    const std::string cur = trimmed(DBJ.VALUTA);
    if (ok && !cur.empty() && cur != currency_ && audit_currency_code(cur))
      ok = x.open("currency") && leaf("curCode", cur) && leaf("curAmnt", amount(GBJ.BEDRAGVV.value())) && x.close();
    ok = ok && x.close();
    ++written_;
    (credit ? credit_ : debit_) += credit ? -a : a;
    return ok;
  }

  // Whether the lines written are exactly those the first pass counted and summed.
  bool all_counted() const {
    return written_ == lists_.lines && debit_ == lists_.debit && credit_ == lists_.credit;
  }
  std::int64_t written() const { return written_; }
  const AuditLists& lists() const { return lists_; }

 private:
  struct Vat {
    bool found = false;
    std::string desc;
    bool sales = false;
    std::int32_t account = 0;
    Decimal percentage;
  };

  static std::string xml_line(const Decimal& d) { return ovprint::xml_number(d); }
  static std::string trimmed_text(const std::string& s) { return rt::rtrimmed(s); }
  static const char* journal_type(const std::string& kind) {
    if (kind == "K") return "C";
    if (kind == "B") return "B";
    if (kind == "I") return "P";
    if (kind == "V") return "S";
    if (kind == "M") return "M";
    if (kind == "O") return "O";
    return "Z";
  }

  std::int16_t year_;
  bool costs_;
  AuditLists lists_;
  std::string country_, currency_;
  std::map<std::int32_t, Vat> vat_;
  std::int32_t journal_ = -1;
  std::int32_t entry_ = 0;
  std::string entry_desc_;
  std::int32_t entry_date_ = 0;
  std::int64_t written_ = 0;
  Decimal debit_, credit_;
};

// The lines of the year's entries, entry by entry in the order of journal and document number,
// each entry's lines in line order, each line under its progress window.
class AuditProcess final : public rt::ui::ProcessManager {
 public:
  AuditProcess(rt::ui::Window& w, rt::View& view, AuditWriter& writer)
      : ProcessManager(w, "ProcessAudit", view, *Access::GROOTBOEKJOURNAAL), writer_(writer) {}
  bool failed = false;
  rt::ui::Next take_record() override {
    if (writer_.line()) return rt::ui::Next::Default;
    failed = true;
    return rt::ui::Next::Close;
  }

 private:
  AuditWriter& writer_;
};

}  // namespace audit_detail

}  // namespace ovledger::statements

std::optional<ovledger::statements::AuditLists> PreProcessAudit(std::int16_t year) {
  using namespace ovledger::statements;
  using namespace ovledger::statements::audit_detail;
  AuditLists lists;
  const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL, ovlogic::use_silent);
  const auto failed = [] {
    tell("Fout: het grootboek kon niet worden gelezen" + std::string(no_file));
    return std::nullopt;
  };
  if (!use) return failed();
  const int places = line_amount_places();
  const std::vector<rt::data::SumFigure> sums = {rt::data::positive_part(GBJ.BEDRAG.number() - 1),
                                                 rt::data::negative_part(GBJ.BEDRAG.number() - 1)};
  // Three questions, each one pass over the year's lines: the accounts with the sums, the
  // relations with the count, and the VAT codes with the cost centres (their pairs are few).
  const auto grouped = [&](std::span<const rt::FieldBase* const> by, std::span<const rt::data::SumFigure> figures,
                           const std::function<void(const rt::data::FigureGroup&)>& take) {
    std::vector<rt::data::FigureGroup> groups;
    if (!year_line_sums(year, std::nullopt, by, figures, groups)) return false;
    for (const rt::data::FigureGroup& g : groups) take(g);
    return true;
  };
  // Every line of the range has the year in its year field, so the year's sum over the lines is
  // the year times their number (a figure of another scale than the amounts', so not with them).
  const std::vector<rt::data::SumFigure> years = {{.first = {.plus = GBJ.BOEKJAAR.number() - 1}}};
  const auto value = [](const rt::data::FigureGroup& g, std::size_t i) { return static_cast<std::int32_t>(g.values.at(i)); };
  const rt::FieldBase* by_account[] = {&GBJ.REKENING};
  const rt::FieldBase* by_relation[] = {&GBJ.RELATIE};
  const rt::FieldBase* by_codes[] = {&GBJ.BTWCODE, &GBJ.KOSTENPLAATS};
  if (!grouped(by_account, sums,
               [&](const rt::data::FigureGroup& g) {
                 lists.accounts.insert(value(g, 0));
                 lists.debit += rt::Decimal::from_scaled(g.totals.at(0), places);
                 lists.credit -= rt::Decimal::from_scaled(g.totals.at(1), places);
               }) ||
      !grouped(by_relation, years,
               [&](const rt::data::FigureGroup& g) {
                 if (value(g, 0) != 0) lists.relations.insert(value(g, 0));
                 if (year != 0) lists.lines += g.totals.at(0) / year;
               }) ||
      !grouped(by_codes, years, [&](const rt::data::FigureGroup& g) {
        if (value(g, 0) != 0) lists.vat_codes.insert(value(g, 0));
        if (value(g, 1) != 0) lists.cost_centres.insert(value(g, 1));
      }))
    return failed();
  lists.debit = lists.debit.round(2);
  lists.credit = lists.credit.round(2);
  return lists;
}

void ProcessAudit(std::int16_t year, std::uint8_t cost_centres) {
  using namespace ovledger::statements;
  using namespace ovledger::statements::audit_detail;
  const fs::path target(rt::rtrimmed(BST::EXPORT));
  if (target.empty()) return tell("Het opgegeven bestand kan niet worden aangemaakt." + std::string(no_file));
  // The codes the file must carry, checked before anything is written.
  const std::string currency = rt::rtrimmed(GLO::ADMINVALUTA.get());
  if (!audit_currency_code(currency))
    return tell("De valuta van de administratie (" + currency + ") is geen geldige valutacode" + no_file);
  std::string country = rt::rtrimmed(GLO::AANGEVERLAND.get());
  if (country.empty()) country = rt::rtrimmed(ovlogic::own_country());
  if (country.empty()) country = "NL";
  if (!audit_country_code(country))
    return tell("De landcode van de aangever (" + country + ") is geen geldige landcode" + no_file);

  const rt::OpenGuard use({Relate::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::DAGBOEK, Access::KOSTENPLAATS,
                           Access::PERSOON, Access::RELATIE, Access::SCHEMA, Access::BTWCODE},
                          ovlogic::use_silent);
  if (!use) return tell("Fout: de administratie kon niet worden gelezen" + std::string(no_file));
  const std::optional<std::string> refusal = entry_refusal(year);
  if (!refusal) return tell("Fout: de journaalposten konden niet worden gelezen" + std::string(no_file));
  if (!refusal->empty()) return tell(*refusal + no_file);
  std::optional<AuditLists> lists = PreProcessAudit(year);
  if (!lists) return;

  AuditSchemaCheck check;
  AuditWriter w(year, cost_centres == 1, std::move(*lists), country);
  w.read_vat_codes();
  if (!w.head(target, check)) {
    w.x.abandon();
    return tell("Het opgegeven bestand kan niet worden aangemaakt.|" + w.x.error());
  }
  bool ok = w.relations() && w.ledger() && w.vat_codes() && w.periods() && w.transactions_head();

  rt::View view(*Access::GROOTBOEKJOURNAAL);
  const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
  view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
  view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                     *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
  view.filter(entry, "BOEKJAAR", Op::Eq, std::int64_t{year});
  // A line of another year than its entry's was not counted, and is not written.
  view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{year});
  bool cancelled = false;
  bool failed = false;
  if (ok) {
    rt::ui::Window pw(rt::ui::progress_window_spec("Processing Records", "Annuleren"));
    AuditProcess process(pw, view, w);
    process.set_status("Inlezen auditfile gegevens");
    process.set_percent_suffix(" Voltooid");
    process.set_progress_key(GBJ.IDkey);
    process.run();
    failed = process.failed;
    using Outcome = rt::ui::ProcessManager::Outcome;
    cancelled = process.outcome() == Outcome::Cancelled && !failed;
    if (process.outcome() == Outcome::Failed) failed = true;
  }
  if (cancelled) {
    w.x.abandon();
    return tell("Het aanmaken van de auditfile is afgebroken" + std::string(no_file), rt::MessageIcon::Exclamation);
  }
  if (!ok || failed) {
    const std::string why = w.x.error();
    w.x.abandon();
    return tell("Fout: " + (why.empty() ? std::string("de journaalposten konden niet worden gelezen") : why) + no_file);
  }
  if (!w.all_counted()) {
    w.x.abandon();
    return tell("Van de " + std::to_string(w.lists().lines) + " regels van boekjaar " + std::to_string(year) + " horen er " +
                std::to_string(w.lists().lines - w.written()) +
                " niet bij een journaalpost van dat jaar, of hun bedragen kloppen niet met de journaalposten" + no_file);
  }
  std::string schema;
  if (!w.x.commit([&](const fs::path&) {
        schema = check.finish();
        return schema;
      })) {
    w.x.abandon();
    if (!schema.empty()) return tell("Het bestand voldoet niet aan het schema van de auditfile: " + schema + no_file);
    return tell("Het opgegeven bestand kan niet worden aangemaakt.|" + w.x.error());
  }
}
