// The links window of a heading: its accounts with their balances and the totals the annual
// accounts take, read-only.
#include <memory>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/core/picture.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/open_view.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window_manager.h"

namespace ovcodes {

namespace {

using rt::Filter;
using rt::ui::ControlId;
using rt::ui::Next;

constexpr const char* amount_picture = "@n-15`2b";
constexpr const char* total_picture = "@n-15`2";

// A picture that does not parse still leaves the amount readable, as its plain decimal text.
std::string shown(const rt::Decimal& value, const char* picture) {
  const auto p = rt::Picture::parse(picture);
  return p ? p->format(value) : value.to_string();
}

// The accounts of the heading, the expired ones while asked: conditions the store answers.
Filter heading_accounts(std::int16_t heading, const std::uint8_t& show_expired) {
  // The condition on expired accounts counts only while show_expired is 0. The lambda keeps a
  // reference, so ticking the box changes the result of the same filter once it is applied again;
  // the byte referred to must outlive the filter.
  Filter expired = Filter::where(SCH.VERVALLEN, Filter::Op::Eq, 0);
  expired.only_if([&show_expired] { return show_expired == 0; });
  return Filter::all({Filter::where(SCH.RUBRIEK, Filter::Op::Eq, std::int64_t{heading}), std::move(expired)});
}

// Shared by the window, its list and the bindings of the controls, which all refer to these fields
// in place. It must therefore be created before them and outlive them.
struct Locals {
  std::int16_t heading = 0;
  std::int16_t year = 0;
  std::uint8_t show_expired = 0;
  // The row's computed values.
  int icon = 0;
  std::string icon_tip;
  std::string kind_text;
  rt::Decimal balance, export_value;
  // The totals, absent when the balances could not be read.
  std::optional<HeadingTotals> totals = HeadingTotals{};
  std::string notice;
};

// Recounts the totals and refreshes the list when the check box for expired accounts changes. The
// browse pointer and the two control ids are filled in by run_heading_links and must be set before
// the window runs.
class LinksWindow final : public rt::ui::WindowManager {
public:
  LinksWindow(rt::ui::Window& w, Locals& l, const AccountBalance& balance_of)
      : WindowManager(w, "BrowseRubriekSchema"), l_(l), balance_of_(balance_of) {}

  rt::ui::BrowseManager* browse = nullptr;
  ControlId list = 0, expired = 0;

  // Every read of the list from the table starts with the totals of what it will show.
  void total() {
    window().set_busy(true);
    window().publish();
    // An empty result blanks both total fields through total_text and puts up the notice; a later
    // successful pass clears the notice again.
    l_.totals = heading_totals(l_.heading, l_.show_expired != 0, l_.year, balance_of_);
    l_.notice = l_.totals ? std::string() : "De saldi konden niet worden gelezen; de totalen zijn leeg.";
    window().set_busy(false);
  }

