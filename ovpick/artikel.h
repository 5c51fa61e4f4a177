#pragma once
// The article lookup. Called with GLOBALREQUEST 4: on GLOBALRESPONSE 1 the ARTIKEL buffer holds
// the chosen article. The argument's letters choose the variant ("V", "W").

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovpick {

// What the lookup keeps while it is open.
struct ArtikelSelectState {
  std::int16_t groep = 0;         // LOC:Groep, 0: every group
  std::string zoekstring;         // LOC:Zoekstring
  std::uint8_t vervallen = 0;     // LOC:Vervallen
  std::uint8_t uitgebreid = 0;    // LOC:ToonUitgebreideOmschrijving
  int flag_icon = 0;              // the row's flag
  std::string flag_text;
};

// The filter letter the argument stands for: "V" (stock articles only), "W" (web-shop articles
// only) or "" for anything else. Only the capital as the first character with blanks after it counts.
std::string_view artikel_letter(std::string_view argument);

// The icon (in the lookup's icon table) of a colour flag of ART:Vlag; 0: none.
int artikel_flag_icon(std::int64_t flag);

// The declaration of the lookup with `argument`, on the calling thread's buffer and managers.
rt::ui::ListDecl artikel_select(std::string_view argument);

}  // namespace ovpick

void SelectArtikel(std::string_view argument);
