#include "ovlogic/code_walk.h"

#include <algorithm>

#include "runtime/core/text.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The first page of a walk, and its smallest; its largest.
constexpr int code_walk_first_rows = 64;
constexpr int code_walk_largest_rows = 1024;

}  // namespace

CodeWalk::CodeWalk(rt::View& view, const rt::Record& buffer, std::string_view code, bool after_range)
    : view_(view), page_rows_(code_walk_first_rows) {
  const auto& fields = buffer.fields();
  const rt::FieldBase* named = buffer.find(code);
  field_ = static_cast<int>(std::find(fields.begin(), fields.end(), named) - fields.begin()) + 1;
  // A page read from a code starts at its first row: the seek's other key fields blank, but
  // for those of the range.
  seek_ = std::shared_ptr<rt::Record>(buffer.clone());
  if (!after_range) seek_->clear();
}

CodeWalk::~CodeWalk() = default;

std::string_view CodeWalk::code_of(int row) const { return view_.row(row).field(field_).get_text(); }

bool CodeWalk::to(std::string_view code, const std::function<void(int row)>& take) {
  for (;;) {
    if (started_) {
      for (; at_ < view_.size(); ++at_) {
        const int c = rt::collate_nocase(code_of(at_), code);
        if (c > 0) return true;
        if (c == 0) take(at_);
        else ++passed_over_;
      }
      if (ended_) return true;
      if (view_.size() > 0)
        page_rows_ = passed_over_ * 2 > view_.size() ? std::max(page_rows_ / 2, code_walk_first_rows)
                                                     : std::min(page_rows_ * 2, code_walk_largest_rows);
    }
    passed_over_ = 0;
    Status st = Status::Ok;
    if (started_ && view_.size() > 0 && rt::collate_nocase(code_of(view_.size() - 1), code) == 0) {
      st = view_.after(view_.position(view_.size() - 1), page_rows_);
    } else {
      seek_->field(field_).set_text(code);
      st = view_.from(rt::RecordPosition{0, seek_}, page_rows_);
    }
    started_ = true;
    at_ = 0;
    if (st == Status::NoRecord || st == Status::RecordNotAvailable) {
      ended_ = true;
      return true;
    }
    if (st != Status::Ok) return false;
    // A short page is the end of the rows: later codes have none.
    ended_ = view_.size() < page_rows_;
  }
}

}  // namespace ovlogic
