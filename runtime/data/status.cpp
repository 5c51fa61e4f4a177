/*
 * Maps an outcome code to a fixed message with one switch and keeps no state. The views point at
 * string literals, so a caller may hold them for the life of the program.
 */
#include "runtime/data/status.h"

namespace rt::data {

std::string_view status_text(Status s) {
  // With no default case, a compiler that warns about unhandled enumerators points at a new code
  // without a text.
  switch (s) {
    case Status::Ok: return "Geen fout";
    case Status::FileNotFound: return "Bestand niet gevonden";
    case Status::AccessDenied: return "Geen toegang tot het bestand";
    case Status::InvalidFileName: return "Ongeldige bestandsnaam";
    case Status::NotOpen: return "Bestand is niet geopend";
    case Status::RecordLocked: return "Item is in gebruik door een andere gebruiker";
    case Status::RecordNotAvailable: return "Geen actueel item";
    case Status::NoRecord: return "Item niet gevonden";
    case Status::DuplicateKey: return "Dubbele sleutelwaarde";
    case Status::InvalidValue: return "Ongeldige waarde voor het veld";
    case Status::TransactionActive: return "Er loopt al een transactie";
    case Status::TransactionTimeout: return "Het bestand is bezet door een andere gebruiker";
    case Status::RecordChanged: return "Item is gewijzigd door een andere gebruiker";
    case Status::StoreError: return "Fout in de gegevensopslag";
    case Status::NoTransaction: return "Er loopt geen transactie";
  }
  // Reached by a number cast to Status that has no case, such as 1.
  return "Onbekende fout";
}

}  // namespace rt::data
