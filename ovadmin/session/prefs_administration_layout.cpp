// The administration preferences window's declaration: thirteen tabs whose fields come from
// the catalogue of settings in its order, with the lookups, file buttons and the window's own
// controls (closures, own mail server, test mail, test invoice) where they belong.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/session/prefs_administration.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"

namespace ovadmin::prefs {

namespace {

// Every drop list of the window opens on twelve rows, so that the longer choices show whole.
constexpr int drop_rows = 12;

namespace ui = rt::ui;
using Ovlogic::BasisSetting;
using Ovlogic::BasisTab;
using Ovlogic::BasisType;

// Entries that step with a spin box.
const std::set<std::string, std::less<>> spin_keys = {
    "PositiesSchema", "PositiesRelatie", "PositiesArtikel", "EersteFactuur", "KopieFactuur",
    "EersteInkooporder", "EersteVerkooporder", "EerstePakbon", "KopiePakbon", "KopieReparatiebon",
    "ReminderVoorraadIndexDagen", "ReminderPrijsafspraakDagen", "OrderToeslag",
};

// Numbers shown otherwise than as plain digits.
std::string number_picture(const BasisSetting& s) {
  // These keys are tested before the width and the type, so their pictures hold whatever the
  // catalogue gives for either.
  if (s.key == "AangeverKvK") return "@n08";
  if (s.key == "AangeverKvKlocatie") return "@n04";
  if (s.key == "TikkieMaxAmount") return "@n_8";
  // A width of 0 or less counts as not given, and the type then decides: a Byte gets "@n_3", room
  // for 255, and a UShort "@n_5", room for 65535. A given width of 6 becomes "@n_6" whatever the
  // type.
  int digits = s.type.width;
  if (digits <= 0) {
    switch (s.type.type) {
      case BasisType::Byte: digits = 3; break;
      case BasisType::Short:
      case BasisType::UShort: digits = 5; break;
      case BasisType::Real: digits = 13; break;
      default: digits = 9; break;
    }
  }
  return "@n_" + std::to_string(digits);
}

std::string text_picture(const BasisSetting& s) {
  // The entry's own width goes before the type's, and 40 stands in when neither is above 0: an
  // entry_width of 0 beside a width of 80 gives "@s80".
  const int width = s.type.entry_width > 0 ? s.type.entry_width : s.type.width;
  return "@s" + std::to_string(width > 0 ? width : 40);
}

// A number's text as the window keeps it: the digits of the stored text within the setting's
// range (empty reads as 0).
class NumberText final : public ui::Binding {
public:
  // Both arguments are kept by reference: the setting must stay in the catalogue and the text in
  // the window's copies for as long as the binding is used.
  NumberText(const BasisSetting& s, std::string& text) : s_(s), text_(text) {}
  std::string show(const rt::Picture* picture) const override { return inner()->show(picture); }
  bool take(std::string_view typed, const rt::Picture* picture) override { return inner()->take(typed, picture); }

private:
  // A fresh integer binding is made for each show and take, so the stored text is the one state
  // and a change made to it elsewhere shows at the next call. The local references let the
  // closures refer to the setting and the text themselves and not to this object.
  std::shared_ptr<ui::Binding> inner() const {
    const BasisSetting& s = s_;
    std::string& text = text_;
    return ui::detail::bind_integer(
        [&s, &text] { return ovlogic::setting_integer(text, s.low(), s.high()); },
        [&s, &text](std::int64_t v) {
          // A number outside the range is refused before anything is written, so the text keeps
          // its last accepted value.
          if (v < s.low() || v > s.high()) return false;
          // Plain digits are stored, without the padding a picture may show: 7 is kept as "7".
          text = std::to_string(v);
          return true;
        });
  }
  const BasisSetting& s_;
  std::string& text_;
};

std::shared_ptr<ui::Binding> bind_setting(const BasisSetting& s, std::string& text) {
  // Numbers need the range check and the reading of an empty text as 0; other settings, choices
  // and switches among them, work on the text directly unless they count as numbers.
  if (s.is_number()) return std::make_shared<NumberText>(s, text);
  return ui::bind(text);
}

std::string choices_of(const BasisSetting& s) {
  std::string out;
  for (const Ovlogic::BasisChoice& c : s.type.choices) {
    if (!out.empty()) out += '|';
    // Each choice adds its text and, after "|#", its letter: the pairs Geen/G and SSL/S give
    // "Geen|#G|SSL|#S".
    out += c.text + "|#" + c.letter;
  }
  return out;
}

// Settings that another setting's field edits ("InkoopAdres" is written beside
// "PostBezoekAdresInkoop" from the same field) get no control of their own.
bool has_own_field(const BasisSetting& s) {
  // Among settings that share a window_value, the first in the catalogue gets the field. An empty
  // window_value means nothing is shared.
  if (s.window_value.empty()) return true;
  for (const BasisSetting& other : Ovlogic::basis_settings()) {
    // Compares addresses, so the argument must be the catalogue's own element. A copy would meet
    // its original first, find the same window_value there and be taken for a duplicate.
    if (&other == &s) return true;
    if (other.window_value == s.window_value) return false;
  }
  return true;
}

// A setting that is only carried: its entry, prompt and buttons are never shown.
void hide_all(ui::ControlSpec& c) {
  c.hidden();
  // The children are marked one by one, at every depth, because a setting's field may be a row
  // that holds its prompt, entry and buttons.
  for (ui::ControlSpec& child : c.children) hide_all(child);
}

// Turns settings into control declarations bound to the members of one Edits. tab_controls asks it
// for what stands before a setting, the field itself and what comes after, and at last for the end
// of the tab.
class Builder {
public:
  explicit Builder(Edits& e) : e_(e) {}

