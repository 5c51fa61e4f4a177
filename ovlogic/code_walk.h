#pragma once
// A view read in the order of a code ahead of questions asked in that order (the order advice
// over the assortment asks article after article): each row is read once, in pages, instead of
// a read set up per question. The view reads on from where it stood while it is within the
// code's rows, else from the code itself, so that a run over a few codes of many reads theirs
// alone. Its pages grow while the codes asked take most of their rows and shrink while most
// rows belong to codes passed over.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rt {
class View;
class Record;
}  // namespace rt

namespace ovlogic {

class CodeWalk {
public:
  // `view` is ordered, its filters set, with the field `code` of `buffer` (its primary table's)
  // the first of its order; codes compare as a NOCASE key compares them. With `after_range`
  // the order's first components before the code are those of a range the view keeps, whose
  // values the buffer holds now (a warehouse's lines by warehouse and article): a read from a
  // code starts there, at the code within the range.
  CodeWalk(rt::View& view, const rt::Record& buffer, std::string_view code, bool after_range = false);
  ~CodeWalk();
  CodeWalk(const CodeWalk&) = delete;
  CodeWalk& operator=(const CodeWalk&) = delete;

  // Hands `take` the number of each row of the view whose code is `code`, which comes after the
  // code asked before it (the caller sees to that). False when a page could not be read.
  bool to(std::string_view code, const std::function<void(int row)>& take);

private:
  std::string_view code_of(int row) const;

  rt::View& view_;
  int field_ = 0;  // the code's field number in the record
  bool started_ = false, ended_ = false;
  int at_ = 0, page_rows_, passed_over_ = 0;
  std::shared_ptr<rt::Record> seek_;
};

}  // namespace ovlogic
