/*
 * Adds actions to a relation form that has already been declared: buttons at the top and beside
 * fields, a tab with the files in the relation's folder, and the conversion of a prospect.
 * Callbacks that need common state share one Actions object, made anew for each form. Its window
 * pointer stays null until before_show sets it, so callbacks test it first. Hooks already on the
 * form are wrapped and run before the new ones. The tab works in a chain: list_documents reads the
 * folder, sort_documents orders the entries and fill_documents puts them in the window.
 */
#include "ovmaster/relations/relatie_acties.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ovbase/connectors/btw_check.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/documents.h"
#include "ovlogic/icons.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/settings.h"
#include "ovlogic/shell_open.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/relations/shell.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using rt::ui::ControlState;
using rt::ui::FormButton;
using rt::ui::FormDecl;
using rt::ui::FormField;
using rt::ui::FormTab;

// What the buttons share while one form runs.
struct Actions {
  char kind = 'D';
  rt::ui::Window* window = nullptr;  // the running form's, from just before it shows
  bool inserting = false;            // a new relation: it has no document folder yet
  // The "Bestanden" tab.
  std::string filter = "A";
  std::string listed;  // the filter of the list shown; empty: none shown yet
  int sort_column = 1;
  // The folder that `entries` was read from. open_document combines the two, so fill_documents
  // renews them together.
  std::string folder;
  std::vector<DocumentEntry> entries;
};

// A side window of another subsystem, started on a thread of its own.
struct SideWindow {
  // Plain pointers suffice for the names and texts: side_windows fills them with string literals,
  // which outlive any copy of this struct.
  const char* name;  // the button ("?Grootboek")
  const char* text;
  const char* tooltip;
  std::string procedure;
  // A function instead of ready arguments, because the relation's number has to be read from the
  // REL buffer at the click, not when the form is built.
  std::vector<std::string> (*arguments)();
  std::string icon;
};

std::string number_text() { return std::to_string(REL.NUMMER.value()); }

// GETBEVOEGDHEID answers zero when the user has the right, so any other value counts as a refusal.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

std::string kind_word(char kind) {
  if (kind == 'D') return "debiteur";
  if (kind == 'C') return "crediteur";
  return "prospect";
}


// Puts `button` on the line of the field that edits `beside`, or at the end of the tab when
// the tab has no such field.
void add_beside(FormTab& t, const rt::FieldBase& beside, FormField button) {
  // Compares addresses: a field matches when it edits the very same buffer field, whatever its
  // name or prompt.
  for (auto it = t.fields.begin(); it != t.fields.end(); ++it) {
    if (it->field != &beside) continue;
    button.same_line = true;
    // The insertion invalidates the iterator, so the function returns at once. A second button for
    // the same field would land before the first, directly after the field.
    t.fields.insert(it + 1, std::move(button));
    return;
  }
  t.fields.push_back(std::move(button));
}

FormField tab_button(std::string name, std::string text, std::string tooltip, std::function<void()> action,
                     std::string icon = {}) {
  FormField f;
  f.kind = FormField::Kind::Button;
  f.name = std::move(name);
  f.prompt = std::move(text);
  f.tooltip = std::move(tooltip);
  f.accepted = std::move(action);
  f.icon = std::move(icon);
  // A button without text shows just its icon and is kept narrow; "?Openen" sets its own width
  // afterwards.
  f.width = f.prompt.empty() ? 14 : 40;
  return f;
}

