/*
 * Books received purchase orders onto a ledger entry and offers the windows in which the user
 * picks them. ProcessOntvangenFactuur takes one order: read_order settles accounts, currency and
 * rate, collect sums the received lines into groups per account and VAT code, and lines_of turns
 * those groups into entry lines that are added in one call. The two list declarations show orders
 * still to be booked, one over TEONTVANGENFACTUREN and one over INKOOPORDER, and both keep a
 * multiple choice as order IDs in GLO::TAGQUEUE. The functions work on the global record buffers
 * (DBJ, IKO, TOF, REG, REL), so the entry header must be in DBJ before an order is booked.
 */
#include "ovledger/ledger/received_invoices.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/purchase_links.h"
#include "ovledger/ovledger.h"
#include "ovlogic/address_label.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"

namespace ovledger {

namespace received_detail {

using rt::Decimal;
using rt::data::Status;

// Stripped because read_order compares it with the order's stripped currency code; padding on one
// side would make an own-currency order look foreign.
std::string own_currency() { return rt::stripped(GLO::ADMINVALUTA.get()); }

// An account setting of the administration; 0 when absent.
std::int32_t account_setting(const char* key) {
  const std::string value = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key));
  const std::optional<Decimal> d = Decimal::parse(value);
  // Text that does not parse as a number gives 0 as well, and decimals are cut off. Callers
  // therefore treat 0 as "no account set" and need no separate check for a missing setting.
  return d ? static_cast<std::int32_t>(d->truncate(0).to_int()) : 0;
}

std::string missing_setting(const char* key) {
  return std::string("U heeft geen rekening opgegeven in de instelling \"") + key + "\".";
}

// One account and VAT code of the order's lines: their sum and the part of it that is an
// exchange difference, in the entry's currency.
struct Group {
  Decimal amount, exchange;
};
using Groups = std::map<std::pair<std::int32_t, std::uint8_t>, Group>;

// What the run needs of the order and the entry.
struct Booking {
  // Both are filled before the lines are read: the order by the caller, the supplier by
  // read_order. The supplier ends up as the relation of the added lines and, if the header has
  // none yet, of the header.
  std::int32_t order = 0, supplier = 0;
  std::string description;
  bool foreign = false;
  std::string currency;
  Decimal rate{1};        // the entry's, after the order's currency
  Decimal rate_gap{0};    // the currency's rate now less the order's rate at the receipt
  bool posted = false;    // the receipt posted the goods on the account of invoices to receive
  // 0 in either means that no account is known. read_order refuses a missing to_receive at once
  // when the receipt posted; a missing price_differences is refused in take_line, and then only if
  // a line really has a difference.
  std::int32_t to_receive = 0, price_differences = 0;
  std::string refusal;    // the first reason the order cannot be booked
  // Being a map, it keeps the groups ordered by account and then by VAT code, whatever the order
  // of the order's lines. The entry lines are made in that sequence.
  Groups groups;
};

// The first amount for a pair of account and VAT code creates its group at zero. Amounts that
// cancel leave a group of zero behind, which lines_of passes over.
void add(Booking& b, std::int32_t account, std::uint8_t vat, const Decimal& amount) {
  b.groups[{account, vat}].amount += amount;
}

// One received order line into its group: a stock article at its warehouse value on its
// group's account and the rest on price differences, another article in full on its group's
// cost account; a receipt that posted takes every line on the account of invoices to receive.
void take_line(Booking& b) {
  // A line without an article code has no group to take an account from, so it adds nothing to the
  // entry, not even its amount.
  if (rt::stripped(REG.ARTIKEL.str()).empty()) return;
  struct Article {
    bool stock = false;
    Decimal price, unit;
    std::int16_t group = 0;
  } art;
  ovlogic::read_row(
      Access::ARTIKEL, ART, &ARTIKEL::CodeKey, [](ARTIKEL& r) { r.CODE = REG.ARTIKEL.str(); },
      [&](const ARTIKEL& r) {
        art = {r.VOORRAAD.value() != 0, r.MAGAZIJNPRIJS.value(), r.EENHEIDPRIJS.value(),
               static_cast<std::int16_t>(r.GROEP.value())};
      });
  // Two accounts come from the article's group: REKENING for a stock article and REKENINGKOSTEN
  // for another. This read has to follow the article's, which supplies the group number.
  std::int32_t group_account = 0, cost_account = 0;
  ovlogic::read_row(
      Access::GROEP, GRP, &GROEP::NummerKey, [&](GROEP& r) { r.NUMMER = art.group; },
      [&](const GROEP& r) {
        group_account = static_cast<std::int32_t>(r.REKENING.value());
        cost_account = static_cast<std::int32_t>(r.REKENINGKOSTEN.value());
      });
  // BEDRAG is the line's amount in the order's currency and stays the total to be booked. Whatever
  // split is made below, amount plus difference equals it again.
  const Decimal line_amount = REG.BEDRAG.value();
  const auto vat = static_cast<std::uint8_t>(REG.BTWCODE.value());
  Decimal amount = line_amount, difference(0);
  std::int32_t account = cost_account;
  if (art.stock) {
    // The warehouse value counts what was delivered, not what was ordered. An article without a
    // price unit is taken as priced per 1, so that the calculation never gets a unit of zero.
    amount = ovlogic::line_amount(
        {.price = art.price, .quantity = REG.GELEVERD.value(), .price_unit = art.unit.is_zero() ? Decimal(1) : art.unit},
        ovlogic::cent());
    // The warehouse price is in the administration's own currency while the groups are in the
    // entry's, so it is divided by the rate. A value of 110.00 at rate 1.10 becomes 100.00; with a
    // line amount of 120.00 the difference is then 20.00.
    if (b.rate != Decimal(1)) amount = (amount / b.rate).round(2);
    account = group_account;
    difference = line_amount - amount;
  }
  // With a posted receipt the amount and the difference both go to the account of invoices to
  // receive, in the same group. In the example of 100.00 and 20.00 that account gets the full
  // 120.00, and the price difference is not booked a second time.
  if (b.posted) account = b.to_receive;
  add(b, account, vat, amount);
  if (!difference.is_zero()) {
    // The first refusal is kept and the run simply goes on. ProcessOntvangenFactuur looks at it
    // after the last line, before lines_of is called, so the group that is still added here under
    // account 0 does not reach the entry.
    if (!b.posted && b.price_differences == 0 && b.refusal.empty())
      b.refusal = missing_setting("RekeningPrijsverschillen");
    add(b, b.posted ? b.to_receive : b.price_differences, vat, difference);
  }
}