  ui::ControlSpec field(const BasisSetting& s) {
    const std::string name = control_name(s.key);
    // Indexing the map adds an empty text for a key that is not there yet. The binding may keep
    // the reference, since a std::map leaves its elements in place when later fields add theirs.
    std::shared_ptr<ui::Binding> b = bind_setting(s, e_.values[s.key]);
    ui::ControlSpec out = make(s, name, std::move(b));
    if (s.hidden) hide_all(out);
    return out;
  }

  // The extra controls hang on a setting's key and land where that setting does, inside its group
  // if it has one. They appear only for settings that tab_controls passes through emit; the texts
  // it gathers three to a row skip both this method and after().
  std::vector<ui::ControlSpec> before(const BasisSetting& s) {
    std::vector<ui::ControlSpec> out;
    if (s.key == "DocFolder") out.push_back(closures());
    if (s.key == "SMTP:Server")
      out.push_back(ui::check(std::string(mail_server_box), "Afwijkende mailserver voor deze administratie",
                              ui::bind(e_.mail_server)));
    if (s.key == "RekeningSluitMateriaal")
      out.push_back(ui::check(std::string(material_box), "Materiaalkosten gelijktijdig boeken met factuur",
                              ui::bind(e_.material_with_invoice)));
    return out;
  }

  std::vector<ui::ControlSpec> after(const BasisSetting& s) {
    std::vector<ui::ControlSpec> out;
    if (s.key == "AutoFavoriet") out.push_back(ui::row({ui::button(std::string(favourites_button), "Favorieten").width(60)}));
    if (s.key == "GLSprinter") out.push_back(ui::button(std::string(gls_printer_button), "...").hidden());
    if (s.key == "SMTP:HELO") {
      out.push_back(ui::row({ui::prompt("Test e-mailadres:", std::string(test_mail_entry) + std::string(prompt_suffix)),
                             ui::entry(std::string(test_mail_entry), ui::bind(e_.test_mail), "@s80").width(24),
                             ui::button(std::string(test_mail_button), "Verstuur test e-mail")}));
    }
    return out;
  }