// Shows what the folder holds under the filter, sorted, the first row selected when asked.
void fill_documents(Actions& a, bool select_first) {
  a.entries.clear();
  a.folder.clear();
  // Remembers the filter that the rows are read with, so that accepting the same choice again on
  // "OK" does not read the folder a second time.
  a.listed = a.filter.empty() ? std::string("A") : a.filter;
  // A new relation keeps an empty list and no folder, and the folder path is not even asked for.
  if (!a.inserting) {
    // The relation's folder as stored: a number changed with Ctrl+W moves it only on "OK".
    const std::shared_ptr<RelatieFormState> form = relatie_form_state();
    const std::int32_t stored = form != nullptr ? form->number_at_open : 0;
    a.folder = Ovlogic::GETDOCUMENTPATH(stored != 0 ? stored : static_cast<std::int32_t>(REL.NUMMER.value()), 1);
    a.entries = list_documents(a.folder, a.filter.empty() ? 'A' : a.filter.front());
    sort_documents(a.entries, a.sort_column);
  }
  // Without a window the entries are still renewed; only the showing is left out.
  if (a.window == nullptr) return;
  rt::ui::Window& w = *a.window;
  std::vector<rt::ui::ListRow> rows;
  for (const DocumentEntry& e : a.entries) {
    const rt::Ymd d = rt::to_ymd(e.date);
    char date[32], time[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", d.day, d.month, d.year);
    // The entry holds seconds since midnight: 52205 gives 52205 / 3600 = 14 and 52205 / 60 % 60 =
    // 870 % 60 = 30, shown as 14:30.
    std::snprintf(time, sizeof time, "%02d:%02d", e.seconds / 3600, e.seconds / 60 % 60);
    rows.push_back({.cells = {{.text = e.name}, {.text = date}, {.text = time}, {.text = std::to_string(e.size)}}});
  }
  const int kept = w.control(w.id_of("?Bestanden")).list.selected;
  // What is kept is the row's number, not the file: after a new sort the same position is
  // selected, possibly with another file in it. With nothing selected before, the first row is
  // taken.
  const int selected = select_first || kept < 0 ? 0 : kept;
  rt::ui::fill_rows(w, "?Bestanden", std::move(rows), selected);
  // The header shows the order: by name, or newest first.
  std::vector<rt::ui::ListColumn>& columns = w.change(w.id_of("?Bestanden")).list.columns;
  // Clears every mark first, so that the previous sort column does not keep its arrow. Date and
  // time are one order, so both mark the date column.
  for (rt::ui::ListColumn& c : columns) c.sort = 0;
  if (a.sort_column == 1) columns.at(0).sort = 1;
  if (a.sort_column == 3 || a.sort_column == 4) columns.at(1).sort = -1;
  // A form that only shows its relation has made its filter read-only and "Openen" stays off.
  const bool shown_only = w.control(w.id_of("?LOC:Filter")).read_only;
  w.enable(w.id_of("?Openen"), !a.entries.empty() && !shown_only);
}

void open_document(Actions& a, int row) {
  // The rows are built one for one from `entries`, so the row number is the index. No selection (a
  // negative row) or a number past the end does nothing.
  if (row < 0 || row >= static_cast<int>(a.entries.size())) return;
  // Only documents: the folder may hold a program or a link that the desktop would run.
  (void)ovlogic::open_folder_document(a.folder, a.entries[static_cast<std::size_t>(row)].name);
}

void read_user_settings(Actions& a) {
  // Without a preferences file the defaults of Actions stay: all files, sorted by name.
  if (CON::VOORKEUREN.get().empty()) return;
  const rt::IniFile ini(CON::VOORKEUREN.get());
  const std::string setting = ovlogic::read_user_setting(ini, GLO::USER.get(), "CrmFilter");
  const std::string filter(rt::rtrim(setting));
  // Only the first character counts, in upper case: a stored "pdf" becomes "P". toupper is defined
  // only for unsigned char values, hence the inner cast.
  a.filter = filter.empty() ? std::string("A") : std::string(1, static_cast<char>(std::toupper(
                                                                    static_cast<unsigned char>(filter.front()))));
  a.sort_column = static_cast<int>(
      ovlogic::setting_integer(ovlogic::read_user_setting(ini, GLO::USER.get(), "CrmSorteer"), 0, 99));
}

void add_documents_tab(FormDecl& form, const std::shared_ptr<Actions>& a) {
  FormTab* t = &rt::ui::tab_of(form, "?TabBestanden");
  FormField filter;
  filter.kind = FormField::Kind::DropList;
  filter.prompt = "Filter:";
  filter.name = "?LOC:Filter";
  filter.value = rt::ui::bind(a->filter);
  filter.choices = "Alle bestanden|#A|PDF bestanden|#P|Word documenten|#W|Excel werkbladen|#X";
  filter.tooltip = "Toon alleen de bestanden van deze soort";
  // Accepted again on "OK": only a new choice of a list already shown reads the folder again
  // (a tab never opened reads it when it is; reading it here would make the folder of a number
  // changed with Ctrl+W before the change is stored).
  filter.accepted = [a] {
    if (!a->listed.empty() && a->filter != a->listed) fill_documents(*a, true);
  };
  t->fields.push_back(std::move(filter));
  FormField open = tab_button("?Openen", "Openen", "Open het geselecteerde bestand", [a] {
    if (a->window == nullptr) return;
    rt::ui::Window& w = *a->window;
    const rt::ui::ControlId list = w.id_of("?Bestanden");
    open_document(*a, w.control(list).list.selected);
    // Gives the focus back to the list, so that the keyboard goes on from the selected file.
    w.select(list);
  }, "Icons\\folder_page.ico");
  open.width = 52;  // its icon beside the text
  open.same_line = true;
  t->fields.push_back(std::move(open));

  rt::ui::FormRows files;
  files.name = "?Bestanden";
  files.columns = {{.header = "Naam", .width = 200},
                   {.header = "Datum", .width = 62},
                   {.header = "Tijd", .width = 30},
                   {.header = "Grootte", .width = 45, .align = rt::ui::Align::Right, .header_align = rt::ui::Align::Right}};
  files.rows_shown = 12;
  files.shown = [a] { fill_documents(*a, false); };
  // The columns stand for the entry's name, date, time and size: the sort column counts as the
  // entry does (1 name, 3 date, 4 time, 5 size).
  files.header = [a](int column) {
    static constexpr int field_of_column[] = {1, 3, 4, 5};
    // Keeps the index within the four entries of the table. A click on the second header, "Datum",
    // arrives as column 1 and becomes sort column 3.
    if (column < 0 || column > 3) return;
    a->sort_column = field_of_column[column];
    fill_documents(*a, false);
  };
  files.opened = [a](int row) { open_document(*a, row); };
  t->row_lists.push_back(std::move(files));
}

void add_tab_buttons(FormDecl& form, const std::shared_ptr<Actions>& a) {
  {
    FormTab* t = &rt::ui::tab_of(form, "?TabAlgemeen");
    add_beside(*t, REL.WEBSITE, tab_button("?Website", "", "Ga naar de website", [] {
      ShellOpenBestand(REL.WEBSITE.get_text());
    }, "Icons\\world_go.ico"));
    add_beside(*t, REL.EMAIL, tab_button("?Email", "", "Verstuur een email", [] {
      ShellOpenBestand("mailto:" + std::string(REL.EMAIL.get_text()));
    }, "Icons\\email_go.ico"));
    add_beside(*t, REL.BTWREGNR, tab_button("?VIES", "VIES", "Check BTW nummer (VIES)", [a] {
      // Reads both fields at the click, so a number that was just typed is checked before the
      // relation is stored.
      const ViesSubject s = vies_subject(REL.BTWREGNR.get_text(), REL.LAND.get_text());
      CheckBTWnummer(s.country, s.number);
      if (a->window != nullptr) a->window->display();
    }, "Icons\\shield_go.ico"));
    FormField label = tab_button("?REL:LABEL", "Label", "Kenmerk een " + kind_word(a->kind) + " met een label", [a] {
      if (a->window == nullptr) return;
      // The answer is stored in the buffer at once. before_show makes a similar call with the bare
      // label value and ignores the result.
      REL.LABEL = Ovlogic::GETICON(static_cast<std::uint8_t>(REL.LABEL.value() + 100), "L", *a->window,
                                   a->window->id_of("?REL:LABEL"));
    });
    // The form may have declared the label's place with its field: the button takes it.
    auto placed = std::find_if(t->fields.begin(), t->fields.end(), [](const FormField& f) { return f.field == &REL.LABEL; });
    if (placed != t->fields.end()) {
      // The button takes over the line position of the field it replaces, so the layout declared
      // by the form stays as it was.
      label.same_line = placed->same_line;
      *placed = std::move(label);
    } else {
      add_beside(*t, REL.VERZENDWIJZE, std::move(label));
    }
  }
  {
    FormTab* t = &rt::ui::tab_of(form, "?TabFinancieel");
    add_beside(*t, REL.IBAN, tab_button("?CheckIBAN", "Check", "Controleer het IBAN nummer", [] {
      Ovlogic::CHECKIBAN(REL.IBAN.get_text(), 0);
    }));
  }
}

void add_conversion(FormDecl& form, const std::shared_ptr<Actions>& a) {
  // `convert` is copied into both button actions below and holds its own share of the Actions
  // object, so it stays valid after this function has returned.
  auto convert = [a](char to, const char* word) {
    if (!ovlogic::ask({.title = "Bevestiging",
                       .text = std::string("Weet u zeker dat u deze prospect wilt omzetten in een ") + word + "?",
                       .icon = rt::MessageIcon::Question}))
      return;
    // Only the buffer changes here; a->kind stays 'P', so the buttons and states of this form
    // remain those of a prospect while it is open.
    REL.SOORT = std::string(1, to);
    // A group of the new kind must be chosen before the relation can be stored.
    REL.GROEP = 0;
    // The group's own buffer is emptied along with the link; otherwise the old group's data would
    // still be there when the window is displayed again.
    GRP.clear();
    if (a->window != nullptr) a->window->display();
  };
  form.buttons.push_back({.name = "?Debiteur", .text = "Debiteur", .tooltip = "Prospect omzetten in debiteur",
                          .action = [convert] { convert('D', "debiteur"); }, .changes_record = true});
  form.buttons.push_back({.name = "?Crediteur", .text = "Crediteur", .tooltip = "Prospect omzetten in crediteur",
                          .action = [convert] { convert('C', "crediteur"); }, .changes_record = true});
}

// A letter to the relation from a template the user chooses, as a new document that opens
// with the desktop's program. An old binary .doc is offered too, so that the engine can say
// what it takes instead.
void write_letter() {
  const std::optional<std::filesystem::path> chosen = rt::ui::ask_open_file(
      "Selecteer een bestand",
      {{"Tekstdocumenten", "*.docx *.odt *.doc"},
       {"Microsoft Word documenten", "*.doc *.docx"},
       {"OpenDocument tekstdocumenten", "*.odt"}},
      ovlogic::template_folder());
  // Nothing chosen means no letter: both a missing path and an empty one end here.
  if (!chosen || chosen->empty()) return;
  Ovlogic::SINGLEMAILMERGEWORD(chosen->string(), 0);
}

// The next four functions give the argument lists that the side windows expect, by position. The
// blanks hold the places of arguments that are left empty; for the invoices the relation's number
// comes second, after "0".
std::vector<std::string> relation_only() { return {number_text()}; }
std::vector<std::string> relation_two_blanks() { return {number_text(), "", ""}; }
std::vector<std::string> relation_blank() { return {number_text(), ""}; }
std::vector<std::string> invoices_of_relation() { return {"0", number_text()}; }

// The one list of side windows for each kind, used to make the buttons and again by add_states to
// switch them off. A prospect has none. Debtor and creditor share most button names but start
// different procedures, such as BrowseVerkoopOrder against BrowseInkoopOrder.
std::vector<SideWindow> side_windows(char kind) {
  if (kind == 'P') return {};
  const bool debtor = kind == 'D';
  std::vector<SideWindow> out{
      {"?Grootboek", "Grootboek", "Toon grootboekkaart", "BrowseSubgrootboekkaart", relation_only, "Icons\\book_open.ico"},
      {"?Openposten", "Openposten", "Toon openstaande posten", "BrowseOpenposten", relation_two_blanks,
       debtor ? "Icons\\coins_green.ico" : "~Icons\\coins_red.ico"},
      {"?Historie", "Historie", "Toon historie", debtor ? "BrowseArtikelVerkopen" : "BrowseArtikelInkopen", relation_blank,
       debtor ? "Icons\\database_go.ico" : "~Icons\\database_get.ico"},
  };
  if (debtor) {
    out.push_back({"?Omzet", "Omzet", "Toon omzetgrafiek", "WindowGrafiekOmzet", relation_two_blanks, "Icons\\chart_bar.ico"});
    out.push_back({"?Facturen", "Facturen", "Ga naar facturen", "BrowseVerkoopFactuur", invoices_of_relation,
                   "Icons\\report.ico"});
  }
  out.push_back({"?Orders", "Orders", "Ga naar orders", debtor ? "BrowseVerkoopOrder" : "BrowseInkoopOrder",
                 relation_only, debtor ? "Icons\\door_out.ico" : "~Icons\\door_in.ico"});
  return out;
}

void add_top_buttons(FormDecl& form, const std::shared_ptr<Actions>& a) {
  form.top_buttons.push_back({.name = "?Document",
                              .text = "Document",
                              .tooltip = "Open Microsoft Word document en plaats de n.a.w. gegevens in het document",
                              .action = [] { write_letter(); },
                              .icon = "Icons\\page_white_word.ico"});
  form.top_buttons.push_back({.name = "?Herinnering",
                              .text = "Herinnering",
                              .tooltip = "Attendeer op herinnering bij order invoer",
                              .action = [a] {
                                // The memo is filed under "REL" and the relation's number as it
                                // stands in the buffer at the click.
                                Ovlogic::UPDATEMEMOSYSTEEM("REL", static_cast<std::int32_t>(REL.NUMMER.value()));
                                if (a->window != nullptr) a->window->display();
                              },
                              .icon = "Icons\\note.ico",
                              .changes_record = true});
  for (const SideWindow& s : side_windows(a->kind)) {
    form.top_buttons.push_back({.name = s.name,
                                .text = s.text,
                                .tooltip = s.tooltip,
                                .action = [a, procedure = s.procedure, arguments = s.arguments] {
                                  // The procedure's name and the argument function are copied into
                                  // the action, because `s` belongs to a temporary list that is
                                  // gone after the loop.
                                  ovbase::start_procedure(procedure, arguments());
                                  if (a->window != nullptr) a->window->display();
                                },
                                .icon = s.icon});
  }
  using R = rt::ui::KindRight;
  const ControlState hides{.hidden = true};
  // The rights are tied to the buttons by name, so a button renamed in side_windows must be
  // renamed here too. For a creditor three of the four buttons are hidden on refusal;
  // "?Openposten" gives no state of its own.
  if (a->kind == 'D') {
    for (R r : {R{"", "?Grootboek", 161}, R{"", "?Openposten", 162}, R{"", "?Facturen", 201}, R{"", "?Orders", 250}})
      form.rights.push_back(r);
  } else if (a->kind == 'C') {
    for (R r : {R{"", "?Historie", 310, hides}, R{"", "?Orders", 301, hides}, R{"", "?Grootboek", 181, hides},
                R{"", "?Openposten", 182}})
      form.rights.push_back(r);
  }
}

// The states that follow the buffers and the program: the side windows whose procedure is
// missing, the history that follows invoices and orders, the web and mail buttons that need
// an address.
void add_states(FormDecl& form, const std::shared_ptr<Actions>& a) {
  form.control_states = [previous = std::move(form.control_states), a] {
    std::vector<std::pair<std::string, ControlState>> out;
    // The form's own states come first in the list and the ones below are appended, so none of
    // them is lost.
    if (previous) out = previous();
    const ControlState off{.disabled = true};
    for (const SideWindow& s : side_windows(a->kind))
      if (!ovbase::has_procedure(s.procedure)) out.emplace_back(s.name, off);
    // 201 and 250 are the rights that add_top_buttons ties to "?Facturen" and "?Orders". History
    // and turnover go off only when both are refused; one of the two is enough to keep them.
    if (a->kind == 'D' && refused(201) && refused(250)) {
      out.emplace_back("?Historie", off);
      out.emplace_back("?Omzet", off);
    }
    if (REL.WEBSITE.get_text().empty()) out.emplace_back("?Website", off);
    if (REL.EMAIL.get_text().empty()) out.emplace_back("?Email", off);
    return out;
  };
}

void add_hooks(FormDecl& form, const std::shared_ptr<Actions>& a) {
  form.prime = [previous = std::move(form.prime), a] {
    if (previous) previous();
    // fill_documents reads this flag and then leaves the folder alone.
    a->inserting = true;
  };
  form.on_open = [previous = std::move(form.on_open), a] {
    if (previous) previous();
    read_user_settings(*a);
  };
  // From here on the callbacks have a window to work with. The form's earlier hook runs before
  // that, while the pointer is still null on a first showing.
  form.before_show = [previous = std::move(form.before_show), a](rt::ui::Window& w) {
    if (previous) previous(w);
    a->window = &w;
    if (const rt::ui::ControlId label = w.find("?REL:LABEL"))
      Ovlogic::GETICON(static_cast<std::uint8_t>(REL.LABEL.value()), "L", w, label);
    // Nothing is listed yet, so there is nothing to open; fill_documents switches the button on
    // once the list has entries.
    if (w.find("?Openen") != 0) w.disable(w.id_of("?Openen"));
  };
  // Old domestic account numbers pass the eleven test; giro numbers ("P...") are not tested.
  form.on_accepted = [previous = std::move(form.on_accepted), a](const rt::FieldBase& f) {
    if (previous) previous(f);
    if (&f != &REL.BANK) return;
    const std::string_view bank = REL.BANK.get_text();
    // Zero from CHECK11PROEF leaves the number as it is, as do an empty field and a giro number.
    // Any other answer clears the field and puts the cursor back in it.
    if (bank.empty() || bank.front() == 'P' || Ovlogic::CHECK11PROEF(bank) == 0) return;
    REL.BANK.clear();
    if (a->window == nullptr) return;
    a->window->display();
    if (const rt::ui::ControlId id = a->window->find("?REL:BANK")) a->window->select(id);
  };
}

}  // namespace