// The order, its received invoice's row and the entry's currency; false with the refusal set.
bool read_order(Booking& b) {
  struct Order {
    bool found = false;
    std::string currency;
    Decimal rate, posted;
    std::int32_t supplier = 0;
  } o;
  ovlogic::read_row(
      Access::INKOOPORDER, IKO, &INKOOPORDER::IDkey, [&](INKOOPORDER& r) { r.ID = b.order; },
      [&](const INKOOPORDER& r) {
        o = {true, rt::stripped(r.VALUTA.str()), r.KOERS.value(), r.GEBOEKT.value(), static_cast<std::int32_t>(r.RELATIE.value())};
      });
  // Without the order there is no supplier, currency or rate to go by, so the refusal comes before
  // any of the fields of the booking are set.
  if (!o.found) {
    b.refusal = "Inkooporder " + std::to_string(b.order) + " bestaat niet meer.";
    return false;
  }
  bool has_row = false;
  std::int32_t row_account = 0;
  ovlogic::read_row(
      Access::TEONTVANGENFACTUREN, TOF, &TEONTVANGENFACTUREN::InkoopKey,
      [&](TEONTVANGENFACTUREN& r) { r.INKOOPORDER = b.order; },
      [&](const TEONTVANGENFACTUREN& r) {
        has_row = true;
        row_account = static_cast<std::int32_t>(r.REKENING.value());
      });
  b.supplier = o.supplier;
  // Either value shows that the receipt posted. A receipt worth nothing still left its rate, which
  // is why the amount alone does not decide.
  b.posted = !o.posted.is_zero() || !o.rate.is_zero();
  // The account kept in the received invoice's row goes before the setting, so the booking uses
  // the account recorded with that receipt even if the setting has changed since. The setting
  // serves orders without such a row.
  b.to_receive = has_row ? row_account : account_setting("RekeningTeOntvangenFacturen");
  // An order whose receipt posted nothing may go on without this account, because take_line uses
  // it only when `posted` is set.
  if (b.posted && b.to_receive == 0) {
    b.refusal = missing_setting("RekeningTeOntvangenFacturen");
    return false;
  }
  b.price_differences = account_setting("RekeningPrijsverschillen");
  // An order without a currency code counts as one in the administration's own currency, so it
  // keeps rate 1 and a rate gap of 0.
  b.currency = o.currency.empty() ? own_currency() : o.currency;
  b.foreign = b.currency != own_currency();
  if (b.foreign) {
    // Starts at 0 so that a currency without a row is refused just like one with a rate of zero or
    // less. take_line and lines_of divide by this rate, so nothing below may run with zero.
    Decimal now(0);
    ovlogic::read_row(
        Access::VALUTA, VAL, &VALUTA::CodeKey, [&](VALUTA& r) { r.CODE = b.currency; },
        [&](const VALUTA& r) { now = r.KOERS.value(); });
    if (now.sign() <= 0) {
      b.refusal = "Geef een koers op voor de valuta " + b.currency + "; een koers van 0 kan niet.";
      return false;
    }
    b.rate = now;
    // Only a receipt that posted has a rate of its own to differ from.
    if (!o.rate.is_zero() && now != o.rate) b.rate_gap = now - o.rate;
  }
  return true;
}

// The process over the order's lines that came into the warehouse.
class ReceivedRun : public rt::ui::ProcessManager {
public:
  // Keeps a reference to the booking, which must outlive the run. The results are read from that
  // booking once run() has returned.
  ReceivedRun(rt::ui::Window& w, rt::View& view, Booking& b)
      : ProcessManager(w, "ProcessOntvangenFactuur", view, *Access::REGEL), b_(b) {}
  rt::ui::Next take_record() override {
    take_line(b_);
    return rt::ui::Next::Default;
  }
  std::string caption_prefix() override { return {}; }

private:
  Booking& b_;
};

// Reads the order's lines in the progress window; false when the user cancelled.
bool collect(Booking& b) {
  // A table that does not open also gives false, which the caller handles as a cancellation,
  // without a message of its own.
  const rt::OpenGuard lines(*Access::REGEL);
  if (!lines) return false;
  rt::View view(*Access::REGEL);
  view.order(&REG.InkoopKey);
  // The buffer is cleared before the order number is set, so no values of an earlier record remain
  // in the key. The range then holds the view to the first key field, the order, and the filter
  // drops lines without a warehouse date.
  REG.clear();
  REG.INKOOPID = b.order;
  view.range(1);
  view.filter(0, "MAGAZIJNDATUM", rt::data::Condition::Op::Ne, std::int64_t{0});
  rt::ui::Window w(rt::ui::progress_window_spec("Journaalpost aanmaken", "Annuleren"));
  ReceivedRun run(w, view, b);
  run.set_progress_key(REG.InkoopKey);
  run.set_status("Journaalpost aanmaken");
  run.set_percent_suffix(" Voltooid");
  run.run();
  // A failed run counts as a cancelled one: the groups may then hold part of the lines, and
  // booking them would give an incomplete entry.
  return run.outcome() != rt::ui::ProcessManager::Outcome::Cancelled &&
         run.outcome() != rt::ui::ProcessManager::Outcome::Failed;
}

struct Vat {
  bool valid = false;
  Decimal percentage;
  ovlogic::VatOfLine line;
};

// Looks up a code as a VAT code for purchases. A code without a row, of another kind than "I", or
// equal to 0 comes back with `valid` false, on which lines_of books the amount without VAT instead
// of refusing the order.
Vat purchase_vat(std::uint8_t code) {
  Vat v;
  ovlogic::read_row(
      Access::BTWCODE, BTW, &BTWCODE::CodeKey, [&](BTWCODE& r) { r.CODE = code; },
      [&](const BTWCODE& r) {
        v.valid = rt::stripped(r.SOORT.str()) == "I";
        v.percentage = r.PERCENTAGE.value();
        v.line = {.code = code, .fictitious = r.FICTIEF.value() != 0,
                  .account = static_cast<std::int32_t>(r.REKENING.value()),
                  .fictitious_payable = static_cast<std::int32_t>(r.FICTIEFREKENINGAFDRACHT.value()),
                  .fictitious_receivable = static_cast<std::int32_t>(r.FICTIEFREKENINGVORDERING.value())};
      });
  // Code 0 stands for no VAT code, so it stays invalid even if a row with that number exists.
  if (code == 0) v.valid = false;
  return v;
}

