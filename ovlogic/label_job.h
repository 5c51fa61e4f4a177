#pragma once
// What every label print shares, whichever library prints it: a label as the paper (one label a
// page), its document information, the process that hands each row of a view to the label, and
// the job straight to the label printer.

#include <functional>
#include <string>

#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/process_manager.h"

namespace rt {
class FileManager;
class View;
}  // namespace rt

namespace ovlogic {

// The title as title and subject, the signed-on user as author, the application as creator and
// producer.
rt::report::DocumentInfo label_document(std::string title);

// A report whose paper is one label of `width` by `height` (thousandths of an inch), with
// `margin` all round, in Arial `font_size`.
rt::report::Report label_page(int width, int height, int margin, std::string title, int font_size = 10);

// Straight to the label printer `printer` (empty: the thread's current one), without asking.
rt::report::Output label_printer_output(std::string printer, std::string job_name);

// Hands each row of the view to `take`; the progress window's caption stays as given.
class LabelProcess final : public rt::ui::ProcessManager {
 public:
  LabelProcess(rt::ui::Window& w, std::string procedure, rt::View& view, rt::FileManager& primary,
               std::function<void()> take);
  std::string caption_prefix() override { return {}; }
  rt::ui::Next take_record() override;
  // Every row went through (or there was none): the job may finish.
  bool ran_through() const;

 private:
  std::function<void()> take_;
};

}  // namespace ovlogic
