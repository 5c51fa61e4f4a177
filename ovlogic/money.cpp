/*
 * Works out the money side of trade documents: line amounts, currency rates, VAT, journal lines
 * and shipping costs. Amounts are kept exact and go through ROUND or divide_rounded at fixed
 * points, so that the same figures give the same cents wherever they are used. For an invoice, the
 * header in the VKF buffer and the stored lines become a VatDocument, document_vat turns that into
 * totals and bookings per account, and journal_amounts turns the bookings into balanced journal
 * lines. Failures such as an unknown currency or VAT code travel back as a refused Outcome, which
 * callers must test before they use the value.
 */
#include "ovlogic/money.h"


#include <cstring>
#include <limits>
#include <map>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/prices.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

rt::FileManager& valuta_file() { return manager_of(Access::VALUTA, VAL); }

// a / b rounded to `step` exactly: the nearest multiple of b × step, divided by b, is the
// quotient rounded to the step, with no rounding on the way. The step's decimals are kept.
rt::Decimal divide_rounded(const rt::Decimal& a, const rt::Decimal& b, const rt::Decimal& step) {
  // Turning both signs leaves the quotient the same and keeps b × step positive for a positive
  // step. With 10 / 3 at step 0.01, 10 goes to the nearest multiple of 0.03, which is 9.99, and
  // 9.99 / 3 is exactly 3.33. b must not be zero.
  if (b.sign() < 0) return divide_rounded(-a, -b, step);
  return (a.round_to(b * step) / b).round(step.scale());
}

