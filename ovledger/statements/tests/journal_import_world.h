#pragma once
// The journal import's tests: the ledger's test world with the journals, accounts, relations,
// codes and currencies an exchange file names, files built line by line through the layout,
// the reader run on them as the import window runs it, and the journal read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/statements/journal_exchange.h"
#include "ovledger/statements/journal_exchange_file.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {

namespace ex = ovledger::statements::exchange;

// Lines of an exchange file; the closing line counts what was added unless told otherwise.
struct ExchangeFile {
  std::vector<std::string> lines;
  ex::Totals totals;

  ExchangeFile& header(int administration = 1, int year = 2026) {
    lines.push_back(ex::header_line(administration, year));
    return *this;
  }
  ExchangeFile& entry(const ex::Entry& e) {
    lines.push_back(ex::entry_line(e));
    totals.add_entry();
    return *this;
  }
  ExchangeFile& line(const ex::Line& l) {
    lines.push_back(ex::line_line(l));
    totals.add_line(l.amount);
    return *this;
  }
  ExchangeFile& raw(std::string text) {
    lines.push_back(std::move(text));
    return *this;
  }
  ExchangeFile& closing() { return raw(totals.closing_line()); }
};

// A memorial entry of 5 March 2026 in the base currency.
inline ex::Entry memo_entry(long long document, int journal = 4, const char* kind = "M") {
  ex::Entry e;
  e.journal = journal;
  e.journal_kind = kind;
  e.document = document;
  e.period = 3;
  e.date = rt::make_date(2026, 3, 5);
  e.currency = "EUR";
  e.rate = rt::Decimal(1);
  e.description = "Memo " + std::to_string(document);
  return e;
}

inline ex::Line memo_line(int number, long long account, const char* amount) {
  ex::Line l;
  l.number = rt::Decimal(number);
  l.period = 3;
  l.date = rt::make_date(2026, 3, 5);
  l.account = account;
  l.description = "Regel " + std::to_string(number);
  l.amount = *rt::Decimal::parse(amount);
  return l;
}

class ImportWorld : public JournalWorld {
protected:
  static constexpr std::int32_t bank = 1000, debtors = 1300, creditors = 1600, costs = 4000, revenue = 8000;
  static constexpr std::int32_t debtor = 1001, creditor = 2001, orphan = 3001;

  bool start_world(bool on_server) {
    if (!start_ledger(on_server)) return false;
    seed_master_data();
    return true;
  }

  // What a file names, in the store that is in use now.
  void seed_master_data() {
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    for (const auto& [number, kind] : std::vector<std::pair<std::int32_t, const char*>>{
             {bank, "B"}, {debtors, "B"}, {creditors, "B"}, {costs, "V"}, {revenue, "W"}})
      put(Access::SCHEMA, [number, kind] {
        SCH.NUMMER = number;
        SCH.NAAM = "Rekening " + std::to_string(number);
        SCH.SOORT = kind;
      });
    journals({{3, "Verkoop", "V"}, {4, "Memoriaal", "M"}, {7, "Balans", "O"}});
    for (const auto& [number, kind, account] :
         std::vector<std::tuple<int, const char*, std::int32_t>>{{1, "D", debtors}, {2, "C", creditors}})
      put(Access::GROEP, [number, kind, account] {
        GRP.NUMMER = number;
        GRP.SOORT = kind;
        GRP.REKENING = account;
      });
    for (const auto& [number, kind, group] : std::vector<std::tuple<std::int32_t, const char*, int>>{
             {debtor, "D", 1}, {creditor, "C", 2}, {orphan, "D", 9}})
      put(Access::RELATIE, [number, kind, group] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.GROEP = group;
      });
    put(Access::BTWCODE, [] {
      BTW.CODE = 2;
      BTW.OMSCHRIJVING = "Hoog";
      BTW.SOORT = "V";
    });
    put(Access::KOSTENPLAATS, [] {
      KST.NUMMER = 10;
      KST.NAAM = "Kantoor";
    });
    for (const auto& [code, rate] : std::vector<std::pair<const char*, const char*>>{{"EUR", "1"}, {"USD", "1.5"}})
      put(Access::VALUTA, [code, rate] {
        VAL.CODE = code;
        VAL.KOERS = *rt::Decimal::parse(rate);
      });
    put(Access::BASISJAAR, [] {
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = 2026;
      BAJ.PERIODEGESLOTEN[3] = 1;  // period 2
    });
  }

  // What a run showed and answered.
  struct Told {
    int result = -1;
    std::string caption, text;
  };

  // Runs the reader on `file` as the import window does; a question is answered `answer`.
  Told import_file(const ExchangeFile& file, const char* mode, int overwrite = 0, const char* format = "P",
                   rt::MessageAnswer answer = rt::MessageAnswer::No) {
    const std::string path = (folder_.path() / "import.txt").string();
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (const std::string& l : file.lines) out << l << "\r\n";
    }
    return import_path(path, mode, overwrite, format, answer);
  }
  Told import_path(const std::string& path, const char* mode, int overwrite = 0, const char* format = "P",
                   rt::MessageAnswer answer = rt::MessageAnswer::No) {
    const std::string m = mode, f = format;
    auto run = driver_->start("ProcessImporterenJournaalposten", [=] {
      BST::EXPORT = path;
      return static_cast<int>(ProcessImporterenJournaalposten(2026, static_cast<std::uint8_t>(overwrite), f, m));
    });
    Told told;
    if (!run.ended()) {
      rt::ui::testing::Screen s = run.screen();
      told.caption = s.caption();
      told.text = s.message().text;
      s.answer(s.message().buttons == rt::MessageButtons::Ok ? rt::MessageAnswer::Ok : answer);
    }
    told.result = run.result();
    return told;
  }

  // Every entry and line as stored, ids and all: what "nothing changed" compares.
  static std::string journal_state() {
    std::string out;
    for (rt::FileManager* file : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
      EXPECT_EQ(file->open(), rt::Severity::Benign);
      file->set();
      while (file->try_next() == rt::data::Status::Ok) {
        for (const rt::FieldBase* f : file->buffer().fields()) out += std::string(f->name()) + "=" + f->to_display() + "|";
        out += "\n";
      }
      file->close();
    }
    return out;
  }

  // The entries in document order with their lines, without the ids an administration gives:
  // what two administrations holding the same entries agree on.
  static std::vector<std::string> entries_without_ids() {
    std::map<std::int32_t, std::vector<std::string>> lines;
    rt::FileManager& g = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(g.open(), rt::Severity::Benign);
    g.set(&GBJ.IDkey);
    while (g.try_next() == rt::data::Status::Ok) lines[GBJ.ID.value()].push_back(fields_but_id(GBJ));
    g.close();
    std::vector<std::string> out;
    rt::FileManager& d = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(d.open(), rt::Severity::Benign);
    d.set(&DBJ.BoekjaarKey);
    while (d.try_next() == rt::data::Status::Ok) {
      std::string e = fields_but_id(DBJ);
      for (const std::string& l : lines[DBJ.ID.value()]) e += "\n  " + l;
      out.push_back(std::move(e));
    }
    d.close();
    return out;
  }
  static std::string fields_but_id(const rt::Record& r) {
    std::string out;
    for (const rt::FieldBase* f : r.fields())
      if (std::string_view(f->name()) != "ID") out += std::string(f->name()) + "=" + f->to_display() + "|";
    return out;
  }

  ovtest::TempFolder folder_{"import"};
};

}  // namespace ovledger::testing
