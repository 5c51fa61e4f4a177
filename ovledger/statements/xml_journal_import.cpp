#include "ovledger/statements/xml_journal_import.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovledger::statements {

// Apart from the other readers of this folder, which share a unity batch with this one.
namespace xml_journal {
namespace {

using Read = ovlogic::Outcome<XmlJournalEntry>;

// The widths the entry and its lines keep of the file's texts.
constexpr int code_width = 20;
constexpr int currency_width = 3;
constexpr int description_width = 30;
// The widths of the numbers; a longer one is refused, not cut, as cutting would change it.
constexpr std::size_t account_digits = 8;
constexpr std::size_t cost_centre_digits = 4;
constexpr std::size_t value_width = 14;
// GBJ:BEDRAG holds nine digits before the point and two after.
constexpr std::size_t amount_integer_digits = 9;
constexpr std::size_t amount_decimals = 2;

// Only XML's own escapes are expanded; a document type is skipped unread, so an entity it
// declares stays an unknown reference and nothing outside the file is ever fetched.
constexpr unsigned parse_options = pugi::parse_default & ~pugi::parse_doctype;

// What pugixml's refusal of a file means, in the words the user reads.
const char* parse_phrase(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory:
      return "te groot om te lezen";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
      return "een element of attribuut is onleesbaar";
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch:
      return "een element is niet goed afgesloten";
    case pugi::status_bad_pi:
    case pugi::status_bad_comment:
    case pugi::status_bad_cdata:
    case pugi::status_bad_doctype:
    case pugi::status_bad_pcdata:
      return "de tekst is onleesbaar";
    case pugi::status_no_document_element:
      return "het bevat geen XML";
    default:
      return "het is geen geldige XML";
  }
}

bool is_named(const pugi::xml_node& n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// The first element of that name below `from`, in document order.
pugi::xml_node first_named(const pugi::xml_node& from, const char* name) {
  return from.find_node([name](const pugi::xml_node& n) { return is_named(n, name); });
}

// The text of the first child element of that name, blanks and line breaks around it off, as
// valid UTF-8.
std::string child_text(const pugi::xml_node& parent, const char* name) {
  std::string_view text = parent.child(name).text().get();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return rt::to_valid_utf8(text);
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "-"? digits ("." one or two digits)?, within the width of the amounts.
std::optional<rt::Decimal> strict_amount(std::string_view s) {
  if (s.size() > value_width) return std::nullopt;
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  if (!all_digits(whole) || whole.size() > amount_integer_digits) return std::nullopt;
  if (point != std::string_view::npos) {
    const std::string_view cents = digits.substr(point + 1);
    if (!all_digits(cents) || cents.size() > amount_decimals) return std::nullopt;
  }
  return rt::Decimal::parse(s);
}

std::string quoted(const std::string& s) { return "\"" + rt::fit_string(s, 40) + "\""; }

std::string bad_value(const char* element, const std::string& where, const std::string& value) {
  return std::string("Ongeldige waarde in <") + element + "> " + where + ": " + quoted(value) + ".";
}

Read read_document(const pugi::xml_document& doc) {
  XmlJournalEntry entry;
  const pugi::xml_node header = first_named(doc, "header");
  if (!header) return Read::refused("Boekstuk informatie ontbreekt.");
  if (!header.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; }))
    return Read::refused("Geen boekstuk informatie gevonden.");
  const std::string in_header = "van de boekstukinformatie";
  entry.code = rt::fit_string(child_text(header, "code"), code_width);
  std::string currency = child_text(header, "currency");
  for (char& c : currency)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  entry.currency = rt::fit_string(currency, currency_width);
  const std::string date = child_text(header, "date");
  if (date.size() != 8 || !all_digits(date)) return Read::refused(bad_value("date", in_header, date));
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(4, 2)), d = std::stoi(date.substr(6, 2));
  if (!rt::is_valid_date(y, m, d)) return Read::refused(bad_value("date", in_header, date));
  entry.date = rt::make_date(y, m, d);

