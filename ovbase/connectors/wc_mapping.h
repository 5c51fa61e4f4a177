#pragma once
// The WooCommerce id mapping WCKOPPELING as the producers and the sender use it: one row per
// local object the shop knows, its shop id beside exactly one local key. A buffer and manager
// of its own, open while the object lives, so that the thread's WCK buffer (a console's list)
// is left alone. A lookup that finds nothing answers 0: the shop does not know the object.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/dictionary/sync_tables.h"
#include "runtime/data/file_manager.h"

namespace ovbase::connectors {

class WcMapping {
public:
  // What a mapping row ties a shop id to.
  enum class Kind : std::uint8_t { Article, Category, Brand, Vat };

  WcMapping();
  ~WcMapping();
  WcMapping(const WcMapping&) = delete;
  WcMapping& operator=(const WcMapping&) = delete;

  bool opened() const { return opened_; }
  rt::FileManager& manager() { return files_; }

  // The shop id of the local object (the article code, or the number as text); 0 for none.
  std::int32_t find(Kind kind, std::string_view local);
  std::int32_t article(std::string_view code) { return find(Kind::Article, code); }
  std::int32_t category(std::int64_t number) { return find(Kind::Category, std::to_string(number)); }
  std::int32_t brand(std::int64_t number) { return find(Kind::Brand, std::to_string(number)); }

  // A new row for the object; false when the store refused it (the reason in `error`).
  bool add(Kind kind, std::string_view local, std::int32_t shop_id, std::string* error = nullptr);
  // The object's row removed; true also when there was none.
  bool remove(Kind kind, std::string_view local);

private:
  const rt::Key& key_of(Kind kind);
  void set_local(Kind kind, std::string_view local);

  WCKOPPELING row_;
  rt::FileManager files_;
  bool opened_ = false;
};

}  // namespace ovbase::connectors
