#pragma once
// The repair order form (`UpdateReparatie`): one REPARATIE row with its lines (REGEL rows of the
// repair, written by the repair line form), its totals, the serial number and barcode scanning
// and its status questions. A new repair is stored, numbered and reserved before the form opens
// and is removed with its lines when it is given up (the kit's document life, document.h). The
// repair order list calls it with GLOBALREQUEST set and reads GLOBALRESPONSE.

#include <memory>

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovrepair {

struct RepairForm;

// The document on the repair in REP's buffer, for the call's request.
rt::ui::DocumentDecl repair_document(const rt::ui::Call& call);
rt::ui::DocumentDecl repair_document(const std::shared_ptr<RepairForm>& form, const rt::ui::Call& call);

}  // namespace ovrepair

void UpdateReparatie();
