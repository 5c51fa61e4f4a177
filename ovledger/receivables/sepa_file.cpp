#include "ovledger/receivables/sepa_file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "ovlogic/bank_checks.h"
#include "ovprint/xml_file.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"

namespace ovledger::sepa {

namespace file_detail {

namespace fs = std::filesystem;

#include "ovledger/sepa_schemas.inc"

constexpr std::string_view instance_namespace = "http://www.w3.org/2001/XMLSchema-instance";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What the SEPA Latin set holds besides letters and digits.
bool is_sign(char c) {
  return c == '/' || c == '-' || c == '?' || c == ':' || c == '(' || c == ')' || c == '.' || c == ',' ||
         c == '\'' || c == '+' || c == ' ';
}

// The base letters of U+00C0 .. U+00FF and U+0100 .. U+017F; '*' a sign (a blank), '#' two letters.
constexpr std::string_view latin1 = "AAAAAA#CEEEEIIIIDNOOOOO*OUUUUY##aaaaaa#ceeeeiiiidnooooo*ouuuuy#y";
constexpr std::string_view extended_a =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi##JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo##RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

static_assert(latin1.size() == 0x40 && extended_a.size() == 0x80);

std::string two_letters(std::uint32_t c) {
  switch (c) {
    case 0xC6: return "AE";
    case 0xDE: return "TH";
    case 0xDF: return "ss";
    case 0xE6: return "ae";
    case 0xFE: return "th";
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    default: return " ";
  }
}

std::string base_of(std::uint32_t c) {
  char b = '*';
  if (c >= 0xC0 && c <= 0xFF) b = latin1[c - 0xC0];
  else if (c >= 0x100 && c <= 0x17F) b = extended_a[c - 0x100];
  if (b == '#') return two_letters(c);
  if (b == '*') return " ";
  return std::string(1, b);
}

std::string digits(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

std::string trimmed(std::string_view s) { return std::string(rt::stripped(std::string(s))); }

std::string who(const Order& o) {
  std::string w = "regel " + o.line.normalized().to_string() + ", relatie " + std::to_string(o.relation);
  if (const std::string n = trimmed(o.name); !n.empty()) w += " " + n;
  return w;
}

bool own_bank_rabo(const Declarant& d) {
  const std::string iban = ovlogic::iban_normal(d.iban);
  return iban.size() >= 8 && iban.substr(4, 4) == "RABO";
}

// The schemas, read once from the program's own copy.
struct Schemas {
  xmlSchemaPtr payment = nullptr, collection = nullptr;
};

xmlSchemaPtr parse_schema(const char* const* chunks, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += chunks[i];
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
  if (parser == nullptr) return nullptr;
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  return schema;
}

std::mutex g_schema_mutex;

Schemas& schemas() {
  static Schemas s = [] {
    xmlInitParser();
    return Schemas{parse_schema(pain_001_001_03, std::size(pain_001_001_03)),
                   parse_schema(pain_008_001_02, std::size(pain_008_001_02))};
  }();
  return s;
}

struct FirstError {
  std::string text;
};

#if LIBXML_VERSION >= 21200
void on_schema_error(void* data, const xmlError* error) {
#else
void on_schema_error(void* data, xmlErrorPtr error) {
#endif
  auto* first = static_cast<FirstError*>(data);
  if (error == nullptr || !first->text.empty()) return;
  std::string message = error->message != nullptr ? error->message : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  std::string element;
  int line = error->line;
  if (error->node != nullptr) {
    const auto* node = static_cast<const xmlNode*>(error->node);
    if (node->name != nullptr) element = reinterpret_cast<const char*>(node->name);
    if (line == 0) line = xmlGetLineNo(node) > 0 ? static_cast<int>(xmlGetLineNo(node)) : 0;
  }
  // A streamed file has no nodes: the message names the element ("Element '{urn:...}BIC': ...").
  if (element.empty() && message.starts_with("Element '")) {
    const std::size_t end = message.find('\'', 9);
    if (end != std::string::npos) {
      element = message.substr(9, end - 9);
      if (const std::size_t ns = element.rfind('}'); ns != std::string::npos) element.erase(0, ns + 1);
    }
  }
  first->text = "regel " + std::to_string(line) + (element.empty() ? "" : ", element " + element) + ": " + message;
}

}  // namespace file_detail

using namespace file_detail;

std::string creditor_identifier(std::string_view country, std::int32_t kvk, std::int32_t location) {
  if (kvk <= 0 || kvk > 99999999 || location < 0 || location > 9999) return {};
  std::string code = trimmed(country);
  if (code.size() != 2 || !is_letter(code[0]) || !is_letter(code[1])) return {};
  for (char& c : code) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  const std::string k = digits(kvk, 8), l = digits(location, 4);
  const std::string n = k + l + std::to_string(code[0] - 55) + std::to_string(code[1] - 55) + "00";
  int rest = 0;
  for (char c : n) rest = (rest * 10 + (c - '0')) % 97;
  return code + digits(98 - rest, 2) + "ZZZ" + k + l;
}

std::string message_id(std::int16_t admin, std::int32_t today, std::int16_t batch) {
  return digits(admin, 3) + std::to_string(today) + digits(batch, 4);
}

std::string latin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const char c = static_cast<char>(b);
      out += is_letter(c) || is_digit(c) || is_sign(c) ? c : ' ';
      ++i;
      continue;
    }
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    std::uint32_t c = n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    bool valid = n > 1 && i + n <= text.size();
    for (std::size_t k = 1; valid && k < n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      valid = (t & 0xC0) == 0x80;
      c = c << 6 | (t & 0x3Fu);
    }
    out += valid ? base_of(c) : " ";
    i += valid ? n : 1;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string amount_text(const rt::Decimal& amount) { return amount.round(2).to_string(); }

std::string refusal(const Batch& batch, const Declarant& declarant, const std::vector<Order>& orders) {
  std::vector<std::string> faults;
  // A file names few countries in many BICs: each is looked up once.
  std::map<std::string, bool, std::less<>> countries;
  const auto known = [&countries](std::string_view code) {
    auto at = countries.find(code);
    if (at == countries.end()) at = countries.emplace(std::string(code), ovlogic::is_country(code)).first;
    return at->second;
  };
  if (trimmed(declarant.name).empty()) faults.push_back("Uw bedrijfsnaam (aangever) ontbreekt.");
  if (const std::string f = ovlogic::iban_fault(declarant.iban); !f.empty()) faults.push_back("Uw eigen IBAN: " + f);
  if (!trimmed(declarant.bic).empty())
    if (const std::string f = ovlogic::bic_fault(declarant.bic, known); !f.empty()) faults.push_back("Uw eigen BIC: " + f);
  if (batch.collection && creditor_identifier(declarant.country, declarant.kvk, declarant.location).empty())
    faults.push_back(
        "Uw incassant ID ontbreekt: geef bij \"Uw gegevens\" uw K.v.K. nummer (instelling \"AangeverKvK\", ten hoogste "
        "acht cijfers) en de locatie (\"AangeverKvKlocatie\", ten hoogste vier cijfers) op.");
  if (orders.empty()) faults.push_back("Er zijn geen opdrachten om te exporteren.");
  rt::Decimal total;
  for (const Order& o : orders) {
    const std::string at = who(o) + ": ";
    total += o.amount.abs();
    if (o.amount.is_zero()) faults.push_back(at + "het bedrag is 0.");
    else if (!batch.collection && o.amount.sign() < 0) faults.push_back(at + "een betaling heeft een positief bedrag.");
    else if (batch.collection && o.amount.sign() > 0) faults.push_back(at + "een incasso heeft een negatief bedrag.");
    if (trimmed(o.name).empty() && trimmed(o.holder_name).empty()) faults.push_back(at + "de naam ontbreekt.");
    if (const std::string f = ovlogic::iban_fault(o.iban); !f.empty()) faults.push_back(at + "IBAN: " + f);
    if (!trimmed(o.bic).empty())
      if (const std::string f = ovlogic::bic_fault(o.bic, known); !f.empty()) faults.push_back(at + "BIC: " + f);
    if (batch.collection && trimmed(o.mandate).empty()) faults.push_back(at + "de mandaat referentie ontbreekt.");
    if (batch.collection && o.mandate_date <= 0) faults.push_back(at + "de teken datum van de machtiging ontbreekt.");
  }
  // The caller counted the lines when it checked them; lines changed since are not sent.
  if (!orders.empty() && (static_cast<std::int32_t>(orders.size()) != batch.count ||
                          total != batch.total.round(2)))
    faults.push_back("De opdrachten zijn gewijzigd: " + std::to_string(orders.size()) + " opdrachten van " +
                     amount_text(total) + " in plaats van " + std::to_string(batch.count) + " van " +
                     amount_text(batch.total.round(2)) + ".");
  if (faults.empty()) return {};
  std::string text = "De opdrachten kunnen niet worden aangemaakt:";
  for (const std::string& f : faults) text += "|" + f;
  return text;
}

std::string schema_fault(const fs::path& file, bool collection) {
  const std::lock_guard lock(g_schema_mutex);
  xmlSchemaPtr schema = collection ? schemas().collection : schemas().payment;
  if (schema == nullptr) return "het schema kan niet worden gelezen";
  // Read as it streams by: the memory stays flat however many orders the file holds.
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  if (valid == nullptr) return "onvoldoende geheugen";
  FirstError first;
  xmlSchemaSetValidStructuredErrors(valid, on_schema_error, &first);
  const int rc = xmlSchemaValidateFile(valid, file.string().c_str(), 0);
  xmlSchemaFreeValidCtxt(valid);
  if (rc == 0) return {};
  return first.text.empty() ? std::string("het bestand voldoet niet aan het schema") : first.text;
}

std::string write(const fs::path& target, const Batch& batch, const Declarant& d, const std::vector<Order>& orders,
                  const std::function<bool(std::size_t done)>& go_on) {
  if (std::string why = refusal(batch, d, orders); !why.empty()) return why;
  const bool dd = batch.collection;
  const bool rabo = own_bank_rabo(d);
  rt::Decimal total;
  for (const Order& o : orders) total += o.amount.abs();
  const auto now = ovprint::xml_clock_now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char created[32];
  std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%S", &local);
  const std::int32_t today = rt::make_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const std::string id = message_id(batch.admin, today, batch.number);
  const std::string count = std::to_string(orders.size());
  const std::string sum = amount_text(total);
  const std::string own_iban = ovlogic::iban_normal(d.iban), own_bic = ovlogic::iban_normal(d.bic);

  ovprint::XmlFileWriter x;
  std::string stopped;
  const auto leaf = [&x](std::string_view name, const std::string& value, std::string_view place = {}) {
    return x.element(name, value, place);
  };
  // The agent of the other party: its BIC, else with a bank other than RABO "NOTPROVIDED".
  const auto agent = [&](const char* name, const Order& o) {
    const std::string bic = ovlogic::iban_normal(o.bic);
    bool ok = x.open(name) && x.open("FinInstnId");
    if (!bic.empty()) ok = ok && leaf("BIC", bic);
    else if (!rabo) ok = ok && x.open("Othr") && leaf("Id", "NOTPROVIDED") && x.close();
    return ok && x.close() && x.close();
  };
  const auto account = [&](const char* name, const std::string& iban, bool currency) {
    return x.open(name) && x.open("Id") && leaf("IBAN", iban) && x.close() && (!currency || leaf("Ccy", "EUR")) &&
           x.close();
  };
  const auto address = [&](const std::string& country, const std::vector<std::string>& lines) {
    std::vector<std::string> filled;
    for (const std::string& l : lines)
      if (const std::string t = latin(l); !t.empty()) filled.push_back(t);
    const std::string c = trimmed(country);
    if (c.empty() && filled.empty()) return true;
    bool ok = x.open("PstlAdr");
    if (!c.empty()) ok = ok && leaf("Ctry", c);
    for (const std::string& l : filled) ok = ok && leaf("AdrLine", l);
    return ok && x.close();
  };

  bool ok = x.create(target);
  ok = ok && x.comment(batch.comment);
  ok = ok && x.open("Document") &&
       x.attribute("xmlns", std::string("urn:iso:std:iso:20022:tech:xsd:pain.") + (dd ? "008.001.02" : "001.001.03")) &&
       x.attribute("xmlns:xsi", instance_namespace);
  ok = ok && x.open(dd ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn");
  ok = ok && x.open("GrpHdr") && leaf("MsgId", id) && leaf("CreDtTm", created) && leaf("NbOfTxs", count) &&
       leaf("CtrlSum", sum) && x.open("InitgPty") && leaf("Nm", latin(d.name));
  if (!rabo && (!trimmed(d.address).empty() || !trimmed(d.place).empty())) ok = ok && address({}, {d.address, d.place});
  ok = ok && x.close() && x.close();
  ok = ok && x.open("PmtInf") && leaf("PmtInfId", id) && leaf("PmtMtd", dd ? "DD" : "TRF") &&
       leaf("BtchBookg", batch.batch_booking ? "true" : "false") && leaf("NbOfTxs", count) && leaf("CtrlSum", sum);
  ok = ok && x.open("PmtTpInf") && x.open("SvcLvl") && leaf("Cd", "SEPA") && x.close();
  if (dd) ok = ok && x.open("LclInstrm") && leaf("Cd", trimmed(batch.type)) && x.close() && leaf("SeqTp", trimmed(batch.sequence));
  ok = ok && x.close();
  const auto own_agent = [&](const char* name) {
    return x.open(name) && x.open("FinInstnId") && (own_bic.empty() || leaf("BIC", own_bic)) && x.close() && x.close();
  };
  if (!dd) {
    ok = ok && leaf("ReqdExctnDt", ovprint::xml_date(batch.date)) && x.open("Dbtr") && leaf("Nm", latin(d.name)) &&
         x.close() && account("DbtrAcct", own_iban, false) && own_agent("DbtrAgt") && leaf("ChrgBr", "SLEV");
  } else {
    ok = ok && leaf("ReqdColltnDt", ovprint::xml_date(batch.date)) && x.open("Cdtr") && leaf("Nm", latin(d.name));
    if (!trimmed(d.address).empty() || !trimmed(d.place).empty()) ok = ok && address(d.country, {d.address, d.place});
    ok = ok && x.close() && account("CdtrAcct", own_iban, true) && own_agent("CdtrAgt") && leaf("ChrgBr", "SLEV");
  }
  const std::string creditor = dd ? creditor_identifier(d.country, d.kvk, d.location) : std::string();
  for (std::size_t i = 0; ok && i < orders.size(); ++i) {
    if (go_on && !go_on(i)) {
      stopped = "De export is afgebroken.";
      ok = false;
      break;
    }
    const Order& o = orders[i];
    const std::string place = who(o);
    const std::string text = latin(o.description);
    const std::string end_to_end = text.empty() ? std::string("NOTPROVIDED") : text.substr(0, 35);
    const std::string amount = amount_text(o.amount.abs());
    const auto remittance = [&] { return text.empty() || (x.open("RmtInf") && leaf("Ustrd", text, place) && x.close()); };
    if (!dd) {
      ok = x.open("CdtTrfTxInf") && x.open("PmtId") && leaf("EndToEndId", end_to_end, place) && x.close() &&
           x.open("Amt") && x.open("InstdAmt") && x.attribute("Ccy", "EUR") && x.text(amount, place) && x.close() &&
           x.close() && agent("CdtrAgt", o) && x.open("Cdtr") && leaf("Nm", latin(o.name), place) && x.close() &&
           account("CdtrAcct", ovlogic::iban_normal(o.iban), false) && remittance() && x.close();
    } else {
      const std::string holder = latin(o.holder_name);
      std::vector<std::string> lines;
      if (!trimmed(o.holder_place).empty()) lines = {o.holder_place};
      else if (!trimmed(o.address).empty()) lines = {o.address, trimmed(trimmed(o.postcode) + " " + trimmed(o.place))};
      ok = x.open("DrctDbtTxInf") && x.open("PmtId") &&
           leaf("InstrId", std::to_string(o.relation) + "-" + std::to_string(o.invoice)) &&
           leaf("EndToEndId", end_to_end, place) && x.close() && x.open("InstdAmt") && x.attribute("Ccy", "EUR") &&
           x.text(amount, place) && x.close() && x.open("DrctDbtTx") && x.open("MndtRltdInf") &&
           leaf("MndtId", latin(o.mandate), place) && leaf("DtOfSgntr", ovprint::xml_date(o.mandate_date)) &&
           x.close() && x.open("CdtrSchmeId") && x.open("Id") && x.open("PrvtId") && x.open("Othr") &&
           leaf("Id", creditor) && x.open("SchmeNm") && leaf("Prtry", "SEPA") && x.close() && x.close() &&
           x.close() && x.close() && x.close() && x.close() && agent("DbtrAgt", o) && x.open("Dbtr") &&
           leaf("Nm", holder.empty() ? latin(o.name) : holder, place) && address(o.country, lines) && x.close() &&
           account("DbtrAcct", ovlogic::iban_normal(o.iban), false) && remittance() && x.close();
    }
  }
  std::string schema;
  ok = ok && x.commit([&](const fs::path& written) {
    schema = schema_fault(written, dd);
    return schema;
  });
  if (ok) return {};
  x.abandon();
  if (!stopped.empty()) return stopped;
  if (!schema.empty()) return "Het bestand voldoet niet aan het schema van de bank: " + schema;
  return "Het bestand " + target.string() + " kan niet worden aangemaakt: " + x.error();
}

}  // namespace ovledger::sepa
