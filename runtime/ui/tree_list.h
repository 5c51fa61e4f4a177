#pragma once
// A list shown as a tree whose nodes are loaded when they are opened: the procedure answers
// which nodes stand under a node (the top ones under none), and the tree reads a node's
// children only when the user expands it, or all of them for "expand everything". The nodes
// the user opened are remembered by their ids, so a rebuild (after a change, when the window
// comes back) shows the tree as it was, with the same node selected.
//
// The list control shows the open nodes, indented by level, each with an expander unless it
// is known to have no children; its expander, Ctrl+Right and Ctrl+Left open and close it.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/ui/window_manager.h"

namespace rt::ui {

class TreeList : public WindowComponent {
public:
  struct Node {
    std::string id;                  // finds the node again after a rebuild; unique in the tree
    std::vector<std::string> cells;  // the columns' texts, the node's own text first
    int icon = 0;                    // of the list's icon table, in the first column
    std::string tooltip;
    bool leaf = false;               // known to have no children: no expander
  };
  // The nodes right under `parent` (nullptr: the top ones), in the order they show.
  using Children = std::function<std::vector<Node>(const Node* parent)>;

  // The tree adds itself to the manager.
  TreeList(WindowManager& manager, ControlId list, Children children);
  ~TreeList() override;

  // Rows are the open nodes, top to bottom.
  int rows() const { return static_cast<int>(items_.size()); }
  const Node& node(int row) const;
  int level(int row) const;
  int selected() const { return selected_; }
  const Node* selected_node() const;
  const std::set<std::string>& expanded() const { return expanded_; }

  void expand(int row);
  void collapse(int row);
  // Everything loaded and open; everything closed. Both forget what was open before.
  void expand_all();
  void collapse_all();
  // Loads the tree again, opening what was open and selecting the node that was selected.
  void rebuild();
  void select(int row);
  // The frame toolbar's navigation through the tree as if it were fully expanded, expanding
  // nodes on the way: the next or previous row, node on the same level, node one level up.
  // Where there is none the selection stays.
  enum class Move : std::uint8_t { NextRow, PreviousRow, NextSameLevel, PreviousSameLevel, NextLevelUp, PreviousLevelUp };
  void navigate(Move move);
  // The top nodes are always loaded open (a root over the whole tree), also after "-".
  void keep_top_open(bool on) { top_open_ = on; }
  // A node accepted: clicked, or Enter on it (the row, selected by then). None: the tree
  // leaves the event to the window, as before.
  void set_accepted(std::function<void(int row)> accepted) { accepted_ = std::move(accepted); }
  // The tree's popup menu (the right mouse button, the menu key): each item presses its
  // button, greyed while the button is disabled and left out while it is hidden. None: no menu.
  struct MenuItem {
    std::string text;
    ControlId button = 0;
  };
  void set_menu(std::vector<MenuItem> items);

  void reset(bool force) override;
  Next take_event(const Event& e) override;

private:
  struct Item {
    Node node;
    int level;
    bool open;
  };
  void load(int parent_row, bool all);  // -1: the top
  // The row after or before `row` in the fully expanded order, expanding on the way; -1: none.
  int forward(int row);
  int backward(int row);
  void show();
  void open_menu();

  WindowManager& manager_;
  Window& window_;
  ControlId list_;
  Children children_;
  std::vector<Item> items_;
  std::set<std::string> expanded_;
  int selected_ = -1;
  bool started_ = false;
  bool top_open_ = false;
  std::function<void(int row)> accepted_;
  std::vector<MenuItem> menu_;
};

}  // namespace rt::ui
