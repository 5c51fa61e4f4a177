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
