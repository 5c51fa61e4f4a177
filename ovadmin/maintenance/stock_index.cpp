#include "ovadmin/maintenance/stock_index.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/code_walk.h"
#include "ovlogic/documents.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

using rt::data::Condition;
using rt::data::Status;

constexpr rt::OpenGuard::Options quietly{.report = false, .keep_position = true};

// A log column holds eleven characters.
std::string column_text(std::string text) {
  if (text.size() > 11) text.resize(11);
  return text;
}

// The largest figure a row's DECIMAL(11,2) holds: a larger one is held there rather than cut.
rt::Decimal held(const rt::Decimal& value) {
  static const rt::Decimal largest = *rt::Decimal::parse("999999999.99");
  return std::clamp(value, -largest, largest);
}

void set_figures(VOORRAAD& row, const ovlogic::StockFigures& f) {
  row.AANTAL = held(f.technical);
  row.VERKOPEN = held(f.sold);
  row.INKOPEN = held(f.on_order);
  row.VERKOPENBACKORDER = held(f.back_orders);
}

// Whether the stored row holds what `wanted` holds (as fields, so that the figures compare as
// they were stored, rounded to the field's places).
bool same_figures(const VOORRAAD& stored, const VOORRAAD& wanted) {
  return stored.AANTAL.value() == wanted.AANTAL.value() && stored.VERKOPEN.value() == wanted.VERKOPEN.value() &&
         stored.INKOPEN.value() == wanted.INKOPEN.value() &&
         stored.VERKOPENBACKORDER.value() == wanted.VERKOPENBACKORDER.value();
}

// The articles a run goes through: the stock-keeping ones in code order, or the one asked
// (whatever its capitals).
void select_articles(rt::View& view, std::string_view article) {
  view.order(&ART.CodeKey);
  view.fields({&ART.CODE, &ART.VOORRAAD});
  view.filter(0, "VOORRAAD", Condition::Op::Ne, std::int64_t{0});
  if (!rt::rtrim(article).empty()) {
    ART.clear();
    ART.CODE = std::string(rt::rtrim(article));
    view.range(1);
  }
}

// The run's reading and writing, article after article in code order: one walk of the lines
// and one read of the warehouse's rows in the same order beside the articles, the rows written
// where they differ.
class IndexCheck {
public:
  explicit IndexCheck(std::uint8_t warehouse)
      : warehouse_(warehouse),
        file_(*Access::VOORRAAD),
        use_(file_, quietly),
        rows_(file_),
        walk_(ovlogic::stock_walk(warehouse)),
        wanted_(std::unique_ptr<rt::Record>(VRD.make())) {
    if (!use_) return;
    server_ = file_.connection();
    if (server_ != nullptr && !server_->answers_over_network()) server_ = nullptr;
    rows_.order(&VRD.ArtikelKey);
    rows_.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{warehouse});
    stored_.emplace(rows_, file_.buffer(), "ARTIKEL");
  }
  explicit operator bool() const { return static_cast<bool>(use_); }

  // Written: the row's write is done, or waits for the next flush on a data server; the
  // articles whose write failed are named in the outcome's `failed` as they are known.
  enum class Result { Same, Written, Unreadable };

  // The article `code` (the stored code, coming after the one asked before it).
  Result check(std::string_view code_text, StockIndexOutcome& out) {
    const std::string code(rt::rtrim(code_text));
    const std::optional<ovlogic::StockFigures> f = walk_(code);
    if (!f) return Result::Unreadable;
    std::optional<rt::RecordPosition> at;
    if (!stored_->to(code, [&](int row) {
          if (!at) at = rows_.position(row);
        }))
      return Result::Unreadable;

    auto& wanted = static_cast<VOORRAAD&>(*wanted_);
    StockIndexLogRow log;
    log.article = code;
    if (at) {
      const auto& stored = static_cast<const VOORRAAD&>(*at->values);
      wanted.copy_from(stored);
      set_figures(wanted, *f);
      if (same_figures(stored, wanted)) return Result::Same;
      log.on_hand_before = column_text(stored.AANTAL.value().normalized().to_string());
      log.sold_before = column_text(stock_index_figure(stored.VERKOPEN.value()));
      log.back_orders_before = column_text(stock_index_figure(stored.VERKOPENBACKORDER.value()));
      log.on_order_before = column_text(stock_index_figure(stored.INKOPEN.value()));
      log.remark = "Verschil";
    } else {
      wanted.clear();
      wanted.ARTIKEL = code;
      wanted.MAGAZIJN = warehouse_;
      set_figures(wanted, *f);
      log.remark = "Nieuw";
    }
    log.on_hand_after = column_text(stock_index_figure(wanted.AANTAL.value()));
    log.sold_after = column_text(stock_index_figure(wanted.VERKOPEN.value()));
    log.back_orders_after = column_text(stock_index_figure(wanted.VERKOPENBACKORDER.value()));
    log.on_order_after = column_text(stock_index_figure(wanted.INKOPEN.value()));
    out.log.push_back(std::move(log));
    ++out.differences;

    Pending p{.code = code, .at = std::move(at), .wanted = wanted.make()};
    p.wanted->copy_from(wanted);
    if (server_ != nullptr) {
      pending_.push_back(std::move(p));
      if (pending_.size() >= flush_rows) flush(out);
      return Result::Written;
    }
    if (write(p) == Status::Ok) ++out.corrections;
    else out.failed.push_back(code);
    return Result::Written;
  }

  // The writes that wait, done: after the last article (or a stop).
  void finish(StockIndexOutcome& out) { flush(out); }

