/*
 * Streams a camt.053 document to disk through one XmlWriter, which keeps the stack of open
 * elements between calls. The order of calls is therefore the nesting: begin() once, then for each
 * statement statement(), its entry() calls and end_statement(), and commit() last. begin() leaves
 * Document and BkToCstmrStmt open and statement() leaves Stmt open, while entry() closes what it
 * opens. The version given at construction picks the namespace and the places where the layouts
 * differ.
 */
#pragma once
// Bank statement files written element by element through the office XML writer, in the form
// each version's schema asks: for the generated tests and the benchmark, which write files the
// hand-written samples cannot (any number of entries, drawn texts).

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ovledger/receivables/camt/camt.h"
#include "runtime/core/date.h"
#include "runtime/office/xml_writer.h"

namespace ovledger::camt::testing {

// Formats as YYYY-MM-DD with zero padding, so 1 March 2026 becomes 2026-03-01.
inline std::string iso_date(rt::DateNum d) {
  const rt::Ymd ymd = rt::to_ymd(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return buf;
}

// An entry as it stands in the file: the amount unsigned with its direction, the status code,
// and the remittance lines apart.
struct FileEntry {
  // Goes out as an absolute value plus a direction: -12.50 is written as 12.50 with DBIT.
  rt::Decimal amount;  // signed: negative is DBIT
  std::string currency = "EUR";
  std::string status = "BOOK";
  // 0 means no date, and then BookgDt is left out.
  rt::DateNum booking_date = 0;
  bool with_time = false;  // BookgDt/DtTm
  std::string batch_id;
  std::string debtor_name, debtor_iban, creditor_name, creditor_iban;
  std::vector<std::string> ustrd;
  std::string additional_info;
};

// Every step is chained with &&, so the first failed write skips the rest of that method and comes
// back as false; the caller has to test each result.
class CamtFileWriter {
 public:
  explicit CamtFileWriter(int version) : version_(version) {}

  bool begin(const std::filesystem::path& file) {
    char ns[64];
    // The version is padded to two digits: 2 gives camt.053.001.02.
    std::snprintf(ns, sizeof ns, "urn:iso:std:iso:20022:tech:xsd:camt.053.001.%02d", version_);
    return xml_.create(file, {}) && xml_.start("Document") && xml_.attribute("xmlns", ns) &&
           xml_.start("BkToCstmrStmt") && xml_.start("GrpHdr") && xml_.element("MsgId", "GEN-1") &&
           xml_.element("CreDtTm", "2026-04-13T06:12:00") && xml_.end();
  }

  // The statement's head and balances; its entries follow, then end_statement().
  bool statement(const Statement& s) {
    bool ok = xml_.start("Stmt") && xml_.element("Id", s.id) && xml_.element("CreDtTm", "2026-04-13T06:12:00") &&
              xml_.start("Acct") && xml_.start("Id") && xml_.element("IBAN", s.iban) && xml_.end();
    // Ccy belongs inside Acct, so it is written before the end() that closes Acct.
    if (!s.currency.empty()) ok = ok && xml_.element("Ccy", s.currency);
    ok = ok && xml_.end();
    for (const Balance& b : s.balances) {
      ok = ok && xml_.start("Bal") && xml_.start("Tp") && xml_.start("CdOrPrtry") && xml_.element("Cd", b.code) &&
           xml_.end() && xml_.end() && amount(b.amount, b.currency) && xml_.start("Dt") &&
           xml_.element("Dt", iso_date(b.date)) && xml_.end() && xml_.end();
    }
    return ok;
  }

  bool entry(const FileEntry& e) {
    bool ok = xml_.start("Ntry") && amount(e.amount, e.currency);
    // From version 7 the status code sits in a Cd child; before that it is the text of Sts itself.
    if (version_ >= 7) ok = ok && xml_.start("Sts") && xml_.element("Cd", e.status) && xml_.end();
    else ok = ok && xml_.element("Sts", e.status);
    if (e.booking_date != 0)
      ok = ok && xml_.start("BookgDt") &&
           xml_.element(e.with_time ? "DtTm" : "Dt", iso_date(e.booking_date) + (e.with_time ? "T12:34:56" : "")) &&
           xml_.end();
    ok = ok && xml_.start("BkTxCd") && xml_.start("Prtry") && xml_.element("Cd", "N078") &&
         xml_.element("Issr", "BANK") && xml_.end() && xml_.end();
    const bool parties =
        !e.debtor_name.empty() || !e.debtor_iban.empty() || !e.creditor_name.empty() || !e.creditor_iban.empty();
    // NtryDtls is opened only when it will have content; an entry without batch, parties or
    // remittance lines gets none.
    if (!e.batch_id.empty() || parties || !e.ustrd.empty()) {
      ok = ok && xml_.start("NtryDtls");
      if (!e.batch_id.empty()) ok = ok && xml_.start("Btch") && xml_.element("PmtInfId", e.batch_id) && xml_.end();
      if (parties || !e.ustrd.empty()) {
        ok = ok && xml_.start("TxDtls");
        // Versions 3 to 6 repeat the entry's amount and direction inside the transaction details.
        if (version_ >= 3 && version_ <= 6) ok = ok && amount(e.amount, e.currency);
        if (parties) {
          ok = ok && xml_.start("RltdPties") && party("Dbtr", e.debtor_name) && account("DbtrAcct", e.debtor_iban) &&
               party("Cdtr", e.creditor_name) && account("CdtrAcct", e.creditor_iban) && xml_.end();
        }
        if (!e.ustrd.empty()) {
          ok = ok && xml_.start("RmtInf");
          for (const std::string& u : e.ustrd) ok = ok && xml_.element("Ustrd", u);
          ok = ok && xml_.end();
        }
        ok = ok && xml_.end();
      }
      ok = ok && xml_.end();
    }
    if (!e.additional_info.empty()) ok = ok && xml_.element("AddtlNtryInf", e.additional_info);
    return ok && xml_.end();
  }

  bool end_statement() { return xml_.end(); }
  bool commit() { return xml_.commit(); }

 private:
  // Amt with its currency and CdtDbtInd after it, from the sign.
  bool amount(const rt::Decimal& a, const std::string& currency) {
    // The direction comes from the unrounded sign, and zero counts as CRDT.
    return xml_.start("Amt") && xml_.attribute("Ccy", currency) && xml_.text(a.abs().round(2).to_string()) &&
           xml_.end() && xml_.element("CdtDbtInd", a.sign() < 0 ? "DBIT" : "CRDT");
  }
  bool party(std::string_view role, const std::string& name) {
    // An absent party is success, not failure, so the caller's && chain goes on to the next one;
    // account() does the same.
    if (name.empty()) return true;
    bool ok = xml_.start(role);
    if (version_ >= 7) ok = ok && xml_.start("Pty") && xml_.element("Nm", name) && xml_.end();
    else ok = ok && xml_.element("Nm", name);
    return ok && xml_.end();
  }
  bool account(std::string_view role, const std::string& iban) {
    if (iban.empty()) return true;
    return xml_.start(role) && xml_.start("Id") && xml_.element("IBAN", iban) && xml_.end() && xml_.end();
  }

  int version_;
  rt::office::XmlWriter xml_;
};

}  // namespace ovledger::camt::testing