  Next take_accepted(const rt::ui::Event& e) override {
    if (e.control == expired) {
      // The icon column only says something while expired accounts are listed, so it gets width 14
      // then and 0 otherwise. It is addressed as the front column and must stay first.
      window().change(list).list.columns.front().width = l_.show_expired != 0 ? 14 : 0;
      // The totals are counted under the new setting before the filter is applied, so that they
      // cover the same accounts as the rows.
      total();
      browse->apply_filter();
      window().display();
      window().select(list);
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

private:
  Locals& l_;
  const AccountBalance& balance_of_;
};

class LinksBrowse final : public rt::ui::BrowseManager {
public:
  LinksBrowse(LinksWindow& m, rt::View& view, Locals& l, const AccountBalance& balance_of)
      : BrowseManager(m, view, *Access::SCHEMA, m.window().id_of("?Browse"), rt::ui::Request::View),
        l_(l),
        balance_of_(balance_of) {}

  // The computed fields exist once for the whole list, not per row. They are set from the account
  // in the SCH buffer before the base method builds the row from the bound values; the other way
  // round a row would show the amounts of the account before it.
  void set_queue_record(rt::ui::ListRow& row) override {
    l_.kind_text = account_kind_text(SCH.SOORT.str());
    const bool gone = SCH.VERVALLEN.value() != 0;
    l_.icon = gone ? 1 : 0;
    l_.icon_tip = gone ? "Vervallen" : "";
    // A balance that cannot be read becomes 0 in its row, while heading_totals gives no totals at
    // all for the same failure.
    const HeadingLine line = heading_line(SCH.SOORT.str(), balance_of_(l_.year, SCH.NUMMER.value()).value_or(rt::Decimal(0)));
    l_.balance = line.balance;
    l_.export_value = line.export_value;
    BrowseManager::set_queue_record(row);
  }

private:
  Locals& l_;
  const AccountBalance& balance_of_;
};

rt::ui::WindowSpec links_spec(Locals& l) {
  using namespace rt::ui;
  // Reads l.totals at each display, so a recount needs no further copying to the fields. Absent
  // totals give an empty text, which keeps them apart from a real total of zero.
  const auto total_text = [&l](bool export_total) {
    return bind(
        [&l, export_total] {
          if (!l.totals) return std::string();
          return shown(export_total ? l.totals->export_value : l.totals->balance, total_picture);
        },
        nullptr);
  };
  std::vector<ColumnSpec> columns;
  // Starts at width 0 because show_expired starts at 0. This column counts in the column numbers
  // used for sorting: 1 is the icon, 2 the number, 3 the name, 4 the kind.
  columns.push_back(icon_column(bind(l.icon), bind(l.icon_tip), 0));
  columns.push_back(column("Nr.", SCH.NUMMER, 30, Ovlogic::SETSCHEMANUMMERSTRING()).colours(true));
  columns.push_back(column("Naam", SCH.NAAM, 140, "@s30").colours(true));
  columns.push_back(column("Soort", bind(l.kind_text), 40, "@s7").colours(true));
  columns.push_back(column("Saldo", bind(l.balance), 60, amount_picture).align(Align::Right).colours(true));
  columns.push_back(column("Export", bind(l.export_value), 60, amount_picture).align(Align::Right).colours(true));
  ControlSpec browse = list("?Browse", std::move(columns));
  browse.icons({"Icons\\cross.ico"});

  ControlSpec balance_total = entry("?Saldo", total_text(false), "");
  balance_total.width(16);
  ControlSpec export_total = entry("?Export", total_text(true), "");
  export_total.width(16);

  WindowSpec spec{.caption = "Koppelingen grootboekrubriek", .resizable = true};
  spec.controls.push_back(row({prompt("Rubriek:"), string("?RUB:NUMMER", bind(RUB.NUMMER), "@n04"),
                               string("?RUB:NAAM", bind(RUB.NAAM))}));
  spec.controls.push_back(std::move(browse));
  spec.controls.push_back(row({prompt("Saldo:"), std::move(balance_total), prompt("Export:"), std::move(export_total)}));
  spec.controls.push_back(check("?ToonVervallen", "Toon vervallen grootboekrekeningen", bind(l.show_expired)));
  spec.controls.push_back(string("?Melding", bind(l.notice)));
  spec.controls.push_back(button("?Sluiten", "Sluiten").tip("Venster sluiten").hidden());
  return spec;
}

}  // namespace

AccountBalance ledger_balances() {
  return [](std::int16_t year, std::int32_t account) { return ovlogic::ledger_balance(year, account, 0, 12); };
}

HeadingLine heading_line(std::string_view kind, const rt::Decimal& balance) {
  // Only the export value changes sign: a "W" account with balance -1250 exports 1250, a "V"
  // account with balance 300 exports 300.
  return {balance, kind == "W" ? -balance : balance};
}

// Walks the heading's accounts in pages of 512 and adds up each account's heading_line, the same
// calculation the rows use. A heading without accounts gives totals of zero, not nullopt.
std::optional<HeadingTotals> heading_totals(std::int16_t heading, bool with_expired, std::int16_t year,
                                            const AccountBalance& balance_of) {
  rt::FileManager& file = *Access::SCHEMA;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  // The journal stays open for the pass, not opened again for each account's balance.
  std::optional<rt::OpenGuard> journal;
  if (Access::GROOTBOEKJOURNAAL != nullptr) journal.emplace(*Access::GROOTBOEKJOURNAAL, rt::OpenGuard::Options{.report = false});
  // Declared before the view because the filter refers to it for as long as the view reads.
  const std::uint8_t show_expired = with_expired ? 1 : 0;
  rt::View view(file);
  view.order(&SCH.RubriekKey);
  view.filter(heading_accounts(heading, show_expired));
  HeadingTotals totals;
  constexpr int page = 512;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& account = static_cast<const SCHEMA&>(view.row(i));
      const std::optional<rt::Decimal> balance = balance_of(year, account.NUMMER.value());
      // One missing balance gives up the whole result, since a partial sum would look like a
      // complete one.
      if (!balance) return std::nullopt;
      const HeadingLine line = heading_line(account.SOORT.str(), *balance);
      totals.balance += line.balance;
      totals.export_value += line.export_value;
    }
    // A page that is not full is the last. With 1100 accounts the pages hold 512, 512 and 76; with
    // exactly 1024 the third read finds nothing and the end is recognised by its status below.
    if (view.size() < page) return totals;
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of records is the normal end; any other status means the table could not be read
  // through.
  if (st == rt::data::Status::NoRecord || st == rt::data::Status::RecordNotAvailable) return totals;
  return std::nullopt;
}

// The order of the locals matters: the window, its manager and the list refer to l and to each
// other, so l comes first and is destroyed last. The balance function is taken by reference and
// must live until the window has closed.
void run_heading_links(std::int16_t heading, const AccountBalance& balance_of) {
  ovlogic::run_window({Relate::SCHEMA}, Ovcodes::settings(), [heading, &balance_of](const rt::ui::Call& call) {
    Locals l;
    l.heading = heading;
    // Read once, so the totals and all rows use the same fiscal year even if the session's year
    // changes while the window is open.
    l.year = GLO::BOEKJAAR.load();
    rt::ui::Window w(links_spec(l));
    LinksWindow m(w, l, balance_of);
    m.list = w.id_of("?Browse");
    m.expired = w.id_of("?ToonVervallen");
    m.set_close_control(w.id_of("?Sluiten"), rt::ui::Response::Completed);
    w.set_read_only(w.id_of("?Saldo"));
    w.set_read_only(w.id_of("?Export"));

    rt::View view(*Access::SCHEMA);
    LinksBrowse b(m, view, l, balance_of);
    m.browse = &b;
    const rt::OpenView open_view(view);
    b.add_sort_order(SCH.RubriekKey);
    // Passes l.show_expired itself, not a copy, which is what lets the check box work through
    // apply_filter alone.
    b.set_filter(heading_accounts(heading, l.show_expired));
    b.add_sortable_column(3, SCH.NAAM, true);
    b.add_sortable_column(4, SCH.SOORT, true);
    if (call.settings != nullptr)
      b.set_sort_store(call.settings, call.settings->name() + "\\BrowseRubriekSchema");
    else
      b.set_sort_store(nullptr, {});
    rt::ui::Resizer resizer(m);
    resizer.set_strategy(m.list, rt::ui::Grow::Both);

    // The first totals are counted here; after this only the check box causes a recount.
    m.total();
    return rt::ui::completed_or_cancelled(m.run());
  });
}

void browse_heading_links(std::string_view heading) {
  int n = 0;
  for (char c : heading) {
    // The bound is tested before multiplying, so n cannot overflow on a long text. Any character
    // that is not a digit, a space or sign included, makes the whole number 0.
    if (c < '0' || c > '9' || n > 3276) {
      n = 0;
      break;
    }
    n = n * 10 + (c - '0');
  }
  // Catches what the loop lets through: "32767" passes, while "32768" also gets past the loop and
  // becomes 0 here, as it does not fit the 16-bit heading number. An empty text gives 0 too.
  BrowseRubriekSchema(static_cast<std::int16_t>(n > 32767 ? 0 : n));
}

}  // namespace ovcodes

void BrowseRubriekSchema(std::int16_t heading) { ovcodes::run_heading_links(heading, ovcodes::ledger_balances()); }
