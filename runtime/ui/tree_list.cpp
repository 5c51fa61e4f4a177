/*
 * Keeps a lazily loaded tree as one flat vector of nodes in display order, where a node's
 * descendants are the rows right below it with a higher level. load() fills that vector from the
 * children callback, and show() copies it into the list control. Expanding and collapsing insert
 * or erase a run of rows, so they also shift the selected row. Events arrive through take_event(),
 * after reset() has loaded the tree for the first time.
 */
#include "runtime/ui/tree_list.h"
#include "runtime/core/fault.h"
#include "runtime/ui/popup.h"

#include <algorithm>
#include <stdexcept>

namespace rt::ui {

TreeList::TreeList(WindowManager& manager, ControlId list, Children children)
    : manager_(manager), window_(manager.window()), list_(list), children_(std::move(children)) {
  // Must pass before the list settings below are changed, since they mean something only on a list
  // control.
  if (window_.control(list).kind != ControlKind::List)
    rt::fault("tree on " + window_.control(list).name + ", which is no list");
  manager.add_item(*this);
  window_.change(list).list.tree = true;
  window_.change(list).list.navigable = true;
  // The window keeps a keystroke once however often it is added, so several trees on one window
  // can each ask for these.
  for (Keystroke k : {ctrl(KeyCode::Right), ctrl(KeyCode::Left)}) window_.add_key(k);
}

// The manager is held by reference and called here, so it has to outlive the tree.
TreeList::~TreeList() { manager_.remove_item(*this); }

// The reference points into items_ and holds only until the next expand, collapse or rebuild.
const TreeList::Node& TreeList::node(int row) const {
  if (row < 0 || row >= rows()) rt::fault<std::out_of_range>("tree row " + std::to_string(row));
  return items_[static_cast<std::size_t>(row)].node;
}

int TreeList::level(int row) const {
  if (row < 0 || row >= rows()) rt::fault<std::out_of_range>("tree row " + std::to_string(row));
  return items_[static_cast<std::size_t>(row)].level;
}

const TreeList::Node* TreeList::selected_node() const { return selected_ < 0 ? nullptr : &node(selected_); }

// The children go right below their parent; those that were open are loaded in turn.
void TreeList::load(int parent_row, bool all) {
  // Taken by value before the recursion, because the inserts below may reallocate items_ and move
  // the parent.
  const int level = parent_row < 0 ? 0 : items_[static_cast<std::size_t>(parent_row)].level + 1;
  std::vector<Node> children =
      children_(parent_row < 0 ? nullptr : &items_[static_cast<std::size_t>(parent_row)].node);
  int at = parent_row + 1;
  for (Node& n : children) {
    // A leaf stays closed even if its id is remembered. top_open_ counts only for nodes loaded
    // without a parent.
    const bool open = !n.leaf && (all || expanded_.count(n.id) > 0 || (parent_row < 0 && top_open_));
    // Remembering the id here lets a later rebuild reopen nodes that expand_all() or top_open_
    // opened. It has to come before n is moved into items_.
    if (open) expanded_.insert(n.id);
    items_.insert(items_.begin() + at, Item{std::move(n), level, open});
    const int row = at++;
    if (open) {
      const std::size_t before = items_.size();
      load(row, all);
      // Skips the descendants the recursion inserted, so the next sibling lands after them. With
      // the parent at row 2, the first child goes to row 3; if it brings two descendants, the next
      // sibling goes to row 6.
      at += static_cast<int>(items_.size() - before);
    }
  }
}

void TreeList::show() {
  Control& c = window_.change(list_);
  c.list.rows.clear();
  // At least one column, since the icon and tooltip are written to cell 0 even when the list
  // defines no columns.
  const std::size_t columns = std::max<std::size_t>(1, c.list.columns.size());
  for (const Item& item : items_) {
    ListRow row;
    row.level = item.level;
    row.expander = item.node.leaf ? Expander::None : item.open ? Expander::Expanded : Expander::Collapsed;
    row.cells.resize(columns);
    for (std::size_t i = 0; i < columns && i < item.node.cells.size(); ++i) row.cells[i].text = item.node.cells[i];
    row.cells[0].icon = item.node.icon;
    row.cells[0].tooltip = item.node.tooltip;
    c.list.rows.push_back(std::move(row));
  }
  c.list.selected = selected_;
  // Every row of the open tree is in the list, so both ends are always reached.
  c.list.at_top = true;
  c.list.at_bottom = true;
}

void TreeList::select(int row) {
  // Out-of-range rows are clamped to the nearest end; an empty tree gives -1.
  selected_ = items_.empty() ? -1 : std::clamp(row, 0, rows() - 1);
  window_.change(list_).list.selected = selected_;
}

void TreeList::expand(int row) {
  if (row < 0 || row >= rows()) return;
  Item& item = items_[static_cast<std::size_t>(row)];
  if (item.node.leaf || item.open) return;
  item.open = true;
  expanded_.insert(item.node.id);
  const std::size_t before = items_.size();
  // The load may reallocate items_, so the item reference must not be used after it.
  load(row, false);
  // Only a selection below the opened node moves, by the number of rows inserted above it.
  if (selected_ > row) selected_ += static_cast<int>(items_.size() - before);
  show();
}

void TreeList::collapse(int row) {
  if (row < 0 || row >= rows()) return;
  Item& item = items_[static_cast<std::size_t>(row)];
  if (!item.open) return;
  item.open = false;
  // Only this node's id is forgotten. Open nodes beneath it stay remembered and open again when it
  // is next expanded.
  expanded_.erase(item.node.id);
  auto end = items_.begin() + row + 1;
  while (end != items_.end() && end->level > item.level) ++end;
  // Closing row 0 of A, A1, A2, B removes 2 rows: a selection on B goes from 3 to 1, one on A1 or
  // A2 goes to 0.
  const int removed = static_cast<int>(end - (items_.begin() + row + 1));
  items_.erase(items_.begin() + row + 1, end);
  // The selection stays on its node, or goes to the closed node that held it.
  if (selected_ > row + removed) selected_ -= removed;
  else if (selected_ > row) selected_ = row;
  show();
}

void TreeList::expand_all() {
  // Cleared first so that ids of nodes that no longer exist drop out; load() adds the opened ones
  // again.
  expanded_.clear();
  items_.clear();
  load(-1, true);
  select(0);
  show();
}

void TreeList::collapse_all() {
  expanded_.clear();
  items_.clear();
  load(-1, false);
  select(0);
  show();
}

void TreeList::rebuild() {
  // A copy, because clearing items_ destroys the node it comes from. If the id is gone after the
  // load, the first row is selected.
  const std::string keep = selected_node() ? selected_node()->id : std::string();
  items_.clear();
  load(-1, false);
  int row = 0;
  for (int i = 0; i < rows(); ++i)
    if (items_[static_cast<std::size_t>(i)].node.id == keep) row = i;
  select(row);
  show();
}

int TreeList::forward(int row) {
  if (row < 0 || row >= rows()) return -1;
  // Once the node is open, the row below is its first child, or whatever follows it if it has
  // none.
  if (!items_[static_cast<std::size_t>(row)].open) expand(row);
  return row + 1 < rows() ? row + 1 : -1;
}

int TreeList::backward(int row) {
  if (row <= 0 || row >= rows()) return -1;
  int r = row - 1;
  // Right above a first child stands its parent.
  if (level(r) < level(row)) return r;
  // Otherwise the previous sibling, or what shows of it: its last descendant comes right
  // before, so open it down to the deepest.
  for (;;) {
    if (items_[static_cast<std::size_t>(r)].node.leaf) return r;
    // Inserts rows below r, so the caller's row number is out of date from here on, while r itself
    // stays right.
    expand(r);
    int last_child = -1;
    for (int i = r + 1; i < rows() && level(i) > level(r); ++i)
      if (level(i) == level(r) + 1) last_child = i;
    if (last_child < 0) return r;
    r = last_child;
  }
}

void TreeList::navigate(Move move) {
  if (selected_ < 0 || selected_ >= rows()) return;
  const int from = selected_;
  const int at = level(from);
  const bool ahead = move == Move::NextRow || move == Move::NextSameLevel || move == Move::NextLevelUp;
  int target = -1;
  // Going back, with A closed above the selected B at row 1, opening A to A1 and A2 returns row 2
  // and pushes B to row 3. The level sought was read before the walk, so such shifts do not affect
  // it. Nodes opened on the way stay open even when no target is found.
  for (int r = ahead ? forward(from) : backward(from); r >= 0; r = ahead ? forward(r) : backward(r)) {
    const bool found = move == Move::NextRow || move == Move::PreviousRow ||
                       ((move == Move::NextSameLevel || move == Move::PreviousSameLevel) ? level(r) == at
                                                                                         : level(r) == at - 1);
    if (found) {
      target = r;
      break;
    }
  }
  // Expanding above the start moved it down; expand() kept the selection on it.
  select(target >= 0 ? target : selected_);
  show();
}

void TreeList::reset(bool force) {
  // The first call always loads the tree; later ones reload it only when forced.
  if (!started_) {
    started_ = true;
    rebuild();
    return;
  }
  if (force) rebuild();
}

void TreeList::set_menu(std::vector<MenuItem> items) {
  menu_ = std::move(items);
  if (!menu_.empty()) window_.add_key(plain(KeyCode::ContextMenu));
}

void TreeList::open_menu() {
  // Runs parallel to items, so that the choice still finds its button when hidden ones are
  // skipped.
  std::vector<const MenuItem*> shown;
  std::vector<PopupItem> items;
  for (const MenuItem& m : menu_) {
    if (window_.control(m.button).hidden) continue;
    shown.push_back(&m);
    // usable() also looks at the parents, so an item is greyed too when its button stands on a
    // disabled or hidden control.
    items.push_back({m.text, window_.usable(m.button)});
  }
  if (items.empty()) return;
  const int chosen = popup(items);
  // The choice counts from 1: choosing 2 takes shown[1], and 0 or less posts nothing.
  if (chosen > 0) window_.post(Event{.kind = EventKind::Accepted, .control = shown[static_cast<std::size_t>(chosen - 1)]->button});
}

Next TreeList::take_event(const Event& e) {
  // The window comes back: what others changed meanwhile shows, opened as it was left.
  if (e.kind == EventKind::GainFocus && e.control == 0 && started_) {
    rebuild();
    return Next::Default;
  }
  if (e.control != list_ || e.control == 0) return Next::Default;
  switch (e.kind) {
    // The window has already stored the new row in the control, so only the tree's own copy has to
    // follow.
    case EventKind::NewSelection: selected_ = window_.control(list_).list.selected; return Next::Default;
    case EventKind::Accepted: {
      if (!accepted_) return Next::Default;
      // An event without a row applies to the selected node.
      const int row = e.row >= 0 ? e.row : selected_;
      if (row < 0 || row >= rows()) return Next::Handled;
      // Selected before the callback runs, so that it can read selected_node().
      select(row);
      accepted_(row);
      return Next::Handled;
    }
    case EventKind::Expand: expand(e.row); return Next::Handled;
    case EventKind::Collapse: collapse(e.row); return Next::Handled;
    case EventKind::ContextMenu:
      if (menu_.empty()) return Next::Default;
      open_menu();
      return Next::Handled;
    case EventKind::Key:
      if (e.key == plain(KeyCode::ContextMenu) && !menu_.empty()) {
        open_menu();
        return Next::Handled;
      }
      if (e.key == ctrl(KeyCode::Right)) {
        expand(selected_);
        return Next::Handled;
      }
      if (e.key == ctrl(KeyCode::Left)) {
        collapse(selected_);
        return Next::Handled;
      }
      return Next::Default;
    // Every open node is on the list at once, so nothing pages: the scroll events are the
    // frame's navigation through the tree, a row, a node of the same level, a node one level
    // up, each way.
    case EventKind::ScrollDown: navigate(Move::NextRow); return Next::Handled;
    case EventKind::ScrollUp: navigate(Move::PreviousRow); return Next::Handled;
    case EventKind::PageDown: navigate(Move::NextSameLevel); return Next::Handled;
    case EventKind::PageUp: navigate(Move::PreviousSameLevel); return Next::Handled;
    case EventKind::ScrollBottom: navigate(Move::NextLevelUp); return Next::Handled;
    case EventKind::ScrollTop: navigate(Move::PreviousLevelUp); return Next::Handled;
    case EventKind::Resize: return Next::Default;
    default: return Next::Default;
  }
}

}  // namespace rt::ui
