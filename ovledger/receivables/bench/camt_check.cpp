// camt_check FILE...: what the bank statement reader makes of each file: its version, its
// statements and entries, and whether each statement's opening balance and entries give its
// closing balance; or the message it refuses the file with. Read through a sink, so a file of
// any size takes no more memory than one entry. Exit status 1 when a file is refused or a
// statement does not add up.
#include <cstdio>
#include <string>
#include <vector>

#include "ovledger/receivables/camt/camt.h"

namespace {

using namespace ovledger::camt;

struct Tally {
  int statements = 0;
  long long entries = 0;
  rt::Decimal sum;
  std::vector<std::string> off;  // statements whose balances do not follow from their entries
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "gebruik: %s BESTAND...\n", argv[0]);
    return 2;
  }
  int status = 0;
  std::printf("%-40s %-8s %11s %9s  %s\n", "bestand", "versie", "afschriften", "posten", "saldi");
  for (int i = 1; i < argc; ++i) {
    Tally t;
    Sink sink;
    sink.statement = [&](const Statement&) {
      ++t.statements;
      t.sum = rt::Decimal();
      return true;
    };
    sink.entry = [&](const Statement&, const Entry& e) {
      ++t.entries;
      t.sum += e.amount;
      return true;
    };
    sink.statement_end = [&](const Statement& s) {
      const Balances b = balances_of(s);
      if (b.opening + t.sum != b.closing)
        t.off.push_back(s.id + ": " + b.opening.to_string() + " + " + t.sum.to_string() + " = " +
                        (b.opening + t.sum).to_string() + ", niet " + b.closing.to_string());
      return true;
    };
    const ReadResult r = read_file(argv[i], sink);
    const std::string name = argv[i];
    if (!r.ok()) {
      std::printf("%-40s %s\n", name.c_str(), r.message.c_str());
      status = 1;
      continue;
    }
    char version[16];
    std::snprintf(version, sizeof version, ".%02d", r.version);
    std::printf("%-40s %-8s %11d %9lld  %s\n", name.c_str(), version, t.statements, t.entries,
                t.off.empty() ? "kloppen" : "kloppen niet");
    for (const std::string& o : t.off) std::printf("    %s\n", o.c_str());
    if (!t.off.empty()) status = 1;
  }
  return status;
}
