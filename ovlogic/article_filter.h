#pragma once
// What an article list shows: the rows its filter lets through, and the extended description
// as a second line under the description. Every article list of the program (the lookup, the
// article maintenance, the stock and related-article windows) filters and shows them alike.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/data/filter.h"

namespace rt::ui {
class Binding;
}

namespace Ovlogic {

// The filter of an article list over ARTIKEL. The window's own variables are read each time
// the list is read again, so they must live as long as the filter: `show_expired` (0 keeps
// expired articles out), `group` (0: every group), `brand` (0: every brand) and `search`, a
// text (its trailing blanks left out) that the description or the search code must contain,
// as article_text_search finds it. `stock_only` keeps to stock articles (the lookup's
// letter "V"), `web_only` to articles of the web shop ("W"). The search reaches the store only
// as a bound value.
rt::Filter SETARTIKELFILTER(const std::uint8_t& show_expired, const std::int16_t& group, const std::int32_t& brand,
                            const std::string& search, std::uint8_t stock_only = 0, std::uint8_t web_only = 0);

// The search text as the filters use it: without its trailing blanks.
std::string article_search_text(const std::string& search);

// The search of every article list, by the workstation's settings when it is made: `search`
// (a variable that lives as long as the search) without regard to case and with no character
// of it a wildcard, in the description or the search code, with GLO:ZOEKARTIKELEXTRA also in
// the code or the OEM code. With GLO:ZOEKARTIKELUITGEBREID instead, the extended search: the
// text as a pattern (a text that is none is searched as it is) in the description, the search
// code, the code or the extended description, and nowhere else. The stores serve it from their
// word index of these fields. A list gives it to its kit declaration (ListDecl::search).
rt::TextSearch article_text_search(const std::string& search);

// The second line of an article list's description column (ColumnDecl::second_line): the
// extended description of the row in the ARTIKEL buffer, on one line and cut to 255
// characters, while it is switched on; nothing while it is off (the row keeps one line).
class ExtendedDescriptionLine {
public:
  ExtendedDescriptionLine();
  std::shared_ptr<rt::ui::Binding> binding() const { return binding_; }
  bool shown() const { return *shown_; }

private:
  friend void TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(ExtendedDescriptionLine& column, std::uint8_t show);
  std::shared_ptr<bool> shown_;
  std::shared_ptr<rt::ui::Binding> binding_;
};

// Switches the column's second line on exactly when `show` is 1; the list shows it from its
// next reading of rows on.
void TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(ExtendedDescriptionLine& column, std::uint8_t show);

// The signed-on user's choice of that second line in every article list: "ToonUitgebreideOmschrijving"
// of the preferences file's user section, 0 when absent; read when a list opens, kept when it closes.
std::uint8_t extended_description_choice();
void keep_extended_description_choice(std::uint8_t shown);

}  // namespace Ovlogic
