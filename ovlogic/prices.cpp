#include "ovlogic/prices.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/price_reading.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

// ------------------------------------------------------------------------------------------
// Byte records

void put_packed_decimal(std::string& out, const rt::Decimal& value, int digits, int places) {
  std::string bytes(static_cast<std::size_t>(digits / 2 + 1), '\0');
  rt::put_packed(bytes.data(), static_cast<std::int64_t>(value.round(places).mantissa()), static_cast<int>(bytes.size()));
  out += bytes;
}

rt::Decimal get_packed_decimal(std::string_view bytes, int digits, int places) {
  // A record cut short reads its missing bytes as zeros.
  std::string full(bytes.substr(0, static_cast<std::size_t>(digits / 2 + 1)));
  full.resize(static_cast<std::size_t>(digits / 2 + 1), '\0');
  return rt::Decimal::from_scaled(rt::get_packed(full.data(), static_cast<int>(full.size())), places);
}

std::string pack_sales_price(const SalesPrice& price) {
  std::string out;
  out.reserve(sales_price_size);
  put_packed_decimal(out, price.price, 11, 2);
  put_packed_decimal(out, price.discount, 5, 2);
  out += static_cast<char>(price.level);
  out += static_cast<char>(price.promotion);
  return out;
}

SalesPrice unpack_sales_price(std::string_view bytes) {
  auto byte_at = [&](std::size_t i) -> std::uint8_t {
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
  };
  SalesPrice price;
  price.price = get_packed_decimal(bytes, 11, 2);
  price.discount = get_packed_decimal(bytes.size() > 6 ? bytes.substr(6) : std::string_view(), 5, 2);
  price.level = byte_at(9);
  price.promotion = byte_at(10);
  return price;
}

// ------------------------------------------------------------------------------------------
// Breaks

bool Breaks::used(int level) const {
  if (scheme != 'P' && scheme != 'K') return false;
  if (level < 2 || level > 4) return false;
  const auto i = static_cast<std::size_t>(level);
  if (from[i - 2] == 0) return false;
  return scheme != 'P' || !prices[i - 1].is_zero();
}

int Breaks::highest() const {
  for (int level = 4; level >= 2; --level)
    if (used(level)) return level;
  return 0;
}

int Breaks::level_for(const rt::Decimal& quantity) const {
  if (highest() == 0) return 0;
  const rt::Decimal size = quantity.abs();
  int level = 1;
  for (int n = 2; n <= 4; ++n)
    if (used(n) && size >= rt::Decimal(static_cast<long long>(from[static_cast<std::size_t>(n - 2)]))) level = n;
  return level;
}

int Breaks::fit(int level) const {
  if (highest() == 0) return 0;
  for (int n = std::min(level, 4); n >= 2; --n)
    if (used(n)) return n;
  return 1;
}

const rt::Decimal& Breaks::price_at(int level) const {
  return scheme == 'P' && level >= 2 && level <= 4 ? prices[static_cast<std::size_t>(level - 1)] : prices[0];
}

const rt::Decimal& Breaks::discount_at(int level) const {
  return scheme == 'K' && level >= 2 && level <= 4 ? discounts[static_cast<std::size_t>(level - 1)] : discounts[0];
}

bool promotion_in_force(rt::DateNum first, rt::DateNum last, rt::DateNum today) {
  if (first != 0 && first > today) return false;
  return last == 0 || today <= last;
}

bool fits_packing_unit(const rt::Decimal& quantity, std::int64_t unit) {
  if (unit == 0) return true;
  return (quantity % rt::Decimal(static_cast<long long>(unit))).is_zero();
}

// ------------------------------------------------------------------------------------------
// Sales prices

namespace {

// What the customer's steps grant before the list price is taken: a discount or a level.
struct Grant {
  rt::Decimal discount;
  int level = 0;
  int agreement_level = 0;  // the break of a discount agreement's own breaks that applied
  const AgreementRow* agreement = nullptr;

  void discount_or_level(const rt::Decimal& d, std::int64_t l) {
    if (!d.is_zero()) {
      discount = d;
      level = 0;
    } else if (l != 0) {
      level = static_cast<int>(l);
      discount = rt::Decimal(0);
    }
  }

