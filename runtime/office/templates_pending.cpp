/*
 * Refuses with ok false and a Dutch message for the user, touching neither the template nor the
 * target, so a caller handles it like any other failure.
 */
#include "runtime/office/templates.h"

namespace rt::office {
TemplateResult fill_template(const std::filesystem::path&, const std::filesystem::path&, const TemplateRecord&) {
  return {.ok = false, .message = "Het samenvoegen van documenten is nog niet beschikbaar."};
}
TemplateResult merge_template(const std::filesystem::path&, const std::filesystem::path&,
                              const std::vector<TemplateRecord>&) {
  return {.ok = false, .message = "Het samenvoegen van documenten is nog niet beschikbaar."};
}
}  // namespace rt::office