std::string trimmed_upper(std::string_view text) {
  std::string out = rt::stripped(text);
  // Only the letters a to z are raised; other bytes stay as they are, whatever the locale.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

rt::Decimal cent() { return rt::Decimal::from_scaled(1, 2); }

rt::Decimal ROUND(const rt::Decimal& x, const rt::Decimal& step) {
  return x.round_to(step.is_zero() ? cent() : step);
}

rt::Decimal line_amount(const LineAmount& line, const rt::Decimal& step) {
  const rt::Decimal unit = line.price_unit.is_zero() ? rt::Decimal(1) : line.price_unit;
  // A negative step counts as its size, since divide_rounded expects a positive one.
  const rt::Decimal s = step.is_zero() ? cent() : step.abs();
  // All multiplications first, exactly, then one division, rounded once.
  rt::Decimal numerator = line.price * (rt::Decimal(100) - line.discount) * line.quantity;
  // The 100 undoes the percentage: the numerator holds (100 − discount) instead of a fraction. For
  // a price of 12.50 per 100, 10 % discount and quantity 30, the numerator is 12.50 × 90 × 30 =
  // 33750 and the divisor 100 × 100 = 10000. That is 3.375, which becomes 3.38 at a step of 0.01.
  rt::Decimal divisor(100);
  if (line.multiply)
    numerator = numerator * unit;
  else
    divisor = divisor * unit;
  return divide_rounded(numerator, divisor, s);
}

namespace {

// An order, invoice, purchase or repair line and a call-off contract line name their figures
// alike.
template <class Line>
LineAmount figures_of(const Line& line, const rt::Decimal& quantity) {
  return {.price = line.PRIJS.value(),
          .discount = line.KORTING.value(),
          .quantity = quantity,
          .price_unit = line.EENHEIDPRIJS.value(),
          .multiply = line.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0};
}

}  // namespace

LineAmount line_figures(const REGEL& line, const rt::Decimal& quantity) { return figures_of(line, quantity); }
LineAmount line_figures(const VERKOOPAFROEPREGEL& line, const rt::Decimal& quantity) {
  return figures_of(line, quantity);
}

rt::Decimal line_amount(const REGEL& line, const rt::Decimal& quantity, const rt::Decimal& step) {
  return line_amount(figures_of(line, quantity), step);
}

rt::Decimal line_amount(const VERKOOPAFROEPREGEL& line, const rt::Decimal& quantity, const rt::Decimal& step) {
  return line_amount(figures_of(line, quantity), step);
}

rt::Decimal warehouse_value(const rt::Decimal& price, const rt::Decimal& quantity, const rt::Decimal& price_unit,
                            bool multiply) {
  const rt::Decimal unit = price_unit.is_zero() ? rt::Decimal(1) : price_unit;
  // Without a division the product is exact, so one ROUND is enough; the other branch needs
  // divide_rounded to avoid rounding twice.
  if (multiply) return ROUND(price * quantity * unit, cent());
  return divide_rounded(price * quantity, unit, cent());
}

rt::Decimal component_share(const rt::Decimal& price, const rt::Decimal& quantity, const rt::Decimal& price_unit,
                            bool multiply) {
  return warehouse_value(price, quantity, price_unit, multiply);
}

namespace {

// The rate of `currency` from its row in the currency table (`row` null: not there).
Outcome<CurrencyRate> rate_from_row(std::string_view currency, const VALUTA* row, const rt::Decimal& frozen) {
  // Both codes are trimmed and raised before they are compared, so case and padding do not make
  // the administration's own currency look foreign.
  const std::string code = trimmed_upper(currency);
  const std::string base = trimmed_upper(GLO::ADMINVALUTA.get());
  CurrencyRate out;
  out.code = code;
  out.rounding = cent();
  if (code.empty() || code == base) {
    out.base = true;
    out.rate = rt::Decimal(1);
  }
  // The row gives the rounding step even for the base currency, but never its rate, which stays 1.
  // Without a row, or with a step of 0 in it, the step remains a cent.
  if (row != nullptr) {
    if (!row->AFRONDING.value().is_zero()) out.rounding = row->AFRONDING.value().normalized();
    if (!out.base) out.rate = row->KOERS.value();
  }
  if (out.base) return Outcome<CurrencyRate>::ok(std::move(out));
  // The frozen rate is tested before the missing row, so a document that carries its own rate can
  // still be converted after its currency has left the table. It then rounds to cents.
  if (!frozen.is_zero()) {
    out.rate = frozen;
    return Outcome<CurrencyRate>::ok(std::move(out));
  }
  if (row == nullptr) return Outcome<CurrencyRate>::refused("Valuta " + code + " bestaat niet.");
  // A table rate of zero or below is refused here, because from_base divides by the rate and
  // to_base would turn every amount into 0 at a rate of 0.
  if (out.rate.sign() <= 0)
    return Outcome<CurrencyRate>::refused("Er is geen koers bekend voor valuta " + code +
                                         ". Vul eerst de koers in bij de valuta's.");
  return Outcome<CurrencyRate>::ok(std::move(out));
}

}  // namespace

Outcome<CurrencyRate> currency_rate(std::string_view currency, const rt::Decimal& frozen) {
  const std::string code = trimmed_upper(currency);
  rt::FileManager& file = valuta_file();
  const rt::OpenGuard use(file, use_silent);
  // A table that cannot be opened is handled like a missing row: the base currency and a frozen
  // rate still give a result, and another currency is refused.
  if (use) {
    auto& val = static_cast<VALUTA&>(file.buffer());
    val.clear();
    // A blank code is looked up as the administration's currency, so that its rounding step is
    // found too. rate_from_row still gets the code as passed and leaves it blank in the result.
    val.CODE = code.empty() ? trimmed_upper(GLO::ADMINVALUTA.get()) : code;
    if (file.try_fetch(val.CodeKey) == rt::data::Status::Ok) return rate_from_row(currency, &val, frozen);
  }
  return rate_from_row(currency, nullptr, frozen);
}

Outcome<CurrencyRate> currency_rate(const VALUTA& row, const rt::Decimal& frozen) {
  return rate_from_row(row.CODE.str(), &row, frozen);
}

rt::Decimal to_base(const rt::Decimal& amount, const CurrencyRate& rate) {
  return ROUND(amount * (rate.base ? rt::Decimal(1) : rate.rate), cent());
}

rt::Decimal from_base(const rt::Decimal& amount, const CurrencyRate& rate) {
  const rt::Decimal step = rate.rounding.is_zero() ? cent() : rate.rounding.abs();
  // A rate of 0, as in a default CurrencyRate, is treated as 1 instead of being divided by.
  if (rate.base || rate.rate.is_zero()) return ROUND(amount, step);
  return divide_rounded(amount, rate.rate, step);
}

rt::Decimal vat_amount(const rt::Decimal& amount, const rt::Decimal& percentage, bool inclusive) {
  // At 21 %, 100.00 without VAT gives 100 × 21 / 100 = 21.00, and 121.00 including VAT gives 121 ×
  // 21 / 121 = 21.00. Only the divisor differs between the two.
  return divide_rounded(amount * percentage, rt::Decimal(100) + (inclusive ? percentage : rt::Decimal(0)), cent());
}

std::optional<VatCode> vat_code_of(std::int16_t code) {
  std::optional<VatCode> found;
  read_row(
      Access::BTWCODE, BTW, &BTWCODE::CodeKey, [&](BTWCODE& r) { r.CODE = code; },
      [&](const BTWCODE& r) {
        found = VatCode{.percentage = r.PERCENTAGE.value(),
                        .account = static_cast<std::int32_t>(r.REKENING.value()),
                        .discount_account = static_cast<std::int32_t>(r.REKENINGKORTING.value()),
                        .g_share = static_cast<std::uint8_t>(r.VERLEGDPERCENTAGE.value())};
      });
  // Code 0 must work without a table row, since lines without VAT carry it. Another missing code
  // stays nullopt, so that the caller can refuse it.
  if (!found && code == 0) found = VatCode{};
  return found;
}

std::optional<rt::Decimal> vat_percentage(std::int16_t code) {
  if (code == 0) return rt::Decimal(0);
  const std::optional<VatCode> found = vat_code_of(code);
  if (!found) return std::nullopt;
  return found->percentage;
}

// Works in passes that build on each other: lines are summed per code, the discount is taken per
// code, shipping costs are added, and only then is VAT worked out on each base. Each pass also
// adds to `booked`. For lines of 200.00 at 21 % with 10 % discount and 10.00 shipping under the
// same code, the discount is 20.00, the base 190.00, the VAT 39.90 and the total 229.90.
Outcome<VatTotals> document_vat(const VatDocument& document, const VatRates& rates) {
  const rt::Decimal step = document.rounding.is_zero() ? cent() : document.rounding.abs();
  // Each code found is looked up once per document. The pointers that code_of hands out stay valid
  // while more codes are added, because a std::map does not move its elements.
  std::map<std::int16_t, VatCode> known;
  auto code_of = [&](std::int16_t code) -> const VatCode* {
    if (auto it = known.find(code); it != known.end()) return &it->second;
    std::optional<VatCode> c = rates ? rates(code) : vat_code_of(code);
    if (code == 0 && !c) c = VatCode{};
    if (!c) return nullptr;
    return &known.emplace(code, *c).first->second;
  };
  // Kept by code, so that the entries come out in code order whatever order the lines have.
  std::map<std::int16_t, VatEntry> by_code;
  auto entry_of = [&](std::int16_t code, const VatCode& c) -> VatEntry& {
    auto [it, added] = by_code.try_emplace(code);
    // Only the first use of a code fills in its percentage and accounts; later lines just add to
    // the sums.
    if (added) {
      it->second.code = code;
      it->second.percentage = c.percentage;
      it->second.account = c.account;
      it->second.discount_account = c.discount_account;
      it->second.g_share = c.g_share;
    }
    return it->second;
  };
  // Keyed by account, so revenue, discount, shipping costs and VAT that share an account merge
  // into one booking, and the bookings come out in account order.
  std::map<std::int32_t, rt::Decimal> booked;
  VatTotals totals;

  for (const VatLine& line : document.lines) {
    // Skipped before the code is looked up, so a text line or other line of amount 0 cannot refuse
    // the document through an unknown code.
    if (line.amount.is_zero()) continue;
    const VatCode* c = code_of(line.code);
    if (c == nullptr)
      return Outcome<VatTotals>::refused("U heeft een ongeldige BTW-code (" + std::to_string(line.code) +
                                        ") opgegeven op regel " + line.line_number.normalized().to_string() + ".");
    entry_of(line.code, *c).lines += line.amount;
    booked[line.account] += line.amount;
    totals.subtotal += line.amount;
  }
  if (!document.discount_percent.is_zero()) {
    // The discount is rounded once per code over the summed lines, not per line. This pass runs
    // before the shipping costs are added, so a code that only they carry gets no discount
    // booking.
    for (auto& [code, e] : by_code) {
      e.discount = ROUND(e.lines * document.discount_percent / rt::Decimal(100), step);
      totals.discount += e.discount;
      // Subtracted because bookings are credit positive; a surcharge, being a negative discount,
      // therefore adds to the account.
      booked[document.discount_account != 0 ? document.discount_account : e.discount_account] -= e.discount;
    }
  }
  if (!document.shipping.is_zero()) {
    const VatCode* c = code_of(document.shipping_code);
    if (c == nullptr)
      return Outcome<VatTotals>::refused("U heeft een ongeldige BTW-code (" + std::to_string(document.shipping_code) +
                                        ") opgegeven voor de verzendkosten.");
    entry_of(document.shipping_code, *c).shipping += document.shipping;
    booked[document.shipping_account] += document.shipping;
    totals.shipping = document.shipping;
  }
  for (auto& [code, e] : by_code) {
    e.base = e.lines - e.discount + e.shipping;
    e.vat = vat_amount(e.base, e.percentage);
    // The rest is found by subtraction, so that both parts add up to the base. A base of 190.00
    // with a share of 40 gives 76.00 and 114.00.
    e.g_amount = ROUND(e.base * rt::Decimal(e.g_share) / rt::Decimal(100), cent());
    e.g_rest = (e.base - e.g_amount).round(2);
    totals.vat += e.vat;
    // Without this test a code without VAT would add a zero booking on its account, which is
    // account 0 for a default VatCode.
    if (!e.vat.is_zero()) booked[e.account] += e.vat;
    totals.entries.push_back(e);
  }
  totals.total_excl = totals.subtotal - totals.discount + totals.shipping;
  totals.total_incl = totals.total_excl + totals.vat;
  const auto cents = [](rt::Decimal& d) { d = d.round(2); };
  for (rt::Decimal* d : {&totals.subtotal, &totals.discount, &totals.shipping, &totals.total_excl, &totals.vat,
                         &totals.total_incl})
    cents(*d);
  totals.to_pay_with_discount = totals.total_incl;
  // The discount is taken on the total without VAT and subtracted from the total with it: 2 % of
  // 190.00 is 3.80, so 229.90 becomes 226.10. A total of zero or below, as on a credit note, keeps
  // the full amount.
  if (!document.payment_discount_percent.is_zero() && totals.total_excl.sign() > 0) {
    totals.payment_discount_percent = document.payment_discount_percent;
    totals.to_pay_with_discount =
        totals.total_incl - ROUND(totals.total_excl * document.payment_discount_percent / rt::Decimal(100), cent());
  }
  // An account whose amounts cancel out is still listed, with 0.00.
  for (auto& [account, amount] : booked) totals.bookings.push_back({account, amount.round(2)});
  return Outcome<VatTotals>::ok(std::move(totals));
}

namespace {

// The header's part of an invoice as the calculator takes it; the lines are the caller's.
Outcome<VatDocument> invoice_vat_header() {
  // VKF must already hold the invoice; relation, currency, discount and shipping costs are all
  // taken from that buffer.
  const std::int32_t relation = VKF.RELATIE.value();
  VatDocument doc;
  doc.discount_percent = rt::Decimal(VKF.KORTING.value());
  const Outcome<CurrencyRate> rate = currency_rate(VKF.VALUTA.str(), VKF.KOERS.value());
  if (!rate) return Outcome<VatDocument>::refused(rate.message);
  doc.rounding = rate->rounding;
  const std::int32_t revenue = Ovlogic::GETOPBRENGSTREKENING(relation, "");
  // When this is 0, document_vat books the discount on the account of each VAT code instead.
  doc.discount_account = revenue;
  read_row(
      Access::BETALINGSCONDITIE, BTC, &BETALINGSCONDITIE::CodeKey,
      [&](BETALINGSCONDITIE& r) { r.CODE = VKF.BETALINGSCONDITIE.value(); },
      [&](const BETALINGSCONDITIE& r) { doc.payment_discount_percent = r.KORTING.value(); });
  doc.shipping = VKF.VERZENDKOSTEN.value();
  if (!doc.shipping.is_zero()) {
    std::int16_t method_code = 0;
    std::int32_t method_account = 0;
    read_row(
        Access::VERZENDWIJZE, VZW, &VERZENDWIJZE::NummerKey,
        [&](VERZENDWIJZE& r) { r.NUMMER = VKF.VERZENDWIJZE.value(); },
        [&](const VERZENDWIJZE& r) {
          method_code = r.BTWCODE.value();
          method_account = r.REKENING.value();
        });
    // The relation's own code goes before that of the shipping method, and 0 means that it has
    // none. Code and account fall back separately, so one can come from the relation and the other
    // from the method.
    doc.shipping_code = vat_code(relation, "");
    if (doc.shipping_code == 0) doc.shipping_code = method_code;
    doc.shipping_account = revenue != 0 ? revenue : method_account;
  }
  return Outcome<VatDocument>::ok(std::move(doc));
}

// The header as invoice_vat_header works it out, from figures already read.
VatDocument invoice_vat_header(const VatHeaderFacts& known) {
  VatDocument doc;
  doc.discount_percent = rt::Decimal(VKF.KORTING.value());
  doc.rounding = known.rate.rounding;
  doc.discount_account = known.revenue_account;
  doc.payment_discount_percent = known.payment_discount_percent;
  doc.shipping = VKF.VERZENDKOSTEN.value();
  if (!doc.shipping.is_zero()) {
    // Same order of preference as in the version that reads the tables; the two must change
    // together, or the posting and the printed totals would differ.
    doc.shipping_code = known.relation_vat_code != 0 ? known.relation_vat_code : known.shipping_method_code;
    doc.shipping_account = known.revenue_account != 0 ? known.revenue_account : known.shipping_method_account;
  }
  return doc;
}

void add_stored_lines(VatDocument& doc, const std::vector<StoredVatLine>& stored) {
  for (const StoredVatLine& s : stored)
    if (!s.hidden && !s.line.amount.is_zero()) doc.lines.push_back(s.line);
}

}  // namespace

Outcome<VatDocument> invoice_vat_document(const std::vector<StoredVatLine>& stored) {
  Outcome<VatDocument> doc = invoice_vat_header();
  if (!doc) return doc;
  add_stored_lines(*doc.value, stored);
  return doc;
}

Outcome<VatDocument> invoice_vat_document(const std::vector<StoredVatLine>& stored, const VatHeaderFacts& known) {
  VatDocument doc = invoice_vat_header(known);
  add_stored_lines(doc, stored);
  return Outcome<VatDocument>::ok(std::move(doc));
}

Outcome<VatDocument> invoice_vat_document() {
  std::vector<StoredVatLine> stored;
  {
    // The inner block ends the use of the line table before the header is worked out, which reads
    // other tables. Only the copies in `stored` are needed after it.
    rt::FileManager& file = manager_of(Access::REGEL, REG);
    const rt::OpenGuard use(file, use_silent);
    if (!use) return Outcome<VatDocument>::refused("De regels van de factuur kunnen niet worden gelezen.");
    auto& line = static_cast<REGEL&>(file.buffer());
    line.clear();
    const std::int32_t id = VKF.ID.value();
    line.VERKOOPFACTUUR = id;
    line.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    file.set_from(line.FactuurKey);
    // The key groups the lines by invoice, so the first line of another invoice ends the loop. Any
    // status but Ok ends it as well, and the lines read so far are used.
    while (file.try_next() == rt::data::Status::Ok && line.VERKOOPFACTUUR.value() == id)
      stored.push_back({.line = {.code = static_cast<std::int16_t>(line.BTWCODE.value()),
                                 .amount = line.BEDRAG.value(),
                                 .line_number = line.VERKOOPPAKBONREGEL.value(),
                                 .account = static_cast<std::int32_t>(line.REKENING.value())},
                        .hidden = line.VERBERGEN.value() != 0});
  }
  return invoice_vat_document(stored);
}

// The debtor line is the negated sum of the rounded lines, not the converted total, so that the
// entry balances to the cent. With bookings of 10.05 and 0.55 at rate 0.9, the lines are −9.05 and
// −0.50 and the debtor gets 9.55, while converting 10.60 at once would give 9.54.
JournalAmounts journal_amounts(const std::vector<VatBooking>& bookings, std::int32_t debtor_account,
                               const CurrencyRate& rate) {
  JournalAmounts out;
  out.debtor.account = debtor_account;
  rt::Decimal base_sum(0), foreign_sum(0);
  for (const VatBooking& b : bookings) {
    JournalAmount line{.account = b.account};
    if (rate.base) {
      line.amount = (-b.amount).round(2);
      line.foreign = rt::Decimal(0).round(2);
    } else {
      line.foreign = (-b.amount).round(2);
      line.amount = -ROUND(b.amount * rate.rate, cent());
    }
    base_sum += line.amount;
    foreign_sum += line.foreign;
    out.lines.push_back(line);
  }
  out.debtor.amount = (-base_sum).round(2);
  out.debtor.foreign = (-foreign_sum).round(2);
  return out;
}

RelationFacts relation_facts(const RELATIE& relation) {
  return {.supplier = relation.SOORT.str() == "C",
          .group = static_cast<std::int16_t>(relation.GROEP.value()),
          .no_shipping_costs = relation.GEENVERZENDKOSTEN.value() != 0};
}

namespace {

// A relation that is not found keeps the defaults: no supplier, group 0 and ordinary shipping
// costs.
RelationFacts read_relation_facts(std::int32_t relation) {
  RelationFacts facts;
  read_row(
      Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = relation; },
      [&](const RELATIE& r) { facts = relation_facts(r); });
  return facts;
}

}  // namespace

