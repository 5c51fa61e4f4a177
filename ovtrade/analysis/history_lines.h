#pragma once
// What one relation bought or supplied, line by line: the lines of one article (article mode)
// or of every article (all-lines mode, with its own search), with the line's details, its print
// window and, in select mode, the chosen line left in the caller's REGEL buffer. A customer's
// sales history and a supplier's purchase history are the one list below; what differs (the
// document a line belongs to, what makes a line one of the history, the columns of the
// document, the controls of the all-lines tab, the details and print windows) is a
// HistorySide, one for each.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/filter.h"
#include "runtime/ui/kit/list.h"

namespace ovtrade::analysis {

// The window's own values, which the side's hooks read and set.
struct HistoryState {
  std::int32_t relation = 0;    // the relation number the window was opened with
  std::string article;          // LOC:Artikel
  std::string remembered;       // the article restored when all-lines mode is left
  std::uint8_t all = 0;         // LOC:TOONALLES
  std::string search;           // LOC:ZoekString, as typed
  std::string applied_search;   // what the list searches: taken by "Zoeken" or Enter
  std::int16_t group = 0;       // LOC:Groep: article group, 0 none
  std::uint8_t year_filter = 0; // LOC:FILTERJAAR
  std::int16_t year = 0;        // LOC:Jaar
  // The computed cells of the row.
  std::string quantity, discount, document;
};

struct HistorySide {
  std::string procedure;       // "BrowseArtikelVerkopen"
  std::string caption;         // "Verkoophistorie | ", the relation's name follows
  rt::ui::JoinDecl document;   // the document the line belongs to, joined to REGEL
  std::vector<rt::ui::JoinDecl> more_joins;
  const rt::Key* all_key = nullptr;  // the all-lines tab's order
  // The history's lines: the relation's, of the article in article mode.
  std::function<rt::Filter(const std::shared_ptr<HistoryState>&)> selection;
  // The columns after the line's amount: currency, date, document.
  std::function<std::vector<rt::ui::ColumnDecl>(HistoryState&)> document_columns;
  // The header sort the list opens with (the newest document first), by place in the columns.
  std::vector<int> first_header_sort;
  // Controls of the all-lines tab before its search.
  std::function<std::vector<rt::ui::ListControl>(const std::shared_ptr<HistoryState>&)> all_controls;
  // The search matches a pattern (else the text anywhere, without regard to case).
  bool search_pattern = false;
  // Leaving all-lines mode puts the remembered article back, and entering it clears the
  // article; after printing the remembered article follows what printed.
  bool remembers_article = false;
  std::string search_prompt = "Zoek in artikel omschrijving";
  // The row's own computed cell (the document's number as shown).
  std::function<void(HistoryState&)> on_row;
  // The details of the line in the buffers, and the print window.
  std::function<void()> info;
  std::string info_tip;
  std::function<void(HistoryState&)> print;
  std::string print_tip;
};

// The history list of `relation` (a number as text; not a number: 0) for `article` (blank: all
// articles), on the calling thread's buffers; REL holds the relation (cleared when unknown).
rt::ui::ListDecl relation_history(const HistorySide& side, std::string_view relation, std::string_view article);

// The relation in REL's buffer, cleared when it is not there.
void fetch_relation(std::int32_t relation);
std::int32_t relation_number(std::string_view text);

// The two sides.
HistorySide sales_side();

}  // namespace ovtrade::analysis
