#pragma once
// The copy of a quote or order (`CopyVerkoopOrder`), header and lines, to a new document for the
// same or another customer: the customer's preferences taken over, the prices refreshed,
// quantities and amounts reversed (a credit order), an order turned into a quote.
//
// The copy decides everything before it writes: the lines as the new document will hold them,
// and which of them go to backorder for want of free stock (the questions asked first, lines of
// one article and warehouse drawing on one free stock in line order). Then the header, the
// lines and their claims on the stock are written in one transaction: a refused write leaves
// no document and uses no number. The claims are recomputed from the stored lines, so a credit
// copy claims as its signed lines say.

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/messages.h"

namespace rt::ui {
struct SettingsFormDecl;
struct Call;
class Window;
}  // namespace rt::ui

namespace ovtrade::orders {

// What the user chose in the window.
struct CopyChoices {
  std::int32_t relation = 0;    // the new customer
  bool preferences = false;     // "Voorkeuren klant overnemen"
  bool refresh_prices = false;  // "Prijzen actualiseren"
  bool reverse = false;         // "Waarde/aantallen omkeren"
  bool to_quote = false;        // "Order kopiëren naar offerte"
};

// Why `relation` cannot receive the copy ("U heeft een ongeldig nummer opgegeven."): it is no
// debtor or prospect, or not of the own region of a user held to his own orders. Empty when it
// may; the relation is left in RELATIE's buffer.
std::string copy_customer_refusal(std::int32_t relation);

// The status of the copy of a document of `source_status`.
std::uint8_t copied_status(std::uint8_t source_status, bool to_quote);

// How the copy went: the new number, whether lines went to backorder, or the error text (then
// nothing was written).
struct CopyOutcome {
  std::int32_t number = 0;
  bool back_orders = false;
  std::string error;
};

// Yes (true) or No to a question.
using CopyAsker = std::function<bool(const rt::Message& question)>;

// Copies document `source` as `choices` say, asking the free-stock questions through `ask`.
// The new document is left in VERKOOPORDER's buffer.
CopyOutcome copy_sales_order(std::int32_t source, const CopyChoices& choices, const CopyAsker& ask);

// The closing message of a copy: the error, or the new number with the backorder's line.
rt::Message copy_closing_message(const CopyOutcome& outcome);

// The copy window of a sales document (an order or quote, an invoice): the source's customer
// and reference, the new customer (its lookup on F7, or on a number no relation has) and what
// the copy takes over. The copy itself is the document's own. What the window holds while it
// runs:
struct SalesCopyWindow {
  std::int32_t source = 0;
  bool found = false;             // the source is there to copy
  bool quote = false;             // the source is a quote
  std::string name, reference;    // of the source
  std::uint8_t prospect = 0, preferences = 0, refresh = 0, reverse = 0, to_quote = 0;
  bool prices_forced = false;     // a user who may not set prices has them refreshed
  std::int32_t relation = 0;      // the new customer
  std::string picture = "@n_8b";  // of a relation number
  rt::ui::Window* window = nullptr;
};

// What differs between the documents.
struct SalesCopyKind {
  std::string procedure, caption;
  std::string reference;         // the control of the source's reference
  std::string source_missing;    // told in the window where there is no source
  std::string invalid_customer;  // told where the new customer may not have the copy
  bool quote_choices = false;    // "Prospect" and "Order kopiëren naar offerte"
  std::function<std::string(std::int32_t relation)> refusal;  // why not; empty where it may
  std::function<void(const SalesCopyWindow&)> copy;           // the copy, its outcome told
};

// The rights and the relation number's picture, once the source is read.
void prepare_sales_copy(SalesCopyWindow& v, const rt::ui::Call& call);

// The window's declaration over `v`.
rt::ui::SettingsFormDecl sales_copy_window(SalesCopyWindow& v, SalesCopyKind kind, const rt::ui::Call& call);

}  // namespace ovtrade::orders

// The copy window on the calling thread, for the document numbered `number` (the order list's
// selected row); GLOBALRESPONSE 1 after "OK", 2 after "Annuleren".
void CopyVerkoopOrder(std::int32_t number);
