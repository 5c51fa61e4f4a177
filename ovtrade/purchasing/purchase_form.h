#pragma once
// The purchase order form (`UpdateInkoopOrder`): the header of one price request or purchase
// order of INKOOPORDER, with its lines in the document's grid, written one at a time by the
// line form (UpdateInkoopOrderRegel) and read again afterwards.
//
// The caller leaves the document in the thread's INKOOPORDER buffer (a new one primed with its
// supplier or status, where the caller has them) and the request in GLOBALREQUEST. As the sales
// order form does, a new document is written at once, numbered and reserved, so that its lines
// have a document to belong to; "Annuleren" removes it again with its lines and their claims in
// one transaction. A processed document (status 9) only opens to be looked at.
//
// OK converts a request into an order when asked, places an order whose print window reported
// it went out (status 4, the printed bit and the lines' claims in the save's transaction) and
// hands a document with received lines to the goods receipt.

#include <cstdint>
#include <string>

#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::purchasing {

// The declaration of the form on the calling thread's buffers, for `call`'s request.
rt::ui::DocumentDecl purchase_document(const rt::ui::Call& call);

}  // namespace ovtrade::purchasing

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void UpdateInkoopOrder();
