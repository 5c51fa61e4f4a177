// PROCESSBASIS: fills the administration that was just opened with the base data of its chart
// kind from "Defaults.txt": headings, accounts, journals, VAT codes and groups of the chart,
// and the countries, payment conditions, shipping methods, warehouse and languages every chart
// shares.
// The file is read line by line through the plain-text table; each line of fixed columns adds
// (or, for an account that is there already, updates) one row, and a few set a setting of the
// administration with it.

#include "ovadmin/session/process_basis.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/defaults/defaults_data.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/status.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

using rt::ui::Next;
using rt::data::Status;

// ------------------------------------------------------------------------------------------
// A line of the file

// Columns are counted from 1 over the line's code page bytes, as the file was written, so
// that an accented letter takes one column.
class Line {
public:
  Line(std::string_view utf8, std::int64_t number) : bytes_(rt::utf8_to_cp1252(utf8)), number_(number) {}

  std::int64_t number() const { return number_; }
  bool reaches(int column) const { return bytes_.size() >= static_cast<std::size_t>(column); }

  // The columns as they stand; what lies beyond the line's end is not there.
  std::string text(int first, int last) const { return rt::cp1252_to_utf8(raw(first, last)); }

  // A number column: blanks around the number allowed, blank columns read as 0. Anything
  // else is no number: false, and the line says why.
  bool read_number(int first, int last, std::int64_t& out) {
    std::string_view v = raw(first, last);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    const std::string_view trimmed = v;
    out = 0;
    if (v.empty()) return true;
    const bool negative = v.front() == '-';
    if (v.front() == '-' || v.front() == '+') v.remove_prefix(1);
    // The widest column has six digits; a longer run cannot be one of ours.
    bool ok = !v.empty() && v.size() <= 9;
    std::int64_t n = 0;
    for (char c : v) {
      if (c < '0' || c > '9') ok = false;
      if (ok) n = n * 10 + (c - '0');
    }
    if (!ok) {
      refuse("in " + columns(first, last) + " staat geen getal maar \"" + rt::cp1252_to_utf8(trimmed) + "\"");
      return false;
    }
    out = negative ? -n : n;
    return true;
  }

  void refuse(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
  }
  const std::string& problem() const { return problem_; }

  static std::string columns(int first, int last) {
    if (first == last) return "kolom " + std::to_string(first);
    return "kolom " + std::to_string(first) + " tot en met " + std::to_string(last);
  }

private:
  std::string_view raw(int first, int last) const {
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= bytes_.size()) return {};
    return std::string_view(bytes_).substr(from, static_cast<std::size_t>(last - first + 1));
  }

  std::string bytes_;
  std::int64_t number_;
  std::string problem_;
};

// ------------------------------------------------------------------------------------------
// The kinds of line

// What a line becomes: a row of one table, written new or over the record that is there, and
// the setting its row makes, if any.
struct Row {
  rt::FileManager* file = nullptr;
  bool update = false;
  bool unreadable = false;  // the record it would update could not be read
  std::string setting, value;
};

using Fill = bool (*)(Line&, Row&);

struct Kind {
  std::string_view code;   // columns 5 to 7
  std::string_view label;  // the message's first words, before the key
  int key_first, key_last;
  bool numbered;  // the key is a number, not a code
  bool of_chart;  // only the lines of the run's chart set count
  Fill fill;
};

bool fill_heading(Line& l, Row& row) {
  std::int64_t number = 0;
  if (!l.read_number(8, 11, number)) return false;
  RUB.clear();
  RUB.NUMMER = number;
  RUB.NAAM = l.text(12, 41);
  RUB.CELNAAM = l.text(42, 44);
  RUB.CELSALDO = l.text(45, 47);
  RUB.CELVORIGBOEKJAAR = l.text(48, 50);
  row.file = Access::RUBRIEK;
  return true;
}

