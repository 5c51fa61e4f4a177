#pragma once
// The report engine's devices on Qt: text measured with Qt's fonts, PDF files through Qt's PDF
// writer, printers through Qt's print support, and Qt's dialogs to choose a printer and a PDF
// file (shown on the GUI thread, whichever thread asks). The program installs them once:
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
