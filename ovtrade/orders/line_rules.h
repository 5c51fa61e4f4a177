#pragma once
// The rules of a sales order line while it is edited: what a newly chosen article brings, how
// the ordered quantity splits into delivery and backorder, the packing unit, the price, discount
// and price break from the price functions, the amount, cost and margin, the hidden (not
// printed) line, and the checks of VAT code, revenue account and delivery date.
//
// The rules work on the thread's buffers, as the line form holds them: the line in REG, its
// order in VKO, the customer in REL and the article in ART. They keep the last accepted value
// of each field they watch and do nothing when a field still has it. They show nothing: a
// question goes through the asker the caller gives, input errors come back as texts, and
// each rule answers which fields of the line it changed and which field is to get the focus.
// The line form, its grid, the scanner, the order copy and the price refresh all use these
// rules and hold none of their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovlogic/money.h"
#include "ovlogic/prices.h"
#include "ovlogic/sales_orders.h"
#include "ovlogic/stock.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/data/table.h"

namespace ovtrade::orders {

// Asks a question with Yes and No; true on Yes.
using Asker = std::function<bool(const rt::Message& question)>;

// What one rule did.
struct RuleResult {
  std::vector<const rt::FieldBase*> changed;  // fields of REG whose value the rule changed
  const rt::FieldBase* focus = nullptr;       // the field of REG to get the focus, if any
  // The input errors for the user ("Foutieve invoer"), one message each, in the order the
  // checks refused them: a VAT code and an account filled in together may both be refused.
  std::vector<std::string> errors;

  bool has_changed(const rt::FieldBase& field) const;
};

// The quantities a line's figures are taken over, each signed (a return is negative). What the
// amount is worth, and the line's cost and margin, are ovlogic's (sales_orders.h).
using ovlogic::amount_basis;
using ovlogic::line_margin;
using ovlogic::Margin;
// What the price is asked for: the delivery when it is above the ordered quantity.
rt::Decimal price_basis(const rt::Decimal& ordered, const rt::Decimal& delivered);
// What is open for the stock index is the stock rule's.
using ovlogic::open_quantity;

// The steps the rules are made of, for the runs that work through an order's lines without a
// form (the copy, the price refresh), on the line in REG's buffer.
//
// The amount at the rounding of the currency of `rate`, over the amount basis; a price unit of
// 0 becomes 1 on the line.
void compute_line_amount(const ovlogic::CurrencyRate& rate);
// The price, discount and break of `relation` for the line's article in `currency` at the price
// basis, asked as a line form asks it (with the price functions' reminder of an agreement); a
// promotion adds its text to the line unless `promotion_text` is false (the order copy keeps
// the copied text). Then the amount.
void reprice_line(std::int32_t relation, std::string_view currency, const ovlogic::CurrencyRate& rate,
                  bool promotion_text = true);
// The call-off contract line of `relation` for the line's article, looked up as for a line that
// draws on none: the line draws on it and takes its price and discount. False, the line left as
// it was, when the relation has none.
bool draw_on_call_off(std::int32_t relation);

// The price-break field and its prompt: the breaks it may take, and whether it may be changed.
struct BreakField {
  ovlogic::BreakRange range;
  bool enabled = false;
};

// The document whose line the rules work on, where it is not the order in VKO's buffer (a
// repair): the customer the line is priced for, its currency, its date, whether its lines
// deliver what they order (as a quote's do), and whether an unknown or expired article is
// refused with the message of such documents instead of asked about.
struct LineDocument {
  std::int32_t relation = 0;
  std::string currency;
  rt::DateNum date = 0;
  bool delivers_ordered = false;
  bool expired_refused = false;
};

class LineRules {
public:
  // The rules for the lines of the order in VKO's buffer, read as the rules run. Refused, with
  // the currency's message, when the order's currency has no rate.
  static ovlogic::Outcome<LineRules> start(Asker ask);
  // The rules for the lines of `document`.
  static ovlogic::Outcome<LineRules> start(Asker ask, LineDocument document);

  // Takes the line in REG's buffer as accepted (the form's start, or a line read anew), the
  // day of its delivery date and the customer's own code of its article with it.
  void accept_line();

  // The rules, by what triggers them.
  RuleResult article_changed();    // the refresh found another article in REG:ARTIKEL
  RuleResult ordered_changed();    // the ordered quantity accepted or spun
  RuleResult delivery_changed();   // the delivery quantity accepted or spun
  RuleResult break_changed();      // the price break accepted or spun
  RuleResult price_changed();      // the price accepted
  RuleResult discount_changed();   // the discount accepted or spun
  RuleResult amount_entered();     // the amount accepted
  RuleResult hidden_changed();     // "Orderregel niet afdrukken" accepted
  RuleResult vat_code_changed();   // the refresh found another VAT code
  RuleResult account_changed();    // the refresh found another revenue account
  RuleResult delivery_date_changed();       // the date accepted, or chosen in the calendar
  RuleResult delivery_date_spun(int days);  // spun by `days`; an empty date starts at the order's
  RuleResult break_setup();        // the form's set-up
  RuleResult after_calculation();  // the form's set-up, and the end of the rules above

  // What the form shows beside the line's fields, as the last rule left it.
  const BreakField& break_field() const { return break_field_; }
  // VAT code and revenue account must be filled: the line has an amount.
  bool vat_and_account_required() const { return required_; }
  // The advice price of the article in the order's currency; its group shows when it is not 0.
  const rt::Decimal& advice_price() const { return advice_price_; }
  // The customer's own code of the article, where the customer shows those.
  const std::string& customer_code() const { return customer_code_; }
  // The day and week of the delivery date.
  const std::string& delivery_day() const { return delivery_day_; }
  // "Prijsafspraak vastleggen" is hidden again once an article has been chosen.
  bool agreement_hidden() const { return agreement_hidden_; }
  void set_agreement_hidden(bool hidden) { agreement_hidden_ = hidden; }

  // Cost and margin are worked out while the form shows them.
  void show_margin(bool shown);
  bool margin_shown() const { return margin_shown_; }
  const Margin& margin() const { return margin_; }

private:
  LineRules(Asker ask, ovlogic::CurrencyRate rate, std::optional<LineDocument> document)
      : ask_(std::move(ask)), rate_(std::move(rate)), document_(std::move(document)) {}

  // What the rules read of the document: the given one, else the order in VKO's buffer.
  std::int32_t relation() const;
  std::string currency() const;
  rt::DateNum date() const;
  bool delivers_ordered() const;

  // The steps the rules share; each adds to `out`.
  void amount(RuleResult& out);
  void reprice(RuleResult& out);
  void setup_breaks();
  void after_calculation(RuleResult& out);
  void check_vat_code(RuleResult& out);
  void check_account(RuleResult& out);
  void keep_accepted();
  // The customer's own code of the line's article, where the customer shows those.
  void fetch_customer_code();
  // A date before the order's becomes the order's; the day beside it follows.
  void keep_date_after_order();

  Asker ask_;
  ovlogic::CurrencyRate rate_;
  std::optional<LineDocument> document_;

  // The last accepted values.
  struct Accepted {
    std::string article;
    rt::Decimal ordered, delivered, backorder, price, discount;
    std::uint8_t level = 0, hidden = 0, vat_code = 0;
    std::int32_t account = 0;
  } accepted_;

  BreakField break_field_;
  bool required_ = false;
  rt::Decimal advice_price_;
  std::string customer_code_;
  std::string delivery_day_;
  bool agreement_hidden_ = true;
  bool margin_shown_ = false;
  Margin margin_;
};

}  // namespace ovtrade::orders
