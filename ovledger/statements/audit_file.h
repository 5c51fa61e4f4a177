#pragma once
// The audit file of one fiscal year for the tax auditors (XAF 3.2, "Auditfile Financieel"): the
// company, the relations, accounts, VAT codes and cost centres the year's lines use, the periods
// and every entry with its lines. A first pass asks the store what the lines use and what they
// add up to; the writer then reads the entries with their lines a page at a time and writes as
// it reads, each master record read once. The file takes its name only when it is complete and
// the schema has accepted it: a refused, failed or cancelled run leaves no file.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovledger::statements {

// What the first pass finds for one run; it belongs to that run alone.
struct AuditLists {
  std::set<std::int32_t> accounts;    // every account a line of the year names
  std::set<std::int32_t> relations;   // not 0
  std::set<std::int32_t> vat_codes;   // not 0
  std::set<std::int32_t> cost_centres;  // not 0
  std::int64_t lines = 0;
  rt::Decimal debit;   // the sum of the amounts of 0 and more
  rt::Decimal credit;  // the sum of the negative amounts, without sign
};

// The codes the schema lists: a country (ISO 3166, two letters) and a currency (ISO 4217).
bool audit_country_code(std::string_view code);
bool audit_currency_code(std::string_view code);

// Text as the file writes it: trailing blanks off, cut to `length` characters (not bytes).
std::string audit_text(std::string_view text, std::size_t length);

namespace audit_detail {
class SchemaStream;
}

// The schema check of an audit file while it is written: each chunk of the file goes in as the
// writer writes it and is read against the schema on a thread of the check's own, so that the
// check costs no second reading of the file; the chunks wait in a queue of bounded size.
class AuditSchemaCheck {
 public:
  AuditSchemaCheck();
  ~AuditSchemaCheck();  // drops what is not read yet
  AuditSchemaCheck(const AuditSchemaCheck&) = delete;
  AuditSchemaCheck& operator=(const AuditSchemaCheck&) = delete;

  // The next chunk of the file; waits while the check is far behind.
  void feed(std::string_view chunk);
  // Once the last chunk is in: what is wrong with the file (the first fault, with its line
  // where it has one), empty when the schema accepts it.
  std::string finish();

 private:
  std::unique_ptr<audit_detail::SchemaStream> stream_;
};

// The file's name in `folder`: the administration in three digits, "_", the year, ".XAF".
std::string audit_file_name(const std::string& folder, std::int16_t admin, std::int32_t year);

}  // namespace ovledger::statements

// The first pass over the lines of `year`: nullopt when the store could not answer (told).
std::optional<ovledger::statements::AuditLists> PreProcessAudit(std::int16_t year);
// Writes the audit file of `year` to the file named in BST::EXPORT, with the cost centres when
// `cost_centres` is 1. Whatever stops it is told, and leaves no file.
void ProcessAudit(std::int16_t year, std::uint8_t cost_centres);
// "Auditfile (financieel)": year, company data and file name; it stays open after a run.
void PresetAudit();
