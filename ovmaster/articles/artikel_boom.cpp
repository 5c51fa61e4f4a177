// The web categories of the article form. A click on a category files the article under it or
// takes it out, at once and outside the form's saving. It writes only for an article that is
// stored under the code the form shows: not for a new one before "OK" (a cancel would leave
// rows of an article that never came), not after Ctrl+W changed the code (the rows would go
// under a code that may never be stored), and not while the article is only shown.

#include "ovmaster/articles/artikel_boom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/trade/groep_categorie.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_form.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/tree_list.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using Status = rt::data::Status;

constexpr const char* tree_name = "?PRODUCTCATEGORIE";

struct Boom {
  std::shared_ptr<ArtikelFormState> form;
  rt::ui::Window* window = nullptr;
  rt::ui::TreeList* tree = nullptr;
  std::string web_tab;  // the Web tab's control name
  bool broken = false;  // a read failed: the tab is off for the rest of the form
};

// The code the article's memberships are stored under: the one the form remembered (as
// opened), else what the buffer holds.
std::string article_code(const Boom& b) {
  const std::string remembered = b.form ? rt::rtrimmed(b.form->code) : std::string();
  return remembered.empty() ? rt::rtrimmed(ART.CODE.str()) : remembered;
}

// Whether the article is filed under `category`; a read error throws, as the categories' do.
bool member(const std::string& code, std::int16_t category) {
  if (code.empty()) return false;
  ACG.clear();
  ACG.ARTIKEL = code;
  ACG.CATEGORIE = category;
  const Status st = Access::ARTIKELCATEGORIE->try_fetch(ACG.ArtikelKey);
  if (st == Status::Ok) return true;
  if (st == Status::RecordNotAvailable || st == Status::NoRecord) return false;
  throw ovcodes::CategoryReadError{"De productcategorieën van het artikel kunnen niet worden gelezen (fout " +
                                   std::to_string(static_cast<int>(st)) + ")."};
}

// Why a click may not write now; empty when it may.
std::string no_write_reason(const Boom& b) {
  const rt::ui::Request request = b.form ? b.form->request : rt::ui::Request::None;
  if (request == rt::ui::Request::View)
    return "Het artikel wordt alleen geraadpleegd; de productcategorieën kunnen niet worden gewijzigd.";
  if (request == rt::ui::Request::Insert)
    return "Sla het nieuwe artikel eerst op; daarna kunt u de productcategorieën aanvinken.";
  if (request != rt::ui::Request::Change || b.form->code_changed ||
      rt::compare_nocase(ART.CODE.get_text(), b.form->code) != 0)
    return "De artikelcode is gewijzigd; sla het artikel eerst op voordat u de productcategorieën wijzigt.";
  return {};
}

// Files the article under the clicked category or takes it out; false (and told) when the
// store refuses.
bool toggle(const Boom& b, std::int16_t category) {
  const std::string code = article_code(b);
  const rt::OpenGuard open(*Access::ARTIKELCATEGORIE, {.report = false, .keep_position = true});
  const std::string failed = "De productcategorie van het artikel kan niet worden gewijzigd.";
  if (!open) {
    ovlogic::tell({.title = "Fout", .text = failed, .icon = rt::MessageIcon::Stop});
    return false;
  }
  ACG.clear();
  ACG.ARTIKEL = code;
  ACG.CATEGORIE = category;
  const Status found = Access::ARTIKELCATEGORIE->try_fetch(ACG.ArtikelKey);
  Status written = Status::Ok;
  if (found == Status::Ok) {
    written = Access::ARTIKELCATEGORIE->try_delete_record();
  } else if (found == Status::RecordNotAvailable || found == Status::NoRecord) {
    ACG.clear();
    ACG.ARTIKEL = code;
    ACG.CATEGORIE = category;
    written = Access::ARTIKELCATEGORIE->try_insert();
  } else {
    written = found;
  }
  if (written == Status::Ok) return true;
  const std::string why = Access::ARTIKELCATEGORIE->refused_text();
  ovlogic::tell(
      {.title = "Fout", .text = failed + (why.empty() ? std::string() : "|" + why), .icon = rt::MessageIcon::Stop});
  return false;
}

// A read failed: the Web tab goes, with its message; the rest of the form stays.
void broken(Boom& b, const std::string& text) {
  b.broken = true;
  ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop});
  if (b.window == nullptr || b.web_tab.empty()) return;
  if (const rt::ui::ControlId tab = b.window->find(b.web_tab)) b.window->disable(tab);
}

}  // namespace

void add_artikel_boom(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state) {
  rt::ui::FormTab* web = nullptr;
  for (rt::ui::FormTab& tab : form.tabs)
    if (tab.text == "&Web" || tab.text == "Web" || tab.text.starts_with("Web /")) web = &tab;
  if (web == nullptr) return;
  if (web->name.empty()) web->name = "?TabWeb";

  auto b = std::make_shared<Boom>();
  b->form = state;
  b->web_tab = web->name;

  rt::ui::FormTree tree;
  tree.name = tree_name;
  tree.header = "Productcategorieën";
  tree.width = 200;
  tree.icons = {"~Icons\\check_box.ico", "~Icons\\check_box_off.ico"};
  tree.rows_shown = 8;
  tree.expand_tip = "Alles uitvouwen";
  tree.collapse_tip = "Alles inklappen";
  tree.popup = true;
  tree.children = [b](const rt::ui::TreeList::Node* parent) {
    if (b->broken) return std::vector<rt::ui::TreeList::Node>{};
    try {
      const std::string code = article_code(*b);
      const rt::OpenGuard open(*Access::ARTIKELCATEGORIE, {.report = false, .keep_position = true});
      if (!open) throw ovcodes::CategoryReadError{"De productcategorieën van het artikel kunnen niet worden geopend."};
      return ovcodes::category_nodes(parent, [&code](std::int16_t category) { return member(code, category); });
    } catch (const ovcodes::CategoryReadError& e) {
      broken(*b, e.text);
      return std::vector<rt::ui::TreeList::Node>{};
    }
  };
  tree.on_accept = [b](const rt::ui::TreeList::Node* node) {
    if (node == nullptr || b->broken) return;
    const ovcodes::CategoryNode n = ovcodes::category_node(node->id);
    if (n.level < 1) return;
    if (const std::string why = no_write_reason(*b); !why.empty()) {
      ovlogic::tell({.title = "Fout", .text = why, .icon = rt::MessageIcon::Stop});
      return;
    }
    toggle(*b, n.number);
    // Every tick shows the store as it is now, the branches open as they were.
    if (b->tree != nullptr) b->tree->rebuild();
  };
  tree.made = [b](rt::ui::TreeList& t) { b->tree = &t; };
  web->trees.push_back(std::move(tree));

  // A tab the form would enable stays off after a read error.
  form.control_states = [old = form.control_states, b] {
    std::vector<std::pair<std::string, rt::ui::ControlState>> states = old ? old() : decltype(states){};
    if (b->broken) states.emplace_back(b->web_tab, rt::ui::ControlState{.disabled = true});
    return states;
  };
  form.before_show = [old = form.before_show, b](rt::ui::Window& w) {
    if (old) old(w);
    b->window = &w;
    const bool view = b->form && b->form->request == rt::ui::Request::View;
    if (view)
      for (const char* suffix : {"Plus", "Min"})
        if (const rt::ui::ControlId id = w.find(std::string(tree_name) + suffix)) w.disable(id);
    // A read that failed before the window was there takes the tab now.
    if (b->broken)
      if (const rt::ui::ControlId tab = w.find(b->web_tab)) w.disable(tab);
  };
}

}  // namespace ovmaster