std::int16_t vat_code(std::int32_t relation, std::string_view article) {
  return vat_code(read_relation_facts(relation), article);
}

std::int16_t vat_code(const RelationFacts& relation, std::string_view article) {
  // Group 0 means no group and is not looked up. A group that is missing from the table gives 0 as
  // well, which lets the next source decide.
  auto group_code = [&](std::int16_t group) -> std::int16_t {
    std::int16_t code = 0;
    if (group == 0) return 0;
    read_row(
        Access::GROEP, GRP, &GROEP::NummerKey, [&](GROEP& r) { r.NUMMER = group; },
        [&](const GROEP& r) { code = relation.supplier ? r.BTWCODEINKOOP.value() : r.BTWCODE.value(); });
    return code;
  };
  // The relation's group goes first; the article is read only when that gives 0 and an article
  // code was passed.
  if (const std::int16_t own = group_code(relation.group); own != 0 || rt::rtrim(article).empty()) return own;
  std::int16_t article_group = 0;
  read_row(
      Access::ARTIKEL, ART, &ARTIKEL::CodeKey, [&](ARTIKEL& r) { r.CODE = rt::rtrim(article); },
      [&](const ARTIKEL& r) { article_group = r.GROEP.value(); });
  return group_code(article_group);
}

// The layout is fixed: costs at byte 0, the code at byte 4, VAT at byte 6 and the zeros from byte
// 10, 14 bytes in all. unpack_shipping_costs reads at these same offsets, so the two must change
// together.
std::string pack_shipping_costs(const ShippingCosts& costs) {
  std::string out;
  put_packed_decimal(out, costs.costs, 7, 2);
  // Split as an unsigned number, low byte first: code 300 is 0x012C and is stored as 0x2C, 0x01.
  const auto code = static_cast<std::uint16_t>(costs.vat_code);
  out.push_back(static_cast<char>(code & 0xFF));
  out.push_back(static_cast<char>(code >> 8));
  put_packed_decimal(out, costs.vat, 7, 2);
  out.append(4, '\0');
  return out;
}