private:
  struct Pending {
    std::string code;
    std::optional<rt::RecordPosition> at;  // the stored row; none: made
    std::unique_ptr<rt::Record> wanted;
  };
  // On a data server the corrections go a batch at a time, each write's answer not waited
  // for: a round trip a row made a rebuild cost its writes' trips.
  static constexpr std::size_t flush_rows = 256;

  Status write(const Pending& p) {
    auto& vrd = static_cast<VOORRAAD&>(file_.buffer());
    if (!p.at) {
      vrd.copy_from(*p.wanted);
      return file_.try_insert();
    }
    const Status st = file_.try_take(*p.at);
    if (st != Status::Ok) return st;
    vrd.copy_from(*p.wanted);
    return file_.try_update();
  }

  // The batch in one transaction; where any of it fails, nothing of it stays and each of its
  // rows is written on its own again, so that only the rows that cannot be written are named.
  void flush(StockIndexOutcome& out) {
    if (pending_.empty()) return;
    bool together = false;
    {
      rt::Transaction tx({&file_});
      if (tx.status() == Status::Ok) {
        server_->defer_write_answers();
        bool written = true;
        for (const Pending& p : pending_)
          if (write(p) != Status::Ok) {
            written = false;
            break;
          }
        if (server_->answer_deferred_writes() != Status::Ok) written = false;
        together = written && tx.commit() == Status::Ok;
      }
    }
    if (together) {
      out.corrections += static_cast<int>(pending_.size());
    } else {
      for (const Pending& p : pending_)
        if (write(p) == Status::Ok) ++out.corrections;
        else out.failed.push_back(p.code);
    }
    pending_.clear();
  }

  std::uint8_t warehouse_;
  rt::FileManager& file_;
  rt::OpenGuard use_;
  rt::View rows_;
  ovlogic::StockWalk walk_;
  std::optional<ovlogic::CodeWalk> stored_;
  std::unique_ptr<rt::Record> wanted_;
  rt::data::Connection* server_ = nullptr;
  std::vector<Pending> pending_;
};

std::string write_failed_text(std::string_view article) {
  return "De index voor artikel " + std::string(rt::rtrim(article)) + " kon niet worden bijgewerkt.";
}

constexpr const char* unreadable_text = "De voorraad kon niet worden gelezen; de index is niet verder bijgewerkt.";
constexpr const char* clean_up_failed_text =
    "De indexregels zonder artikel of magazijn konden niet worden verwijderd.";

// The log list's columns, as wide as the log's texts.
std::vector<rt::ui::ColumnSpec> log_columns() {
  // The rows are the log's, set whole; the columns bind nothing of their own.
  thread_local std::string none;
  const std::shared_ptr<rt::ui::Binding> shown_by_rows = rt::ui::bind(none);
  std::vector<rt::ui::ColumnSpec> columns;
  for (const auto& [header, width] : std::vector<std::pair<const char*, int>>{
           {"Artikel", 60}, {"Aantal", 44}, {"Na correctie", 50}, {"Verkopen", 44}, {"Na correctie", 50},
           {"Backorder", 44}, {"Na correctie", 50}, {"Inkopen", 44}, {"Na correctie", 50}, {"Opmerking", 44}})
    columns.push_back(rt::ui::column(header, shown_by_rows, width));
  return columns;
}

rt::ui::ListRow log_row(const StockIndexLogRow& r) {
  rt::ui::ListRow row;
  for (const std::string* text : {&r.article, &r.on_hand_before, &r.on_hand_after, &r.sold_before, &r.sold_after,
                                  &r.back_orders_before, &r.back_orders_after, &r.on_order_before, &r.on_order_after,
                                  &r.remark})
    row.cells.push_back({.text = *text});
  return row;
}