// An account that is there already (the settings load makes the system accounts) keeps what
// the line does not name.
bool fill_account(Line& l, Row& row) {
  std::int64_t number = 0, heading = 0, summarise = 0;
  if (!l.read_number(8, 13, number) || !l.read_number(45, 48, heading) ||
      !l.read_number(49, 49, summarise))
    return false;
  row.file = Access::SCHEMA;
  SCH.clear();
  SCH.NUMMER = number;
  const Status st = row.file->try_fetch(SCH.NummerKey);
  if (st == Status::Ok) {
    row.update = true;
  } else {
    row.unreadable = st != Status::NoRecord;
    SCH.clear();
    SCH.NUMMER = number;
  }
  SCH.NAAM = l.text(14, 43);
  SCH.SOORT = l.text(44, 44);
  SCH.RUBRIEK = heading;
  SCH.VERDICHTEN = summarise;
  SCH.VALUTA = l.text(50, 52);
  SCH.OB = l.text(53, 54);
  return true;
}

bool fill_journal(Line& l, Row& row) {
  std::int64_t number = 0, account = 0;
  if (!l.read_number(8, 9, number) || !l.read_number(41, 46, account)) return false;
  DGB.clear();
  DGB.NUMMER = number;
  DGB.NAAM = l.text(10, 39);
  DGB.SOORT = l.text(40, 40);
  DGB.REKENING = account;
  row.file = Access::DAGBOEK;
  // The journals the documents of each kind are booked in.
  const std::string kind = l.text(40, 40);
  if (kind == "I") row.setting = "DagboekInkopen";
  if (kind == "V") row.setting = "DagboekVerkopen";
  if (kind == "M") row.setting = "DagboekMemo";
  if (kind == "O") row.setting = "DagboekBalans";
  row.value = std::to_string(number);
  return true;
}

bool fill_vat_code(Line& l, Row& row) {
  std::int64_t code = 0, percentage = 0, account = 0, discount = 0;
  if (!l.read_number(8, 9, code) || !l.read_number(41, 42, percentage) ||
      !l.read_number(43, 48, account) || !l.read_number(49, 54, discount))
    return false;
  BTW.clear();
  BTW.CODE = code;
  BTW.OMSCHRIJVING = l.text(10, 39);
  BTW.SOORT = l.text(40, 40);
  BTW.PERCENTAGE = rt::Decimal(percentage);
  BTW.REKENING = account;
  BTW.REKENINGKORTING = discount;
  row.file = Access::BTWCODE;
  return true;
}

bool fill_group(Line& l, Row& row) {
  std::int64_t number = 0, account = 0, revenue = 0, costs = 0, vat = 0, purchase_vat = 0;
  if (!l.read_number(8, 11, number) || !l.read_number(43, 48, account) ||
      !l.read_number(49, 54, revenue) || !l.read_number(55, 60, costs) ||
      !l.read_number(61, 62, vat) || !l.read_number(63, 64, purchase_vat))
    return false;
  GRP.clear();
  GRP.NUMMER = number;
  GRP.NAAM = l.text(12, 41);
  GRP.SOORT = l.text(42, 42);
  GRP.REKENING = account;
  GRP.REKENINGOPBRENGST = revenue;
  GRP.REKENINGKOSTEN = costs;
  GRP.BTWCODE = vat;
  GRP.BTWCODEINKOOP = purchase_vat;
  row.file = Access::GROEP;
  return true;
}

bool fill_country(Line& l, Row& row) {
  std::int64_t eu = 0, statistics = 0;
  if (!l.read_number(40, 40, eu) || !l.read_number(41, 43, statistics)) return false;
  LND.clear();
  LND.CODE = l.text(8, 9);
  LND.NAAM = l.text(10, 39);
  LND.EU = eu;
  LND.CBS = statistics;
  row.file = Access::LAND;
  return true;
}

bool fill_payment_condition(Line& l, Row& row) {
  std::int64_t code = 0, term = 0;
  if (!l.read_number(8, 9, code) || !l.read_number(40, 41, term)) return false;
  BTC.clear();
  BTC.CODE = code;
  BTC.OMSCHRIJVING = l.text(10, 39);
  BTC.TERMIJN = term;
  BTC.BETAALWIJZE = l.text(42, 42);
  BTC.INKOOP = 1;
  BTC.VERKOOP = 1;
  row.file = Access::BETALINGSCONDITIE;
  if (l.text(43, 43) == "S") row.setting = "Betalingsconditie";
  row.value = std::to_string(code);
  return true;
}