ShippingCosts unpack_shipping_costs(std::string_view bytes) {
  // substr throws when its start lies beyond the end, so a short record gives an empty view here
  // instead.
  auto from = [&](std::size_t at) { return bytes.size() > at ? bytes.substr(at) : std::string_view(); };
  ShippingCosts costs;
  costs.costs = get_packed_decimal(from(0), 7, 2);
  const std::string_view code = from(4);
  const auto byte = [&](std::size_t i) { return i < code.size() ? static_cast<unsigned char>(code[i]) : 0u; };
  costs.vat_code = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(0) | byte(1) << 8));
  costs.vat = get_packed_decimal(from(6), 7, 2);
  return costs;
}

namespace {

// `found` tells an unknown method from one whose costs are 0; `lapse` is the document amount from
// which the costs are dropped.
struct Method {
  bool found = false;
  rt::Decimal costs, lapse;
  std::int16_t vat_code = 0;
};

Method shipping_method(std::uint8_t number) {
  Method m;
  m.found = read_row(
      Access::VERZENDWIJZE, VZW, &VERZENDWIJZE::NummerKey, [&](VERZENDWIJZE& r) { r.NUMMER = number; },
      [&](const VERZENDWIJZE& r) {
        m.costs = r.VERZENDKOSTEN.value();
        m.lapse = r.VERZENDKOSTENVERVALLEN.value();
        m.vat_code = r.BTWCODE.value();
      });
  return m;
}

// Works out everything but the VAT, which stays 0.00, and cannot refuse. GETVERZENDKOSTEN relies
// on that to return costs for a code that is not in the table. Typed costs go before the
// relation's exemption. With a lapse of 250, an amount of 249.99 pays the method's costs and
// 250.00 pays none; a lapse of 0 never drops them.
ShippingCosts shipping_costs_and_code(const RelationFacts& relation, std::uint8_t method, const rt::Decimal& amount,
                                      const rt::Decimal& on_document) {
  const Method m = shipping_method(method);
  ShippingCosts out;
  if (!on_document.is_zero())
    out.costs = on_document;
  else if (!relation.no_shipping_costs && m.found && !(m.lapse.sign() > 0 && amount >= m.lapse))
    out.costs = m.costs;
  out.costs = out.costs.round(2);
  out.vat_code = vat_code(relation, "");
  if (out.vat_code == 0) out.vat_code = m.vat_code;
  out.vat = rt::Decimal(0).round(2);
  return out;
}

}  // namespace