  // A discount or level agreement (on the article group, or on the article without currency):
  // its discount at the quantity by its own breaks, else its level; else nothing.
  void agreement_at(const AgreementRow& row, const rt::Decimal& quantity) {
    const int at = row.breaks.level_for(quantity);
    const rt::Decimal& d = row.breaks.discount_at(row.breaks.fit(at));
    if (d.is_zero() && row.level == 0) return;
    discount_or_level(d, row.level);
    agreement_level = d.is_zero() ? 0 : at;
    agreement = &row;
  }
};

rt::Decimal net_of(const SalesPrice& p) { return p.price * (rt::Decimal(100) - p.discount) / rt::Decimal(100); }

// The list's promotion replaces the price when it is in force and lower.
void apply_promotion(SalesPrice& price, const ListRow& list, rt::DateNum today) {
  if (list.promotion.is_zero() || !promotion_in_force(list.promotion_from, list.promotion_to, today)) return;
  if (list.promotion >= net_of(price)) return;
  price.price = list.promotion;
  price.discount = rt::Decimal(0);
  price.promotion = 1;
}

// The list price at `wanted` (the higher of the quantity's break and a granted level); the
// discount of the list, or of the article group when that is 0.
SalesPrice list_at(const Breaks& list, int wanted, SalesRows& rows, std::optional<std::int16_t> article_group) {
  SalesPrice out;
  const int level = list.fit(wanted);
  out.level = static_cast<std::uint8_t>(level);
  out.price = list.price_at(level);
  out.discount = list.discount_at(level);
  if (out.discount.is_zero() && article_group.value_or(0) != 0)
    if (const std::optional<GroupRow> group = rows.group(*article_group)) out.discount = group->discount;
  return out;
}

struct Priced {
  SalesPrice price;
  bool by_agreement = false;
  rt::DateNum agreement_date = 0;
};

// The customer's steps, in their one order (prices.h): what the relation group, the relation
// and the agreements grant, and the net-price agreement that wins outright when there is one.
struct CustomerSteps {
  Grant grant;
  std::optional<AgreementRow> on_group, on_article, net;
};

void customer_steps(CustomerSteps& out, SalesRows& rows, std::int32_t relation, const std::string& article,
                    const std::string& currency, std::optional<std::int16_t> article_group,
                    const rt::Decimal& quantity) {
  const std::optional<CustomerRow> customer = relation != 0 ? rows.customer(relation) : std::nullopt;
  if (!customer) return;
  if (customer->group != 0)
    if (const std::optional<GroupRow> group = rows.group(customer->group)) {
      out.grant.discount = group->discount;
      out.grant.level = static_cast<int>(group->level);
    }
  out.grant.discount_or_level(customer->discount, customer->level);
  if (article_group.value_or(0) != 0 && (out.on_group = rows.agreement(relation, "", "", *article_group)))
    out.grant.agreement_at(*out.on_group, quantity);
  if ((out.net = rows.agreement(relation, currency, article, 0))) return;
  if ((out.on_article = rows.agreement(relation, "", article, 0))) out.grant.agreement_at(*out.on_article, quantity);
}

Priced price_for(std::int32_t relation, std::string_view article_code, std::string_view currency_code,
                 const rt::Decimal& quantity, rt::DateNum today) {
  Priced out;
  const std::string article(rt::rtrim(article_code));
  if (article.empty()) return out;
  const std::string currency = currency_or_base(currency_code);
  SalesRows rows;
  const std::optional<std::int16_t> article_group = rows.article_group(article);
  const std::optional<ListRow> list = rows.list(article, currency);

  CustomerSteps steps;
  customer_steps(steps, rows, relation, article, currency, article_group, quantity);
  const Grant& grant = steps.grant;
  if (const std::optional<AgreementRow>& net = steps.net) {
    // The net price in the document's currency wins outright, at its own breaks.
    const int level = net->breaks.fit(net->breaks.level_for(quantity));
    out.price = {net->breaks.price_at(level), rt::Decimal(0), static_cast<std::uint8_t>(level), 0};
    out.by_agreement = true;
    out.agreement_date = net->changed;
    if (list) apply_promotion(out.price, *list, today);
    return out;
  }

  if (!list) return out;
  out.price = list_at(list->breaks, std::max(list->breaks.level_for(quantity), grant.level), rows, article_group);
  if (!grant.discount.is_zero()) out.price.discount = grant.discount;
  // A discount agreement's own breaks count as breaks of the price, so that a quantity that
  // crosses one of them re-prices the line as one that crosses a list break does.
  out.price.level = static_cast<std::uint8_t>(std::max<int>(out.price.level, grant.agreement_level));
  if (grant.agreement != nullptr) {
    out.by_agreement = true;
    out.agreement_date = grant.agreement->changed;
  }
  apply_promotion(out.price, *list, today);
  return out;
}

// The notice of an agreement for a line form, as the administration's setting asks for it.
void remind_agreement(rt::DateNum changed) {
  const std::string setting = GLO::REMINDERPRIJSAFSPRAAK.get();
  const std::string_view when = rt::rtrim(setting);
  const std::int64_t days = GLO::REMINDERPRIJSAFSPRAAKDAGEN.load();
  std::string text;
  const std::string date = changed != 0 ? rt::format_date("@d06-", changed) : std::string();
  if (when == "A") {
    text = "Voor dit artikel geldt een prijsafspraak met deze klant";
    if (!date.empty()) text += " (laatst gewijzigd op " + date + ")";
    text += ".";
  } else if (when == "O" && changed != 0 && rt::today() - changed > days) {
    text = "De prijsafspraak met deze klant voor dit artikel is ouder dan " + std::to_string(days) +
           " dagen (laatst gewijzigd op " + date + ").";
  } else {
    return;
  }
  rt::message_service()->show({.title = "Prijsafspraak",
                               .text = text,
                               .icon = rt::MessageIcon::Information,
                               .buttons = rt::MessageButtons::Ok});
}

}  // namespace

