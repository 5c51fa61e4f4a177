#pragma once
// One customer's price agreements replaced by copies of another's, on a thread of its own.
//
// The window names the target customer; on "OK" and a confirmation the target's agreements
// are deleted and the source's copied to it with today's mutation date, in one transaction:
// a failure part-way leaves the target as it was and is told. The target must be another
// existing customer (kind "D").

#include <cstdint>
#include <string>
#include <string_view>

// source: the relation number whose agreements are copied, as text. Runs its window on the
// calling thread; the relation form starts it on a thread of its own and does not wait.
void ProcessCopyAfspraken(std::string_view source);

namespace ovmaster {

// Why `to` cannot take the agreements of `from`; empty when it can.
std::string copy_refusal(std::int32_t from, std::int32_t to);

// Deletes the agreements of `to` and copies those of `from` to it, in one transaction on the
// calling thread's PRIJSAFSPRAAK manager (opened for the run). Empty when done; else the
// Dutch text of the failure, and nothing has changed.
std::string copy_agreements(std::int32_t from, std::int32_t to);

}  // namespace ovmaster
