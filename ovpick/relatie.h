#pragma once
// The lookup of relations of one kind, for every window that takes a debtor, a creditor or a
// prospect. Called with GLOBALREQUEST 4: on GLOBALRESPONSE 1 the calling thread's RELATIE buffer
// holds the chosen relation; on 2 nothing was chosen and the buffer is as it was. A relation
// number left in the buffer positions the list on it.
//
// The kind letter: "K" customers and "D" debtors, "L" suppliers and "C" creditors, "P"
// prospects, "B" debtors and creditors together (with a choice between the three); any other
// letter lists the relations of exactly that kind, worded as for both.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovpick {

// What a kind letter makes of the lookup.
struct RelationKind {
  std::string soort;        // the relations listed (REL:SOORT), "B" for debtors and creditors
  std::string caption;      // "Selecteer een klant"
  std::string expired_tip;  // "Vervallen klanten weergeven"
  std::int16_t right = 0;   // the right "Nieuw" needs; 0: "Nieuw" stays disabled
};
RelationKind relation_kind_of(std::string_view kind);

// The relation kind (REL:SOORT) a lookup kind offers: "K" customers are debtors ("D").
std::string_view relation_kind(std::string_view kind);

// The window's icon while the kind choice shows `soort`.
std::string_view relation_icon(std::string_view soort);

// The declaration of the lookup of `kind`, on the calling thread's buffer and managers.
rt::ui::ListDecl relatie_select(std::string_view kind);

}  // namespace ovpick

void SelectRelatie(std::string_view kind);
