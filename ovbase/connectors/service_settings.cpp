/*
 * Keeps one process-wide reader behind a mutex; each lookup copies the shared pointer under the
 * lock and calls the reader after releasing it.
 */
#include "ovbase/connectors/service_settings.h"

#include <memory>
#include <mutex>
#include <utility>

#include "runtime/core/text.h"

namespace ovbase::connectors {

namespace {

using Reader = std::function<std::string(std::string_view key)>;

std::mutex g_mutex;
std::shared_ptr<const Reader> g_reader;

}  // namespace

void set_service_setting_reader(Reader reader) {
  std::lock_guard lock(g_mutex);
  g_reader = reader ? std::make_shared<const Reader>(std::move(reader)) : nullptr;
}

std::string service_setting(std::string_view key) {
  std::shared_ptr<const Reader> reader;
  {
    std::lock_guard lock(g_mutex);
    // This copy keeps the reader alive when another thread replaces it during the call.
    reader = g_reader;
  }
  return reader ? rt::rtrimmed((*reader)(key)) : std::string();
}

}  // namespace ovbase::connectors
