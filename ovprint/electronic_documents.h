#pragma once
// The electronic documents: the UBL 2.1 invoice (EN 16931 with the Dutch rules) written beside
// the invoice's PDF, and the portal's EDI invoice and despatch messages written into the EDI
// export folder. Each runs on the caller's thread with a progress window that can be
// cancelled; a file is written whole under a temporary name and named when complete, so a
// refused, failed or cancelled run leaves no file and tells the user why, in Dutch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/view.h"

// The UBL file of the invoice with VKF:ID `invoiceId`, named as `pdfFile` with ".xml" in place
// of its suffix (kept in BST:EXPORT); the PDF travels inside it for a customer whose
// REL:KOPIEFACTUURDIGITAAL is 2. GLOBALRESPONSE 1 when the file was written, else 2.
void ProcessVerkoopFactuurUBL(std::int32_t invoiceId, std::string_view pdfFile);

// The portal's invoice message "INV_<id>.XML" of the invoice with VKF:ID `invoiceId` in
// EDI:MAPEXPORT; `test` 1 marks it a test message. Only the portal 'T' takes one.
// GLOBALRESPONSE 1 when the file was written, else 2.
void ProcessEDIverkoopFactuur(std::int32_t invoiceId, std::uint8_t test = 0);

// The despatch message "SHIPMENT_<id>.XML" of the order's lines that are ready to ship (not on
// a packing slip, a quantity to deliver), the order in VKO's buffer and its customer in REL's.
// GLOBALRESPONSE 1 when the file was written, else 2.
void ProcessPaklijstEDI(std::int32_t orderNumber);

// A new message identifier: 16 characters of "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ".
std::string GETMESSAGEID();

// The article's GTIN, 0 when it has none; an article "X-S" without one of its own takes that of
// "X". The ARTIKEL buffer holds the article asked for afterwards (cleared when there is none).
double GETEAN(std::string_view article);

namespace ovprint {

// The random source of the message identifiers (a number, of which the identifier takes the
// remainder by 34 per character); nothing gives the system's back. Tests fix it.
void set_message_id_source(std::function<std::uint32_t()> source);

// What the UBL file of the invoice in VKF needs of the own company and of its customer in REL
// and the records lack, each with where it is set ("het KvK-nummer van de klant (debiteur 100,
// tabblad Algemeen)").
std::vector<std::string> ubl_party_gaps();

// Whether the invoice in VKF can go by mail to its customer: the mail settings (none for the
// desktop's mail program, `by_mail_client`), and for a customer who takes the UBL file what the
// file must carry of the own company and of him. All that is missing is told in one message,
// each with where it is set; true when nothing is. The REL buffer is left as it was.
bool check_invoice_send(bool by_mail_client);

// How a run over the lines of a document ended.
enum class LinesRun : std::uint8_t { Completed, Cancelled, Failed };

// The rows of `view` (ordered and filtered by the caller, primary table `primary`) each put in
// their buffer and handed to `line`, under a progress window captioned `caption` with
// "Annuleren"; `line` answers false to stop the run as failed.
LinesRun run_document_lines(std::string caption, std::string procedure, rt::View& view, rt::FileManager& primary,
                            const std::function<bool()>& line);

}  // namespace ovprint