bool fill_shipping_method(Line& l, Row& row) {
  std::int64_t number = 0;
  if (!l.read_number(8, 9, number)) return false;
  VZW.clear();
  VZW.NUMMER = number;
  VZW.OMSCHRIJVING = l.text(10, 39);
  row.file = Access::VERZENDWIJZE;
  if (l.text(40, 40) == "S") row.setting = "Verzendwijze";
  row.value = std::to_string(number);
  return true;
}

bool fill_warehouse(Line& l, Row& row) {
  std::int64_t number = 0, regular = 0;
  if (!l.read_number(8, 9, number) || !l.read_number(40, 40, regular)) return false;
  MAG.clear();
  MAG.NUMMER = number;
  MAG.NAAM = l.text(10, 39);
  MAG.REGULIER = regular;
  row.file = Access::MAGAZIJN;
  if (l.text(41, 41) == "S") row.setting = "Standaardmagazijn";
  row.value = std::to_string(number);
  return true;
}

// Languages are no kind of the file's first version: articles and relations ask for them, so
// a new administration gets its own and the common ones with the rest of its base data.
bool fill_language(Line& l, Row& row) {
  TAL.clear();
  TAL.CODE = l.text(8, 9);
  TAL.OMSCHRIJVING = l.text(10, 29);
  row.file = Access::TAAL;
  return true;
}

constexpr std::array<Kind, 10> kinds = {{
    {"RUB", "Rubriek ", 8, 11, true, true, fill_heading},
    {"SCH", "Grootboekrekening ", 8, 13, true, true, fill_account},
    {"DGB", "Dagboek ", 8, 9, true, true, fill_journal},
    {"BTW", "BTW-code ", 8, 9, true, true, fill_vat_code},
    {"GRP", "Groep ", 8, 11, true, true, fill_group},
    {"LND", "Land ", 8, 9, false, false, fill_country},
    {"BTC", "Betalingsconditie ", 8, 9, true, false, fill_payment_condition},
    {"VZW", "Verzendwijze ", 8, 9, true, false, fill_shipping_method},
    {"MAG", "Magazijn ", 8, 9, true, false, fill_warehouse},
    {"TAL", "Taal ", 8, 9, false, false, fill_language},
}};

const Kind* kind_of(const Line& l, std::string_view chart) {
  const std::string code = l.text(5, 7);
  for (const Kind& k : kinds) {
    if (code != k.code) continue;
    if (k.of_chart && l.text(1, 4) != chart) return nullptr;
    return &k;
  }
  return nullptr;
}

// A line without its key would add a row nobody asked for: numbered tables number a blank
// key themselves, and a heading or account 0 means nothing.
bool has_key(Line& l, const Kind& k) {
  if (!l.reaches(k.key_last)) {
    l.refuse("de regel is te kort");
    return false;
  }
  if (!k.numbered) {
    const std::string key = l.text(k.key_first, k.key_last);
    if (rt::rtrim(key).empty()) {
      l.refuse(Line::columns(k.key_first, k.key_last) + " is leeg");
      return false;
    }
    return true;
  }
  std::int64_t key = 0;
  if (!l.read_number(k.key_first, k.key_last, key)) return false;
  if (key == 0) {
    l.refuse("in " + Line::columns(k.key_first, k.key_last) + " staat geen nummer");
    return false;
  }
  return true;
}

// The row, with its setting when it makes one: both or neither.
bool store(const Row& row) {
  if (row.unreadable) return false;
  std::vector<rt::FileManager*> tables{row.file};
  if (!row.setting.empty()) tables.push_back(Access::BASISVAR);
  rt::Transaction tx(tables);
  if (tx.status() != Status::Ok) return false;
  const Status st = row.update ? row.file->try_update() : row.file->try_insert();
  if (st != Status::Ok) return false;
  if (!row.setting.empty() && Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), row.setting, row.value) != 0)
    return false;
  return tx.commit() == Status::Ok;
}

