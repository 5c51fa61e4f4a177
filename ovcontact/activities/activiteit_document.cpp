/*
 * Writes a letter for an activity from a template the user picks, and opens the result. The values
 * come from the REL and ACT buffers, which must already hold the relation and the activity, and
 * from single rows read from other tables by the codes in those two. Those reads put back the
 * buffer they used, so the caller's position survives. The filled template becomes a new document;
 * the template itself serves only as the source.
 */
#include "ovcontact/activities/activiteit_document.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/documents.h"
#include "ovlogic/mail_merge.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/dialog.h"

namespace ovcontact {

namespace {

std::string text(const rt::FieldBase& f) { return std::string(rt::rtrim(f.get_text())); }

// Reads one row into `table`'s buffer by `fill`, and gives `take` of it; the buffer and the
// reading position are put back afterwards.
template <class Fill, class Take>
std::string read_one(rt::FileManager* file, const rt::Key& key, Fill fill, Take take) {
  // Stays empty when the file can't be opened or the key isn't found, so a missing row leaves a
  // blank in the letter and doesn't stop it.
  std::string out;
  const rt::OpenGuard open(*file, {.report = false, .keep_position = true});
  if (!open) return out;
  // Saved before the clear and restored after take, so take must copy what it needs while the row
  // is still in the buffer.
  const rt::FileManager::State before = file->save_state();
  file->buffer().clear();
  fill();
  if (file->try_fetch(key) == rt::data::Status::Ok) out = take();
  file->restore_state(before);
  return out;
}

}  // namespace

// For "V", " van den" and "Berg" the result is "mevrouw Van den Berg"; any gender but "V" or "M"
// gives the general form without a name.
std::string activity_salutation(std::string_view gender, std::string_view infix, std::string_view surname) {
  std::string word;
  if (gender == "V") word = "mevrouw ";
  else if (gender == "M") word = "heer ";
  else return "mevrouw, meneer,";
  std::string tussen(rt::rtrim(infix));
  while (!tussen.empty() && tussen.front() == ' ') tussen.erase(0, 1);
  if (!tussen.empty()) {
    // The cast matters: toupper is undefined for a negative char, which an accented letter can be.
    tussen[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tussen[0])));
    word += tussen + " ";
  }
  return word + std::string(rt::rtrim(surname));
}

rt::office::TemplateRecord activity_letter_values() {
  const std::string country = read_one(Access::LAND, LND.CodeKey, [] { LND.CODE = REL.LAND.get_text(); },
                                       [] { return text(LND.NAAM); });
  // The user whose agenda holds the activity.
  const std::string user = read_one(Access::USERS, USR.CodeKey, [] { USR.CODE = ACT.GEBRUIKER.get_text(); },
                                    [] { return text(USR.NAAM); });
  const std::string kind = read_one(Access::ACTIVITEITSOORT, ASR.NummerKey, [] { ASR.NUMMER = ACT.SOORT.value(); },
                                    [] { return text(ASR.OMSCHRIJVING); });
  std::string contact, salutation = activity_salutation("", "", ""), mobile, email;
  // If the person isn't found, the lambda doesn't run and the general salutation set above
  // remains.
  if (ACT.PERSOON.value() != 0) {
    (void)read_one(Access::PERSOON, PER.NummerKey, [] { PER.NUMMER = ACT.PERSOON.value(); }, [&] {
      contact = Ovlogic::GETCONTACTPERSOON();
      salutation = activity_salutation(text(PER.GESLACHT), PER.TUSSENVOEGSEL.get_text(), PER.NAAM.get_text());
      mobile = text(PER.MOBIEL);
      email = text(PER.EMAIL);
      return std::string();
    });
  }
  // The relation's address stands in when there is no person or the person has none.
  if (email.empty()) email = text(REL.EMAIL);
  const auto date = static_cast<long long>(ACT.DATUMSTART.get_int());
  const auto time = static_cast<long long>(ACT.TIJDSTART.get_int());
  rt::office::TemplateRecord values = ovlogic::relation_letter_values(country);
  // The activity's values are added behind those of the relation. A date or time of 0 means not
  // filled in and becomes an empty text.
  values.insert(values.end(), {
      {"contactpersoon", contact},
      {"aanhef", salutation},
      {"mobiel", mobile},
      {"email", email},
      {"medewerker", user},
      {"datum", date == 0 ? std::string() : rt::format("@d6-", rt::Decimal(date))},
      {"tijd", time == 0 ? std::string() : rt::format("@t01", rt::Decimal(time))},
      {"activiteit", kind},
      {"onderwerp", text(ACT.ONDERWERP)},
      // The whole note, its line breaks kept, wherever the template names it.
      {"notitie", text(ACT.NOTITIE)},
  });
  return values;
}

bool write_activity_letter(const std::string& template_file) {
  namespace fs = std::filesystem;
  const fs::path source{std::string(rt::rtrim(template_file))};
  const fs::path target = ovlogic::new_document_path(source);
  const rt::office::TemplateResult made = rt::office::fill_template(source, target, activity_letter_values());
  if (!made.ok) {
    ovlogic::tell_failure(made.message);
    return false;
  }
  // The document has been written by now, so false here means only that opening it failed.
  return Ovlogic::OPENDOCUMENT("", target.string());
}

void activity_document() {
  // An old binary .doc is offered too, so that the engine can say what it takes instead.
  const std::optional<std::filesystem::path> chosen = rt::ui::ask_open_file(
      "Selecteer een bestand", {{"Microsoft Word bestanden", "*.doc *.docx *.odt"}}, ovlogic::template_folder());
  // A cancelled dialog ends here, before anything is written.
  if (!chosen || chosen->empty()) return;
  (void)write_activity_letter(chosen->string());
}

}  // namespace ovcontact
