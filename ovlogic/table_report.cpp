#include "ovlogic/table_report.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/windows.h"
#include "ovlogic/spreadsheet.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"

namespace ovlogic {

namespace report = rt::report;
using rt::ui::Next;
using rt::ui::Response;

namespace {

// The texts of the page header and footer, filled once the report has opened.
struct PageTexts {
  std::string identification = "Administratie";
  rt::DateNum date = 0;
  rt::TimeNum time = 0;
  std::string footer;
  std::string company;
  std::vector<std::string> lines;  // the report's own header lines

  void fill(const TableReport& d) {
    for (std::size_t i = 0; i < d.header_lines.size() && i < lines.size(); ++i) lines[i] = d.header_lines[i]();
    identification = Ovlogic::GETBASISID(d.book_year ? d.book_year() : std::int16_t{0});
    date = rt::today();
    time = rt::clock_time();
    footer = Ovlogic::GETPRINTSTRINGREPORTFOOTER();
    company = GLO::AANGEVERNAAM.get();
  }
};

report::Align align_of(rt::ui::Align a) {
  switch (a) {
    case rt::ui::Align::Center: return report::Align::Center;
    case rt::ui::Align::Right: return report::Align::Right;
    default: return report::Align::Left;
  }
}

// The page of every such report, A4 upright unless the report asks for its side, its columns
// side by side from the left margin in the widths the table gives.
report::Report layout(const TableReport& d, PageTexts& texts) {
  using namespace report;
  Report r;
  const std::string& name = d.name.empty() ? d.title : d.name;
  r.info = DocumentInfo{.title = name,
                        .subject = d.subject.empty() ? name : d.subject,
                        .author = d.author.empty() ? GLO::USERNAME.get() : d.author,
                        .keywords = d.keywords,
                        .creator = std::string(CON::APPLICATIE),
                        .producer = std::string(CON::APPLICATIE)};
  r.page.landscape = d.landscape;
  const int width = r.page.body_width();

  constexpr int header_line = 220;
  const int drop = static_cast<int>(d.header_lines.size()) * header_line;
  std::vector<Control> header = {
      text(d.title, {0, 0, 4500, 0}).named("?Titel").size(14).bold(),
      value(rt::ui::bind(texts.identification), "", {0, 320, 5000, 0}).named("?Administratie").size(9),
      value(rt::ui::bind(texts.date), "@d06-", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
      value(rt::ui::bind(texts.time), "@t7", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
      page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
      box({0, 620 + drop, width, 260}).named("?Kolommen"),
  };
  texts.lines.resize(d.header_lines.size());
  for (std::size_t i = 0; i < d.header_lines.size(); ++i)
    header.push_back(value(rt::ui::bind(texts.lines[i]), "", {0, 560 + static_cast<int>(i) * header_line, width, 0})
                         .named("?Regel" + std::to_string(i + 1))
                         .size(9));
  std::vector<Control> detail;
  int x = 0;
  for (const ReportColumn& c : d.columns) {
    const Rect cell{x + inset, 0, c.width - 2 * inset, 0};
    header.push_back(text(c.title, {cell.x, 660 + drop, cell.width, 0}).bold().aligned(align_of(c.align)));
    if (c.ticked) {
      // A flag prints as a check box, ticked or empty, as a form shows it.
      detail.push_back(check("", rt::ui::bind([ticked = c.ticked] { return std::string(ticked() ? "1" : "0"); }, nullptr),
                             cell));
    } else {
      detail.push_back(value(c.value, c.picture, cell).aligned(align_of(c.align)));
      if (c.wrap) detail.back().wrapping();
    }
    x += c.width;
  }
  r.header = band("HEADER", 960 + drop, std::move(header));
  r.bands.push_back(band("DETAIL", 200, std::move(detail)));
  // A further band's cells stand under the columns they name, line below line.
  std::vector<int> starts;
  x = 0;
  for (const ReportColumn& c : d.columns) {
    starts.push_back(x);
    x += c.width;
  }
  starts.push_back(x);
  const auto column_start = [&starts](int column) {
    return starts[static_cast<std::size_t>(std::clamp(column, 0, static_cast<int>(starts.size()) - 1))];
  };
  int extra = 0;
  for (const RowBand& b : d.after_row) {
    constexpr int line_height = 200;
    std::vector<Control> controls;
    int y = 0;
    for (const std::vector<BandCell>& cells : b.lines) {
      for (const BandCell& cell : cells) {
        const int left = column_start(cell.column);
        const int right = column_start(cell.column + std::max(cell.span, 1));
        const Rect at{left + inset, y, right - left - 2 * inset, 0};
        controls.push_back(cell.check.empty() ? value(cell.value, "", at).aligned(align_of(cell.align))
                                              : check(cell.check, cell.value, at));
      }
      y += line_height;
    }
    controls.push_back(line(0, y + 40, width, y + 40));
    r.bands.push_back(band("EXTRA" + std::to_string(++extra), y + 80, std::move(controls)).only_when(b.when));
  }
  // The group's footer and the closing total, their texts under the columns they name.
  const auto sum_controls = [&](const std::function<std::string()>& label, std::size_t label_column,
                                const std::vector<ColumnSum>& sums, const std::string& reset_group) {
    std::vector<Control> controls;
    const int right_of_label = column_start(static_cast<int>(label_column) + 1);
    if (label)
      controls.push_back(value(rt::ui::bind(label, nullptr), "", {inset, 60, right_of_label - 2 * inset, 0}).right().bold());
    for (const ColumnSum& s : sums) {
      const int left = column_start(static_cast<int>(s.column));
      const int right = column_start(static_cast<int>(s.column) + 1);
      controls.push_back(line(left + inset, 30, right - inset, 30));
      Control sum = total(Aggregate::Sum, s.of, s.picture, {left + inset, 60, right - left - 2 * inset, 0}).right().bold();
      if (!reset_group.empty()) sum.reset_on_group(reset_group);
      controls.push_back(std::move(sum));
    }
    return controls;
  };
  if (d.total) {
    std::vector<Control> controls = sum_controls(d.total->label, d.total->label_column, d.total->sums, "");
    for (const ColumnSum& s : d.total->sums) {
      // A double rule under the grand total.
      const int left = column_start(static_cast<int>(s.column)) + inset;
      const int right = column_start(static_cast<int>(s.column) + 1) - inset;
      controls.push_back(line(left, 270, right, 270));
      controls.push_back(line(left, 295, right, 295));
    }
    r.groups.push_back(group("ALLES", rt::ui::bind([] { return std::string("1"); }, nullptr), band("", 0, {}),
                             band("TOTAAL", 340, std::move(controls))));
  }
  if (d.group)
    r.groups.push_back(group("GROEP", d.group->on, band("", 0, {}),
                             band("GROUPFOOTER1", 300, sum_controls(d.group->label, d.group->label_column,
                                                                     d.group->sums, "GROEP"))));
  r.footer = band("FOOTER", 320, {
      line(0, 60, width, 60),
      value(rt::ui::bind(texts.company), "", {0, 120, 3500, 0}).named("?Bedrijf").size(8),
      value(rt::ui::bind(texts.footer), "", {width - 4500, 120, 4500, 0}).named("?Voettekst").size(8).right(),
  });
  return r;
}

class ReportProcess final : public rt::ui::ProcessManager {
public:
  ReportProcess(rt::ui::Window& w, rt::View& view, const TableReport& d, report::PrintJob* job, report::Report& page,
                std::int32_t ole)
      : ProcessManager(w, d.procedure, view, *d.access), d_(d), job_(job), page_(page), ole_(ole) {}

  std::string caption_prefix() override {
    if (!d_.caption.empty()) return "";
    return job_ == nullptr ? "Exporteren " : "Afdrukken ";
  }

  Next take_record() override {
    if (d_.sort_key) {
      keep_row();
      return Next::Default;
    }
    return output_row() ? Next::Default : Next::Close;
  }

  // The kept rows in their order, each output with its buffers as they were read; false when
  // the sheet ran past its last row.
  bool output_kept() {
    std::stable_sort(kept_.begin(), kept_.end(),
                     [](const KeptRow& a, const KeptRow& b) { return rt::collate_nocase(a.key, b.key) < 0; });
    for (KeptRow& row : kept_) {
      for (std::size_t i = 0; i < row.buffers.size(); ++i) buffers_[i]->copy_from(*row.buffers[i]);
      if (!output_row()) return false;
    }
    return true;
  }

private:
  struct KeptRow {
    std::string key;
    std::vector<std::unique_ptr<rt::Record>> buffers;
  };

  void keep_row() {
    if (buffers_.empty()) {
      buffers_.push_back(&d_.access->buffer());
      for (rt::FileManager* table : d_.kept) buffers_.push_back(&table->buffer());
    }
    KeptRow row{.key = d_.sort_key(), .buffers = {}};
    for (rt::Record* buffer : buffers_) row.buffers.push_back(buffer->clone());
    kept_.push_back(std::move(row));
  }

  // The row in the buffers, printed or written; false when the sheet ran past its last row.
  bool output_row() {
    if (d_.on_row) d_.on_row();
    if (job_ != nullptr) {
      if (d_.group && !d_.group->first_line_only.empty()) {
        // The group's own columns print on its first line; the lines under it leave them blank.
        const std::string key = d_.group->on->show(nullptr);
        const bool first = !seen_group_ || key != group_key_;
        seen_group_ = true;
        group_key_ = key;
        std::vector<report::Control>& detail = page_.band("DETAIL").controls;
        for (std::size_t c : d_.group->first_line_only)
          if (c < detail.size()) detail[c].hidden = !first;
      }
      if (d_.print_row) d_.print_row(page_, *job_);
      else job_->row();
      return true;
    }
    write_row();
    // A sheet past its last row is told once and not saved: reading on would be for nothing.
    return !ovlogic::sheet_too_long(ole_);
  }

  // The sheet is made with the first row, so that a run without rows starts none.
  void write_row() {
    if (d_.sheet_takes_row && !d_.sheet_takes_row()) return;
    write_taken_parts();
  }

  void write_taken_parts() {
    const std::size_t times = d_.sheet_row_times ? d_.sheet_row_times() : 1;
    for (std::size_t part = 0; part < times; ++part) {
      if (d_.sheet_row_part) d_.sheet_row_part(part);
      write_taken_row();
    }
  }

  void write_taken_row() {
    if (rows_ == 0) {
      Ovlogic::EXCELWERKBLAD(ole_, 1, 1);
      std::int32_t column = 0;
      if (d_.sheet_heading) {
        // The titles go below the heading, as cells of their own.
        for (const std::string& text : d_.sheet_heading()) {
          ++column;
          if (!text.empty()) Ovlogic::EXCELCEL(ole_, 1, column, text, "A");
        }
        column = 0;
        for (const SheetColumn& c : d_.sheet) {
          Ovlogic::EXCELKOLOM(ole_, ++column, "", c.width, c.format, c.alignment);
          Ovlogic::EXCELCEL(ole_, 2 + d_.sheet_heading_gap, column, c.title, "A");
        }
        rows_ = 2 + d_.sheet_heading_gap;
      } else {
        for (const SheetColumn& c : d_.sheet)
          Ovlogic::EXCELKOLOM(ole_, ++column, c.title, c.width, c.format, c.alignment);
        rows_ = 1;
      }
      if (d_.sheet_titles) d_.sheet_titles(ole_);
    }
    ++rows_;
    std::int32_t column = 0;
    for (const SheetColumn& c : d_.sheet) {
      ++column;
      Ovlogic::EXCELCEL(ole_, rows_, column, c.value ? c.value() : std::string(), c.cell_format);
      if (c.fill)
        if (const int colour = c.fill(); colour != 0) Ovlogic::EXCELCELKLEUR(ole_, rows_, column, colour);
    }
    if (d_.sheet_row) d_.sheet_row(ole_, rows_);
  }

public:
  bool sheet_started() const { return rows_ > 0; }

  // The row the sheet keeps back until its end, where it has one.
  void write_last_row() {
    if (d_.sheet_last_row && d_.sheet_last_row()) write_taken_parts();
  }

  // The totals row under the rows, where the sheet has rows.
  void write_totals() {
    if (!sheet_started()) return;
    const std::int32_t first = d_.sheet_heading ? 3 + d_.sheet_heading_gap : 2;
    const std::int32_t last = rows_ + d_.sheet_totals_gap;
    const std::int32_t row = last + 1;
    if (d_.sheet_closing) d_.sheet_closing(ole_, row + 1);
    if (d_.sheet_totals.empty()) return;
    if (d_.sheet_totals_bold) Ovlogic::EXCELRIJVET(ole_, row);
    for (const SheetTotal& t : d_.sheet_totals) {
      if (t.formula) {
        if (const std::string f = t.formula(row); !f.empty()) Ovlogic::EXCELCEL(ole_, row, t.column, Ovlogic::Formula(f));
      } else if (t.sum) {
        // Columns up to Z; no list report has more.
        const std::string letter(1, static_cast<char>('A' + t.column - 1));
        Ovlogic::EXCELCEL(ole_, row, t.column,
                          Ovlogic::Formula("=SOM(" + letter + std::to_string(first) + ":" + letter +
                                           std::to_string(std::max(last, first)) + ")"));
      } else if (t.text) {
        if (const std::string text = t.text(); !text.empty()) Ovlogic::EXCELCEL(ole_, row, t.column, text, t.format);
      }
    }
  }

private:
  const TableReport& d_;
  report::PrintJob* job_;
  report::Report& page_;
  std::int32_t ole_;
  bool seen_group_ = false;
  std::string group_key_;
  std::vector<rt::Record*> buffers_;  // those a kept row restores: the table's, then `kept`'s
  std::vector<KeptRow> kept_;
  std::int32_t rows_ = 0;  // the sheet's rows so far, its title rows counted
};

}  // namespace

namespace {

void arrange_view(const TableReport& d, rt::View& view) {
  for (const rt::ui::JoinDecl& j : d.joins) view.join(*j.table, *j.key, j.values, j.fields, j.inner, j.left, j.after);
  if (d.arrange) d.arrange(view);
  else view.order(d.order);
  if (d.filter) view.filter(d.filter);
}

// Whether any row qualifies, asked before anything opens.
bool has_rows(const TableReport& d) {
  rt::View probe(*d.access);
  arrange_view(d, probe);
  if (probe.open() != rt::data::Status::Ok) return true;  // the run itself reports the failure
  const bool any = probe.first(1) != rt::data::Status::Ok || probe.size() > 0;
  probe.close();
  return any;
}

}  // namespace

RunOutcome run_report_outcome(const TableReport& d, std::string_view output, rt::SettingsStore* settings) {
  if (d.access == nullptr || d.relate == nullptr || (d.order == nullptr && !d.arrange))
    rt::fault(d.procedure + " runs without its table's managers or report key");
  RunOutcome outcome = RunOutcome::Stopped;
  // A report asks nothing of its caller's request.
  run_window({d.relate}, settings, [&d, output, settings, &outcome](const rt::ui::Call&) {
    const bool to_sheet = output == rt::ui::output_sheet;
    if (d.when_empty != WhenEmpty::Preview && !has_rows(d)) {
      if (d.when_empty == WhenEmpty::Notice)
        ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                       .icon = rt::MessageIcon::Exclamation});
      outcome = RunOutcome::NoRows;
      return Response::Completed;
    }
    rt::ui::WindowSpec spec =
        rt::ui::progress_window_spec(d.caption.empty() ? d.plural : d.caption, "Afdrukken annuleren");
    // Its number names the report's workbook, so that no other report on the thread writes
    // into it.
    spec.controls.push_back(rt::ui::ControlSpec(rt::ui::ControlKind::Group, "?Werkblad").hidden());
    rt::ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));

