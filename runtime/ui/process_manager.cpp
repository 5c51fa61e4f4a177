#include "runtime/ui/process_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "runtime/core/text.h"
#include "runtime/ui/desktop_internal.h"

namespace rt::ui {

// Where a row stands between the first and the last row of the view, by the value of one key
// field: numbers by their value, texts by their first characters after what the first and
// last value share (as code page bytes, folded when the key ignores case).
struct ProcessManager::Step {
  int field = 0;  // number of the field in the table's record
  bool text = false;
  bool nocase = false;
  bool real = false;
  std::size_t prefix = 0;  // texts: bytes the first and the last value share
  double first = 0, last = 0;

  std::string bytes_of(const FieldBase& f) const {
    const std::string_view v = f.get_text();
    return utf8_to_cp1252(nocase ? fold_nocase(v) : std::string(rtrim(v)));
  }

  // Four bytes after the shared prefix, as one number.
  double text_value(const std::string& bytes) const {
    double v = 0;
    for (std::size_t i = prefix; i < prefix + 4; ++i)
      v = v * 256 + (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0);
    return v;
  }

  double value_of(const FieldBase& f) const {
    if (text) return text_value(bytes_of(f));
    return real ? f.get_real() : static_cast<double>(f.get_int());
  }

  // From 0 (the first row's value) to 1 (the last row's).
  double fraction(const FieldBase& f) const {
    if (first == last) return 0;
    const double p = (value_of(f) - first) / (last - first);
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
  }
};

WindowSpec progress_window_spec(std::string caption, std::string cancel_tip) {
  WindowSpec spec{.caption = std::move(caption), .timer = ProcessManager::default_timer};
  spec.controls = {
      progress(std::string(progress_bar_name), 0, 100),
      string(std::string(progress_status_name), ""),
      string(std::string(progress_percent_name), ""),
      button(std::string(progress_cancel_name), "Annuleren").tip(std::move(cancel_tip)),
  };
  return spec;
}

namespace {

std::mutex g_step_watch_mutex;
WorkProgress::StepWatch g_step_watch;

}  // namespace

void WorkProgress::set_step_watch(StepWatch watch) {
  const std::lock_guard lock(g_step_watch_mutex);
  g_step_watch = std::move(watch);
}

WorkProgress::WorkProgress(std::string caption, std::string status)
    : window_(progress_window_spec(std::move(caption), {})) {
  window_.set_timer(0);
  window_.hide(window_.id_of(progress_cancel_name));
  window_.set_text(window_.id_of(progress_status_name), std::move(status));
  window_.set_busy(true);
  window_.open();
}

WorkProgress::WorkProgress(std::string caption, Cancellable cancel)
    : window_(progress_window_spec(std::move(caption), std::move(cancel.tip))),
      percent_suffix_(std::move(cancel.percent_suffix)),
      cancellable_(true),
      next_look_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ProcessManager::default_timer * 10)) {
  window_.set_timer(ProcessManager::default_timer);
  window_.set_text(window_.id_of(progress_status_name), std::move(cancel.status));
  window_.open();
  show(0, 0);
}

bool WorkProgress::cancelled() {
  if (!cancellable_ || cancelled_) return cancelled_;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_look_) return false;
  next_look_ = now + std::chrono::milliseconds(ProcessManager::default_timer * 10);
  window_.tick_now();  // with nothing waiting the window answers at once
  for (;;) {
    const Event e = window_.wait_event();
    if (e.kind == EventKind::Timer) return false;
    if ((e.kind == EventKind::Accepted && e.control == window_.id_of(progress_cancel_name)) ||
        e.kind == EventKind::CloseRequest)
      return cancelled_ = true;
  }
}

void WorkProgress::report(std::int64_t done, std::int64_t total) {
  show(done, total);
  if (!cancellable_) return;
  StepWatch watch;
  {
    const std::lock_guard lock(g_step_watch_mutex);
    watch = g_step_watch;
  }
  if (!watch) return;
  watch(done, total);
  next_look_ = {};
}

