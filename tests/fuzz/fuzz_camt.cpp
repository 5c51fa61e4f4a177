// Any bytes as a bank statement file: either statements, each entry numbered from 1 with its
// amount exact in cents and its texts whole characters within their fields, or one message and
// nothing loaded; read through a sink the same as loaded whole, and the same every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ovledger/receivables/camt/camt.h"
#include "runtime/core/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace ovledger::camt;

void check_text(std::string_view text, std::size_t width, const char* what) {
  OVFUZZ_CHECK(rt::is_valid_utf8(text), std::string(what) + " " + ovfuzz::shown(text));
  OVFUZZ_CHECK(rt::char_count(text) <= width, std::string(what) + " " + ovfuzz::shown(text));
}

void check_amount(const rt::Decimal& a) {
  OVFUZZ_CHECK(a.round(2) == a && a.fits(11, 2), a.to_string());
}

// The loaded file as text, to compare two reads.
std::string summary(const Loaded& loaded) {
  std::string out = std::to_string(loaded.result.version) + loaded.result.message + "\n";
  for (const LoadedStatement& s : loaded.statements) {
    out += s.head.id + "|" + s.head.iban + "\n";
    for (const Entry& e : s.entries)
      out += std::to_string(e.id) + " " + e.amount.to_string() + " " + e.debtor_name + e.creditor_name + e.remittance + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Loaded loaded = load_memory(bytes);
  if (!loaded.result.ok()) {
    OVFUZZ_CHECK(loaded.statements.empty(), loaded.result.message);
    OVFUZZ_CHECK(loaded.result.message.rfind("Regel ", 0) == 0 || loaded.result.message.rfind("Het ", 0) == 0,
                 loaded.result.message);
    OVFUZZ_CHECK(rt::is_valid_utf8(loaded.result.message), ovfuzz::shown(loaded.result.message));
  }
  for (const LoadedStatement& s : loaded.statements) {
    check_text(s.head.id, 35, "id");
    OVFUZZ_CHECK(!s.head.id.empty() && !s.head.iban.empty(), s.head.id);
    check_text(s.head.iban, 34, "iban");
    const Balances b = balances_of(s.head);
    OVFUZZ_CHECK(b.has_opening && b.has_closing, s.head.id);
    check_amount(b.opening);
    check_amount(b.closing);
    std::int32_t id = 0;
    for (const Entry& e : s.entries) {
      OVFUZZ_CHECK(e.id == ++id, std::to_string(e.id));
      OVFUZZ_CHECK(!e.amount.is_zero(), std::to_string(e.id));
      check_amount(e.amount);
      check_text(e.debtor_name, 140, "debtor");
      check_text(e.creditor_name, 140, "creditor");
      check_text(e.debtor_iban, 34, "debtor iban");
      check_text(e.creditor_iban, 34, "creditor iban");
      check_text(e.batch_id, 40, "batch");
      check_text(e.additional_info, 140, "information");
      check_text(e.remittance, 255, "remittance");
      check_text(reference_of(e), 400, "reference");
    }
  }
  // A sink told the same, in the same order, as the whole load gives.
  Loaded told;
  Sink sink;
  sink.statement = [&](const Statement& s) { return told.statements.push_back({s, {}}), true; };
  sink.entry = [&](const Statement&, const Entry& e) { return told.statements.back().entries.push_back(e), true; };
  told.result = read_memory(bytes, sink);
  if (!told.result.ok()) told.statements.clear();
  OVFUZZ_CHECK(summary(told) == summary(loaded), summary(told) + "\nagainst\n" + summary(loaded));
  return 0;
}
