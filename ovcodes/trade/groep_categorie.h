#pragma once
// The article group's web tab: the tree of product categories (CATEGORIE and its three
// aliases, a level each), read a node at a time, and the runs that apply a category, the
// portal's on/off line state or the group's picture to every article of the group.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/tree_list.h"

namespace ovcodes {

// A node's id: its level (1 to 4) and its category number, "2:17"; the root's is "0".
struct CategoryNode {
  int level = 0;
  std::int16_t number = 0;
};
CategoryNode category_node(const std::string& id);

// The nodes under `parent` (null: the root "Productcategorieën"), each ticked (icon 1) when it
// is `selected`, else unticked (icon 2), with an expander where it has children. A read error
// throws CategoryReadError.
std::vector<rt::ui::TreeList::Node> category_children(const rt::ui::TreeList::Node* parent, std::int16_t selected);

// The categories under `parent` for a tree without a root (null: every category of the top
// level, whatever its link), each ticked (icon 1) where `ticked` says so of its number, else
// unticked (icon 2), with an expander where it has children; a row whose level does not fit
// its place is left out. A read error throws CategoryReadError.
std::vector<rt::ui::TreeList::Node> category_nodes(const rt::ui::TreeList::Node* parent,
                                                   const std::function<bool(std::int16_t)>& ticked);

struct CategoryReadError {
  std::string text;
};

}  // namespace ovcodes

// The web shop: every article of `group` linked to `category` ("T") or unlinked (any other
// action); `unpublish` also takes an unlinked article off the web shop. A progress window runs
// it; each article's link and flag change is one transaction.
void ProcessGroepCategorie(std::int16_t group, std::int16_t category, std::string_view action, std::uint8_t unpublish);
// The ordering portal: links ("T") or unlinks ("V") the group's articles to `category`; with
// category 0 puts them online ("T") or offline ("V"). "G" changes nothing.
void ProcessGroepCategorieB2B(std::int16_t group, std::int16_t category, std::string_view action);
// Sends every web-shop article of the group (its number as text) that lacks a picture or
// datasheet of its own to the web shop again, so that the group's stand in. Started on a
// thread of its own; writes nothing.
void ProcessGroepAfbeelding(std::string_view group);
