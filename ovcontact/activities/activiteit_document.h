#pragma once
// The activity as a letter: a template the user picks from the template folder, its bracketed
// placeholders filled with the activity, its relation, contact person, kind and user, written
// as a new document that opens with the desktop's program. Nothing is stored.

#include <string>
#include <string_view>

#include "runtime/office/templates.h"

namespace ovcontact {

// The placeholders and their values for the activity in the ACTIVITEIT buffer and the relation
// in the RELATIE buffer; its person, kind, user and country are read here, the caller's buffers
// of those tables left as they were.
rt::office::TemplateRecord activity_letter_values();

// "[aanhef]": "mevrouw " or "heer " with the infix (first letter upper case) and the surname,
// "mevrouw, meneer," for any other gender.
std::string activity_salutation(std::string_view gender, std::string_view infix, std::string_view surname);

// The letter of the activity from `template_file`: false, told to the user, when it cannot be
// made (an old .doc, a file that is no template).
bool write_activity_letter(const std::string& template_file);

// "Document" of the activity form: the template asked for in the template folder.
void activity_document();

}  // namespace ovcontact
