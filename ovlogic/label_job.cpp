/*
 * Builds the parts of a label print: a one-label page with its document information, the printer
 * destination, and a process that calls back for each row. A caller runs the process first and
 * then asks ran_through() whether the job may finish.
 */
#include "ovlogic/label_job.h"

#include <utility>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"

namespace ovlogic {

rt::report::DocumentInfo label_document(std::string title) {
  // The title fills two fields, so it is copied into both rather than moved.
  return {.title = title,
          .subject = title,
          .author = GLO::USERNAME.get(),
          .keywords = {},
          .creator = std::string(CON::APPLICATIE),
          .producer = std::string(CON::APPLICATIE)};
}

rt::report::Report label_page(int width, int height, int margin, std::string title, int font_size) {
  rt::report::Report r;
  r.info = label_document(std::move(title));
  r.font = {.family = "Arial", .size = font_size};
  r.page.width = width;
  r.page.height = height;
  r.page.left = r.page.right = r.page.top = r.page.bottom = margin;
  return r;
}

rt::report::Output label_printer_output(std::string printer, std::string job_name) {
  return rt::report::Output{.to = rt::report::Destination::Printer,
                            .ask = false,
                            .printer = std::move(printer),
                            .job_name = std::move(job_name),
                            .label = true};
}

LabelProcess::LabelProcess(rt::ui::Window& w, std::string procedure, rt::View& view, rt::FileManager& primary,
                           std::function<void()> take)
    : ProcessManager(w, std::move(procedure), view, primary), take_(std::move(take)) {}

rt::ui::Next LabelProcess::take_record() {
  // Called unchecked: an empty function would throw std::bad_function_call. It reports nothing
  // back, so Default follows each row.
  take_();
  return rt::ui::Next::Default;
}

// A view without rows counts as success; every other outcome gives false.
bool LabelProcess::ran_through() const {
  return outcome() == Outcome::Completed || outcome() == Outcome::NoRecords;
}

}  // namespace ovlogic
