#pragma once
// The article form's rules (artikel_form_regels.cpp), apart from its declaration
// (artikel_form.cpp): the settings and rights read at opening, the check-box rules, the stock
// and price-unit guards, the refresh, the states of controls, the save and the delete.

#include <string>
#include <utility>
#include <vector>

#include "ovmaster/articles/artikel_form.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/wizard.h"

namespace rt {
class FieldBase;
}

namespace ovmaster::artikel_regels {

using States = std::vector<std::pair<std::string, rt::ui::ControlState>>;

// The settings "CAPSeenheid", "PrijseenheidKeuze", "EanOmverpakking" and the user's rights.
void read_settings(ArtikelFormState& s);
// Before the form runs, for any request: GLO:SAVEWEBARTIKEL and WC:SAVEAFBEELDING1-3 from the
// article in the buffer.
void hand_over(rt::ui::Request request);
// A new article's own values, after the table's priming.
void prime(ArtikelFormState& s);
// Opening: the remembered values, the warehouse-price tick, the web-shop id, the check-box
// rules on the record's values and the first refresh.
void open(ArtikelFormState& s);
// After an accepted field, also in the pass of "OK": the check-box rules and the unit's case.
void accepted(ArtikelFormState& s, const rt::FieldBase& field);
// After a field the user accepted (never in the pass of "OK"): the stock-flag and price-unit
// guards, then the refresh.
void user_accepted(ArtikelFormState& s, const rt::FieldBase& field);
// "Zet magazijnprijs op nul" accepted.
void reset_ticked(ArtikelFormState& s);
// The names shown, the group's kind, the remembered code, the follow-up quantity, the feed
// texts; then the window is shown again.
void refresh(ArtikelFormState& s);
// The states the record, the request, the settings and the rules decide now (only hiding and
// disabling: what the rights keep off stays off).
States control_states(const ArtikelFormState& s);
// A typed article code that CHECKARTIKELCODE refuses: its text (the field keeps the focus).
std::string field_rule(ArtikelFormState& s, const rt::FieldBase& field);
// On "OK", before the record is written: the saving steps.
rt::ui::Verdict before_store(ArtikelFormState& s);
// A delete of the article in the buffer is allowed (false: the user has been told why not).
bool may_delete();
// After the window closed: a cancelled insert's side rows go, a saved article's follow-up
// article is checked.
void after_close(const ArtikelFormState& s, rt::ui::Response response);

// The warning about the follow-up article of the saved article in the buffer ("" when there is
// nothing to say); the buffer holds the saved article again afterwards.
std::string follow_up_warning();
// The feed texts beside nitrogen and phosphate ("" for 0).
std::string nitrogen_text(double nitrogen);
std::string phosphate_text(double phosphate);

}  // namespace ovmaster::artikel_regels
