#pragma once
// The text of an article in one language (TAALARTIKEL), from the form's language list and its
// flag buttons, on the caller's thread with the request in GLOBALREQUEST.

#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

rt::ui::FormDecl artikel_taal_form(std::string_view article, std::string_view language);

// The two texts of the exported procedure, which takes one: the article code and the language
// code with a "|" between them ("A-100|UK"), the language after the last one; without a "|"
// the text is the article code.
struct ArtikelTaalArguments {
  std::string article;
  std::string language;
};
ArtikelTaalArguments artikel_taal_arguments(std::string_view text);

}  // namespace ovmaster

void UpdateArtikelTaal(std::string_view article = {}, std::string_view language = {});
