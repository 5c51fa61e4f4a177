#pragma once
// Two small tables for the list tests: relations of a kind with a place, a house number and a
// country code, and the countries their code joins to. Each test declares the sorts it needs.

#include <string>

#include "runtime/data/table.h"

namespace rt::ui::fixture {

struct LIJST : Table<LIJST> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LIJST";
    i.prefix = "LST";
    i.display_name = "Lijst";
    i.file_name = [] { return std::string("\\001\\LST001"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> SOORT{this, "SOORT"};
  Str<20> NAAM{this, "NAAM"};
  Str<20> PLAATS{this, "PLAATS"};
  Long HUISNUMMER{this, "HUISNUMMER"};
  Byte VERVALLEN{this, "VERVALLEN"};
  Str<2> LAND{this, "LAND"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
  // The house numbers, the newest number first within one; rows without either left out.
  Key HuisKey{this, "HuisKey", {HUISNUMMER, desc(NUMMER)}, key::DUP | key::OPT};
};

struct LIJSTLAND : Table<LIJSTLAND> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LIJSTLAND";
    i.prefix = "LLD";
    i.display_name = "Land";
    i.file_name = [] { return std::string("\\001\\LLD001"); };
    return i;
  }
  Str<2> CODE{this, "CODE"};
  Str<20> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

}  // namespace rt::ui::fixture
