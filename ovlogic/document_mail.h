#pragma once
// What the windows that send a document by mail ask before it goes: the customer's known
// addresses, the datasheets of the order's articles to send along, and whether the mail
// settings let a mail go out at all.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ui/control.h"

namespace Ovlogic {

// Empties `addresses` and fills it with the mail addresses of the person, the relation and the
// delivery address (its number under the relation; 0 none), in that order, the first being the
// preferred one; blanks, repeats and addresses excluded from mail are left out.
void GETEMAILADRESSEN(std::vector<std::string>& addresses, std::int32_t relation, std::int32_t person = 0,
                      std::int32_t delivery = 0);

// Fills the thread's GLO:BIJLAGEQUEUE with the datasheets of the articles on the sales order's
// lines (the article's own, else its group's), each once, as full paths under the datasheet
// folder, each marked to go along.
void BIJLAGEQUEUE(std::int32_t order);

// Nonzero when the mail settings the chosen way of sending needs are incomplete; the user is
// told what is missing. The desktop's mail client (`by_mail_client`) needs none.
std::uint8_t CHECKSMTPSETTINGS(std::uint8_t by_mail_client);

}  // namespace Ovlogic

namespace ovlogic {

// The layouts of one kind letter as a drop list's choices (description, number), in number
// order; with `this_administration`, only those of no administration or of the open one.
std::vector<rt::ui::Choice> layout_choices(std::string_view kind, bool this_administration);

// The mail settings that sending by SMTP needs and lacks, each with where it is set ("de
// SMTP-server (Applicatie voorkeurinstellingen, tabblad Mail-server ...)"), for a message that
// names all that is missing at once; none for the desktop's mail client.
std::vector<std::string> smtp_setting_gaps(std::uint8_t by_mail_client);

}  // namespace ovlogic