  const pugi::xml_node lines = first_named(doc, "lines");
  if (!lines) return Read::refused("Geen journaalregels gevonden.");
  int n = 0;
  for (const pugi::xml_node& line : lines.children("line")) {
    const std::string where = "op regel " + std::to_string(++n);
    XmlJournalLine out;
    const std::string account = child_text(line, "dim1");
    if (!all_digits(account) || account.size() > account_digits) return Read::refused(bad_value("dim1", where, account));
    out.account = static_cast<std::int32_t>(std::stol(account));
    if (const std::string centre = child_text(line, "dim2"); !centre.empty()) {
      if (!all_digits(centre) || centre.size() > cost_centre_digits) return Read::refused(bad_value("dim2", where, centre));
      out.cost_centre = static_cast<std::int16_t>(std::stoi(centre));
    }
    const std::string value = child_text(line, "value");
    const std::optional<rt::Decimal> amount = strict_amount(value);
    if (!amount) return Read::refused(bad_value("value", where, value));
    out.amount = rt::fit_string(child_text(line, "debitcredit"), 6) == "credit" ? rt::Decimal(0) - *amount : *amount;
    out.description = rt::fit_string(child_text(line, "description"), description_width);
    entry.lines.push_back(std::move(out));
  }
  if (entry.lines.empty()) return Read::refused("Geen journaalregels gevonden.");
  return Read::ok(std::move(entry));
}

Read read_parsed(const pugi::xml_document& doc, const pugi::xml_parse_result& parsed) {
  if (!parsed)
    return Read::refused("Het bestand is geen leesbaar XML-bestand: " + std::string(parse_phrase(parsed.status)) +
                         " (bij teken " + std::to_string(parsed.offset + 1) + ").");
  return read_document(doc);
}

