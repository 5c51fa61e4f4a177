#pragma once
// A customer's price agreement over a whole article group (PRIJSAFSPRAAK), called from
// the group form's agreements tab. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovcodes {

// The form's two choices besides the row: a discount ("K") or a break level ("S"), and
// whether a discount has breaks by quantity ("J") or not ("N").
struct AgreementShape {
  std::string soort = "K";
  std::string staffels = "N";
};

// The declaration of the form, on the calling thread's buffers and managers; `view` for a
// row that is only shown.
rt::ui::FormDecl groep_prijsafspraak_form(bool view = false);

// The agreement rules on the buffer's row: fields that the shape leaves unused become 0 (a
// break level becomes 1), and the shape itself follows (a break level has no breaks).
void apply_agreement_rules(AgreementShape& shape);

// Reads the relation of the agreement in the PRIJSAFSPRAAK buffer into the RELATIE buffer;
// false (and RELATIE cleared) when there is none.
bool read_agreement_customer();

// What is wrong with the buffer's row before it is stored, as the user reads it, with the
// control it concerns; empty when nothing.
struct AgreementFault {
  std::string message;
  std::string control;
};
AgreementFault agreement_fault(const AgreementShape& shape);

}  // namespace ovcodes

// The form: insert (1), change (2), delete (3), view (6).
void UpdateGroepPrijsAfspraak();
