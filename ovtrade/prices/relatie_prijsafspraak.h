#pragma once
// The form of one price agreement of a relation (PRIJSAFSPRAAK), from the relation form's list
// of agreements and from the order and invoice lines, on the caller's thread with the request
// in GLOBALREQUEST and, for a change or a view, the agreement in PRA's buffer.
//
// The agreement is on an article or on an article group; a creditor (its relation in the
// RELATIE buffer, or read when the buffer holds another) has group agreements only. The kinds,
// breaks and the level range are ovlogic's rules (agreements.h). A new agreement takes the
// relation, article, currency and group the caller passes (0 and blank: what the caller left
// in the buffer, the relation form's own relation).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovlogic/agreements.h"
#include "runtime/ui/kit/form.h"

namespace rt::ui {
class Window;
}

namespace ovtrade {

rt::ui::FormDecl relatie_prijsafspraak_form(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                            std::int16_t groep);

// What the agreement forms share, the relation's here and the article's (ovmaster): both edit
// one row of PRIJSAFSPRAAK under the rules of ovlogic/agreements.h.

// The key the agreement had when the change started, for the portal's message.
rt::ui::SavedKey agreement_saved_key();
// The discount entries as the administration types discounts, and the window's icon.
void show_agreement_window(rt::ui::Window& w);
// The entry of the kind chosen: the level, the discount or the price.
const char* agreement_kind_entry(const ovlogic::AgreementShape& shape);
// The kind chosen: its entry, enabled now already so that it can take the focus (the states
// that follow agree), takes it.
void focus_agreement_kind(rt::ui::Window* w, const ovlogic::AgreementShape& shape);
// The radio button of the choice `value` in the radio group `group`; 0 when there is none.
rt::ui::ControlId radio_choice(const rt::ui::Window& w, const char* group, std::string_view value);
// The states the kind, the breaks and the EAN rule give the entries of the price, discount,
// level, currency and breaks; `ean_kept` as ovlogic::agreement_ean_kept() said when the form
// opened.
std::vector<std::pair<std::string, rt::ui::ControlState>> agreement_states(const ovlogic::AgreementShape& shape,
                                                                           bool ean_kept, rt::ui::Request request);
// The row is refused for `fault`, or stored with the break mode its shape gives.
rt::ui::Verdict agreement_verdict(const ovlogic::AgreementFault& fault, const ovlogic::AgreementShape& shape);

}  // namespace ovtrade

void UpdateRelatiePrijsAfspraak(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                std::int16_t groep);
