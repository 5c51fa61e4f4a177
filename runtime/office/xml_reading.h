#pragma once
// What the program tells a user of an XML file its reader could not read: libxml2's error code
// as one Dutch phrase, for the readers' own messages ("Regel 17: ...").

#include <string>

namespace rt::office {

// The phrase for libxml2's error `code` (an xmlParserErrors value); a code without its own
// phrase reads "het bestand is geen geldig XML-bestand".
std::string xml_read_fault(int code);

}  // namespace rt::office
