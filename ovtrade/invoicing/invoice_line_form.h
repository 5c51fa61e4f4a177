#pragma once
// The form of one line of a sales invoice (`UpdateVerkoopFactuurRegel`), opened by the invoice
// form on its thread. On entry REG's buffer holds the line (for an insert it is cleared but for
// its invoice), VKF's the invoice and VAL's its currency, and GLOBALREQUEST says insert, change,
// delete or view; the form writes the line itself and answers Completed when something was
// stored or deleted.
//
// A save or a delete is one transaction: the line with its follow-up line and the lines of a
// composed product's components. The rules of the line's values are InvoiceLineRules below,
// on the buffers, so that they can be tested without the window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ovlogic/prices.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/data/table.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::invoicing {

// "Factuurregel raadplegen", "Nieuwe factuurregel aanmaken" or "Factuurregel wijzigen".
std::string invoice_line_caption(rt::ui::Request request);

// The number of a new line of invoice `id`: the whole part of the last line's number in key
// order (own lines last) plus 1; 1 for an invoice without lines.
rt::Decimal new_invoice_line_number(std::int32_t id);

// What one rule did.
struct LineRuleResult {
  const rt::FieldBase* focus = nullptr;  // the field of REG to get the focus, if any
  std::vector<std::string> errors;       // input errors for the user, in order
};

using LineAsker = std::function<bool(const rt::Message& question)>;

// The rules of an invoice line while it is edited, on the thread's buffers: the line in REG,
// the invoice in VKF (customer and currency), the article in ART. Each keeps the last accepted
// value of what it watches and does nothing while a field still has it.
class InvoiceLineRules {
public:
  explicit InvoiceLineRules(LineAsker ask);

  // Takes the line in REG's buffer as accepted (the form's start).
  void accept_line();

  LineRuleResult article_changed();   // the refresh found another article
  LineRuleResult quantity_changed();  // "Aantal" accepted or spun
  LineRuleResult break_changed();     // "Staffel" accepted or spun
  LineRuleResult price_changed();     // "Prijs" accepted
  LineRuleResult discount_changed();  // "Korting" accepted or spun
  LineRuleResult amount_entered();    // "Bedrag" accepted
  LineRuleResult hidden_changed();    // "Factuurregel niet afdrukken" accepted
  LineRuleResult vat_code_changed();  // the refresh found another VAT code
  LineRuleResult account_changed();   // the refresh found another revenue account
  // The break spin box's set-up for the line's article (the form's start).
  void setup_breaks();

  bool has_breaks() const { return breaks_.low != 0; }
  const ovlogic::BreakRange& breaks() const { return breaks_; }
  bool vat_and_account_required() const { return !REG_amount_zero_; }
  const rt::Decimal& advice_price() const { return advice_; }

private:
  void amount();
  void reprice();
  void line_refresh();
  bool fetch_article();

  LineAsker ask_;
  struct Accepted {
    std::string article;
    rt::Decimal quantity, price, discount;
    std::uint8_t level = 0, hidden = 0, vat_code = 0;
    std::int32_t account = 0;
  } accepted_;
  ovlogic::BreakRange breaks_;
  bool REG_amount_zero_ = true;
  rt::Decimal advice_;
};

// Inside the caller's transaction, after the line in REG's buffer was written with `request`
// (insert or change): its follow-up line and its components, for a line not from a packing
// slip. `opened` is its number when the form opened. False when a write failed.
bool invoice_line_saved(rt::ui::Request request, const rt::Decimal& opened);

// Deletes the line in REG's buffer with its follow-up or component lines in one transaction;
// false (nothing changed) when the store refused.
bool delete_invoice_line();

// The declaration on the calling thread's buffers for `call`.
rt::ui::FormDecl invoice_line_form(const rt::ui::Call& call);

}  // namespace ovtrade::invoicing

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void UpdateVerkoopFactuurRegel();