// The entry's lines of the groups: per group its main line with VAT sub-lines, and where the
// rate moved since the receipt an exchange-difference line with its own.
ovlogic::Outcome<ovlogic::EntryAddition> lines_of(const Booking& b, std::uint8_t period) {
  using Result = ovlogic::Outcome<ovlogic::EntryAddition>;
  // The relation and the received order are not known to be needed here; ProcessOntvangenFactuur
  // fills them in on its copy before the lines are added.
  ovlogic::EntryAddition out{.currency = b.currency, .rate = b.rate, .received_order = 0};
  const bool by_vat_amount = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "FictieveBTW")) == "B";
  const std::string description = b.description.substr(0, 30);
  // -1 means not looked up yet, while 0 means looked up and missing. The setting is read at most
  // once, and an order without an exchange difference can be booked without that account being
  // set.
  std::int32_t exchange_account = -1;
  int position = 0;
  for (const auto& [key, g] : b.groups) {
    // Counted before groups of zero are passed over, so the number in the VAT message is the
    // group's place in account and VAT code order, skipped groups included.
    ++position;
    if (g.amount.is_zero()) continue;
    const auto [account, code] = key;
    Decimal exchange(0);
    // Splits off what the rate's move since the receipt is worth, in foreign currency. With
    // 110.00, a receipt rate of 1.00 and a rate now of 1.10 the gap is 0.10 and the exchange part
    // 110 x 0.10 / 1.10 = 10.00.
    if (!b.rate_gap.is_zero()) exchange = (g.amount * b.rate_gap / b.rate).round(2);
    ovlogic::LedgerLine main{.account = account, .description = description};
    if (b.foreign) {
      // The rest, 100.00 in that example, is worth 110.00 at today's rate, just what 110.00 was
      // worth at the receipt's rate of 1.00. The main line so meets the amount the receipt posted,
      // and the change in value stays on the exchange line.
      main.foreign = g.amount - exchange;
      main.amount = ovlogic::converted(main.foreign, b.rate);
    } else {
      main.amount = g.amount;
    }
    const Vat vat = purchase_vat(code);
    if (!vat.valid) {
      // The line is booked without VAT; the user is told which.
      ovlogic::tell({.title = "Fout", .text = "Ongeldige BTW-code op regel " + std::to_string(position),
                     .icon = rt::MessageIcon::Stop});
    } else {
      main.vat_code = code;
      // VAT is worked out on the entry's currency, over the main line without the exchange part.
      // The exchange line carries the VAT of its own part, so that the two together cover the
      // whole group.
      main.vat_amount = ovlogic::vat_amount(b.foreign ? main.foreign : main.amount, vat.percentage);
    }
    // The same rules serve the main line and the exchange line. With an invalid code they hold an
    // empty VatOfLine, in step with the main line, whose VAT code and amount are then left unset.
    const ovlogic::SubLineRules rules{.entry_period = period, .foreign_entry = b.foreign, .rate = b.rate,
                                      .vat = vat.valid ? vat.line : ovlogic::VatOfLine{},
                                      .fictitious_by_vat_amount = by_vat_amount};
    // Set before sub_lines gets the line, as that call receives both the line and the rules with
    // the entry's period; the exchange line below follows the same order.
    main.period = period;
    const ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> subs = ovlogic::sub_lines(main, rules);
    if (!subs) return Result::refused(subs.message);
    // The main line is marked as the one that links to the order and the exchange line is not, so
    // one group never yields two linked lines.
    out.groups.push_back({.line = main, .subs = *subs, .links_order = true});
    if (exchange.is_zero()) continue;
    if (exchange_account < 0) exchange_account = account_setting("RekeningKoersen");
    if (exchange_account == 0) return Result::refused(missing_setting("RekeningKoersen"));
    // `foreign` is filled without a check because a rate gap is set only for a foreign order; in
    // own currency `exchange` is zero and the loop has gone on to the next group.
    ovlogic::LedgerLine diff{.account = exchange_account, .foreign = exchange, .description = description};
    diff.amount = ovlogic::converted(exchange, b.rate);
    diff.period = period;
    if (vat.valid) {
      diff.vat_code = code;
      // At 21 percent the example gives 21.00 of VAT on the main line's 100.00 and 2.10 on this
      // line's 10.00, together the 23.10 due on 110.00. Both are rounded apart, so other amounts
      // may differ by a cent.
      diff.vat_amount = ovlogic::vat_amount(exchange, vat.percentage);
    }
    const ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> diff_subs = ovlogic::sub_lines(diff, rules);
    if (!diff_subs) return Result::refused(diff_subs.message);
    out.groups.push_back({.line = diff, .subs = *diff_subs, .links_order = false});
  }
  return Result::ok(out);
}

// Shows the reason and answers Cancelled, so the caller of the booking can tell it from a
// completed one. It returns nothing, which lets ProcessOntvangenFactuur leave with `return
// refuse(...)`.
void refuse(const std::string& why) {
  ovlogic::tell({.title = "Fout", .text = why, .icon = rt::MessageIcon::Stop});
  ovlogic::set_response(rt::ui::Response::Cancelled);
}

}  // namespace received_detail

// Pads the sequence to two digits: order 1234 with sequence 5 gives "1234-05". A sequence of three
// digits is kept whole, as in "1234-105".
std::string order_number_text(std::int32_t number, std::uint8_t sequence) {
  std::string seq = std::to_string(sequence);
  if (seq.size() < 2) seq.insert(0, 2 - seq.size(), '0');
  return std::to_string(number) + "-" + seq;
}

// The posted value is in own currency and has the opposite sign of the invoice, so it is divided
// by the rate and negated: -110.00 at 1.10 shows as 100.00. A rate of zero gives an empty text and
// avoids the division.
std::string received_amount_text(const rt::Decimal& posted, const rt::Decimal& rate) {
  // A receipt that set no rate posted nothing to convert back.
  if (rate.is_zero()) return {};
  return rt::format("@n-14`2", (-(posted / rate)).round(2));
}

bool received_row_deletable(const rt::Decimal& posted, int order_year, int this_year, bool old_allowed) {
  // Cents are cut off before the test, so a remainder between -0.99 and 0.99 counts as a balance
  // of nil and the row may go regardless of its age.
  if (posted.truncate(0).is_zero()) return true;
  // At least one full calendar year must lie between: in 2024 an order of 2022 qualifies and one
  // of 2023 does not. A year of 0, which the list passes for an order without a date, counts as
  // old.
  return old_allowed && order_year + 1 < this_year;
}

