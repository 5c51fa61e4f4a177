#include "runtime/qt/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/report/print_job.h"
#include "runtime/ui/dialog.h"

namespace rt::qt::detail {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// What the dialog hands back to the model, once.
class Answer {
public:
  Answer(ui::WindowRef ref, const ui::WindowSnapshot& s) : ref_(std::move(ref)), snapshot_(s) {}

  void give(std::vector<std::pair<const char*, std::string>> values) {
    if (done_) return;
    done_ = true;
    std::vector<ui::Event> events;
    for (auto& [name, value] : values)
      if (const ui::Control* c = snapshot_.find(name))
        events.push_back(ui::Event{.kind = ui::EventKind::Accepted, .control = c->id, .text = std::move(value)});
    if (const ui::Control* ok = snapshot_.find("?OK"))
      events.push_back(ui::Event{.kind = ui::EventKind::Accepted, .control = ok->id});
    ref_.post_all(std::move(events));
  }
  void cancel() {
    if (done_) return;
    done_ = true;
    ref_.post(ui::Event{.kind = ui::EventKind::CloseRequest});
  }
  // The model has closed: nothing goes back any more.
  void forget() { done_ = true; }

private:
  ui::WindowRef ref_;
  ui::WindowSnapshot snapshot_;
  bool done_ = false;
};

// A popup the dialog opened and left open when it went: the file name's completion list, open
// while the user typed the path, stays up after Return answers the dialog (it belongs to the
// completer, not to the dialog). As long as a popup is up the application ignores the window
// system's activations, so the window the focus goes back to would never become active and
// would take no key and no click. It closes with the dialog, before the window system moves the
// focus on.
class ClosesItsPopups final : public QObject {
public:
  explicit ClosesItsPopups(QDialog* d) : QObject(d) { d->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Hide || watched != parent()) return false;
    // Innermost first; one that will not go ends it.
    for (QWidget* last = nullptr; QWidget* popup = QApplication::activePopupWidget(); last = popup)
      if (popup == last || !popup->close()) break;
    return false;
  }
};

void keep(QDialog* d, const std::shared_ptr<Answer>& answer) {
  new ClosesItsPopups(d);
  // Whoever ends the dialog first: the user answers, or the model closes and dialog_closed
  // takes this away, so that the dialog's going sends nothing.
  auto* holder = new QObject(d);
  holder->setObjectName(QStringLiteral("?Answer"));
  QObject::connect(holder, &QObject::destroyed, [answer] { answer->forget(); });
  QObject::connect(d, &QDialog::rejected, d, [answer] { answer->cancel(); });
}

// Where a file dialog starts: the folder asked for, or the nearest one above it that exists. Qt
// would take the last name of a folder that does not exist for a file name, and offer it.
QString start_folder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  std::filesystem::path path(folder);
  while (!std::filesystem::is_directory(path, ec) && path.has_relative_path()) path = path.parent_path();
  return std::filesystem::is_directory(path, ec) ? q(path.string()) : QString();
}

// Qt's file list writes a file's date in the desktop's language ("16 Dec 2026" on a desktop
// set to none); the program writes it in its own, as every other date it shows.
class FileDatesInTheProgramsLanguage final : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int date_column = 3;
    if (role == Qt::DisplayRole && index.column() == date_column)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

QDialog* file_dialog(const ui::DialogRequest& r, QWidget* parent, const std::shared_ptr<Answer>& answer) {
  auto* d = new QFileDialog(parent, q(r.title), start_folder(r.folder));
  // Qt's own dialog, the same on every platform, in the program's language.
  d->setOption(QFileDialog::DontUseNativeDialog);
  d->setProxyModel(new FileDatesInTheProgramsLanguage(d));
  const bool save = r.kind == ui::DialogKind::SaveFile;
  d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const ui::FileFilter& f : r.filters) filters << q(ui::filter_text(f));
  if (!filters.isEmpty()) d->setNameFilters(filters);
  if (!r.extension.empty()) d->setDefaultSuffix(q(r.extension));
  if (!r.file.empty()) d->selectFile(q(r.file));
  QObject::connect(d, &QDialog::accepted, d, [d, answer] {
    const QStringList files = d->selectedFiles();
    if (files.isEmpty()) answer->cancel();
    else answer->give({{"?Bestand", files.front().toStdString()}});
  });
  return d;
}

