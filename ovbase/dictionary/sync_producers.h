#pragma once
// The message producers of the shop connectors, as the change triggers reach them. A producer
// builds one outgoing message (for the web shop, the B2B ordering portal or the WooCommerce
// store) and puts it in that channel's out-queue; it sends nothing itself. The connectors
// install the real producers; until they do, every call does nothing.
//
// Table codes are the tables' three-letter prefixes ("ART"); actions are 1 insert, 2 change,
// 3 delete. Without a selection a producer builds its message from the record in the table's
// buffer on the calling thread. Producers test their channel's switches themselves and report
// their own failures to the user; they return nothing.

#include <cstdint>
#include <memory>
#include <string_view>

namespace ovbase {

class SyncProducers {
public:
  virtual ~SyncProducers() = default;

  // One web-shop message.
  virtual void WEBUPDATETABEL(std::string_view /*table*/, std::uint8_t /*action*/) {}
  // One portal message. With the selection "ALL" it covers all records of the table, restricted
  // to one warehouse when `warehouse` is not 0; "RR-ART" and "RR-REL" cover the records of the
  // article or relation in its buffer. `value` is not used by the triggers.
  virtual void B2BUPDATETABEL(std::string_view /*table*/, std::uint8_t /*action*/,
                              std::string_view /*selection*/ = {}, std::string_view /*value*/ = {},
                              std::uint8_t /*warehouse*/ = 0) {}
  // One WooCommerce message.
  virtual void WCUPDATETABEL(std::string_view /*table*/, std::uint8_t /*action*/) {}
  // The full web-shop article message: action "1" add, "3" remove.
  virtual void WEBUPDATEARTIKEL(std::string_view /*article*/, std::string_view /*action*/) {}
  // The web-shop customer account of a contact person (its number as text): "1" create,
  // "3" remove.
  virtual void WEBUPDATERELATIE(std::string_view /*person*/, std::string_view /*action*/) {}
  // Portal messages for the article in the ARTIKEL buffer and its dependent rows.
  virtual void B2BUPDATEARTIKEL(std::uint8_t /*action*/) {}
  // Portal messages for the relation in the RELATIE buffer, its price agreements and
  // delivery addresses.
  virtual void B2BUPDATERELATIE(std::uint8_t /*action*/) {}
};

// Installs the producers for the whole process (null: producers that do nothing) and returns
// the ones installed before, so that a test can put them back.
std::shared_ptr<SyncProducers> set_sync_producers(std::shared_ptr<SyncProducers> producers);
// The installed producers; never null.
std::shared_ptr<SyncProducers> sync_producers();

}  // namespace ovbase