  std::vector<ui::ControlSpec> tab_end(BasisTab tab) {
    std::vector<ui::ControlSpec> out;
    if (tab == BasisTab::Factuur)
      out.push_back(ui::row({ui::button(std::string(preset_mail_button), "Preset email").width(60).disabled()}));
    if (tab == BasisTab::Dossier) out.push_back(ui::string("?Opmerking", "* niet mogelijk bij verzamelfacturen"));
    if (tab == BasisTab::EDI) {
      ui::ControlSpec g = ui::group("Stuur test factuur",
                                    {ui::row({ui::prompt("Factuurnummer:"),
                                              ui::entry(std::string(test_invoice_entry), ui::bind(e_.test_invoice), "@n_8"),
                                              ui::button(std::string(test_invoice_button), "Versturen").width(60)})});
      // The name is set on the finished group so that the whole block can be addressed, and shown,
      // as one control.
      g.control.name = std::string(test_invoice_group);
      g.hidden();
      out.push_back(std::move(g));
    }
    return out;
  }

private:
  // The first test that fits decides, so the order matters: the special keys come before the
  // general choices, which would make a drop list of them, and the lookups before the plain
  // numbers, which would leave out the button and the name.
  ui::ControlSpec make(const BasisSetting& s, const std::string& name, std::shared_ptr<ui::Binding> b) {
    const std::string prompt_name = name + std::string(prompt_suffix);
    auto with_prompt = [&](ui::ControlSpec input) {
      // Without a text the input stands alone and not in a row, so there is no empty prompt in
      // front of it.
      if (s.text.empty()) return input;
      return ui::row({ui::prompt(s.text, prompt_name), std::move(input)});
    };
    if (s.type.is_switch) return ui::check(name, s.text, std::move(b)).tip(s.tip);
    if (s.key == "IntraStatCode") {
      std::vector<ui::ControlSpec> radios;
      for (const Ovlogic::BasisChoice& c : s.type.choices) radios.push_back(ui::radio(c.text, c.letter));
      return ui::option(name, s.text, std::move(b), std::move(radios)).tip(s.tip);
    }
    // The choices come from the copies and not from the catalogue, and they are joined here, once:
    // e.activities must be filled before window_spec is called.
    if (s.key == "OfferteActiviteit") {
      std::string choices;
      for (const auto& [text, number] : e_.activities) {
        if (!choices.empty()) choices += '|';
        choices += text + "|#" + number;
      }
      return with_prompt(ui::drop_list(name, std::move(b), choices).tip(s.tip).lines(drop_rows));
    }
    if (!s.type.choices.empty()) return with_prompt(ui::drop_list(name, std::move(b), choices_of(s)).tip(s.tip).lines(drop_rows));
    if (const LookupField* l = find_lookup(s.key)) {
      // Account numbers take their picture from the schema's number format; the other kinds use
      // the setting's own width. The string at the end of the row starts empty and has a name of
      // its own, so that the name found can be put there.
      const std::string picture =
          l->kind == LookupKind::Account ? Ovlogic::schema_number_picture(6) : number_picture(s);
      return ui::row({ui::prompt(s.text, prompt_name), ui::entry(name, std::move(b), picture).tip(s.tip).width(8),
                      ui::button(name + std::string(lookup_suffix), "...").tip(lookup_tip(*l)).width(14).lookup(),
                      ui::string(name + std::string(name_suffix), "")});
    }
    if (s.is_number()) {
      // The spin takes int limits while the setting's are 64-bit, so they are clamped first: a
      // high of 4294967295 becomes 2147483647, where a bare cast would give -1. The binding still
      // checks against the setting's own limits.
      if (spin_keys.contains(s.key))
        return with_prompt(ui::ControlSpec(ui::ControlKind::Spin, name)
                               .bind(std::move(b))
                               .picture(number_picture(s))
                               .range(static_cast<int>(std::max<std::int64_t>(s.low(), -2147483647)),
                                      static_cast<int>(std::min<std::int64_t>(s.high(), 2147483647)))
                               .tip(s.tip));
      ui::ControlSpec entry = ui::entry(name, std::move(b), number_picture(s)).tip(s.tip);
      if (s.key == "TikkieExpire") return ui::row({ui::prompt(s.text, prompt_name), std::move(entry), ui::prompt("dagen")});
      return with_prompt(std::move(entry));
    }
    // Long texts (addresses, paths) scroll in an entry of a common width.
    const int characters = s.type.entry_width > 0 ? s.type.entry_width : s.type.width;
    // The picture keeps the full length while the width is capped: 80 characters give "@s80" in an
    // entry 32 wide. Without a text the cap is 20, as such entries may stand three to a row.
    ui::ControlSpec entry = ui::entry(name, std::move(b), text_picture(s)).tip(s.tip).width(std::min(characters, s.text.empty() ? 20 : 32));
    if (s.secret) entry.password();  // typed, never shown
    // The carriers' login tests stand beside the password (the second one never shown).
    if (s.key == "GLSpassword")
      return ui::row({ui::prompt(s.text, prompt_name), std::move(entry), ui::button(std::string(gls_test_button), "Test API")});
    if (s.key == "SendParcelSecret")
      return ui::row({ui::prompt(s.text, prompt_name), std::move(entry),
                      ui::button(std::string(sendparcel_test_button), "Test API").hidden()});
    // A file field gets its row with prompt and button even when its text is empty, which is why
    // tab_controls keeps file fields out of the rows of three.
    if (find_file(s.key) != nullptr)
      return ui::row({ui::prompt(s.text, prompt_name), std::move(entry), ui::button(name + std::string(file_suffix), "...").width(14)});
    return with_prompt(std::move(entry));
  }

