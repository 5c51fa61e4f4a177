#pragma once
// The report engine's devices on Qt: text measured with Qt's fonts, PDF files through our own
// writer in those fonts (report_pdf.h), printers through Qt's print support; a print job's printer is chosen in Qt's print
// dialog on the GUI thread, whichever thread asks, as the printer that dialog sets up prints
// the job; the printer set-up and the PDF file are asked through the window model's dialogs
// (ui/dialog.h). The program installs them once:
//
//   rt::report::set_devices(rt::qt::make_report_devices());
//
// They need a QGuiApplication; the dialogs need a QApplication, and without one a printer
// cannot be chosen and PDF files need a name given by the report.

#include <memory>

#include "runtime/report/devices.h"

namespace rt::qt {

std::shared_ptr<report::Devices> make_report_devices();

}  // namespace rt::qt
