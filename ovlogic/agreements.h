#pragma once
// The rules of a customer's price agreement (PRIJSAFSPRAAK), once for every form that edits
// one: the article form's, the article group's and the relation's (with the order and invoice
// lines). How an agreement prices a line is prices.h's; these keep the row consistent.
//
// An agreement is on an article or on an article group (never both), and of one of three
// kinds: a net price in a currency ("P", articles only), a discount without currency ("K"),
// each optionally with up to three quantity breaks, or a fixed break level of the article's
// sales price ("S"). The kind and whether there are breaks are the form's own choices; the row
// keeps them in PRA:STAFFELS ("G" no breaks, else the kind letter).

#include <string>
#include <string_view>

namespace ovlogic {

// The form's choices besides the row: the kind ("P", "K", "S"), breaks ("J") or none ("N"),
// and the subject: "A" article, "G" group, empty for what the row says (a group when it names
// one).
struct AgreementShape {
  std::string soort = "P";
  std::string staffels = "N";
  std::string onderwerp;
};

// The shape of the agreement in PRA's buffer, as a form opens on it: a level when it has one,
// else a discount when it has a discount (of the base or of break 2), else a price; breaks
// unless its break mode is "G"; the subject from the row.
AgreementShape agreement_shape();

// Whether the shape is of a group agreement.
bool group_agreement(const AgreementShape& shape);

// The rules on PRA's buffer, in this order:
// - an article agreement names no group, a group agreement no article and no EAN code and is no
//   net price (a price becomes a discount);
// - a price keeps its currency or takes `relation_currency` (the administration's when blank),
//   and has no discount or level; a discount has no currency, price or level; a level is 1 at
//   least and has no currency, price, discount or breaks;
// - without breaks all break quantities and values are 0; with breaks a break whose quantity
//   is 0 ends those after it (their quantities and values become 0), and the values of the
//   other kind (a price's break discounts, a discount's break prices) are 0.
void apply_agreement_rules(AgreementShape& shape, std::string_view relation_currency = {});

// The highest break level the agreement may give: 4 for a group agreement; for an article
// agreement the highest break of the article's sales price in the agreement's currency (the
// administration's without one), 0 when it has none there. Without levels the level becomes 0
// and a level agreement a discount agreement.
int agreement_levels(AgreementShape& shape);

// What keeps the row in PRA's buffer from being stored, as the user reads it, with the control
// it concerns; empty when nothing. A discount is 0 to 100, and a break in use starts at a
// larger quantity than the one before it (else it is never reached). Which relations may hold
// an agreement is the form's to say.
struct AgreementFault {
  std::string message;
  std::string control;
};
AgreementFault agreement_fault(const AgreementShape& shape);

// A customer's own EAN code of an article stands on its agreement on that article, where
// GETEANRELATIE reads it. The form shows it where the administration keeps such codes (its
// setting "EanRelatie"); it can be typed only while the agreement is on a named article, and
// a group agreement keeps none (apply_agreement_rules clears it).
bool agreement_ean_kept();
bool agreement_ean_open(const AgreementShape& shape);

// Reads the relation of the agreement in PRA's buffer into RELATIE's buffer; false (and the
// buffer cleared) when there is none. The caller has RELATIE open.
bool read_agreement_customer();

}  // namespace ovlogic