ViesSubject vies_subject(std::string_view vat_number, std::string_view country) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Two leading digits mean the number carries no country code, so the relation's country is used:
  // "123456789" with "BE" gives {"BE", "123456789"}. Otherwise the first two characters are the
  // country: "NL 1234" gives {"NL", "1234"}.
  if (vat_number.size() >= 2 && digit(vat_number[0]) && digit(vat_number[1]))
    return {std::string(rt::rtrim(country)), std::string(rt::rtrim(vat_number))};
  // A number shorter than two characters is taken whole as the country and leaves the number
  // empty, which keeps both substr calls within the text.
  const std::string_view head = vat_number.substr(0, std::min<std::size_t>(2, vat_number.size()));
  std::string_view rest = vat_number.size() > 2 ? vat_number.substr(2) : std::string_view();
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return {std::string(head), std::string(rt::rtrim(rest))};
}

// Compares the part from the last dot, in lower case, so "Brief.DOC" is a document and
// "brief.doc.pdf" is a PDF. A filter letter without a case of its own lets all names pass.
bool passes_document_filter(std::string_view name, char filter) {
  const std::string lowered = rt::lower(name);
  const auto ends_in = [&lowered](std::string_view suffix, bool one_more) {
    const std::size_t dot = lowered.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view ext = std::string_view(lowered).substr(dot);
    // One extra character is allowed for the newer formats: ".doc" also takes ".docx" and ".docm",
    // but not ".docxx". A PDF must match exactly.
    return ext == suffix || (one_more && ext.size() == suffix.size() + 1 && ext.starts_with(suffix));
  };
  switch (filter) {
    case 'P': return ends_in(".pdf", false);
    case 'W': return ends_in(".doc", true);
    case 'X': return ends_in(".xls", true);
    default: return true;
  }
}

