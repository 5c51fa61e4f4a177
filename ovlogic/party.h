#pragma once
// The party of a document header: which relation may stand on it, what that relation brings
// along (payment condition, currency, shipping, delivery address, contact, discount) and the
// check of the payment condition. The same rules for the sales order, invoice, call-off
// contract, purchase order, journal entry, the relation form and the posting; the window
// kit's party block (runtime/ui/kit/party.h) calls them through its hooks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/money.h"

struct RELATIE;

namespace rt {
class FieldBase;
}
namespace rt::ui {
struct PartyBlock;
}

namespace ovlogic {

// The side of trade a document is on: a sales document's relation is a debtor (or, on a quote,
// a prospect) and its payment condition one for sales; a purchase document's a creditor and
// one for purchases.
enum class TradeSide : std::uint8_t { Sales, Purchase };

// What of a relation's row a document's header takes.
struct PartyRow {
  std::int64_t number = 0;
  std::string kind;    // "D", "C", "P"
  std::string region;  // its sales region
  std::int64_t condition = 0;
  std::int64_t shipping = 0;
  std::string currency;
  std::int64_t delivery_address = 0;
  std::int64_t contact = 0;         // the general contact person
  std::int64_t buying_contact = 0;  // the one who buys (a customer's buyer, a supplier's seller to us)
  std::int64_t discount = 0;        // percent on an order or invoice
  std::int64_t collective = 0;      // collective invoice: 0 no, 1 yes, 2 per order
};
PartyRow party_row(const RELATIE& relation);

// The relation that stands for passing customers, each an address of its own (0: none), as
// administration `admin` names it.
std::int64_t passing_relation(std::int16_t admin);

// What the administration puts in where the relation names nothing.
struct PartyFallbacks {
  std::int64_t condition = 0;
  std::int64_t shipping = 0;
  std::string currency;
  int surcharge = 0;              // an order surcharge takes the place of the relation's discount
  bool preset_contact = false;    // a sales document takes the general contact after the buyer
  bool preset_collective = false; // a sales document takes the relation's collective invoice
};
// As the settings of the administration stand, for a document of `side` (a purchase document
// reads none of the sales presets).
PartyFallbacks party_fallbacks(TradeSide side);

// The relation's values for a new header. A field a document does not hold it leaves out.
struct RelationDefaults {
  std::int64_t condition = 0;
  std::int64_t shipping = 0;
  std::string currency;
  std::int64_t delivery_address = 0;
  std::int64_t contact = 0;  // 0: none, the field emptied
  std::int64_t discount = 0;  // negative: a surcharge
  std::optional<std::int64_t> collective;  // none: the document keeps its own
};
RelationDefaults relation_defaults(const PartyRow& relation, const PartyFallbacks& fallbacks, TradeSide side);

// Whether the relation may stand on a document of `side`: of the side's kind (a prospect only
// where `prospect`), and in `own_region` when the user is held to one (empty: any region).
bool relation_fits(const PartyRow& relation, TradeSide side, bool prospect, std::string_view own_region);

inline constexpr std::string_view invalid_payment_condition = "U heeft een ongeldige betalingsconditie opgegeven.";

// What a payment condition's row allows.
struct ConditionRow {
  bool sales = false;
  bool purchase = false;
};

// The payment condition `code` of a document of `side` (none: either side will do), with its
// row as read (none: there is no such row). A condition meant only for the other side is
// refused. No condition, or one that is not in the table, passes where the header's own lookup
// answers for it; `required` refuses both (a posting books the condition's terms).
Outcome<bool> payment_condition_check(std::int64_t code, const std::optional<ConditionRow>& row,
                                      std::optional<TradeSide> side, bool required = false);
// The same, with the row read from the store.
Outcome<bool> check_payment_condition(std::int64_t code, std::optional<TradeSide> side, bool required = false);

// The due date of a document dated `date`: the date and the term of payment condition
// `condition`, or of relation `relation`'s condition where the document names none; none when
// that condition is not found (the document keeps its due date). The buffers stay the caller's.
std::optional<std::int32_t> due_date(std::int32_t date, std::int64_t condition, std::int32_t relation);

// The kit's party block (runtime/ui/kit/party.h) of a header of `side`, with what every header
// shares: its relation and payment condition fields, the condition checked by the rule above and
// a refusal told as a wrong entry. The header adds what fits, its defaults and the passing
// customers.
rt::ui::PartyBlock party_block(TradeSide side, rt::FieldBase& relation, rt::FieldBase& condition);

}  // namespace ovlogic