QDialog* colour_dialog(const ui::DialogRequest& r, QWidget* parent, const std::shared_ptr<Answer>& answer) {
  auto* d = new QColorDialog(parent);
  d->setWindowTitle(q(r.title));
  d->setOption(QColorDialog::DontUseNativeDialog);
  if (r.colour != ui::no_colour)
    d->setCurrentColor(QColor(r.colour & 0xFF, (r.colour >> 8) & 0xFF, (r.colour >> 16) & 0xFF));
  QObject::connect(d, &QDialog::accepted, d, [d, answer] {
    const QColor c = d->currentColor();
    const ui::Colour chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
    answer->give({{"?Kleur", std::to_string(chosen)}});
  });
  return d;
}

// The dialog sets up its own printer, which it keeps for as long as it lives.
struct PrinterHolder {
  std::unique_ptr<QPrinter> own_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
};

class PrinterDialog final : private PrinterHolder, public QPrintDialog {
public:
  PrinterDialog(const ui::DialogRequest& r, QWidget* parent, std::shared_ptr<Answer> answer)
      : QPrintDialog(own_printer.get(), parent), answer_(std::move(answer)) {
    setWindowTitle(q(r.title));
    if (const std::optional<std::filesystem::path> file = report::pdf_file_printer(r.printer))
      own_printer->setOutputFileName(q(file->string()));
    else if (!r.printer.empty() && QPrinterInfo::availablePrinterNames().contains(q(r.printer)))
      own_printer->setPrinterName(q(r.printer));
    setOption(QAbstractPrintDialog::PrintPageRange, r.pages > 0);
    if (r.pages > 0) setMinMax(1, r.pages);
    QObject::connect(this, &QDialog::accepted, this, [this] {
      const QPrinter& p = *own_printer;
      const bool range = p.printRange() == QPrinter::PageRange;
      // Printing into a file names no printer: the file is the printer chosen.
      const bool to_file = p.printerName().isEmpty() && p.outputFormat() == QPrinter::PdfFormat &&
                           !p.outputFileName().isEmpty();
      answer_->give({{"?Printer", (to_file ? p.outputFileName() : p.printerName()).toStdString()},
                     {"?Van", std::to_string(range ? p.fromPage() : 0)},
                     {"?Tot", std::to_string(range ? p.toPage() : 0)},
                     {"?Aantal", std::to_string(p.copyCount())}});
    });
  }

private:
  std::shared_ptr<Answer> answer_;
};

}  // namespace

QDialog* show_dialog(const ui::WindowRef& ref, const ui::WindowSnapshot& s, QWidget* parent) {
  const std::optional<ui::DialogRequest> r = ui::dialog_request(s);
  if (!r) return nullptr;
  auto answer = std::make_shared<Answer>(ref, s);
  QDialog* d = nullptr;
  switch (r->kind) {
    case ui::DialogKind::OpenFile:
    case ui::DialogKind::SaveFile: d = file_dialog(*r, parent, answer); break;
    case ui::DialogKind::Colour: d = colour_dialog(*r, parent, answer); break;
    case ui::DialogKind::Printer: d = new PrinterDialog(*r, parent, answer); break;
  }
  keep(d, answer);
  d->setObjectName(QStringLiteral("?Dialog"));
  // The window below is blocked by its model; the other threads' windows go on.
  d->setWindowModality(Qt::NonModal);
  d->show();
  d->raise();
  d->activateWindow();
  return d;
}

void dialog_closed(QDialog* dialog) {
  if (!dialog) return;
  if (auto* holder = dialog->findChild<QObject*>(QStringLiteral("?Answer"), Qt::FindDirectChildrenOnly))
    delete holder;  // forgets the answer before the dialog's rejection would send one
  dialog->hide();
  dialog->deleteLater();
}

}  // namespace rt::qt::detail