  static std::string lookup_tip(const LookupField& l) {
    // There is no default case, so a compiler can warn when a kind is added to LookupKind and not
    // here. The empty text after the switch serves values outside the enumeration.
    switch (l.kind) {
      case LookupKind::Account: return "Selecteer een grootboekrekening";
      case LookupKind::Journal: return "Selecteer een dagboek";
      case LookupKind::Layout: return "Selecteer een lay-out";
      case LookupKind::Debtor: return "Selecteer een debiteur";
      case LookupKind::Supplier: return "Selecteer een leverancier";
      case LookupKind::PaymentCondition: return "Selecteer een betalingsconditie";
      case LookupKind::ShippingMethod: return "Selecteer een verzendwijze";
      case LookupKind::Warehouse: return "Selecteer een magazijn";
    }
    return {};
  }

  ui::ControlSpec closures() {
    static constexpr const char* months[] = {"Balans", "Januari", "Februari", "Maart", "April", "Mei", "Juni",
                                             "Juli", "Augustus", "September", "Oktober", "November", "December"};
    // Periods count from 1 and the arrays from 0: box(2) is "Januari", bound to boxes[1] and named
    // "?LOC:PERIODESLUITING_2". Anything outside 1 to 13 would read past the arrays.
    auto box = [&](int p) {
      return ui::check(closure_name(p), months[p - 1], ui::bind(e_.boxes[static_cast<std::size_t>(p - 1)]));
    };
    // Five rows come out: the year with "Balans", then rows starting at periods 2, 5, 8 and 11.
    // The last one holds 11, 12 and 13, October to December.
    std::vector<ui::ControlSpec> rows;
    rows.push_back(ui::row({ui::prompt("Boekjaar:"),
                            ui::ControlSpec(ui::ControlKind::Spin, std::string(year_spin))
                                .bind(ui::bind(e_.year))
                                .picture("@n4")
                                .range(Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG()),
                            box(1)}));
    // The months a quarter to a row.
    for (int first = 2; first <= 13; first += 3) rows.push_back(ui::row({box(first), box(first + 1), box(first + 2)}));
    return ui::group("Boekingsperiode sluiten", std::move(rows));
  }

  Edits& e_;
};

// The controls of one tab: its settings in the catalogue's order, a group where its first
// setting stands, and the window's own controls around them.
std::vector<ui::ControlSpec> tab_controls(Builder& b, BasisTab tab) {
  std::vector<ui::ControlSpec> out;
  // The groups already built on this tab. The whole group is made at its first setting, so the
  // outer loop must pass over the later members or the group would appear again.
  std::vector<std::string> groups_done;
  // Adds one setting with its surrounding controls to the tab itself or to a group's members,
  // whichever list is given.
  auto emit = [&](std::vector<ui::ControlSpec>& into, const BasisSetting& s) {
    for (ui::ControlSpec& c : b.before(s)) into.push_back(std::move(c));
    ui::ControlSpec field = b.field(s);
    // Two settings under one prompt ("&Postcode + plaats:") share its row.
    auto prompted = [](const ui::ControlSpec& c) {
      return c.control.kind == ui::ControlKind::Row && !c.children.empty() &&
             c.children.front().control.kind == ui::ControlKind::Prompt;
    };
    // Only the control placed last is compared, so the two settings must follow each other with
    // nothing from before() or after() between them. The prompts' texts must be equal to the
    // letter, the "&" included.
    if (!into.empty() && prompted(into.back()) && prompted(field) &&
        into.back().children.front().control.text == field.children.front().control.text) {
      // Starts at 1 to drop the second prompt: a row of prompt and entry A, followed by one of the
      // same prompt and entry B, becomes prompt, A, B.
      for (std::size_t i = 1; i < field.children.size(); ++i) into.back().children.push_back(std::move(field.children[i]));
    } else {
      into.push_back(std::move(field));
    }
    for (ui::ControlSpec& c : b.after(s)) into.push_back(std::move(c));
  };
  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    if (s.tab != tab || !has_own_field(s)) continue;
    if (s.group.empty()) {
      emit(out, s);
      continue;
    }
    if (std::find(groups_done.begin(), groups_done.end(), s.group) != groups_done.end()) continue;
    groups_done.push_back(s.group);
    std::vector<ui::ControlSpec> members;
    std::vector<ui::ControlSpec> unnamed;  // texts of a family (legends ...): three to a row
    auto flush = [&] {
      if (!unnamed.empty()) members.push_back(ui::row(std::move(unnamed)));
      // A vector that has been moved from has no certain content; clearing it makes it ready for
      // the next three.
      unnamed.clear();
    };
    // Goes through the whole catalogue again, so members that stand apart there still come
    // together in this group, in catalogue order.
    for (const BasisSetting& m : Ovlogic::basis_settings()) {
      if (m.tab != tab || m.group != s.group || !has_own_field(m)) continue;
      // Texts without a prompt, neither switch nor file field, are gathered here. Hidden ones are
      // left to emit, so that they take no place in a visible row of three.
      if (m.text.empty() && !m.type.is_switch && find_file(m.key) == nullptr && !m.hidden) {
        unnamed.push_back(b.field(m));
        if (unnamed.size() == 3) flush();
        continue;
      }
      // Places the waiting texts before the next member to keep the catalogue's order: four texts
      // and then a switch give a row of three, a row of one and the switch.
      flush();
      emit(members, m);
    }
    // The last one or two texts have no later member to push them out.
    flush();
    // A group that a check box of its own name switches on needs no caption besides it.
    const bool named_by_box = std::any_of(members.begin(), members.end(), [&](const ui::ControlSpec& c) {
      return c.control.kind == ui::ControlKind::Check && c.control.text == s.group;
    });
    out.push_back(ui::group(named_by_box ? std::string() : s.group, std::move(members)));
  }
  for (ui::ControlSpec& c : b.tab_end(tab)) out.push_back(std::move(c));
  return out;
}

// A long tab in two columns side by side, so that the window fits a frame of a common size.
std::vector<ui::ControlSpec> in_columns(std::vector<ui::ControlSpec> items) {
  // An estimate in rows, used only to divide the tab: a group of six members counts as 7, any
  // other control as 1.
  auto height = [](const ui::ControlSpec& c) {
    // Rows of a group count, and its caption and border one more.
    return c.control.kind == ui::ControlKind::Group ? static_cast<int>(c.children.size()) + 1 : 1;
  };
  int total = 0;
  for (const ui::ControlSpec& c : items) total += height(c);
  constexpr int one_column = 18;
  if (total <= one_column) return items;
  std::vector<ui::ControlSpec> left, right;
  int so_far = 0;
  for (ui::ControlSpec& c : items) {
    // Tests the height before this item is added, so the item that crosses the middle stays on the
    // left. With heights 8, 7 and 5 the half is 10: the items start at 0, 8 and 15, and only the
    // third goes right. Each height is at least 1, so once the right column has begun nothing
    // returns to the left and the order holds.
    const bool first_half = so_far < (total + 1) / 2;
    so_far += height(c);
    (first_half ? left : right).push_back(std::move(c));
  }
  std::vector<ui::ControlSpec> out;
  // Two groups without a caption serve as the columns, and the tab then contains this single row.
  out.push_back(ui::row({ui::group({}, std::move(left)), ui::group({}, std::move(right))}));
  return out;
}

}  // namespace

