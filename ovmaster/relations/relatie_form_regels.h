#pragma once
// The relation form's rules (relatie_form_regels.cpp), apart from its declaration
// (relatie_form.cpp): what follows an accepted field, the states of controls that the record
// decides, the checks before the store and the renumbering.

#include <string>
#include <utility>
#include <vector>

#include "ovmaster/relations/relatie_form.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/wizard.h"

namespace rt {
class FieldBase;
}

namespace ovmaster::regels {

using States = std::vector<std::pair<std::string, rt::ui::ControlState>>;

// Opening: the form's values from the record and the settings, before the window shows.
void open(RelatieFormState& s);
// The window is there: pictures, texts and tooltips made from the kind and the settings.
void show(RelatieFormState& s);
// What follows an accepted field.
void accepted(RelatieFormState& s, const rt::FieldBase& field);
// A check box that others depend on was accepted: what it switches off is cleared.
void follow_checks(RelatieFormState& s);
// The agreement option was accepted (and at opening).
void apply_agreement(RelatieFormState& s);
// The states the record, the settings and the form's own values decide now.
States control_states(const RelatieFormState& s);
// The refusal of a value the table's rules leave to the form (a number in use, an IBAN,
// postcode, VAT number, e-mail address or KvK number that cannot be right, a group of another
// kind); empty accepts.
std::string field_rule(const RelatieFormState& s, const rt::FieldBase& field);
// On "OK", before the record is written.
rt::ui::Verdict before_store(RelatieFormState& s);
// Inside the save's transaction, after the record: the web contact's login and the document
// folder of a renumbered relation. False rolls the save back (the user has been told).
bool on_save(RelatieFormState& s);
// Ctrl+W: the number unlocked (after the warning) or locked again.
void toggle_number(RelatieFormState& s);
// Ctrl+Shift+P: the web-shop number shown or hidden.
void toggle_webshop_number(RelatieFormState& s);
// After a kept save that renumbered the relation: its document folder follows.
void rename_documents(const RelatieFormState& s);
// A delete of the relation in the buffer is allowed (false: the user has been told why not).
bool may_delete();

}  // namespace ovmaster::regels