std::vector<DocumentEntry> list_documents(const std::filesystem::path& folder, char filter) {
  std::vector<DocumentEntry> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // A folder that does not exist or cannot be read gives an empty list, not an exception.
  if (ec) return out;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return {};
    std::error_code file_ec;
    // Leaves out subfolders and whatever else is not a file. The separate error code keeps trouble
    // with one entry from ending the walk.
    if (!it->is_regular_file(file_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!passes_document_filter(name, filter)) continue;
    DocumentEntry e{.name = name};
    e.size = it->file_size(file_ec);
    const auto written = it->last_write_time(file_ec);
    // When the time cannot be read the file is still listed, with the date and seconds its entry
    // started with.
    if (!file_ec) {
      // The file clock may count from another starting point than the system clock, and to_time_t
      // takes only system time, so the value is converted first.
      const std::time_t t = std::chrono::system_clock::to_time_t(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
      std::tm local{};
      localtime_r(&t, &local);
      // tm counts years from 1900 and months from 0, hence the two additions. The local time is
      // used, so the list shows the user's own clock.
      e.date = rt::make_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      e.seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Both orders are stable, so entries that compare equal keep their places. Column 1 sorts by name
// without regard to case, the newest first among equal names; 3 and 4 both sort on date and time
// together. Another column leaves the order as it was.
void sort_documents(std::vector<DocumentEntry>& entries, int column) {
  const auto newer = [](const DocumentEntry& x, const DocumentEntry& y) {
    if (x.date != y.date) return x.date > y.date;
    return x.seconds > y.seconds;
  };
  if (column == 1) {
    std::stable_sort(entries.begin(), entries.end(), [&newer](const DocumentEntry& x, const DocumentEntry& y) {
      const std::string a = rt::lower(x.name), b = rt::lower(y.name);
      if (a != b) return a < b;
      return newer(x, y);
    });
  } else if (column == 3 || column == 4) {
    std::stable_sort(entries.begin(), entries.end(), newer);
  }
}

// Call this after the form has its tabs, fields and hooks: the buttons look for the fields they
// stand beside, and a hook assigned later would replace the wrapped one and drop its work.
void add_relatie_acties(rt::ui::FormDecl& form, char kind) {
  auto a = std::make_shared<Actions>();
  a->kind = kind;
  add_top_buttons(form, a);
  add_tab_buttons(form, a);
  add_documents_tab(form, a);
  if (kind == 'P') add_conversion(form, a);
  add_states(form, a);
  add_hooks(form, a);
}

}  // namespace ovmaster