namespace received_detail {

using rt::ui::ListControl;
using rt::ui::ListHandle;
using Filter = rt::Filter;

// The lookup is called by name through the procedure table, which is why the controls ask
// has_procedure before they offer or start it.
constexpr std::string_view relation_lookup = ovlogic::procedures::SelectRelatie;

// The queue's RELATIETAG field holds an order ID here, not a relation number. Both lists use the
// same global queue in this way.
bool tagged(std::int32_t order) {
  return std::ranges::any_of(GLO::TAGQUEUE, [order](const ovbase::TaggedRow& t) { return t.RELATIETAG == order; });
}

// Takes the order out if it is tagged and adds it otherwise, so an order is not tagged twice.
// Sorting afterwards keeps the queue in order of ID instead of the order of clicking.
void toggle_tag(std::int32_t order) {
  auto& q = GLO::TAGQUEUE;
  const auto at = std::ranges::find_if(q, [order](const ovbase::TaggedRow& t) { return t.RELATIETAG == order; });
  if (at != q.end()) q.erase(at);
  else q.push_back({.RELATIETAG = order});
  std::ranges::sort(q, {}, &ovbase::TaggedRow::RELATIETAG);
}

// The amount ex VAT of order `order` as the goods receipt posted it, in the order's currency.
Decimal received_amount(std::int32_t order) {
  // Stays 0 for an order that is gone or that has no rate, so such a tag adds nothing to the
  // total. Otherwise it follows the same sign and rounding as received_amount_text, which keeps
  // the total equal to the sum of the amounts on screen.
  Decimal amount(0);
  ovlogic::read_row(
      Access::INKOOPORDER, IKO, &INKOOPORDER::IDkey, [&](INKOOPORDER& r) { r.ID = order; },
      [&](const INKOOPORDER& r) {
        if (!r.KOERS.value().is_zero()) amount = (-(r.GEBOEKT.value() / r.KOERS.value())).round(2);
      });
  return amount;
}

bool is_relation(std::int32_t number) {
  return ovlogic::read_row(
      Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = number; }, [](const RELATIE&) {});
}

// What the list of received invoices keeps while it shows.
struct List2017 {
  // Not 0 when the caller chose the supplier: the filter's check box is then disabled and the
  // supplier's entry and lookup button are hidden.
  std::int32_t fixed = 0;     // the supplier the caller fixed the list to
  std::int32_t relatie = 0;   // LOC:Relatie
  // Compared with `relatie` on every reload to notice a change of supplier, whichever control made
  // it.
  std::int32_t tags_for = 0;  // the supplier the tags were made for
  std::uint8_t filter = 0, multi = 0, old_allowed = 0;
  std::string number, amount, address, total;
  std::string blank;  // the text of the icon columns
  // A number counted from 1 in the list's `icons`: 1 is the checked box and 2 the empty one.
  int tag_icon = 2;
};

void supplier_changed(List2017& s) {
  // An unchanged supplier leaves the tags alone, so they survive a refill. With another supplier
  // they are cleared, because the chosen orders go on one purchase invoice and so must share a
  // supplier.
  if (s.relatie == s.tags_for) return;
  GLO::TAGQUEUE.clear();
  s.tags_for = s.relatie;
  if (s.relatie == 0) s.multi = 0;
  s.address = s.relatie != 0 ? Ovlogic::GETADRESLABEL(s.relatie, "T", 0, "") : std::string();
}

// Reads every tagged order again instead of keeping a running sum, so the total stays right
// however the queue was changed. An empty queue gives a total of zero.
void total_of_tags(List2017& s) {
  Decimal total(0);
  for (const ovbase::TaggedRow& t : GLO::TAGQUEUE) total += received_amount(t.RELATIETAG);
  s.total = rt::format("@n-14`2", total);
}

// The window's own states: the tag column and the two ways of choosing.
void show_multi(const List2017& s, rt::ui::Window& w) {
  auto& columns = w.change(w.id_of("?Browse")).list.columns;
  // The tag column is hidden by a width of 0 and found by its position, so it has to remain the
  // first column of the list.
  if (!columns.empty()) columns[0].width = s.multi != 0 ? 14 : 0;
}

}  // namespace received_detail

