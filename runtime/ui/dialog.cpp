/*
 * Shows the file, colour and printer dialogs as windows whose named controls carry both the
 * question and the answer. dialog_window writes a DialogRequest into controls, show_dialog runs
 * the window and reads the answer from them by name, and dialog_request rebuilds the request from
 * a snapshot for whoever displays it. The control names and text formats must therefore agree in
 * these three functions. The ask_ functions wrap show_dialog and turn a dismissed dialog into
 * nullopt.
 */
#include "runtime/ui/dialog.h"

#include <algorithm>
#include <charconv>

#include "runtime/core/text.h"
#include "runtime/ui/window.h"

namespace rt::ui {

namespace {

const char* kind_text(DialogKind kind) {
  switch (kind) {
    case DialogKind::OpenFile: return "open";
    case DialogKind::SaveFile: return "save";
    case DialogKind::Colour: return "colour";
    case DialogKind::Printer: return "printer";
  }
  return "open";
}

// Searches through kind_text, so the two directions cannot disagree. A new kind must be added to
// this list too, or dialog_request will not recognise its windows.
std::optional<DialogKind> kind_of(std::string_view text) {
  for (DialogKind k : {DialogKind::OpenFile, DialogKind::SaveFile, DialogKind::Colour, DialogKind::Printer})
    if (text == kind_text(k)) return k;
  return std::nullopt;
}

// The whole text must be a number that fits an int: "12" gives 12, while "", "12a" and a number
// too large give `otherwise`.
int number(std::string_view text, int otherwise = 0) {
  int n = otherwise;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() ? n : otherwise;
}

bool ends_with_nocase(std::string_view text, std::string_view tail) {
  // The length test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && compare_nocase(text.substr(text.size() - tail.size()), tail) == 0;
}

ControlSpec value_entry(std::string name, std::string value) {
  ControlSpec c(ControlKind::Entry, std::move(name));
  c.value(std::move(value));
  return c;
}

// Carries data that dialog_request reads back from the snapshot but the user does not see.
ControlSpec hidden_value(std::string name, std::string value) {
  ControlSpec c(ControlKind::String, std::move(name));
  c.value(std::move(value)).hidden();
  return c;
}

WindowSpec dialog_window(const DialogRequest& r) {
  WindowSpec spec{.caption = r.title, .kind = WindowKind::Dialog};
  std::vector<ControlSpec>& cs = spec.controls;
  // Marks which dialog this is; without a known value here dialog_request returns nullopt.
  cs.push_back(hidden_value("?Soort", kind_text(r.kind)));
  switch (r.kind) {
    case DialogKind::OpenFile:
    case DialogKind::SaveFile: {
      cs.push_back(row({prompt("Map:"), value_entry("?Map", r.folder)}));
      cs.push_back(row({prompt("Bestand:"), value_entry("?Bestand", r.file)}));
      ControlSpec filter(ControlKind::DropList, "?Filter");
      // The choice shows the full filter text, while its value is the patterns alone;
      // dialog_request needs both to recover the filter's own text.
      for (const FileFilter& f : r.filters) filter.control.choices.push_back({filter_text(f), f.patterns});
      // The first filter starts out chosen. The test matters because front() on an empty vector is
      // undefined.
      if (!r.filters.empty()) filter.value(r.filters.front().patterns);
      cs.push_back(row({prompt("Bestandstype:"), std::move(filter)}));
      cs.push_back(hidden_value("?Extensie", r.extension));
      break;
    }
    case DialogKind::Colour:
      cs.push_back(row({prompt("Kleur:"), value_entry("?Kleur", std::to_string(r.colour))}));
      break;
    case DialogKind::Printer: {
      cs.push_back(row({prompt("Printer:"), value_entry("?Printer", r.printer)}));
      ControlSpec from(ControlKind::Spin, "?Van"), to(ControlKind::Spin, "?Tot");
      from.range(0, r.pages).value("0");
      // The upper bound also carries the page count: dialog_request takes it from this control.
      to.range(0, r.pages).value("0");
      cs.push_back(row({prompt("Van pagina:"), std::move(from), prompt("tot:"), std::move(to)}));
      ControlSpec copies(ControlKind::Spin, "?Aantal");
      copies.range(1, 999).value("1");
      cs.push_back(row({prompt("Aantal:"), std::move(copies)}));
      break;
    }
  }
  cs.push_back(row({button("?OK", "OK").default_button(), button("?Annuleren", "Annuleren")}));
  return spec;
}

}  // namespace

std::string filter_text(const FileFilter& f) { return f.text + " (" + f.patterns + ")"; }

// Only OK and the ways to dismiss the dialog end the loop. Other events need no handling here,
// because the values are read from the controls once OK is pressed.
DialogAnswer show_dialog(const DialogRequest& request) {
  Window w(dialog_window(request));
  const ControlId ok = w.id_of("?OK"), cancel = w.id_of("?Annuleren");
  w.open();
  DialogAnswer answer;
  for (;;) {
    const Event e = w.wait_event();
    if (e.kind == EventKind::Accepted && e.control == ok) {
      answer.chosen = true;
      break;
    }
    if ((e.kind == EventKind::Accepted && e.control == cancel) || e.kind == EventKind::CloseRequest ||
        (e.kind == EventKind::Key && e.key == plain(KeyCode::Escape)))
      break;
  }
  if (answer.chosen) {
    auto value = [&](std::string_view name) {
      const ControlId id = w.find(name);
      // A name that is not in the window reads as an empty text.
      return id != 0 ? w.control(id).value : std::string();
    };
    switch (request.kind) {
      case DialogKind::OpenFile:
      case DialogKind::SaveFile:
        answer.file = value("?Bestand");
        // With extension "txt", "brief" becomes "brief.txt", "brief.TXT" stays as it is and
        // "brief.doc" becomes "brief.doc.txt". An empty name gets no extension, as ".txt" would
        // then pass for a chosen file.
        if (request.kind == DialogKind::SaveFile && !request.extension.empty() && !answer.file.empty() &&
            !ends_with_nocase(answer.file, "." + request.extension))
          answer.file += "." + request.extension;
        // Nothing chosen is no answer.
        answer.chosen = !answer.file.empty();
        break;
      case DialogKind::Colour:
        // Text that is no number gives no_colour, and the answer still counts as chosen.
        answer.colour = number(value("?Kleur"), no_colour);
        break;
      case DialogKind::Printer:
        answer.printer = value("?Printer");
        answer.from = number(value("?Van"));
        answer.to = number(value("?Tot"));
        // At least one copy: "0", a negative number and unreadable text all give 1. An unreadable
        // page number above gives 0.
        answer.copies = std::max(1, number(value("?Aantal"), 1));
        // OK without a printer name counts as a dismissal, like OK without a file name.
        answer.chosen = !answer.printer.empty();
        break;
    }
  }
  w.close();
  return answer;
}

// The reverse of dialog_window, for a front end that has just the snapshot. A window of another
// kind, or one without a known "?Soort", gives nullopt; a missing text control merely leaves its
// field empty.
std::optional<DialogRequest> dialog_request(const WindowSnapshot& s) {
  if (s.kind != WindowKind::Dialog) return std::nullopt;
  const Control* kind = s.find("?Soort");
  std::optional<DialogKind> k = kind ? kind_of(kind->value) : std::nullopt;
  if (!k) return std::nullopt;
  auto value = [&](std::string_view name) {
    const Control* c = s.find(name);
    return c ? c->value : std::string();
  };
  DialogRequest r;
  r.kind = *k;
  r.title = s.caption;
  switch (r.kind) {
    case DialogKind::OpenFile:
    case DialogKind::SaveFile:
      r.folder = value("?Map");
      r.file = value("?Bestand");
      r.extension = value("?Extensie");
      if (const Control* f = s.find("?Filter")) {
        for (const Choice& c : f->choices) {
          // The text was made by filter_text: the patterns in brackets at its end.
          std::string text = c.text;
          // For the text "Tekst (*.txt)" with value "*.txt" the tail is 8 characters long and
          // "Tekst" remains. A text without that tail is kept whole.
          const std::string tail = " (" + c.value + ")";
          if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            text.resize(text.size() - tail.size());
          r.filters.push_back({text, c.value});
        }
      }
      break;
    case DialogKind::Colour:
      r.colour = number(value("?Kleur"), no_colour);
      break;
    case DialogKind::Printer:
      r.printer = value("?Printer");
      if (const Control* to = s.find("?Tot")) r.pages = to->high;
      break;
  }
  return r;
}

std::optional<std::filesystem::path> ask_open_file(std::string title, std::vector<FileFilter> filters,
                                                   std::string folder) {
  DialogAnswer a = show_dialog({.kind = DialogKind::OpenFile,
                                .title = std::move(title),
                                .filters = std::move(filters),
                                .folder = std::move(folder)});
  if (!a.chosen) return std::nullopt;
  // The path is never empty here, since show_dialog takes back `chosen` when no file name was
  // given.
  return std::filesystem::path(a.file);
}

std::optional<std::filesystem::path> ask_save_file(std::string title, std::vector<FileFilter> filters,
                                                   std::string suggested, std::string extension,
                                                   std::string folder) {
  // The suggested name fills the file entry, and comes back as the answer if the user leaves it
  // and presses OK.
  DialogAnswer a = show_dialog({.kind = DialogKind::SaveFile,
                                .title = std::move(title),
                                .filters = std::move(filters),
                                .folder = std::move(folder),
                                .file = std::move(suggested),
                                .extension = std::move(extension)});
  if (!a.chosen) return std::nullopt;
  return std::filesystem::path(a.file);
}

std::optional<Colour> ask_colour(std::string title, Colour start) {
  DialogAnswer a = show_dialog({.kind = DialogKind::Colour, .title = std::move(title), .colour = start});
  if (!a.chosen) return std::nullopt;
  // This can be no_colour, which differs from the nullopt of a dismissed dialog.
  return a.colour;
}

std::optional<DialogAnswer> ask_printer(std::string title, std::string current, int pages) {
  DialogAnswer a = show_dialog(
      {.kind = DialogKind::Printer, .title = std::move(title), .printer = std::move(current), .pages = pages});
  if (!a.chosen) return std::nullopt;
  // The whole answer is returned because the page range and the number of copies belong to the
  // choice as much as the printer does.
  return a;
}

}  // namespace rt::ui
