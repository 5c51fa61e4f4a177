#pragma once
// Reservation of documents while a form or process changes them, on the data server, so that
// two workstations (or two windows of one) never edit the same document at once.
//
// The register is the administration's IPHOLD table. A reservation is its row plus a hold of
// the store on that row, taken by the reserving thread's connection: on the data server a hold
// lasts as long as the workstation's connection, so the row of a workstation that crashed or
// lost its connection is no longer held, and the next one to reserve the document takes it
// over instead of being locked out until someone clears the register by hand.

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/data/open_guard.h"

namespace Ovlogic {

// mode 1 reserves document `number` of `kind` ("VKO", "VKF", "IKO", "DBJ", "REP"): 0 when it is
// now reserved by the calling thread; 1 when someone else has it, after telling the user
// "Dit document wordt bewerkt door een andere gebruiker of proces." (or after showing the file
// error when the register cannot be used). A thread that already has the document reserves it
// again without conflict (a process run from the document's own form) and must release it as
// often.
// mode 3 releases a reservation of the calling thread; for anyone else it does nothing, so a
// release after a refused reservation leaves the holder's reservation alone. Returns 0.
std::uint8_t UPDATEIPHOLD(std::string_view kind, std::int32_t number, std::uint8_t mode);

}  // namespace Ovlogic

namespace ovlogic {

// Reserves as UPDATEIPHOLD mode 1 does, without telling anyone of a refusal: for a process that
// passes over a document another has (released with UPDATEIPHOLD mode 3). True when reserved.
bool reserve_quietly(std::string_view kind, std::int32_t number);

// The release of a reservation kept by the commit of the transaction that ends the work on the
// document, instead of a commit of its own: for a process that writes the document in one
// transaction (posting an invoice) and releases it right after. Called inside the calling
// thread's outermost transaction, after its writes and just before its commit: removes the
// register's row of the thread's reservation in that transaction, while the row stays held,
// so that until the commit another workstation still finds the document reserved. True when
// the row went in the transaction: call release_after_transaction once the transaction has
// ended. False when there was nothing to remove in it (the thread reserved the document more
// than once and keeps it, or the register cannot be used): then release with UPDATEIPHOLD
// mode 3 after the transaction, as without it.
bool release_in_transaction(std::string_view kind, std::int32_t number);
// After the transaction in which release_in_transaction removed the row: `committed` when its
// commit went through, which ended the reservation (the store let the hold go with it);
// otherwise the row came back with the rollback and the reservation is released on its own, as
// UPDATEIPHOLD mode 3 does.
void release_after_transaction(std::string_view kind, std::int32_t number, bool committed);

// A reservation taken in the calling thread's outermost transaction, just before its commit,
// for a run that goes on to the next document: the register's row (a new one, or one whose
// holder has gone) is written in that transaction and held at once, so that from the commit on
// another workstation finds the document reserved, and after a crash finds a row nobody holds.
// Reserves only what reserve_quietly would, and tells no one of a refusal. True when reserved
// in the transaction: call reserve_after_transaction once it has ended. False when another has
// the document or this process has it already; nothing is then reserved.
bool reserve_in_transaction(std::string_view kind, std::int32_t number);
// After the transaction in which reserve_in_transaction reserved: `committed` keeps the
// reservation (released with UPDATEIPHOLD mode 3 as any other); otherwise the row went with
// the rollback and the hold goes now.
void reserve_after_transaction(std::string_view kind, std::int32_t number, bool committed);

// Keeps the register open on the calling thread while it lives, for a run that reserves and
// releases document after document: on a data server every opening of a table asks for its
// definition. It holds no reservation and no row.
class ReservationRegister {
public:
  ReservationRegister();
  ReservationRegister(const ReservationRegister&) = delete;
  ReservationRegister& operator=(const ReservationRegister&) = delete;

private:
  std::optional<rt::OpenGuard> open_;
};

// Gives up every reservation this process still has in the open administration's register:
// the rows no other connection holds are removed. For KILL.
void release_process_reservations();

}  // namespace ovlogic