std::string control_name(std::string_view key) {
  std::string out = "?";
  // The cast matters: toupper is undefined for a negative char. Characters without a capital, such
  // as the colon, pass unchanged, and keys that differ only in case would get the same name.
  for (char c : key) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string closure_name(int period) { return "?LOC:PERIODESLUITING_" + std::to_string(period); }

rt::ui::WindowSpec window_spec(Edits& edits) {
  // The builder may end with this function, because the bindings refer to the edits and the
  // catalogue and not to the builder.
  Builder b(edits);
  std::vector<ui::ControlSpec> tabs;
  // The tabs follow the order of the enumeration's values, which must run without gaps from
  // Algemeen to Speciaal.
  for (int t = static_cast<int>(BasisTab::Algemeen); t <= static_cast<int>(BasisTab::Speciaal); ++t) {
    const auto tab = static_cast<BasisTab>(t);
    ui::ControlSpec c(ui::ControlKind::Tab, {}, std::string(Ovlogic::basis_tab_text(tab)));
    // Just these two tabs get a name, as they start hidden and must be found again to be shown.
    if (tab == BasisTab::Speciaal) c.control.name = std::string(tab_speciaal);
    if (tab == BasisTab::EDI) c.control.name = std::string(tab_edi);
    c.contains(in_columns(tab_controls(b, tab)));
    if (tab == BasisTab::Speciaal || tab == BasisTab::EDI) c.hidden();
    tabs.push_back(std::move(c));
  }
  ui::WindowSpec spec{.caption = "Administratie voorkeuren", .icon = "Icons\\preferences.ico", .resizable = true};
  spec.keys = {ui::ctrl(ui::letter('S')), ui::ctrl(ui::letter('E')), ui::ctrl(ui::letter('T')), ui::ctrl(ui::letter('P'))};
  spec.controls = {
      ui::sheet(std::string(sheet), std::move(tabs)),
      ui::row({ui::button(std::string(ok_button), "OK").tip("Wijzigingen opslaan en venster sluiten").default_button(),
               ui::button(std::string(cancel_button), "Annuleren").tip("Bewerking annuleren")}),
  };
  return spec;
}

}  // namespace ovadmin::prefs