Outcome<ShippingCosts> shipping_costs(std::int32_t relation, std::uint8_t method, const rt::Decimal& amount,
                                      const rt::Decimal& on_document) {
  return shipping_costs(read_relation_facts(relation), method, amount, on_document);
}

Outcome<ShippingCosts> shipping_costs(const RelationFacts& relation, std::uint8_t method, const rt::Decimal& amount,
                                      const rt::Decimal& on_document) {
  ShippingCosts out = shipping_costs_and_code(relation, method, amount, on_document);
  const std::optional<rt::Decimal> percentage = vat_percentage(out.vat_code);
  // Refused rather than charged without VAT, so that a wrong code on the group or shipping method
  // is noticed.
  if (!percentage)
    return Outcome<ShippingCosts>::refused("U heeft een ongeldige BTW-code (" + std::to_string(out.vat_code) +
                                           ") opgegeven bij de verzendwijze.");
  out.vat = vat_amount(out.costs, *percentage);
  return Outcome<ShippingCosts>::ok(std::move(out));
}

}  // namespace ovlogic

namespace Ovlogic {

std::uint8_t GETBTWCODE(std::int32_t relation, std::string_view article) {
  // A BYTE holds codes from 0 to 255 only.
  return static_cast<std::uint8_t>(ovlogic::vat_code(relation, article));
}

std::string GETVERZENDKOSTEN(std::int32_t relation, std::uint8_t method, const rt::Decimal& amount,
                             const rt::Decimal& on_document) {
  const auto result = ovlogic::shipping_costs(relation, method, amount, on_document);
  if (result) return ovlogic::pack_shipping_costs(*result);
  // A refused result carries no costs, so they are worked out again without the VAT step, and the
  // caller still gets a full record of 14 bytes.
  return ovlogic::pack_shipping_costs(
      ovlogic::shipping_costs_and_code(ovlogic::read_relation_facts(relation), method, amount, on_document));
}

rt::Decimal BRUTONETTO(const rt::Decimal& quantity, const rt::Decimal& discount, const rt::Decimal& price,
                       const rt::Decimal& price_unit, std::uint8_t multiply) {
  // The fields are named because the parameters come in another order than LineAmount has them;
  // swapping two decimals would still compile.
  return ovlogic::line_amount({.price = price, .discount = discount, .quantity = quantity, .price_unit = price_unit,
                               .multiply = multiply != 0},
                              ovlogic::cent());
}

}  // namespace Ovlogic