rt::ui::ListDecl received_invoices_2017(std::int32_t supplier) {
  using namespace received_detail;
  // The hooks and bound columns hold the plain pointer `s`, while the copy of this shared pointer
  // captured in on_row owns the state after the function returns. Without that capture the others
  // would point to freed memory.
  auto st = std::make_shared<List2017>();
  st->fixed = supplier;
  st->relatie = supplier;
  st->tags_for = supplier;
  st->filter = supplier != 0 ? 1 : 0;
  // Fetched here because tags_for already equals the supplier, so supplier_changed returns early
  // on the first reload and would leave the address empty.
  if (supplier != 0) st->address = Ovlogic::GETADRESLABEL(supplier, "T", 0, "");
  List2017* s = st.get();
  rt::ui::ListDecl d;
  d.procedure = "SelectOntvangenFactuur2017";
  d.access = Access::TEONTVANGENFACTUREN;
  d.relate = Relate::TEONTVANGENFACTUREN;
  d.caption = d.select_caption = "Selecteer een ontvangen factuur";
  d.icon = "Icons\\magnifier.ico";
  d.icons = {"~Icons\\check_box.ico", "~Icons\\check_box_off.ico"};
  d.columns = {
      {.header = "", .value = rt::ui::bind(s->blank), .width = 0, .resizable = false, .icon = rt::ui::bind(s->tag_icon),
       .on_click = [s](ListHandle&) {
         // The click is ignored while multiple choice is off, as the queue is then meant to stay
         // empty and the column has no width.
         if (s->multi == 0) return;
         toggle_tag(static_cast<std::int32_t>(TOF.INKOOPORDER.value()));
         total_of_tags(*s);
       }},
      {.header = "Nummer", .value = rt::ui::bind(s->number), .width = 50, .align = rt::ui::Align::Right,
       .sort_by = {&TOF.INKOOPORDER}},
      {.header = "Datum", .field = &IKO.DATUM, .width = 54, .picture = "@d6-b"},
      {.header = "Leverdatum", .field = &IKO.LEVERDATUM, .width = 54, .picture = "@d6-b"},
      {.header = "", .field = &VAL.MUNT, .width = 10, .picture = "@s1"},
      {.header = "Bedrag(ex.btw)", .value = rt::ui::bind(s->amount), .width = 60, .align = rt::ui::Align::Right,
       .sort_by = {&TOF.GEBOEKT}},
      {.header = "Leverancier", .field = &IKO.RELATIE, .width = 40, .picture = "@n_8b", .align = rt::ui::Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 140, .picture = "@s40"},
      {.header = "Referentie", .field = &IKO.REFERENTIE, .width = 120, .picture = "@s40"},
  };
  d.joins = {{.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPORDER"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1},
             {.table = Access::VALUTA, .key = &VAL.CodeKey, .fields = {"VALUTA"}, .left = 1}};
  // Only what is still to be booked; with the supplier filter on, only his.
  d.conditions = Filter::all({
      Filter::where(TOF.BOEKSTUK, Filter::Op::Eq, 0),
      Filter::where(TOF.RELATIE, Filter::Op::Eq, [s] { return Filter::Value(std::int64_t{s->relatie}); })
          .only_if([s] { return s->filter != 0; }),
  });
  // The lists' hooks share the state, which lives as long as the declaration.
  d.on_row = [s, keep = st] {
    (void)keep;
    s->number = order_number_text(static_cast<std::int32_t>(IKO.NUMMER.value()),
                                  static_cast<std::uint8_t>(IKO.VOLGNUMMER.value()));
    s->amount = received_amount_text(IKO.GEBOEKT.value(), IKO.KOERS.value());
    s->tag_icon = tagged(static_cast<std::int32_t>(TOF.INKOOPORDER.value())) ? 1 : 2;
  };
  d.on_reload = [s] {
    // Must come before the total: it may clear the tags, and the total would otherwise still count
    // those of the previous supplier.
    supplier_changed(*s);
    total_of_tags(*s);
  };
  d.print = false;
  d.select_changes = true;
  d.tips = {.remove = "Indien het geboekte saldo nul is kunt u het item verwijderen",
            .view = "Geselecteerde inkooporder inzien", .select = "Boek de geselecteerde inkooporder"};
  d.close_text = "Annuleren";
  d.form_call = [](rt::ui::Request r, ListHandle&) {
    // Viewing opens the purchase order itself, not the row's form. It answers Cancelled, as
    // nothing in the list has changed.
    if (r == rt::ui::Request::View) {
      show_purchase_order(static_cast<std::int32_t>(TOF.INKOOPORDER.value()));
      return rt::ui::Response::Cancelled;
    }
    if (r != rt::ui::Request::Delete) return rt::ui::Response::Cancelled;
    return ovlogic::call_window(UpdateTeOntvangenFacturen, r);
  };
  d.on_buttons = [s](ListHandle& h) {
    rt::ui::Window& w = h.window();
    w.hide(w.id_of("?Toevoegen"));
    w.hide(w.id_of("?Wijzigen"));
    // Null when the list is empty; the delete button then stays hidden.
    const auto* row = static_cast<const TEONTVANGENFACTUREN*>(h.selected_row());
    bool deletable = false;
    if (row != nullptr && h.request() != rt::ui::Request::View) {
      int year = 0;
      const auto order = static_cast<std::int32_t>(row->INKOOPORDER.value());
      ovlogic::read_row(
          Access::INKOOPORDER, IKO, &INKOOPORDER::IDkey, [&](INKOOPORDER& r) { r.ID = order; },
          [&](const INKOOPORDER& r) { year = r.DATUM == 0 ? 0 : rt::year_of(r.DATUM); });
      // Uses the row's posted value but the order's date, since the age test is about the year of
      // the order.
      deletable = received_row_deletable(row->GEBOEKT.value(), year, rt::year_of(rt::today()), s->old_allowed != 0);
    }
    const rt::ui::ControlId remove = w.id_of("?Verwijderen");
    if (deletable) w.unhide(remove);
    else w.hide(remove);
    w.enable(remove, deletable);
    // Several orders are chosen with "OK", one with "Selecteren".
    const rt::ui::ControlId choose = w.id_of("?Selecteren");
    if (h.request() == rt::ui::Request::Select && s->multi == 0) w.unhide(choose);
    else w.hide(choose);
  };
  // The button has no action of its own: it closes the list as completed, and the choice is what
  // GLO::TAGQUEUE then holds. It appears with the multiple choice and is allowed once at least one
  // order is tagged.
  d.actions = {
      {.name = "?OK", .text = "OK", .icon = "WAOK.ICO", .tooltip = "Boek de geselecteerde inkooporders op één inkoopfactuur",
       .action = [] {}, .hidden = true, .allowed = [s] { return s->multi != 0 && !GLO::TAGQUEUE.empty(); },
       .completes = true},
  };
  const auto refill = ListControl::After::Refill;
  d.controls = {
      {.kind = ListControl::Kind::Check, .name = "?LOC:FILTERRELATIE", .text = "Toon leveringen van één leverancier:",
       .value = rt::ui::bind(s->filter), .after = refill,
       .with_list = [s](ListHandle& h) {
         if (s->filter != 0) {
           // Switching the filter on without a supplier takes the one of the selected row, so the
           // user need not type it.
           if (s->relatie == 0 && h.selected_row() != nullptr)
             s->relatie = static_cast<std::int32_t>(
                 static_cast<const TEONTVANGENFACTUREN*>(h.selected_row())->RELATIE.value());
         } else {
           // Switching it off also ends the multiple choice, which needs one supplier. The refill
           // that follows lets supplier_changed clear the tags and the address.
           s->relatie = 0;
           s->multi = 0;
         }
       },
       .enabled = [s] { return s->fixed == 0; },
       .changed = [s](rt::ui::Window& w) { show_multi(*s, w); }},
      {.kind = ListControl::Kind::Entry, .name = "?LOC:RELATIE", .value = rt::ui::bind(s->relatie), .picture = "@n_8b",
       .tooltip = "Geef hier een geldige leverancier op", .same_row = true, .after = refill,
       .accepted = [s] {
         // Zero and an existing relation are accepted as typed. An unknown number opens the
         // lookup, and a completed choice is read from the REL buffer, where the lookup leaves its
         // row.
         if (s->relatie == 0 || is_relation(s->relatie) || !ovbase::has_procedure(relation_lookup)) return;
         if (ovlogic::call_window([] { (void)ovbase::call_procedure(relation_lookup, {"L"}); },
                                  rt::ui::Request::Select) == rt::ui::Response::Completed)
           s->relatie = static_cast<std::int32_t>(REL.NUMMER.value());
       },
       .enabled = [s] { return s->filter != 0; }, .width = 40, .hidden = supplier != 0},
      {.kind = ListControl::Kind::Button, .name = "?CALLLOOKUP:RELATIE", .tooltip = "Selecteer een leverancier (F8)",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
       .accepted = [s] {
         if (ovlogic::call_window([] { (void)ovbase::call_procedure(relation_lookup, {"L"}); },
                                  rt::ui::Request::Select) == rt::ui::Response::Completed)
           s->relatie = static_cast<std::int32_t>(REL.NUMMER.value());
       },
       .enabled = [s] { return s->filter != 0 && ovbase::has_procedure(relation_lookup); }, .width = 20, .hidden = supplier != 0,
       .key = rt::ui::plain(rt::ui::KeyCode::F8)},
      {.kind = ListControl::Kind::Check, .name = "?LOC:MULTISELECTIE", .text = "Selecteer meerdere leveringen",
       .value = rt::ui::bind(s->multi), .after = ListControl::After::Redraw,
       .accepted = [s] {
         // Ending the multiple choice drops the tags at once, so a later single selection does not
         // leave old ones behind; the total is then worked out over an empty queue.
         if (s->multi == 0) GLO::TAGQUEUE.clear();
         total_of_tags(*s);
       },
       .enabled = [s] { return s->relatie != 0; },
       .changed = [s](rt::ui::Window& w) {
         show_multi(*s, w);
         const rt::ui::ControlId ok = w.id_of("?OK");
         if (s->multi != 0) w.unhide(ok);
         else w.hide(ok);
         const rt::ui::ControlId total = w.id_of("?LOC:TOTAALGESELECTEERD");
         if (s->multi != 0) w.unhide(total);
         else w.hide(total);
       }},
      {.kind = ListControl::Kind::Display, .name = "?ADRESLABEL", .value = rt::ui::bind(s->address), .width = 160},
      {.kind = ListControl::Kind::Display, .name = "?LOC:TOTAALGESELECTEERD", .text = "Totaal geselecteerd:",
       .value = rt::ui::bind(s->total), .same_row = true, .hidden = true},
      {.kind = ListControl::Kind::Check, .name = "?LOC:VERWIJDEROUDEITEMS", .text = "Verwijderen oude items toestaan",
       .value = rt::ui::bind(s->old_allowed),
       .tooltip = "Indien u oude items verwijdert zult u zelf een eventuele correctie boeking moeten maken",
       .after = ListControl::After::Redraw, .hidden = true, .show_key = rt::ui::ctrl(rt::ui::letter('U'))},
  };
  return d;
}

namespace received_detail {

// What the older list keeps while it shows.
struct OrderList {
  std::int32_t relatie = 0, tags_for = 0;
  std::uint8_t history = 0, multi = 0;
  std::string number, amount;
  std::string blank;  // the text of the icon columns
  // Numbers counted from 1 in the list's `icons`, with 0 for no icon: a tick for a booked order, a
  // checked or empty box for the tag and a red tick for a dropped order.
  int booked_icon = 0, tag_icon = 2, dropped_icon = 0;
};

void order_widths(const OrderList& s, rt::ui::Window& w) {
  auto& columns = w.change(w.id_of("?Browse")).list.columns;
  // The columns are addressed by position: 0 is the booked icon, 1 the tag and 10 the invoice
  // number. Inserting or moving a column in received_orders means changing these numbers too.
  if (columns.size() < 11) return;
  columns[0].width = s.history != 0 ? 14 : 0;
  columns[1].width = s.multi != 0 ? 14 : 0;
  columns[10].width = s.history != 0 ? 46 : 0;
}

}  // namespace received_detail

rt::ui::ListDecl received_orders() {
  using namespace received_detail;
  auto st = std::make_shared<OrderList>();
  OrderList* s = st.get();
  rt::ui::ListDecl d;
  d.procedure = "SelectOntvangenFactuur";
  d.access = Access::INKOOPORDER;
  d.relate = Relate::INKOOPORDER;
  d.caption = d.select_caption = "Selecteer een ontvangen factuur";
  d.icon = "Icons\\magnifier.ico";
  d.icons = {"~Icons\\check_box.ico", "~Icons\\check_box_off.ico", "~Icons\\tick.ico", "~Icons\\tick_red.ico"};
  d.columns = {
      {.header = "", .value = rt::ui::bind(s->blank), .width = 0, .resizable = false, .icon = rt::ui::bind(s->booked_icon)},
      {.header = "", .value = rt::ui::bind(s->blank), .width = 0, .resizable = false, .icon = rt::ui::bind(s->tag_icon),
       .on_click = [s](ListHandle&) {
         if (s->multi == 0) return;
         // FACTUUR has three states in this list: 0 for open, -1 for dropped by hand and another
         // value for a booked order. Only an open one may be tagged, so the test refuses dropped
         // orders as well.
         if (IKO.FACTUUR.value() != 0) {
           ovlogic::tell({.title = "Fout", .text = "U kunt geen geboekte inkooporders selecteren.",
                          .icon = rt::MessageIcon::Stop});
           return;
         }
         toggle_tag(static_cast<std::int32_t>(IKO.ID.value()));
       }},
      {.header = "Nummer", .value = rt::ui::bind(s->number), .width = 50, .align = rt::ui::Align::Right,
       .sort_by = {&IKO.NUMMER, &IKO.VOLGNUMMER}},
      {.header = "Datum", .field = &IKO.DATUM, .width = 54, .picture = "@d6-b"},
      {.header = "Leverdatum", .field = &IKO.LEVERDATUM, .width = 54, .picture = "@d6-b"},
      {.header = "", .field = &VAL.MUNT, .width = 10, .picture = "@s1"},
      {.header = "Bedrag (ex.btw)", .value = rt::ui::bind(s->amount), .width = 60, .align = rt::ui::Align::Right,
       .sort_by = {&IKO.GEBOEKT}},
      {.header = "Leverancier", .field = &IKO.RELATIE, .width = 40, .picture = "@n_8b", .align = rt::ui::Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 140, .picture = "@s40"},
      {.header = "Referentie", .field = &IKO.REFERENTIE, .width = 120, .picture = "@s40"},
      {.header = "Factuur", .field = &IKO.FACTUUR, .width = 0, .picture = "@n_10b", .align = rt::ui::Align::Right},
      {.header = "Handmatig vervallen", .value = rt::ui::bind(s->blank), .width = 60, .icon = rt::ui::bind(s->dropped_icon)},
  };
  d.joins = {{.table = Access::VALUTA, .key = &VAL.CodeKey, .fields = {"VALUTA"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  // Received orders (status 9) that have no row of the newer list; booked and dropped ones
  // only with the history.
  d.conditions = Filter::all({
      Filter::where(IKO.STATUS, Filter::Op::Eq, 9),
      Filter::where(IKO.FACTUUR, Filter::Op::Eq, 0).only_if([s] { return s->history == 0; }),
      Filter::where(IKO.RELATIE, Filter::Op::Eq, [s] { return Filter::Value(std::int64_t{s->relatie}); })
          .only_if([s] { return s->relatie != 0; }),
  });
  // The lists' hooks share the state, which lives as long as the declaration.
  // An order with a row of the newer list is booked through that list.
  d.filter = [] {
    const auto order = static_cast<std::int32_t>(IKO.ID.value());
    return !ovlogic::read_row(
        Access::TEONTVANGENFACTUREN, TOF, &TEONTVANGENFACTUREN::InkoopKey,
        [order](TEONTVANGENFACTUREN& r) { r.INKOOPORDER = order; }, [](const TEONTVANGENFACTUREN&) {});
  };
  // The captured `keep` is what holds the state alive for the other hooks and the bound columns,
  // which have only the plain pointer.
  d.on_row = [s, keep = st] {
    (void)keep;
    s->number = order_number_text(static_cast<std::int32_t>(IKO.NUMMER.value()),
                                  static_cast<std::uint8_t>(IKO.VOLGNUMMER.value()));
    s->amount = received_amount_text(IKO.GEBOEKT.value(), IKO.KOERS.value());
    // Compares with zero as formatted, so an amount that rounds to 0.00 is left blank too. The
    // newer list does show such a zero.
    if (s->amount == rt::format("@n-14`2", Decimal(0))) s->amount.clear();
    s->booked_icon = IKO.FACTUUR.value() != 0 ? 3 : 0;
    s->tag_icon = tagged(static_cast<std::int32_t>(IKO.ID.value())) ? 1 : 2;
    s->dropped_icon = IKO.FACTUUR.value() == -1 ? 4 : 0;
  };
  d.on_reload = [s] {
    // Tags survive a reload only while the same supplier stays chosen. Without a supplier they are
    // cleared each time, and the multiple choice is switched off with them.
    if (s->relatie == 0 || s->relatie != s->tags_for) GLO::TAGQUEUE.clear();
    if (s->relatie == 0) s->multi = 0;
    s->tags_for = s->relatie;
  };
  d.print = false;
  d.select_changes = true;
  d.tips = {.view = "Geselecteerde inkooporder inzien", .select = "Kies de geselecteerde inkooporder(s)"};
  d.close_text = "Sluiten";
  d.form_call = [](rt::ui::Request r, ListHandle&) {
    if (r == rt::ui::Request::View) {
      show_purchase_order(static_cast<std::int32_t>(IKO.ID.value()));
      return rt::ui::Response::Cancelled;
    }
    // The list's Change request stands for dropping an order or putting it back; there is no form
    // in which to edit it, and other requests are turned away.
    if (r != rt::ui::Request::Change) return rt::ui::Response::Cancelled;
    return ovlogic::call_window(UPDATEONTVANGENFACTUUR, r);
  };
  d.on_buttons = [](ListHandle& h) {
    rt::ui::Window& w = h.window();
    w.hide(w.id_of("?Toevoegen"));
    w.hide(w.id_of("?Verwijderen"));
    const auto* row = static_cast<const INKOOPORDER*>(h.selected_row());
    const std::int32_t invoice = row != nullptr ? static_cast<std::int32_t>(row->FACTUUR.value()) : 0;
    const rt::ui::ControlId change = w.id_of("?Wijzigen"), choose = w.id_of("?Selecteren");
    // The standard change button is given its text, tooltip and icon anew for the selected row,
    // because it drops an open order and puts a dropped one back.
    rt::ui::Control& c = w.change(change);
    const bool dropped = invoice == -1;
    c.text = dropped ? "Terugplaatsen" : "Vervallen";
    c.tooltip = dropped ? "Plaats inkooporder terug op het overzicht" : "Laat geselecteerde order vervallen";
    c.icon = dropped ? "~Icons\\page_white_add.ico" : "~Icons\\page_white_delete.ico";
    const bool view = h.request() == rt::ui::Request::View;
    // A booked order can be neither dropped nor put back, as its FACTUUR holds the invoice that
    // UPDATEONTVANGENFACTUUR would overwrite. Selecting needs an open order, so a dropped one has
    // to be put back first.
    w.enable(change, row != nullptr && !view && (dropped || invoice == 0));
    w.enable(choose, row != nullptr && invoice == 0);
  };
  const auto refill = ListControl::After::Refill;
  d.controls = {
      {.kind = ListControl::Kind::Check, .name = "?LOC:HISTORIE", .text = "Historie tonen", .value = rt::ui::bind(s->history),
       .after = refill, .changed = [s](rt::ui::Window& w) { order_widths(*s, w); }},
      {.kind = ListControl::Kind::Check, .name = "?LOC:MULTISELECTIE", .text = "Selecteer meerdere leveringen",
       .value = rt::ui::bind(s->multi), .same_row = true, .after = ListControl::After::Redraw,
       .accepted = [s] {
         if (s->multi == 0) GLO::TAGQUEUE.clear();
       },
       .enabled = [s] { return s->relatie != 0; }, .changed = [s](rt::ui::Window& w) { order_widths(*s, w); }},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:RELATIENAAM", .value = rt::ui::bind(s->relatie),
       .tooltip = "Toon de te ontvangen facturen van één crediteur", .after = refill,
       .choice_text = &REL.NAAM, .choice_value = &REL.NUMMER,
       .choice_filter = [](rt::View& v) {
         // Offers just the relations of kind "C" that have not lapsed, so the choice does not list
         // every relation.
         v.filter(Filter::all({Filter::where(REL.SOORT, Filter::Op::Eq, "C"), Filter::where(REL.VERVALLEN, Filter::Op::Eq, 0)}));
       },
       .width = 160, .changed = [s](rt::ui::Window& w) { order_widths(*s, w); }},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:RELATIE", .tooltip = "Selecteer een crediteur",
       .icon = "Icons\\user_red.ico", .same_row = true, .after = refill,
       .accepted = [s] {
         if (ovlogic::call_window([] { (void)ovbase::call_procedure(relation_lookup, {"C"}); },
                                  rt::ui::Request::Select) == rt::ui::Response::Completed)
           s->relatie = static_cast<std::int32_t>(REL.NUMMER.value());
       },
       .enabled = [] { return ovbase::has_procedure(relation_lookup); }, .width = 20},
  };
  return d;
}

// Declares the form that UpdateTeOntvangenFacturen runs. The captions follow the order view, add,
// change, although that procedure turns adding and changing away before the form opens.
rt::ui::FormDecl received_invoice_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateTeOntvangenFacturen";
  f.access = Access::TEONTVANGENFACTUREN;
  f.relate = Relate::TEONTVANGENFACTUREN;
  f.captions = {"Te ontvangen factuur raadplegen", "Te ontvangen factuur toevoegen", "Te ontvangen factuur wijzigen"};
  f.tabs = {{.text = "Algemeen",
             .fields = {
                 rt::ui::entry({.prompt = "Inkooporder:", .field = &TOF.INKOOPORDER, .width = 14, .picture = "@n-14",
                                .tooltip = "ID van inkooporder"}),
                 rt::ui::entry({.prompt = "Boekstuk:", .field = &TOF.BOEKSTUK, .width = 14, .picture = "@n-14",
                                .tooltip = "ID van boekstuk"}),
                 rt::ui::entry({.prompt = "Regel:", .field = &TOF.REGEL, .width = 6, .picture = "@n-7`1b",
                                .tooltip = "Regelnummer van journaalpost"}),
                 rt::ui::entry({.prompt = "Relatie:", .field = &TOF.RELATIE, .width = 14, .picture = "@n-14"}),
                 rt::ui::entry({.prompt = "Rekening:", .field = &TOF.REKENING, .width = 8, .picture = "@n_6b"}),
                 rt::ui::entry({.prompt = "Geboekt:", .field = &TOF.GEBOEKT, .width = 13, .picture = "@n-14`2b",
                                .tooltip = "Totaalwaarde geboekt ex.btw"}),
             }}};
  return f;
}

}  // namespace ovledger

