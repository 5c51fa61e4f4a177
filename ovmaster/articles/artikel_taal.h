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

}  // namespace ovmaster

void UpdateArtikelTaal(std::string_view article = {}, std::string_view language = {});