void report_line(const Line& l, const Kind& k) {
  std::string text = std::string(k.label) + l.text(k.key_first, k.key_last) + " kon niet worden aangemaakt";
  if (!l.problem().empty())
    text += "|Regel " + std::to_string(l.number()) + " van " + std::string(defaults_file_name) + ": " +
            l.problem() + ".";
  ovlogic::tell({.title = "Fout",
                 .text = std::move(text),
                 .icon = rt::MessageIcon::Information});
}

// ------------------------------------------------------------------------------------------
// The run

class BaseDataProcess final : public rt::ui::ProcessManager {
public:
  BaseDataProcess(rt::ui::Window& w, rt::View& view, std::string_view chart)
      : ProcessManager(w, "ProcessBasis", view, *Access::EXPORT),
        chart_(chart) {
    set_percent_suffix(" Voltooid");
  }

  Next take_record() override {
    Line line(EXP.DATARECORD.str(), rows_processed());
    const Kind* kind = kind_of(line, chart_);
    if (kind == nullptr) return Next::Default;
    Row row;
    if (!has_key(line, *kind) || !kind->fill(line, row) || !store(row)) report_line(line, *kind);
    return Next::Default;
  }

private:
  std::string chart_;
};

// Plain files need nothing set up: where the program has chosen no store for them, the
// standard one serves.
std::shared_ptr<rt::data::Store> plain_text_store() {
  std::shared_ptr<rt::data::Store> s = rt::data::store(rt::Storage::Ascii);
  if (!s) {
    s = std::make_shared<rt::data::AsciiStore>();
    rt::data::set_store(rt::Storage::Ascii, s);
  }
  return s;
}

// Opening would make an empty file of a missing one and read nothing from it: the missing
// file is reported as the open failure it is.
bool defaults_file_present(const std::string& name) {
  if (plain_text_store()->connection().exists(Access::EXPORT->def(), name)) return true;
  rt::ErrorObject& errors = Access::EXPORT->errors();
  errors.set_file(name);
  errors.set_error(static_cast<int>(Status::FileNotFound), std::string(rt::data::status_text(Status::FileNotFound)));
  errors.set_file_error(0, "Bestand niet gevonden: " + name);
  errors.throw_message(29);
  return false;
}

}  // namespace

std::string_view chart_set(std::string_view kind) {
  if (kind == "E") return "PRE0";
  if (kind == "O") return "PRE1";
  if (kind == "4") return "PRE4";
  if (kind == "6") return "PRE6";
  return {};
}

bool install_defaults_file() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = fs::current_path(ec) / std::string(defaults_file_name);
  if (ec) return false;
  if (fs::exists(target, ec)) return fs::is_regular_file(target, ec);
  // Written aside and then put in place, so that a broken write never leaves half a file
  // that would stay as the administrations' base data.
  fs::path written = target;
  written += ".nieuw";
  {
    const std::string data = shipped_defaults();
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(written, ec);
      return false;
    }
  }
  fs::rename(written, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(written, ignored);
    return false;
  }
  return true;
}

}  // namespace ovadmin

void PROCESSBASIS(std::string_view kind) {
  using namespace ovadmin;
  const std::string_view chart = chart_set(kind);
  if (chart.empty()) return;

  BST::EXPORT = std::string(defaults_file_name);
  if (!defaults_file_present(BST::EXPORT)) return;
  const rt::OpenGuard tables({Access::RUBRIEK, Access::SCHEMA, Access::DAGBOEK, Access::BTWCODE,
                              Access::GROEP, Access::LAND, Access::BETALINGSCONDITIE,
                              Access::VERZENDWIJZE, Access::MAGAZIJN, Access::TAAL});
  if (!tables) return;  // the first that failed has been reported

  rt::View view(*Access::EXPORT);
  rt::ui::Window w(rt::ui::progress_window_spec("Administratie aanmaken", ""));
  BaseDataProcess process(w, view, chart);
  process.set_settings(Ovadmin::settings());
  process.set_status("Administratie vullen met basisgegevens");
  process.set_timer(rt::ui::ProcessManager::default_timer);
  process.run();
}
