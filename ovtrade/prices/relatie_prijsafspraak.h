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
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovtrade {

rt::ui::FormDecl relatie_prijsafspraak_form(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                            std::int16_t groep);

}  // namespace ovtrade

void UpdateRelatiePrijsAfspraak(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                std::int16_t groep);
