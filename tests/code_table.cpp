/*
 * Puts a counting layer between the table code and the embedded store, and runs a browse and a
 * form over it on the driver's threads. Reads and writes of rows pass through the wrapper of a
 * connection and then of a table, and the counts gather in the one CountingStore that the wrappers
 * refer to. The browse hands its own Tables to the form, so both work on the same record buffer.
 * The fixture installs the store before the driver exists and ends the driver first, since running
 * procedures use the store and the settings.
 */
#include "tests/code_table.h"

#include <functional>

#include "tests/temp_folder.h"

namespace rt::ui::fixture {

// ------------------------------------------------------------------------------------------
// Counting store

class CountingStore::Table final : public data::TableStore {
public:
  Table(std::unique_ptr<data::TableStore> inner, Counts& counts)
      : inner_(std::move(inner)), counts_(counts) {}
  const TableDef& def() const override { return inner_->def(); }
  const std::string& file_name() const override { return inner_->file_name(); }
  data::Status insert(const Record& r, data::RowId& id) override { return inner_->insert(r, id); }
  data::Status update(data::RowId id, const Record& r, const Record* before) override {
    // A null `before` is a write without comparison and is not counted. The count goes up before
    // the inner call, so a write that the store then turns down counts too.
    if (before) ++counts_.compared_writes;
    return inner_->update(id, r, before);
  }
  data::Status erase(data::RowId id, const Record* before) override {
    if (before) ++counts_.compared_writes;
    return inner_->erase(id, before);
  }
  data::Status get(data::RowId id, Record& out) override {
    ++counts_.rows_reread;
    return inner_->get(id, out);
  }
  data::Status read(const data::ReadSpec& spec, data::Page& page) override {
    data::Status st = inner_->read(spec, page);
    // Added after the read, because page.count is its result: a page that comes back with 20 rows
    // adds 20, an empty one 0.
    counts_.rows_read += page.count;
    return st;
  }
  data::Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) override {
    return inner_->next_number(key, values, next);
  }
  data::Status count(std::int64_t& n) override { return inner_->count(n); }
  data::Status hold(data::RowId id) override { return inner_->hold(id); }
  void release(data::RowId id) override { inner_->release(id); }
  data::Status empty() override { return inner_->empty(); }
  const KeyDef* duplicate_key() const override { return inner_->duplicate_key(); }

private:
  std::unique_ptr<data::TableStore> inner_;
  // Belongs to the CountingStore, so this wrapper must not be used after that store is gone.
  Counts& counts_;
};

class CountingStore::Connection final : public data::Connection {
public:
  Connection(data::Connection& inner, Counts& counts) : inner_(inner), counts_(counts) {}
  data::Status open(const TableDef& def, const std::string& file_name, bool create,
                    std::unique_ptr<data::TableStore>& out) override {
    std::unique_ptr<data::TableStore> table;
    data::Status st = inner_.open(def, file_name, create, table);
    if (table) out = std::make_unique<Table>(std::move(table), counts_);
    return st;
  }
  bool exists(const TableDef& def, const std::string& file_name) override { return inner_.exists(def, file_name); }
  data::Status remove(const TableDef& def, const std::string& file_name) override {
    return inner_.remove(def, file_name);
  }
  data::Status begin(std::chrono::milliseconds wait) override { return inner_.begin(wait); }
  data::Status commit() override { return inner_.commit(); }
  data::Status rollback() override { return inner_.rollback(); }
  bool in_transaction() const override { return inner_.in_transaction(); }
  std::string last_error() const override { return inner_.last_error(); }

private:
  data::Connection& inner_;
  Counts& counts_;
};

CountingStore::CountingStore(std::shared_ptr<data::Store> inner) : inner_(std::move(inner)) {}
// Defined here and not in the header, because destroying the map's unique_ptrs needs the complete
// Connection class.
CountingStore::~CountingStore() = default;

// Makes one wrapper for each inner connection, at the first call. The mutex guards the map against
// procedures on other threads; the returned reference stays valid when the map grows, since the
// map holds pointers and no entry is taken out.
data::Connection& CountingStore::connection() {
  data::Connection& inner = inner_->connection();
  std::lock_guard lock(mutex_);
  std::unique_ptr<Connection>& c = connections_[&inner];
  // A thread's connection may take the address of one whose thread has ended; the wrapper
  // holds nothing of its own, so it serves the new one as well.
  if (!c) c = std::make_unique<Connection>(inner, counts_);
  return *c;
}

// ------------------------------------------------------------------------------------------
// The procedures

