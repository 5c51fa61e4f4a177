#pragma once
// The repair line form (`UpdateReparatieRegel`): one line of the repair in REP's buffer, a part
// or labour priced for the repair's customer and currency by the rules of a sales line
// (ovtrade/orders/line_rules.h), checked against free stock when it is saved, and written with
// its stock claims and follow-up line in one transaction; deleted with its component and
// follow-up lines likewise. The repair form calls it with GLOBALREQUEST set and the line in
// REG's buffer (for change, delete and view).

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovrepair {

rt::ui::FormDecl repair_line_form(const rt::ui::Call& call);

}  // namespace ovrepair

void UpdateReparatieRegel();