SalesPrice customer_price(std::int32_t relation, std::string_view article, std::string_view currency,
                          const rt::Decimal& quantity, rt::DateNum today) {
  return price_for(relation, article, currency, quantity, today).price;
}

SalesPrice list_price(std::string_view article_code, std::string_view currency, int level) {
  const std::string article(rt::rtrim(article_code));
  if (article.empty()) return {};
  SalesRows rows;
  const std::optional<ListRow> list = rows.list(article, currency_or_base(currency));
  if (!list) return {};
  return list_at(list->breaks, std::max(level, 1), rows, rows.article_group(article));
}

AgreementTerms customer_terms(std::int32_t relation, std::string_view article_code, std::string_view currency_code) {
  AgreementTerms out;
  const std::string article(rt::rtrim(article_code));
  if (article.empty() || relation == 0) return out;
  const std::string currency = currency_or_base(currency_code);
  SalesRows rows;
  CustomerSteps steps;
  customer_steps(steps, rows, relation, article, currency, rows.article_group(article), rt::Decimal(1));
  if (steps.net) {
    out.price = steps.net->breaks.prices[0];
    out.date = steps.net->changed;
    out.breaks = steps.net->breaks;
    return out;
  }
  out.discount = steps.grant.discount;
  out.level = steps.grant.level;
  if (steps.grant.agreement != nullptr) out.date = steps.grant.agreement->changed;
  if (steps.on_article) out.breaks = steps.on_article->breaks;
  return out;
}

std::optional<ListPriceRow> list_price_row(std::string_view article_code, std::string_view currency) {
  const std::string article(rt::rtrim(article_code));
  if (article.empty()) return std::nullopt;
  SalesRows rows;
  return rows.list(article, currency_or_base(currency));
}

BreakRange sales_break_range(std::string_view article_code, std::string_view currency) {
  const std::string article(rt::rtrim(article_code));
  if (article.empty()) return {};
  SalesRows rows;
  const std::optional<ListRow> list = rows.list(article, currency_or_base(currency));
  const int highest = list ? list->breaks.highest() : 0;
  if (highest == 0) return {};
  return {1, static_cast<std::uint8_t>(highest)};
}

}  // namespace ovlogic

namespace Ovlogic {

std::string GETVERKOOPPRIJSRELATIE(std::int32_t relation, std::string_view article, std::string_view currency,
                                   const rt::Decimal& quantity, std::uint8_t interactive) {
  const ovlogic::Priced priced = ovlogic::price_for(relation, article, currency, quantity, rt::today());
  if (interactive == 1 && priced.by_agreement) ovlogic::remind_agreement(priced.agreement_date);
  return ovlogic::pack_sales_price(priced.price);
}

std::string GETVERKOOPPRIJS(std::string_view article, std::string_view currency, std::uint8_t level) {
  return ovlogic::pack_sales_price(ovlogic::list_price(article, currency, level));
}

std::uint8_t GETVERKOOPSTAFFEL(std::string_view article, std::string_view currency, const rt::Decimal& quantity,
                               std::int32_t relation) {
  return ovlogic::customer_price(relation, article, currency, quantity, rt::today()).level;
}

ovlogic::BreakRange SETVERKOOPSTAFFEL(std::string_view article, std::string_view currency) {
  return ovlogic::sales_break_range(article, currency);
}

void ADDACTIETEKST() {
  if (GETBASISVAR(GLO::ADMIN.load(), "Actie") != "1") return;
  const std::string stored = GETBASISVAR(GLO::ADMIN.load(), "ActieTekst");
  std::string text(rt::rtrim(stored));
  if (text.empty()) text = "** Actie **";
  const std::string& memo = REG.OMSCHRIJVINGUITGEBREID.str();
  // Once: a line re-priced into the same promotion keeps the one line it has.
  std::size_t at = 0;
  while (at <= memo.size()) {
    const std::size_t end = std::min(memo.find("\r\n", at), memo.size());
    if (rt::rtrim(std::string_view(memo).substr(at, end - at)) == text) {
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
      return;
    }
    at = end + 2;
  }
  REG.OMSCHRIJVINGUITGEBREID = memo.empty() ? text : memo + "\r\n" + text;
  REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
}

std::uint8_t CHECKVERPAKKINGSEENHEID(const rt::Decimal& quantity) {
  return ovlogic::fits_packing_unit(quantity, ART.EENHEIDVERPAKKING.value()) ? 0 : 1;
}

}  // namespace Ovlogic