namespace {

struct BrowseWindow : WindowManager {
  using WindowManager::WindowManager;
  ControlId print = 0;
  int prints = 0;
  Next take_accepted(const Event& e) override {
    if (print != 0 && e.control == print) {
      ++prints;  // where the print options window would be called
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }
};

// The expired flag shows as the first column's icon, with its tooltip.
struct CodeBrowse : BrowseManager {
  using BrowseManager::BrowseManager;
  // The inherited constructors cannot set these three pointers, so BrowseCode fills them in before
  // the window runs; set_queue_record reads and writes through them.
  CODETABEL* tst = nullptr;
  int* icon = nullptr;
  std::string* tip = nullptr;
  void set_queue_record(ListRow& row) override {
    *icon = tst->VERVALLEN != 0 ? 1 : 0;
    *tip = tst->VERVALLEN != 0 ? "Vervallen" : "";
    BrowseManager::set_queue_record(row);
  }
};

}  // namespace

BrowseOutcome BrowseCode(Tables& t, Request request, SettingsStore* store, bool insert_refused) {
  std::string locator_code, locator_naam;
  std::uint8_t show_expired = 0;
  int icon = 0;
  std::string tip;

  WindowSpec spec{.caption = request == Request::Select ? "Selecteer een code" : "Codes", .resizable = true};
  spec.controls = {
      list("?Browse",
           {icon_column(bind(icon), bind(tip), 0), column("Code", t.TST.CODE, 28).colours(),
            column("Naam", t.TST.NAAM, 164).colours(), column("Getal", t.TST.GETAL, 24)})
          .icons({"Icons\\cross.ico"}),
      row({button("?Toevoegen", "Toevoegen").icon("Icons\\page_white_add.ico").tip("Een nieuwe code toevoegen"),
           button("?Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").disabled(),
           button("?Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").disabled(),
           button("?Raadplegen", "Raadplegen").icon("Icons\\page_white_magnify.ico"),
           button("?Selecteren", "Selecteren").icon("Icons\\page_white_get.ico").hidden(),
           button("?Afdrukken", "Afdrukken").icon("Icons\\print.ico").key(plain(KeyCode::F5)).hidden()}),
      sheet("?CurrentTab",
            {tab("Algemeen", {row({prompt("Ga naar:"), entry("?LocatorCode", bind(locator_code), "@s20").immediate()})}),
             tab("Naam", {row({prompt("Ga naar:"), entry("?LocatorNaam", bind(locator_naam), "@s20").immediate()})})}),
      check("?ToonVervallen", "Toon vervallen codes", bind(show_expired)),
      button("?Sluiten", "Sluiten").tip("Venster sluiten").hidden(),
  };
  Window w(std::move(spec));
  BrowseWindow m(w, "BrowseCode");
  m.set_settings(store);
  m.set_close_control(w.id_of("?Sluiten"),
                      request == Request::Select ? Response::Cancelled : Response::Completed);

  t.relate.open();
  View view(t.access);
  // Judged by the record in the buffer and the present value of the check box: a row with
  // VERVALLEN 1 passes only while show_expired is not 0. That is why ?ToonVervallen is a reset
  // control below.
  view.filter([&] { return show_expired != 0 || t.TST.VERVALLEN == 0; });
  CodeBrowse b(m, view, t.access, w.id_of("?Browse"), request);
  b.tst = &t.TST;
  b.icon = &icon;
  b.tip = &tip;
  const ControlId select = w.id_of("?Selecteren");
  b.set_select_control(select);
  if (request == Request::Select) w.unhide(select);
  // Maintenance (None) gives the browse all three update buttons, a lookup gives it Toevoegen
  // alone, and View none. With insert_refused the lookup has none either, and Toevoegen, which the
  // specification starts enabled, is disabled here.
  if (request != Request::View) {
    if (!(request == Request::Select && insert_refused)) b.set_insert_control(w.id_of("?Toevoegen"));
    else w.disable(w.id_of("?Toevoegen"));
    if (request != Request::Select) {
      b.set_change_control(w.id_of("?Wijzigen"));
      b.set_delete_control(w.id_of("?Verwijderen"));
    }
  }
  b.set_view_control(w.id_of("?Raadplegen"));
  // The form gets the browse's own Tables by reference, so it works on the buffer the list uses; t
  // outlives m.run(), within which the form is called.
  b.set_update_procedure([&t, store](Request r) { return UpdateCode(t, r, store); });
  // In the order of the specification: tabs[0] is Algemeen with the code order, tabs[1] is Naam
  // with the name order. Moving a tab in the sheet means changing the index here.
  const auto tabs = w.children(w.id_of("?CurrentTab"));
  b.add_sort_order(t.TST.CodeKey, tabs[0], w.id_of("?LocatorCode"));
  b.add_sort_order(t.TST.NaamKey, tabs[1], w.id_of("?LocatorNaam"));
  // Columns count from one here, the icon column included: 1 icon, 2 Code, 3 Naam, 4 Getal.
  b.add_sortable_column(4, t.TST.GETAL, false);  // no key holds it
  b.add_reset_control(w.id_of("?ToonVervallen"));
  if (request == Request::Select) {
    w.set_icon("Icons\\magnifier.ico");
  } else {
    m.print = w.id_of("?Afdrukken");
    w.unhide(m.print);
    b.set_print_control(m.print);
    b.add_menu_item("Afdrukken", m.print);
  }

  BrowseOutcome out;
  out.response = m.run();
  out.prints = m.prints;
  // Read from the record buffer before the tables are closed, so closing them cannot affect what
  // the test gets.
  out.code = t.TST.CODE.str();
  t.relate.close();
  return out;
}

// Called by the browse while that still has the tables open; it opens and closes them once more
// for itself, so the two calls must stay paired.
Response UpdateCode(Tables& t, Request request, SettingsStore* store) {
  WindowSpec spec{.caption = "Code"};
  spec.controls = {
      sheet("?Sheet",
            {tab("Algemeen",
                 {row({prompt("Code:"), entry(t.TST.CODE).tip("Geef hier de unieke code op")}),
                  row({prompt("Naam:"), entry(t.TST.NAAM).tip("Voer hier de naam in")}),
                  row({prompt("Getal:"), spin(t.TST.GETAL, "@n4b", 0, 999)}),
                  check("Vervallen", t.TST.VERVALLEN)})}),
      row({button("?OK", "OK").tip("Gegevens opslaan en venster sluiten").default_button(),
           button("?Annuleren", "Annuleren").tip("Bewerking annuleren")}),
  };
  Window w(std::move(spec));
  FormManager f(w, "UpdateCode", t.access, t.relate, request);
  f.set_settings(store);
  f.set_captions({"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"});
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  // A control made without a name of its own is found under the table's prefix and the field's
  // label: TST and CODE give ?TST:CODE.
  for (const char* name : {"?TST:CODE", "?TST:NAAM", "?TST:GETAL"}) f.add_history_field(w.id_of(name));
  t.relate.open();
  Response r = f.run();
  t.relate.close();
  return r;
}

// ------------------------------------------------------------------------------------------
// Fixture

void CodeTableTest::SetUp() {
  // SetUp runs for every test, but the dictionary is one for the whole process, so the definition
  // is added just once.
  static std::once_flag once;
  std::call_once(once, [] { Dictionary::instance().add(CODETABEL::definition()); });
  folder_ = ovtest::make_temp_folder("ovrim-ui");
  store_ = std::make_shared<CountingStore>(std::make_shared<data::SqliteStore>(folder_));
  data::set_store(Storage::Server, store_);
  settings_ = std::make_unique<SettingsStore>("Ovrim27", folder_);
  driver_ = std::make_unique<testing::Driver>();
}

void CodeTableTest::TearDown() {
  driver_.reset();  // closes what is still open and waits for the procedures' threads
  data::set_store(Storage::Server, nullptr);
  store_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void CodeTableTest::seed(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows) {
  Tables t;
  // ASSERT_EQ returns from seed alone; the test that called it goes on, though marked as failed.
  ASSERT_EQ(t.access.open(), Severity::Benign);
  for (const auto& [code, naam, getal, vervallen] : rows) {
    t.TST.clear();
    t.TST.CODE = code;
    t.TST.NAAM = naam;
    t.TST.GETAL = getal;
    t.TST.VERVALLEN = vervallen;
    ASSERT_EQ(t.access.insert(), Severity::Benign) << code;
  }
  t.access.close();
}

std::vector<std::string> CodeTableTest::stored() {
  Tables t;
  std::vector<std::string> out;
  if (t.access.open() != Severity::Benign) return out;
  // Reads from the start in CodeKey order, which ignores case, until try_next answers anything but
  // Ok. A row seeded as A1, Appel, 5, 0 comes out as A1|Appel|5|0.
  t.access.set(&t.TST.CodeKey);
  while (t.access.try_next() == data::Status::Ok)
    out.push_back(t.TST.CODE.str() + "|" + t.TST.NAAM.str() + "|" + std::to_string(t.TST.GETAL) + "|" +
                  std::to_string(t.TST.VERVALLEN));
  t.access.close();
  return out;
}

testing::Run<BrowseOutcome> CodeTableTest::browse(Request request, bool insert_refused) {
  // The lambda runs on another thread, so it makes Tables of its own and copies the arguments and
  // this pointer; the settings object stays the fixture's.
  SettingsStore* settings = settings_.get();
  return driver_->start("BrowseCode", [request, insert_refused, settings] {
    Tables t;
    return BrowseCode(t, request, settings, insert_refused);
  });
}

}  // namespace rt::ui::fixture