// The progress window over the articles; after the last (or "Annuleren") it shows the log for
// review when that is wanted, until "OK".
class IndexProcess final : public rt::ui::ProcessManager {
public:
  using Next = rt::ui::Next;
  IndexProcess(rt::ui::Window& w, rt::View& view, std::uint8_t warehouse, bool silent)
      : ProcessManager(w, "ProcessVoorraadIndexeren", view, *Access::ARTIKEL),
        check_(warehouse),
        silent_(silent),
        ok_(w.id_of("?OK")),
        cancel_(w.id_of(rt::ui::progress_cancel_name)),
        log_(w.id_of("?LogQueue")),
        bar_(w.id_of(rt::ui::progress_bar_name)),
        percent_(w.id_of(rt::ui::progress_percent_name)) {
    set_percent_suffix(" Voltooid");
    set_status("");
  }

  StockIndexOutcome outcome_of_run;
  bool unreadable = false;

  Next take_record() override {
    if (!check_ || check_.check(ART.CODE.get_text(), outcome_of_run) == IndexCheck::Result::Unreadable)
      return stop_unreadable();
    tell_failures();
    return Next::Default;
  }

  // The writes still waiting, done, and their failures told: once, when the run has ended.
  void finish() {
    if (finished_) return;
    finished_ = true;
    if (check_) check_.finish(outcome_of_run);
    tell_failures();
  }

  Next take_window_event(const rt::ui::Event& e) override {
    const Next n = ProcessManager::take_window_event(e);
    if (e.kind == rt::ui::EventKind::Timer && n == Next::Close && reviews()) return Next::Default;
    return n;
  }
  Next take_accepted(const rt::ui::Event& e) override {
    if (reviewing_ && e.control == ok_) return Next::Close;
    const Next n = ProcessManager::take_accepted(e);
    if (n == Next::Close && reviews()) return Next::Default;
    return n;
  }
  Next take_close_event() override {
    if (reviewing_) return Next::Default;
    const Next n = ProcessManager::take_close_event();
    if (n == Next::Default && reviews()) return Next::Handled;
    return n;
  }

private:
  // One message for each row that could not be written, as its failure is known.
  void tell_failures() {
    for (; told_ < outcome_of_run.failed.size(); ++told_)
      ovlogic::tell({.title = "Fout",
                     .text = write_failed_text(outcome_of_run.failed[told_]),
                     .icon = rt::MessageIcon::Information});
  }

  Next stop_unreadable() {
    unreadable = true;
    ovlogic::tell({.title = "Fout", .text = unreadable_text, .icon = rt::MessageIcon::Stop});
    return Next::Close;
  }

  // Once the run has ended: the bar full, and the log shown for review (true) when that is
  // wanted; the window then stays open until "OK".
  bool reviews() {
    if (outcome() == Outcome::Running || reviewing_) return false;
    finish();
    rt::ui::Window& w = window();
    if (bar_ != 0) w.set_value(bar_, "100");
    if (percent_ != 0) w.set_text(percent_, "Voltooid");
    if (silent_ || outcome_of_run.log.empty()) return false;
    reviewing_ = true;
    std::vector<rt::ui::ListRow> rows;
    rows.reserve(outcome_of_run.log.size());
    for (const StockIndexLogRow& r : outcome_of_run.log) rows.push_back(log_row(r));
    w.change(log_).list.rows = std::move(rows);
    if (cancel_ != 0) w.hide(cancel_);
    w.unhide(ok_);
    w.select(ok_);
    w.set_timer(0);
    w.display();
    return true;
  }

  IndexCheck check_;
  bool silent_;
  bool reviewing_ = false, finished_ = false;
  std::size_t told_ = 0;
  rt::ui::ControlId ok_, cancel_, log_, bar_, percent_;
};

void keep_checked(std::uint8_t warehouse) { (void)ovlogic::keep_index_checked(warehouse, rt::today()); }

}  // namespace

std::string stock_index_figure(const rt::Decimal& value) { return Ovlogic::DECIMAALNAARSTRING(value); }

std::string stock_index_closing_text(int differences, int corrections) {
  return "Het indexeren is voltooid.|Aantal gevonden afwijkingen: " + std::to_string(differences) +
         "|Aantal uitgevoerde correcties: " + std::to_string(corrections);
}

