/*
 * Composes the address and greeting for a letter to the relation in the REL buffer. The contact is
 * chosen first and decides the address; only when a greeting is wanted is a person looked up into
 * the PER buffer, from which the salutation is then built. The band class keeps a flag so that its
 * band prints once per object.
 */
#include "ovprint/letter_head.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/kit/arguments.h"

namespace ovprint {

namespace {

// The infix as a salutation writes it after the title: "van" becomes "Van".
std::string capitalised(std::string_view text) {
  std::string t = rt::stripped(text);
  if (!t.empty()) t = rt::upper(t.substr(0, 1)) + t.substr(1);
  return t;
}

}  // namespace

// Reads PER only as the caller left it. With a sex other than "V" or "M" a reminder still says
// "meneer", while a statement finds no title and falls back to "Geachte relatie,".
std::string salutation(LetterKind kind, bool found) {
  std::string title;
  const std::string sex = rt::upper(clip(PER.GESLACHT.get_text()));
  if (found) {
    if (sex == "V") title = "mevrouw";
    else if (kind == LetterKind::Reminder) title = "meneer";
    else if (sex == "M") title = "heer";
  }
  if (title.empty()) return "Geachte relatie,";
  std::string text = "Geachte " + title;
  for (const std::string& part : {capitalised(PER.TUSSENVOEGSEL.get_text()), rt::stripped(PER.NAAM.get_text())})
    if (!part.empty()) text += " " + part;
  return text + ",";
}

LetterHead letter_head(LetterKind kind, bool greet) {
  LetterHead head;
  const std::int32_t relation = static_cast<std::int32_t>(REL.NUMMER.value());
  const bool attention =
      rt::ui::number_argument(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "ContactPersoonFactuur"), 0, 255) != 0;
  if (REL.CONTACTAANMANING.value() != 0) head.contact = std::to_string(REL.CONTACTAANMANING.value());
  else if (REL.CONTACTFACTUUR.value() != 0) head.contact = std::to_string(REL.CONTACTFACTUUR.value());
  else if (attention) head.contact = "A";
  else head.contact = kind == LetterKind::Reminder ? "0" : "S";
  head.address = Ovlogic::GETADRESLABEL(relation, "P", 0, head.contact);
  if (!greet) return head;

  // Follows the contact order above, except that "0" and "S" both lead to the general contact
  // person here: a reminder addressed without a contact can still greet someone by name.
  std::int32_t person = 0;
  if (REL.CONTACTAANMANING.value() != 0) person = static_cast<std::int32_t>(REL.CONTACTAANMANING.value());
  else if (REL.CONTACTFACTUUR.value() != 0) person = static_cast<std::int32_t>(REL.CONTACTFACTUUR.value());
  else if (head.contact != "A") person = static_cast<std::int32_t>(REL.CONTACTPERSOON.value());
  // Cleared before the lookup and again when it fails, so that no earlier person stays in the
  // buffer.
  PER.clear();
  bool found = false;
  if (person != 0) {
    const rt::OpenGuard use(Access::PERSOON, {.report = false, .keep_position = false});
    PER.NUMMER = person;
    found = use && Access::PERSOON->try_fetch(PER.NummerKey) == rt::data::Status::Ok;
    if (!found) PER.clear();
  }
  head.salutation = salutation(kind, found);
  return head;
}

void LetterHeadBand::print(rt::report::PrintJob& job) {
  if (printed_) return;
  printed_ = true;
  job.print(band_);
}

}  // namespace ovprint