    rt::View view(*d.access);
    arrange_view(d, view);

    PageTexts texts;
    report::Report page = d.page ? d.page() : layout(d, texts);
    if (d.page) {
      if (!d.author.empty()) page.info.author = d.author;
      if (!d.subject.empty()) page.info.subject = d.subject;
      if (!d.keywords.empty()) page.info.keywords = d.keywords;
    }
    if (d.shape) d.shape(page);
    std::optional<report::PrintJob> job;
    if (!to_sheet) {
      report::Output to{.to = d.preview ? report::Destination::Preview : report::Destination::Printer,
                        .settings = settings};
      to.ask = d.preview;
      job.emplace(page, std::move(to));
      if (!job->open()) return Response::Cancelled;
      texts.fill(d);
      if (d.opened) d.opened();
    }

    ReportProcess process(w, view, d, job ? &*job : nullptr, page, ole);
    // Without a key the rows are counted first, which reads them all once more.
    if (d.order != nullptr) process.set_progress_key(*d.order);
    process.set_timer(rt::ui::ProcessManager::default_timer);
    process.set_status("");
    const Response response = process.run();
    using Outcome = rt::ui::ProcessManager::Outcome;
    const bool read = process.outcome() == Outcome::Completed;
    // Rows kept for an order of their own go out once all are read.
    const bool kept_out = !read || process.output_kept();

    if (to_sheet && !read && !d.cancel_keeps_sheet) {
      ovlogic::drop_workbook(ole);
    } else if (to_sheet) {
      // Also after a cancel; a run that started no sheet has none to finish.
      process.write_last_row();
      process.write_totals();
      if (process.sheet_started()) {
        if (!read && !d.cancelled_sheet.empty())
          ovlogic::tell({.title = d.title, .text = d.cancelled_sheet, .icon = rt::MessageIcon::Exclamation});
        Ovlogic::EXCELWERKBLAD(ole, 255);
        if (read && kept_out) outcome = RunOutcome::Done;
      }
    } else if (read || process.outcome() == Outcome::NoRecords) {
      if (d.closing) d.closing(page, *job);
      // The preview, until the user closes it.
      if (job->finish() == report::Outcome::Printed && read) outcome = RunOutcome::Done;
    } else {
      job->cancel();
    }
    return completed_or_cancelled(response);
  });
  return outcome;
}

std::string number_key(std::int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(std::max<std::int64_t>(n, 0)));
  return text;
}

bool run_report(const TableReport& d, std::string_view output, rt::SettingsStore* settings) {
  return run_report_outcome(d, output, settings) == RunOutcome::Done;
}

}  // namespace ovlogic
