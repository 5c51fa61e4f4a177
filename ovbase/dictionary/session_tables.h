#pragma once
// The installation's session and administration tables: the administrations with their
// fiscal years and settings, the workstation configuration, the users with their sign-on
// marks, rights, blocked administrations and agenda sharing, and the two server tables for
// temporary files and documents held in use.

#include "runtime/data/table.h"

struct BASIS : rt::Table<BASIS> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<30> MAP{this, "MAP"};
  // Holds the salted hash of the password (typed with at most 8 characters), never the password.
  rt::Str<128> WACHTWOORD{this, "WACHTWOORD"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<1> MUNT{this, "MUNT"};
  rt::Str<5> INIT{this, "INIT"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BASIS BAS;

struct BASISJAAR : rt::Table<BASISJAAR> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Short JAAR{this, "JAAR"};
  rt::DimInt<rt::FieldType::Byte, 13> PERIODEGESLOTEN{this, "PERIODEGESLOTEN"};

  rt::Key BoekjaarKey{this, "BoekjaarKey", {NUMMER, JAAR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BASISJAAR BAJ;

struct BASISVAR : rt::Table<BASISVAR> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> SLEUTEL{this, "SLEUTEL"};
  rt::Str<123> WAARDE{this, "WAARDE"};  // room for the sealed form of the longest secret

  rt::Key NummerKey{this, "NummerKey", {NUMMER, SLEUTEL}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BASISVAR BAV;

struct CONFIGURATIE : rt::Table<CONFIGURATIE> {
  static rt::TableInfo info();
  rt::Str<20> SLEUTEL{this, "SLEUTEL"};
  rt::Str<89> WAARDE{this, "WAARDE"};  // room for the sealed form of the longest password

  rt::Key SleutelKey{this, "SleutelKey", {SLEUTEL}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local CONFIGURATIE CFG;

struct USERS : rt::Table<USERS> {
  static rt::TableInfo info();
  rt::Str<8> CODE{this, "CODE"};
  rt::Str<30> NAAM{this, "NAAM"};
  // Holds the salted hash of the password (typed with at most 8 characters), never the password.
  rt::Str<128> WACHTWOORD{this, "WACHTWOORD"};
  rt::Short ADMINISTRATIE{this, "ADMINISTRATIE"};
  rt::Str<80> EMAIL{this, "EMAIL"};
  rt::Byte AFZENDER{this, "AFZENDER"};
  rt::Long ID{this, "ID"};
  rt::Str<80> MAP{this, "MAP"};

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key IDkey{this, "IDkey", {ID}, rt::key::OPT};
};
extern thread_local USERS USR;

struct USERSACT : rt::Table<USERSACT> {
  static rt::TableInfo info();
  rt::Str<8> CODE{this, "CODE"};

  rt::Key Codekey{this, "Codekey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local USERSACT USA;

struct USERSBEV : rt::Table<USERSBEV> {
  static rt::TableInfo info();
  rt::Str<8> USER{this, "USER"};
  rt::Short ACTIVITEIT{this, "ACTIVITEIT"};
  rt::Byte BEVOEGHEID{this, "BEVOEGHEID"};

  rt::Key UserKey{this, "UserKey", {USER, ACTIVITEIT}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local USERSBEV USB;

struct USERSBLK : rt::Table<USERSBLK> {
  static rt::TableInfo info();
  rt::Str<8> USER{this, "USER"};
  rt::Short ADMIN{this, "ADMIN"};

  rt::Key UserKey{this, "UserKey", {USER, ADMIN}, rt::key::OPT};
  rt::Key AdminKey{this, "AdminKey", {ADMIN}, rt::key::DUP | rt::key::OPT};
};
extern thread_local USERSBLK USK;

struct USERSAGN : rt::Table<USERSAGN> {
  static rt::TableInfo info();
  rt::Str<8> USERPRIMARY{this, "USERPRIMARY"};
  rt::Str<8> USERFOREIGN{this, "USERFOREIGN"};
  rt::Byte MUTATIE{this, "MUTATIE"};

  rt::Key UserKey{this, "UserKey", {USERPRIMARY, USERFOREIGN}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key ForeignKey{this, "ForeignKey", {USERFOREIGN}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local USERSAGN USG;

struct USERSTMP : rt::Table<USERSTMP> {
  static rt::TableInfo info();
  rt::Long USERID{this, "USERID"};
  rt::Str<255> BESTAND{this, "BESTAND"};

  rt::Key UserKey{this, "UserKey", {USERID, BESTAND}, rt::key::DUP | rt::key::OPT};
};
extern thread_local USERSTMP UST;

struct IPHOLD : rt::Table<IPHOLD> {
  static rt::TableInfo info();
  rt::Str<3> PREFIX{this, "PREFIX"};
  rt::Long ID{this, "ID"};

  rt::Key IDkey{this, "IDkey", {PREFIX, ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local IPHOLD IPH;

// Adds the tables above to rt::Dictionary::instance().
void register_session_tables();