bool clean_stock_index() {
  rt::FileManager& file = *Access::VOORRAAD;
  const rt::OpenGuard use(file, quietly);
  if (!use) return false;
  // The rows to go, read first, in file order (no key holds a row of warehouse 0 or one
  // without an article): those of warehouse 0, then those of the others without an article.
  std::vector<rt::RecordPosition> doomed;
  for (const bool of_warehouse_0 : {true, false}) {
    rt::View view(file);
    view.filter(0, "MAGAZIJN", of_warehouse_0 ? Condition::Op::Eq : Condition::Op::Ne, std::int64_t{0});
    if (!of_warehouse_0) view.filter(0, "ARTIKEL", Condition::Op::Eq, std::string());
    rt::ViewWalk walk(view);
    for (Status st = walk.first();; st = walk.next()) {
      if (st != Status::Ok) return false;
      for (int i = 0; i < view.size(); ++i) doomed.push_back(view.position(i));
      if (walk.at_end()) break;
    }
  }
  if (doomed.empty()) return true;
  rt::Transaction tx({&file});
  if (tx.status() != Status::Ok) return false;
  for (const rt::RecordPosition& at : doomed)
    if (file.try_take(at) != Status::Ok || file.try_delete_record() != Status::Ok) return false;
  return tx.commit() == Status::Ok;
}

StockIndexOutcome rebuild_stock_index(std::string_view article, std::uint8_t warehouse, bool clean_up,
                                      const std::atomic<bool>* stop) {
  StockIndexOutcome out;
  const rt::OpenGuard use({Access::ARTIKEL, Access::VOORRAAD}, quietly);
  if (!use) {
    out.unreadable = true;
    return out;
  }
  {
    rt::View view(*Access::ARTIKEL);
    select_articles(view, article);
    IndexCheck check(warehouse);
    if (!check) {
      out.unreadable = true;
      return out;
    }
    rt::ViewWalk walk(view);
    bool any = false, stopped = false;
    for (Status st = walk.first(); !stopped; st = walk.next()) {
      if (st != Status::Ok) {
        check.finish(out);
        out.unreadable = true;
        return out;
      }
      for (int i = 0; i < view.size() && !stopped; ++i) {
        any = true;
        if (stop != nullptr && stop->load()) {
          stopped = true;
          break;
        }
        const auto& row = static_cast<const ARTIKEL&>(view.row(i));
        if (check.check(row.CODE.get_text(), out) == IndexCheck::Result::Unreadable) {
          check.finish(out);
          out.unreadable = true;
          return out;
        }
      }
      if (walk.at_end()) break;
    }
    check.finish(out);
    out.no_articles = !any;
    out.completed = !stopped;
  }
  if (out.completed) keep_checked(warehouse);
  if (clean_up && warehouse != 0) out.cleaned = clean_stock_index();
  return out;
}

}  // namespace ovadmin

void ProcessVoorraadIndexeren(std::string_view article, std::uint8_t warehouse, std::uint8_t silent) {
  using namespace ovadmin;
  const std::string code(rt::rtrim(article));
  ovlogic::run_window({Relate::ARTIKEL, Access::VOORRAAD}, Ovadmin::settings(), [&](const rt::ui::Call&) {
    rt::ui::WindowSpec spec = rt::ui::progress_window_spec("Voorraad indexeren", "Indexeren annuleren");
    spec.controls.push_back(rt::ui::list("?LogQueue", log_columns(), 8));
    spec.controls.push_back(rt::ui::button("?OK", "OK").default_button());
    rt::ui::Window w(std::move(spec));
    w.hide(w.id_of("?OK"));
    rt::View view(*Access::ARTIKEL);
    select_articles(view, code);
    IndexProcess process(w, view, warehouse, silent != 0);
    process.set_settings(Ovadmin::settings());
    process.set_progress_key(ART.CodeKey);
    const rt::ui::Response answer = process.run();
    process.finish();

    using Outcome = rt::ui::ProcessManager::Outcome;
    const Outcome ended = process.outcome();
    const bool completed = !process.unreadable && (ended == Outcome::Completed || ended == Outcome::NoRecords);
    if (ended == Outcome::NoRecords)
      ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                     .icon = rt::MessageIcon::Exclamation});
    if (warehouse != 0 && silent == 0 && !clean_stock_index())
      ovlogic::tell({.title = "Fout", .text = clean_up_failed_text, .icon = rt::MessageIcon::Stop});
    const StockIndexOutcome& out = process.outcome_of_run;
    // The tick of the icon table when every difference was corrected, else its cross.
    const bool all_corrected = out.differences == out.corrections;
    if (silent == 0 && completed && ended == Outcome::Completed)
      ovlogic::tell({.title = "Gereed",
                     .text = stock_index_closing_text(out.differences, out.corrections),
                     .icon = all_corrected ? rt::MessageIcon::Information : rt::MessageIcon::Stop,
                     .picture = all_corrected ? "~Icons\\tick.ico" : "~Icons\\cross.ico"});
    if (completed) keep_checked(warehouse);
    return completed ? rt::ui::Response::Completed : answer;
  });
}
