/*
 * Puts libxml2's many error codes into a few Dutch phrases for the user through one switch, in
 * which codes with the same cause for the user share a phrase.
 */
#include "runtime/office/xml_reading.h"

#include <libxml/xmlerror.h>

namespace rt::office {

std::string xml_read_fault(int code) {
  switch (code) {
    case XML_ERR_DOCUMENT_EMPTY: return "het bestand bevat geen XML";
    case XML_ERR_DOCUMENT_END: return "na het einde van het hoofdelement staat nog iets";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_INVALID_CHARREF:
      return "het bestand bevat een teken dat niet bij zijn codering past of dat XML niet toestaat";
    // XML itself predefines five entities; a name such as &eacute; needs a declaration and
    // otherwise ends up here.
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      return "het bestand gebruikt een entiteit; alleen &amp; &lt; &gt; &quot; &apos; en tekenverwijzingen zijn toegestaan";
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_TAG_NAME_MISMATCH:
      return "een element is niet (juist) afgesloten; is het bestand onvolledig?";
    case XML_ERR_UNSUPPORTED_ENCODING: return "de codering van het bestand wordt niet ondersteund";
    // Also takes codes libxml2 may add later, so the caller gets a phrase for every number.
    default: return "het bestand is geen geldig XML-bestand";
  }
}

}  // namespace rt::office
