#pragma once
// What the lists of one article's document lines share ("Verkooporders per artikel",
// "Inkooporders per artikel"): the article's code with its lookup and description above the
// rows, the list's frame (view and change of the line's document only, no print, no adding),
// and the start from the frame, where the article lookup comes first when none is given.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/list.h"

namespace ovtrade {

// The article a list shows the lines of, and its description beside the code. A list's own
// state derives from it.
struct ArticleLines {
  std::string article;      // LOC:Artikel
  std::string description;  // the article's, beside it
  // The row's computed cells.
  std::string quantity;      // LOC:Aantal: what is still to come
  rt::DateNum delivery = 0;  // LOC:Leverdatum: the line's, else its document's
};

// The fields of the line's document that the columns show, and the relation's column.
struct ArticleLinesDocument {
  rt::FieldBase* number = nullptr;
  std::string number_picture;
  rt::FieldBase* date = nullptr;
  std::string relation_header;
  rt::FieldBase* relation = nullptr;
  int relation_width = 0;
  rt::FieldBase* reference = nullptr;
  rt::FieldBase* remark = nullptr;
};

// The columns: quantity, document, date, delivery date, relation with its name and search name,
// the document's reference and remark.
std::vector<rt::ui::ColumnDecl> article_lines_columns(ArticleLines& s, const ArticleLinesDocument& d);

struct ArticleLinesFrame {
  std::string procedure;
  std::string caption;
  // The lookup button answers F9 as well.
  bool lookup_on_f9 = false;
  // Controls of the tab after the article's.
  std::vector<rt::ui::ListControl> more_controls;
};

// The code typed in a list's entry "?LOC:Artikel" (`article`): blank reads the list again; a code
// that is no article opens the lookup, whose choice replaces it and whose cancel leaves the list
// as it was, the focus on the code.
void article_accepted(std::string& article, rt::ui::ListHandle& h);
// The lookup button beside that entry: the chosen article replaces `article` and the list is read
// again; a cancel changes nothing.
void article_chosen(std::string& article, rt::ui::ListHandle& h);

// The list over REGEL by article with the one tab of the article's controls; the caller adds its
// columns, joins, selection, rows and the form of the line's document.
rt::ui::ListDecl article_lines_list(const std::shared_ptr<ArticleLines>& state, ArticleLinesFrame frame);

// Opens `tables`, takes the caller's request, looks up an article when `article` is blank and
// runs the list `declare` gives for it; cancelled when a table does not open or the lookup is
// left.
void run_article_lines(std::string_view article, std::initializer_list<rt::OpenGuard::Table> tables,
                       const std::function<rt::ui::ListDecl(std::string_view)>& declare);

}  // namespace ovtrade
