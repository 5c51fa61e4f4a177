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
// without regard to case and with no character of it a wildcard; with the workstation's
// GLO:ZOEKARTIKELEXTRA also the code or the OEM code, and with GLO:ZOEKARTIKELUITGEBREID also
// the code or the extended description. `stock_only` keeps to stock articles (the lookup's
// letter "V"), `web_only` to articles of the web shop ("W"). The search reaches the store only
// as a bound value.
rt::Filter SETARTIKELFILTER(const std::uint8_t& show_expired, const std::int16_t& group, const std::int32_t& brand,
                            const std::string& search, std::uint8_t stock_only = 0, std::uint8_t web_only = 0);

// The search text as the filters use it: without its trailing blanks.
std::string article_search_text(const std::string& search);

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

}  // namespace Ovlogic
