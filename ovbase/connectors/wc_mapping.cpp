/*
 * Works on one row buffer and one file manager that stay open together for the life of the object.
 * A call first fills the buffer with the local key, then lets the manager fetch, insert or delete
 * by it. If the file could not be opened, find answers 0 and add and remove answer false before
 * the buffer is touched.
 */
#include "ovbase/connectors/wc_mapping.h"

#include <charconv>

#include "runtime/data/status.h"
#include "runtime/core/text.h"

namespace ovbase::connectors {

using rt::data::Status;

namespace {

// The whole stripped text has to be a number: "12" gives 12, while "12a", an empty text or a value
// beyond 64 bits gives 0.
std::int64_t number_of(std::string_view text) {
  const std::string_view t = rt::strip(text);
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && end == t.data() + t.size() ? n : 0;
}

}  // namespace

WcMapping::WcMapping() : files_(row_) { opened_ = files_.try_open() == Status::Ok; }

WcMapping::~WcMapping() {
  if (opened_) files_.close();
}

const rt::Key& WcMapping::key_of(Kind kind) {
  switch (kind) {
    case Kind::Article: return row_.ArtikelKey;
    case Kind::Category: return row_.CategorieKey;
    case Kind::Brand: return row_.MerkKey;
    case Kind::Vat: return row_.BTWkey;
  }
  return row_.ArtikelKey;
}

void WcMapping::set_local(Kind kind, std::string_view local) {
  // Clearing first keeps the key and shop id of an earlier call out of the row that add inserts.
  row_.clear();
  switch (kind) {
    case Kind::Article: row_.ARTIKEL = std::string(rt::rtrim(local)); break;
    case Kind::Category: row_.CATEGORIE = static_cast<std::int16_t>(number_of(local)); break;
    case Kind::Brand: row_.MERK = static_cast<std::int32_t>(number_of(local)); break;
    case Kind::Vat: row_.BTW = static_cast<std::uint8_t>(number_of(local)); break;
  }
}

std::int32_t WcMapping::find(Kind kind, std::string_view local) {
  if (!opened_ || rt::strip(local).empty()) return 0;
  set_local(kind, local);
  // A numeric key of 0 also stands for text that was no number, so it is answered as unknown
  // without reading the file.
  if (kind != Kind::Article && key_of(kind).parts().front().field->get_int() == 0) return 0;
  if (files_.try_fetch(key_of(kind)) != Status::Ok) return 0;
  return static_cast<std::int32_t>(row_.ID.value());
}

bool WcMapping::add(Kind kind, std::string_view local, std::int32_t shop_id, std::string* error) {
  if (!opened_) {
    if (error) *error = "De koppelingen met WooCommerce kunnen niet worden geopend.";
    return false;
  }
  set_local(kind, local);
  row_.ID = shop_id;
  const Status s = files_.try_insert();
  if (s != Status::Ok && error) *error = std::string(rt::data::status_text(s));
  return s == Status::Ok;
}

bool WcMapping::remove(Kind kind, std::string_view local) {
  if (!opened_) return false;
  // find does more than test: it leaves the row in the buffer for the delete below, so it has to
  // run first.
  if (find(kind, local) == 0) return true;
  return files_.try_delete_record() == Status::Ok;
}

}  // namespace ovbase::connectors
