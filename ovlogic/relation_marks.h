#pragma once
// What the lists of relations show beside a relation's data, the same in each: the coloured tag
// of its label, and the region a user held to his own relations sees.

#include <string>
#include <vector>

namespace ovlogic {

// The tag icons of the six labels, label 1 first ("Icons\\tag_purple.ico" ... "Icons\\tag_red.ico"):
// a list that puts them after its own icons shows label n as icon (its own count + n).
std::vector<std::string> relation_label_icons();

// The label's number among those icons (1 to 6), or 0 for no label (0, or a value above 6).
int relation_label_icon(int label);
// The text the administration gives the label (GLO:TEKSTLABEL), or empty where it shows no tag.
std::string relation_label_text(int label);

// Whether the signed-on user is held to his own orders and invoices, and so to the debtors and
// prospects of his own region: only where his rights tick "Alleen eigen orders / facturen"
// (right 257). The sign-on keeps the answer in GLO::ALLEENEIGENORDERSFACTUREN.
bool held_to_own_region();

// The region of a user held to his own orders and invoices: a region code has two characters,
// and the user's is the one his code starts with.
std::string own_region();

}  // namespace ovlogic

namespace Ovlogic {

// The sales region a document or a list starts with: the signed-on user's own region where the
// workstation's settings tick "PresetUser" (each salesman's code starts with his region),
// otherwise the region of the relation in the calling thread's RELATIE buffer (empty when it
// holds none).
std::string GETRAYONVERKOPER();

}  // namespace Ovlogic
