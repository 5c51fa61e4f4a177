#pragma once
// The requests a form does not take (a form that only adds a record, or only shows one): each
// is answered as every such form answers it, with the error object's standard refusal of that
// request, and nothing opens.

#include <initializer_list>
#include <span>

#include "runtime/data/file_manager.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

// True when `request` is one of `refused`, after telling the user so through `file`'s error
// object ("Met dit formulier kunt u geen item toevoegen", "... wijzigen", "... verwijderen").
// A request without a standard refusal (a view, a select) is never refused.
bool refused_request(FileManager& file, Request request, std::span<const Request> refused);
inline bool refused_request(FileManager& file, Request request,
                            std::initializer_list<Request> refused = {Request::Change, Request::Delete}) {
  return refused_request(file, request, std::span<const Request>(refused.begin(), refused.size()));
}

}  // namespace rt::ui
