#include "ovmaster/relations/relatie_filter.h"

#include <optional>
#include <utility>

#include "ovbase/dictionary/relation_tables.h"
#include "runtime/core/text.h"
#include "runtime/data/table.h"

namespace ovmaster {

namespace {

using Op = rt::data::Condition::Op;
using Value = rt::Filter::Value;

// One test of the filter: why it skips, the field of the relation it looks at, how the relation's value must
// stand to the choice, and the choice's value (none: the user asks nothing of that field).
struct Test {
  RelatieAfwijzing skip;
  rt::FieldBase& (*field)(RELATIE& rel);
  Op op;
  std::optional<Value> (*demand)(const RelatieKeuze& keuze);
};

// A text choice as a STRING(2) of the table holds it: two characters used, trailing spaces
// cut, so that a blank choice asks nothing and "NL " equals "NL". Case stays as typed.
std::optional<Value> code(const std::string& choice) {
  const std::string fitted = rt::fit_string(choice, 2);
  const std::string_view clipped = rt::rtrim(std::string_view(fitted));
  if (clipped.empty()) return std::nullopt;
  return Value(std::string(clipped));
}

std::optional<Value> number(std::int64_t choice) {
  if (choice == 0) return std::nullopt;
  return Value(choice);
}

template <std::size_t I>
std::optional<Value> selectie(const RelatieKeuze& k) {
  // A set flag is asked for as "not 0", so that any nonzero flag of the relation meets it.
  return k.selectie[I] != 0 ? std::optional<Value>(Value(std::int64_t{0})) : std::nullopt;
}

// The tests in the order the prints make them; the first one a relation fails skips it.
constexpr Test tests[] = {
    // An expired relation is never printed, labelled or merged, whatever the choices.
    {RelatieAfwijzing::Vervallen, [](RELATIE& r) -> rt::FieldBase& { return r.VERVALLEN; }, Op::Eq,
     [](const RelatieKeuze&) { return std::optional<Value>(Value(std::int64_t{0})); }},
    {RelatieAfwijzing::Groep, [](RELATIE& r) -> rt::FieldBase& { return r.GROEP; }, Op::Eq,
     [](const RelatieKeuze& k) { return number(k.groep); }},
    {RelatieAfwijzing::Rayon, [](RELATIE& r) -> rt::FieldBase& { return r.RAYON; }, Op::Eq,
     [](const RelatieKeuze& k) { return code(k.rayon); }},
    {RelatieAfwijzing::Land, [](RELATIE& r) -> rt::FieldBase& { return r.LAND; }, Op::Eq,
     [](const RelatieKeuze& k) { return code(k.land); }},
    {RelatieAfwijzing::Label, [](RELATIE& r) -> rt::FieldBase& { return r.LABEL; }, Op::Eq,
     [](const RelatieKeuze& k) { return number(k.label); }},
    {RelatieAfwijzing::Selectie, [](RELATIE& r) -> rt::FieldBase& { return r.SELECTIE_1; }, Op::Ne, selectie<0>},
    {RelatieAfwijzing::Selectie, [](RELATIE& r) -> rt::FieldBase& { return r.SELECTIE_2; }, Op::Ne, selectie<1>},
    {RelatieAfwijzing::Selectie, [](RELATIE& r) -> rt::FieldBase& { return r.SELECTIE_3; }, Op::Ne, selectie<2>},
    {RelatieAfwijzing::Selectie, [](RELATIE& r) -> rt::FieldBase& { return r.SELECTIE_4; }, Op::Ne, selectie<3>},
    {RelatieAfwijzing::Selectie, [](RELATIE& r) -> rt::FieldBase& { return r.SELECTIE_5; }, Op::Ne, selectie<4>},
};

// The orders of the prints, each after the kind that every print fixes, sorts that the dictionary
// declares with RELATIE so that the store reads them from an index by keyset. The number, the
// name and the place are the relation list's own sorts (the same index).
struct PrintSorts {
  std::string nummer, naam, zoeknaam, postcode, postcode_sorteer, plaats, plaats2;
};

const PrintSorts print_sorts = [] {
  PrintSorts s;
  s.nummer = rt::declared_sort<RELATIE>({"SOORT", "NUMMER"});
  s.naam = rt::declared_sort<RELATIE>({"SOORT", "NAAM"});
  s.zoeknaam = rt::declared_sort<RELATIE>({"SOORT", "ZOEKNAAM"});
  s.postcode = rt::declared_sort<RELATIE>({"SOORT", "POSTCODE"});
  s.postcode_sorteer = rt::declared_sort<RELATIE>({"SOORT", "POSTCODESORTEER"});
  s.plaats = rt::declared_sort<RELATIE>({"SOORT", "PLAATS"});
  s.plaats2 = rt::declared_sort<RELATIE>({"SOORT", "PLAATS2"});
  return s;
}();

}  // namespace

RelatieAfwijzing relatie_afwijzing(const RelatieKeuze& keuze) {
  for (const Test& t : tests) {
    const std::optional<Value> demand = t.demand(keuze);
    if (!demand) continue;
    const rt::FieldBase& field = t.field(REL);
    // Compared as the store compares the same condition: texts byte for byte.
    const rt::data::Condition c{.table = 0, .field = field.number() - 1, .op = t.op, .value = *demand};
    if (!rt::data::meets(c, REL)) return t.skip;
  }
  return RelatieAfwijzing::Geen;
}

std::uint8_t filter_relatie(const RelatieKeuze& keuze) {
  return relatie_afwijzing(keuze) == RelatieAfwijzing::Geen ? 0 : 2;
}

rt::Filter relatie_keuze_conditions(const RelatieKeuze& keuze) {
  std::vector<rt::Filter> parts;
  for (const Test& t : tests) {
    std::optional<Value> demand = t.demand(keuze);
    if (!demand) continue;
    rt::Filter::Bound bound = std::visit([](auto& v) { return rt::Filter::Bound(std::move(v)); }, *demand);
    parts.push_back(rt::Filter::where(t.field(REL), t.op, std::move(bound)));
  }
  return rt::Filter::all(std::move(parts));
}

std::vector<rt::data::OrderPart> relatie_print_order(char sort, char adres) {
  const auto field = [](rt::FieldBase& f) { return f.number() - 1; };
  const auto text = [&](rt::FieldBase& f) { return rt::data::OrderPart{.field = field(f), .nocase = true}; };
  const rt::data::OrderPart soort = text(REL.SOORT);
  switch (sort) {
    case 'N': return {soort, text(REL.NAAM)};
    case 'Z': return {soort, text(REL.ZOEKNAAM)};
    case 'U': return {soort, {.field = field(REL.NUMMER)}};
    case 'C': return {soort, text(adres == 'B' ? static_cast<rt::FieldBase&>(REL.POSTCODE) : REL.POSTCODESORTEER)};
    case 'P': return {soort, text(adres == 'B' ? static_cast<rt::FieldBase&>(REL.PLAATS) : REL.PLAATS2)};
    default: return {};
  }
}

const rt::KeyDef* relatie_print_key(char sort, char adres) {
  const PrintSorts& s = print_sorts;
  const std::string* name = nullptr;
  switch (sort) {
    case 'N': name = &s.naam; break;
    case 'Z': name = &s.zoeknaam; break;
    case 'U': name = &s.nummer; break;
    case 'C': name = adres == 'B' ? &s.postcode : &s.postcode_sorteer; break;
    case 'P': name = adres == 'B' ? &s.plaats : &s.plaats2; break;
    default: return nullptr;
  }
  return REL.def().find_key(*name);
}

void declare_relatie_print_sorts() { (void)print_sorts; }

}  // namespace ovmaster

std::uint8_t FilterRelatie(std::int16_t groep, std::string_view rayon, std::string_view land, std::uint8_t label,
                           std::uint8_t selectie1, std::uint8_t selectie2, std::uint8_t selectie3,
                           std::uint8_t selectie4, std::uint8_t selectie5) {
  return ovmaster::filter_relatie(ovmaster::RelatieKeuze{.groep = groep,
                                                         .rayon = std::string(rayon),
                                                         .land = std::string(land),
                                                         .label = label,
                                                         .selectie = {selectie1, selectie2, selectie3, selectie4,
                                                                      selectie5}});
}
