/*
 * Puts together the Dutch sentences that refuse a folder or the settings file; the functions
 * change nothing and only return text for the caller to show.
 */
#include "ovadmin/session/prefs_folders.h"

#include "ovbase/dictionary/globals_settings.h"

namespace ovadmin {

namespace {

// Turns a prompt into words for a sentence: "&Map voor sjablonen:" becomes "Map voor sjablonen".
// Each '&' goes, wherever it stands, but colons go only from the very end.
std::string without_marks(std::string_view prompt) {
  std::string out;
  for (char c : prompt)
    if (c != '&') out += c;
  while (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

}  // namespace

std::string unusable_folder_text(std::string_view prompt, std::string_view folder) {
  return "De map \"" + std::string(folder) + "\" (" + without_marks(prompt) +
         ") kan niet worden gebruikt: de map bestaat niet en kan niet worden aangemaakt, of er kan niet in "
         "worden geschreven.";
}

std::string unusable_temp_folder_text(std::string_view folder) {
  return "De map \"" + std::string(folder) +
         "\" kan niet worden gebruikt voor tijdelijke bestanden: de map kan niet worden aangemaakt, er kan "
         "niet "
         "in worden geschreven, of de naam is langer dan 63 tekens.";
}

std::string settings_file_refusal() {
  return "De voorkeuren kunnen niet worden opgeslagen in " + CON::VOORKEUREN.get() +
         ". Er is niets gewijzigd.";
}

}  // namespace ovadmin
