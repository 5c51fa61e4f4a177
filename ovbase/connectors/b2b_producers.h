#pragma once
// The B2B ordering portal's producers: each turns a change of master data into one message in
// the envelope of b2b_envelope.h and queues it in B2BSYNCOUT; nothing is sent here (the
// console's send run does that, b2b_sender.h).
//
// B2BUPDATETABEL queues the record of a table from the table's buffer on the calling thread, or
// with the key "ALL" (any capitals) every record of the table the portal takes; "RR-ART" and
// "RR-REL" limit that walk to the article in the ARTIKEL buffer or the customer in the RELATIE
// buffer. A walk reads its table once in key order and keeps one message in memory: a message
// is stored and the next begun after 100 articles, after 200 prices or agreements, and before
// any message could outgrow what the portal takes in one. Only while the portal's switch
// (B2B:DIRECTSYNC) is on; records the portal does not carry (an article or customer not on
// it, a warehouse not published) queue nothing, and say nothing.
//
// A failure (no document, no row) is shown once at the end of the call: the first one, and in a
// split call how many of its messages could not be queued. The change that caused the call
// stays written in any case.
//
// B2BUPDATERELATIE and B2BUPDATEARTIKEL queue the set of messages of one customer or one
// article in the order the portal needs them: a new customer before its agreements and
// addresses, the deletions of an article's dependants before the article's own.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ovbase/dictionary/sync_producers.h"

namespace ovbase::connectors {

inline constexpr int portal_articles_per_message = 100;
inline constexpr int portal_prices_per_message = 200;
// The most a message to the portal may hold, in characters.
inline constexpr std::size_t portal_message_limit = 4194303;

void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view key = {},
                    std::string_view value = {}, std::uint8_t warehouse = 0);
void B2BUPDATERELATIE(std::uint8_t action);
void B2BUPDATEARTIKEL(std::uint8_t action);

// The portal's producers as the change triggers reach them (set_sync_producers).
class PortalProducers : public SyncProducers {
public:
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view selection,
                      std::string_view value, std::uint8_t warehouse) override {
    connectors::B2BUPDATETABEL(table, action, selection, value, warehouse);
  }
  void B2BUPDATEARTIKEL(std::uint8_t action) override { connectors::B2BUPDATEARTIKEL(action); }
  void B2BUPDATERELATIE(std::uint8_t action) override { connectors::B2BUPDATERELATIE(action); }
};

}  // namespace ovbase::connectors