void WorkProgress::show(std::int64_t done, std::int64_t total) {
  const int percent =
      total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done, 0, total) * 100 / total) : 0;
  if (percent == percent_) return;
  percent_ = percent;
  window_.set_value(window_.id_of(progress_bar_name), std::to_string(percent));
  window_.set_text(window_.id_of(progress_percent_name), std::to_string(percent) + "%" + percent_suffix_);
  window_.publish();
}

ProcessManager::ProcessManager(Window& window, std::string procedure, View& view, FileManager& primary)
    : WindowManager(window, std::move(procedure)), view_(view), primary_(primary), walk_(view) {
  bar_ = window.find(progress_bar_name);
  percent_text_ = window.find(progress_percent_name);
  status_ = window.find(progress_status_name);
  cancel_ = window.find(progress_cancel_name);
}

ProcessManager::~ProcessManager() {
  if (view_open_) view_.close();
}

void ProcessManager::set_status(std::string text) {
  if (status_) window().set_text(status_, std::move(text));
}

Next ProcessManager::take_record() { return Next::Default; }

std::string ProcessManager::caption_prefix() { return {}; }

bool ProcessManager::init() {
  name_procedure();
  if (std::string prefix = caption_prefix(); !prefix.empty())
    window().set_caption(prefix + window().caption());
  if (data::Status st = view_.open(); st != data::Status::Ok) {
    primary_.report(FileManager::Operation::Open, st);
    outcome_ = Outcome::Failed;
    return false;
  }
  view_open_ = true;
  window().set_timer(timer_);
  show_progress();
  open_window();
  if (!first_tick_waits())
    window().tick_now();
  else  // a short timer of its own must not outrun the test that acts on the window first
    window().tick_in(std::chrono::milliseconds(std::max(timer_, default_timer) * 10));
  return true;
}

namespace {
std::atomic<bool> first_tick_waits_{false};
}  // namespace

void ProcessManager::set_first_tick_waits(bool waits) { first_tick_waits_ = waits; }
bool ProcessManager::first_tick_waits() { return first_tick_waits_; }

void ProcessManager::kill() {
  if (view_open_) {
    view_.close();
    view_open_ = false;
  }
  WindowManager::kill();
}

Next ProcessManager::take_window_event(const Event& e) {
  if (e.kind == EventKind::Timer) return cycle();
  return WindowManager::take_window_event(e);
}

Next ProcessManager::take_accepted(const Event& e) {
  if (e.control != 0 && e.control == cancel_) {
    if (outcome_ == Outcome::Running) end(Outcome::Cancelled);
    return Next::Close;
  }
  return WindowManager::take_accepted(e);
}

Next ProcessManager::take_close_event() {
  if (outcome_ == Outcome::Running) end(Outcome::Cancelled);
  return WindowManager::take_close_event();
}

Next ProcessManager::cycle() {
  if (outcome_ != Outcome::Running) return Next::Close;
  if (!started_) {
    started_ = true;
    prepare_step();
    if (outcome_ != Outcome::Running || !read_page(true)) return Next::Close;
    if (view_.size() == 0) {
      end(Outcome::NoRecords);
      return Next::Close;
    }
  }
  // The timer's period goes to rows: the user's events are taken between two cycles, and
  // before the next row where one waits. Only under the headless driver does a cycle leave a
  // pause before the next tick, so that a waiting test sees the window idle while the run
  // goes on; the program's window would only stand still in it.
  const int pause = first_tick_waits() ? std::max(1, timer_ / 2) : 0;
  const auto slice = std::chrono::milliseconds(std::max(10, timer_ * 10 - pause));
  const auto start = std::chrono::steady_clock::now();
  for (int done = 0;;) {
    if (!next_row()) {
      if (outcome_ == Outcome::Running) end(Outcome::Completed);
      return Next::Close;
    }
    ++processed_;
    const Next s = take_record();
    if (s == Next::Close) {
      update_percent();
      end(Outcome::Cancelled);
      return Next::Close;
    }
    // The bar shows between cycles: the row a cycle ends with places it (keys go up).
    const bool last_of_cycle = (rows_per_cycle_ > 0 ? ++done >= rows_per_cycle_
                                                    : std::chrono::steady_clock::now() - start >= slice) ||
                               // "Annuleren" pressed during the row is taken before the next one,
                               // not a slice later.
                               detail::waiting(window().id());
    if (last_of_cycle) update_percent();
    if (!has_next()) {
      if (outcome_ == Outcome::Running) end(Outcome::Completed);
      return Next::Close;
    }
    if (last_of_cycle) break;
  }
  show_progress();
  return Next::Default;
}

