/*
 * Holds two keyed lookups, which leave the row they find in the shared table buffer, and one rule
 * that corrects a date field in place.
 */
#include "ovlogic/document_rules.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/layout_tables.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/field.h"
#include "runtime/data/file_manager.h"

namespace ovlogic {

using rt::data::Status;

bool has_relation_note(std::int32_t relation) {
  if (relation == 0) return false;
  // Clearing comes first, so that no values of an earlier row remain beside the key.
  MMS.clear();
  MMS.CODE = "REL";
  MMS.ID = relation;
  return Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok;
}

Outcome<std::string> article_of_ean(const rt::Decimal& ean) {
  ART.clear();
  ART.EAN = ean.to_double();
  if (Access::ARTIKEL->try_fetch(ART.EanKey) != Status::Ok)
    return Outcome<std::string>::refused("EAN-code (" + ean.normalized().to_string() + ") niet gevonden.");
  return Outcome<std::string>::ok(rt::rtrimmed(ART.CODE));
}

void delivery_not_before(rt::FieldBase& delivery, const rt::FieldBase& date) {
  // Delivery 100 with document date 120 becomes 120; 130 stays, and so does 0.
  if (delivery.get_int() != 0 && delivery.get_int() < date.get_int()) delivery.set_int(date.get_int());
}

}  // namespace ovlogic
