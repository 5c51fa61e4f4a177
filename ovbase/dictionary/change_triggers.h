#pragma once
// The change triggers: what a write to one of the 24 tables that the outside shops mirror does
// besides storing the record. Before the write they keep the shadow copies of the shop flags
// and stamp the change dates of the price tables; after it they hand the change to the message
// producers (sync_producers.h) of the channels whose switches are on.
//
// They hang on the file managers' change hooks, so they run for every write of these tables on
// every thread, whether through a file manager or a relation manager's cascade. What follows:
// - messages are queued only for a write that is kept: at the commit of its outermost
//   transaction, and not at all when that rolls back (or when the write failed);
// - a producer's message describes the record as it was written (as it was, for a delete): that
//   record is in the table's buffer on the thread while the producers run, and the buffer is
//   put back afterwards;
// - a producer that fails is reported as a program fault and never undoes or fails the write.
//
// The values that editing code saves before a write (GLO::SAVEWEBARTIKEL, GLO::SAVEWEBRELATIE,
// B2B::SAVERELATIE, B2B::SAVEPERSOON) are read on the writing thread when the change is handed
// on. B2B::SAVEONLINE is set by the pre-write trigger from the record's shadow field and, when
// the change is handed on later in a longer transaction, set again to the value of that write.

namespace ovbase {

// Attaches the triggers to their tables for every thread. Safe to call more than once and from
// any thread.
void register_change_triggers();

}  // namespace ovbase
