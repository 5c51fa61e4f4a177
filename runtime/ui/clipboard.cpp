/*
 * Routes copied text to one process-wide service that can be replaced while the program runs, with
 * a mutex guarding the pointer to it.
 */
#include "runtime/ui/clipboard.h"

#include <utility>

namespace rt::ui {

namespace {

std::mutex g_mutex;
std::shared_ptr<ClipboardService> g_service;

}  // namespace

ClipboardService::~ClipboardService() = default;

std::shared_ptr<ClipboardService> set_clipboard_service(std::shared_ptr<ClipboardService> service) {
  const std::scoped_lock lock(g_mutex);
  return std::exchange(g_service, std::move(service));
}

void copy_to_clipboard(std::string_view text) {
  std::shared_ptr<ClipboardService> service;
  {
    const std::scoped_lock lock(g_mutex);
    service = g_service;
  }
  // Called with g_mutex released, so a slow put_text holds up no other caller; the local
  // shared_ptr keeps a service replaced meanwhile alive.
  if (service) service->put_text(std::string(text));
}

void RecordingClipboard::put_text(std::string text) {
  const std::scoped_lock lock(mutex_);
  text_ = std::move(text);
}

std::string RecordingClipboard::text() const {
  const std::scoped_lock lock(mutex_);
  return text_;
}

}  // namespace rt::ui