void tell_refusal(std::string text) {
  ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

struct Currency {
  std::string code;
  rt::Decimal rate{1};
  bool foreign = false;
};

// The entry's currency and rate: a currency the table has gives its rate, any other the
// administration's own at 1.
ovlogic::Outcome<Currency> entry_currency(const std::string& code) {
  using Result = ovlogic::Outcome<Currency>;
  const std::string own = rt::stripped(GLO::ADMINVALUTA.get());
  Currency c{.code = own};
  if (code.empty() || code == own) return Result::ok(c);
  std::optional<ovlogic::Outcome<ovlogic::CurrencyRate>> rate;
  (void)ovlogic::read_row(
      Access::VALUTA, VAL, &VALUTA::CodeKey, [&code](VALUTA& r) { r.CODE = code; },
      [&rate](const VALUTA& r) { rate = ovlogic::currency_rate(r); });
  if (!rate) return Result::ok(c);
  if (!*rate) return Result::refused(rate->message);
  return Result::ok({.code = code, .rate = (*rate)->rate, .foreign = !(*rate)->base});
}

// The lines as the ledger takes them; a foreign entry keeps the file's amounts as its foreign
// amounts, converts each at the entry's rate and puts what the rounding leaves on its last line.
std::vector<ovlogic::LedgerLine> ledger_lines(const XmlJournalEntry& entry, const Currency& currency) {
  std::vector<ovlogic::LedgerLine> out;
  rt::Decimal base_total(0);
  int number = 0;
  for (const XmlJournalLine& l : entry.lines) {
    ovlogic::LedgerLine line{.number = rt::Decimal(++number), .account = l.account};
    if (currency.foreign) {
      line.foreign = l.amount;
      line.amount = ovlogic::converted(l.amount, currency.rate);
    } else {
      line.amount = l.amount;
    }
    // A blank description is the file's, not the entry's.
    line.description = l.description.empty() ? " " : l.description;
    line.cost_centre = l.cost_centre;
    base_total += line.amount;
    out.push_back(std::move(line));
  }
  if (!out.empty()) out.back().amount -= base_total;
  return out;
}

// Books the entry; the new document number, or why nothing was booked.
ovlogic::Outcome<std::int32_t> book(const XmlJournalEntry& entry, std::uint8_t journal, std::int16_t year,
                                    std::uint8_t period) {
  using Result = ovlogic::Outcome<std::int32_t>;
  if (ovlogic::period_state(year, period).closed)
    return Result::refused("Periode " + std::to_string(period) + " van boekjaar " + std::to_string(year) +
                           " is gesloten.");
  rt::Decimal total(0);
  for (const XmlJournalLine& l : entry.lines) total += l.amount;
  // Also what stops a file whose total line stands beside the lines it totals.
  if (!total.is_zero()) return Result::refused("De journaalpost is niet in evenwicht.");

  const ovlogic::Outcome<Currency> currency = entry_currency(entry.currency);
  if (!currency) return Result::refused(currency.message);

  // Each account once, in the order the lines name them.
  ovlogic::CheckedAccounts accounts;
  int n = 0;
  for (const XmlJournalLine& l : entry.lines) {
    ++n;
    if (accounts.contains(l.account)) continue;
    bool expired = false;
    if (!ovlogic::read_row(
            Access::SCHEMA, SCH, &SCHEMA::NummerKey, [&l](SCHEMA& r) { r.NUMMER = l.account; },
            [&expired](const SCHEMA& r) { expired = r.VERVALLEN.value() != 0; }))
      return Result::refused("Ongeldige grootboekrekening (" + std::to_string(l.account) + ") op regel " +
                             std::to_string(n));
    accounts.emplace(l.account, expired);
  }
  const std::vector<ovlogic::LedgerLine> lines = ledger_lines(entry, *currency);

  const std::string no_entry = "Er kan geen boekstuk worden aangemaakt.";
  const rt::OpenGuard use({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, {.report = false, .keep_position = true});
  if (!use) return Result::refused(no_entry);
  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, std::chrono::milliseconds(1000));
  if (tx.status() != rt::data::Status::Ok) return Result::refused("Er kan geen transactieframe worden opgebouwd.");
  DBJ.clear();
  DBJ.BOEKJAAR = year;
  DBJ.DAGBOEK = journal;
  DBJ.PERIODE = period;
  DBJ.DATUM = entry.date;
  DBJ.OMSCHRIJVING = entry.code;
  DBJ.VALUTA = currency->code;
  DBJ.KOERS = currency->rate;
  // The header names the counter account as the entry form keeps it; the file's lines balance,
  // so nothing is booked on it, and a journal without one takes the entry all the same.
  if (const ovlogic::Outcome<std::int32_t> counter = ovlogic::counter_account(ovlogic::journal_kind(journal), journal, 0))
    DBJ.REKENING = *counter;
  const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
      lines, {.document = no_entry, .line = "Er kan geen journaalregel worden aangemaakt."}, accounts);
  if (!id) return Result::refused(id.message);
  const auto document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
  if (tx.commit() != rt::data::Status::Ok) return Result::refused(no_entry);
  return Result::ok(document);
}

}  // namespace
}  // namespace xml_journal

ovlogic::Outcome<XmlJournalEntry> read_xml_journal(const std::string& path) {
  using namespace xml_journal;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str(), parse_options);
  if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error)
    return Read::refused("Bestand niet gevonden.");
  return read_parsed(doc, parsed);
}

ovlogic::Outcome<XmlJournalEntry> read_xml_journal_text(const std::string& text) {
  using namespace xml_journal;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), parse_options);
  return read_parsed(doc, parsed);
}

}  // namespace ovledger::statements

void PROCESSIMPORTERENJOURNAALPOSTENTWINFIELD(std::uint8_t journal, std::int16_t year, std::uint8_t period) {
  using namespace ovledger::statements;
  using namespace ovledger::statements::xml_journal;
  const std::string path = rt::stripped(BST::EXPORT);
  if (path.empty()) {
    tell_refusal("Bestand niet gevonden.");
    return;
  }
  const ovlogic::Outcome<XmlJournalEntry> entry = read_xml_journal(path);
  if (!entry) {
    tell_refusal(entry.message);
    return;
  }
  const ovlogic::Outcome<std::int32_t> document = book(*entry, journal, year, period);
  if (!document) {
    tell_refusal(document.message);
    return;
  }
  ovlogic::tell({.title = "Voltooid",
                 .text = "De journaalpost is geïmporteerd onder stuknummer " + std::to_string(*document),
                 .icon = rt::MessageIcon::Information});
}