bool ProcessManager::read_page(bool first) {
  const data::Status st = first ? walk_.first() : walk_.next();
  position_ = 0;
  if (st != data::Status::Ok) {
    primary_.report(FileManager::Operation::Read, st);
    end(Outcome::Failed);
    return false;
  }
  return true;
}

bool ProcessManager::has_next() {
  if (position_ < view_.size()) return true;
  if (walk_.at_end() || outcome_ != Outcome::Running) return false;
  return read_page(false) && view_.size() > 0;
}

bool ProcessManager::next_row() {
  if (!has_next()) return false;
  view_.load(position_++);
  return true;
}

void ProcessManager::end(Outcome outcome) {
  outcome_ = outcome;
  if (outcome == Outcome::Completed || outcome == Outcome::NoRecords) {
    percent_ = 100;
    set_response(Response::Completed);
  } else {
    set_response(Response::Cancelled);
  }
  show_progress();
}

void ProcessManager::show_progress() {
  if (bar_) window().set_value(bar_, std::to_string(percent_));
  if (percent_text_) window().set_text(percent_text_, std::to_string(percent_) + "%" + percent_suffix_);
}

void ProcessManager::update_percent() {
  double fraction = 0;
  if (step_) {
    fraction = step_->fraction(primary_.buffer().field(step_->field));
  } else if (total_ > 0) {
    fraction = static_cast<double>(processed_) / static_cast<double>(total_);
  }
  // The bar never moves back, whatever the collation makes of a value.
  percent_ = std::max(percent_, std::clamp(static_cast<int>(fraction * 100), 0, 100));
}

void ProcessManager::prepare_step() {
  if (progress_key_) {
    if (view_.first(1) != data::Status::Ok || view_.size() == 0) return;  // reading reports it
    const std::unique_ptr<Record> first = view_.row(0).clone();
    if (view_.last(1) != data::Status::Ok || view_.size() == 0) return;
    const std::unique_ptr<Record> last = view_.row(0).clone();
    for (const KeyPart& part : progress_key_->parts()) {
      const int number = part.field->number();
      const FieldBase& a = first->field(number);
      const FieldBase& b = last->field(number);
      if (a.equals(b)) continue;
      const StorageClass storage = a.storage();
      if (storage == StorageClass::Blob) break;
      auto step = std::make_unique<Step>();
      step->field = number;
      step->text = storage == StorageClass::Text;
      step->real = storage == StorageClass::Real;
      step->nocase = progress_key_->nocase();
      if (step->text) {
        const std::string x = step->bytes_of(a), y = step->bytes_of(b);
        while (step->prefix < x.size() && step->prefix < y.size() && x[step->prefix] == y[step->prefix])
          ++step->prefix;
      }
      step->first = step->value_of(a);
      step->last = step->value_of(b);
      if (step->first != step->last) {
        step_ = std::move(step);
        return;
      }
    }
  }
  count_rows();
}

bool ProcessManager::count_rows() {
  total_ = 0;
  data::Status st = walk_.first();
  while (st == data::Status::Ok) {
    total_ += view_.size();
    if (walk_.at_end()) return true;
    st = walk_.next();
  }
  primary_.report(FileManager::Operation::Read, st);
  end(Outcome::Failed);
  return false;
}

}  // namespace rt::ui