void ProcessOntvangenFactuur(std::int32_t order, std::string_view description) {
  using namespace ovledger::received_detail;
  // Taken from the header buffer at the start, before the reads and the progress window that
  // follow, so the lines go to the entry the caller had in DBJ.
  const auto id = static_cast<std::int32_t>(DBJ.ID.value());
  Booking b{.order = order, .description = std::string(description)};
  if (!read_order(b)) return refuse(b.refusal);
  b.rate = b.foreign ? b.rate : Decimal(1);
  // Every line is read before anything is booked: "Annuleren" books nothing of the order.
  if (!collect(b)) {
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  // A refusal found during the run is acted on here, when all lines have been read and nothing has
  // been written yet.
  if (!b.refusal.empty()) return refuse(b.refusal);
  const ovlogic::Outcome<ovlogic::EntryAddition> lines = lines_of(b, static_cast<std::uint8_t>(DBJ.PERIODE.value()));
  if (!lines) return refuse(lines.message);
  ovlogic::EntryAddition addition = *lines;
  // Entries of the years of the received-invoice rows mark the row as booked here.
  if (DBJ.BOEKJAAR.value() > 2016) addition.received_order = order;
  addition.relation = b.supplier;
  const ovlogic::Outcome<std::vector<rt::Decimal>> added = ovlogic::add_entry_lines(id, addition);
  // On a failure the function leaves before the header fields below are set, so DBJ keeps its
  // currency, rate and relation.
  if (!added) return refuse("Journaalregel kan niet worden aangemaakt.\n" + added.message);
  // Currency and rate follow the order, in step with the amounts of the lines just added. A
  // relation already on the header is kept. The values are set in the buffer; this function does
  // not itself save the header.
  DBJ.VALUTA = b.currency;
  DBJ.KOERS = b.rate;
  if (DBJ.RELATIE.value() == 0) DBJ.RELATIE = b.supplier;
  ovlogic::set_response(rt::ui::Response::Completed);
}

void SelectOntvangenFactuur2017(std::int32_t supplier) {
  // The request is taken before the tables are opened and set again just before the list runs, so
  // it reaches run_list and is not left pending when opening fails.
  const rt::ui::Request request = ovlogic::take_request();
  const rt::OpenGuard tables({Access::INKOOPORDER, Access::RELATIE, Access::VALUTA});
  if (!tables) return ovlogic::set_response(rt::ui::Response::Cancelled);
  const rt::ui::ListDecl decl = ovledger::received_invoices_2017(supplier);
  ovlogic::set_request(request);
  ovlogic::run_list(decl, Ovledger::settings());
}

void SelectOntvangenFactuur() {
  const rt::ui::Request request = ovlogic::take_request();
  // TEONTVANGENFACTUREN is opened although the list does not show it: the list's filter looks up
  // each order there to leave out those with a row.
  const rt::OpenGuard tables({Access::TEONTVANGENFACTUREN, Access::RELATIE, Access::VALUTA});
  if (!tables) return ovlogic::set_response(rt::ui::Response::Cancelled);
  const rt::ui::ListDecl decl = ovledger::received_orders();
  ovlogic::set_request(request);
  ovlogic::run_list(decl, Ovledger::settings());
}

void UpdateTeOntvangenFacturen() {
  // A row is made by the goods receipt and booked by an entry: here it is only seen or deleted.
  if (GLOBALREQUEST == 1 || GLOBALREQUEST == 2) {
    // Without an error object the request is still refused, just without a message. Clearing
    // GLOBALREQUEST afterwards keeps the refused request from being picked up by the next window.
    if (rt::ErrorObject* errors = Ovledger::errors()) errors->throw_message(GLOBALREQUEST == 1 ? 25 : 44);
    GLOBALREQUEST = 0;
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_form(ovledger::received_invoice_form(), Ovledger::settings());
}

// Switches the order in the IKO buffer between open and dropped, so the list must have the
// selected row loaded there. Its own request is taken and ignored, since the state of the order
// decides what happens.
void UPDATEONTVANGENFACTUUR() {
  (void)ovlogic::take_request();
  const bool dropped = IKO.FACTUUR.value() == -1;
  // Putting an order back happens without a question; dropping one asks first, because it then
  // disappears from the list unless the history is shown.
  if (dropped || ovlogic::ask({.title = "Verwijderen",
                               .text = "Weet u zeker dat u deze order niet meer in de lijst wilt weergeven?",
                               .icon = rt::MessageIcon::Question})) {
    // -1 keeps the order apart from both open orders and invoice numbers. Going back to 0 returns
    // it to the list, as its filter without history asks for 0.
    IKO.FACTUUR = dropped ? 0 : -1;
    (void)Relate::INKOOPORDER->update();
  }
  ovlogic::set_response(rt::ui::Response::Completed);
}
