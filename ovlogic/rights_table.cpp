/*
 * Keeps the rights of the user form as fixed tables and applies the rules between them to an array
 * of levels indexed by right number. Each table is a function-local static, built on first use and
 * handed out as a const reference, so a pointer or view into it stays valid while the program
 * runs. Levels start from initial_levels, pass once through apply_rules_at_open when read, and
 * then change through change_right. Whether a box can be used is not stored but worked out from
 * the levels by right_box_enabled and administrations_enabled, so it has to be asked again after a
 * change.
 */
#include "ovlogic/rights_table.h"

#include <algorithm>

namespace ovlogic {

namespace {

// Shared by right_tabs and right_boxes, so that the tab of a box is equal to an entry of the tab
// list; a box given any other spelling would belong to no tab.
constexpr std::string_view financieel = "Financieel", verkoop = "Verkoop", inkoop = "Inkoop",
                           voorraad = "Voorraad", werkplaats = "Werkplaats", crm = "CRM", dossier = "Dossier",
                           stamgegevens = "Stamgegevens", beheer = "Beheer";

// Leaves `box`, `inverted` and `heading` at their defaults; an entry that needs one of those is
// written out in full below.
RightBox on(std::string_view tab, std::int16_t number, std::string_view text, std::string_view tip = {}) {
  return {.number = number, .tab = tab, .text = text, .tip = tip};
}

}  // namespace

const std::vector<std::string_view>& right_tabs() {
  static const std::vector<std::string_view> tabs = {financieel, verkoop,  inkoop,       voorraad, werkplaats,
                                                     crm,        dossier,  stamgegevens, beheer};
  return tabs;
}

const std::vector<RightBox>& right_boxes() {
  // The order of insertion is the screen order, which is not numeric: 213 stands right after 203.
  // A new right goes where it should appear, and its number must also lie in stored_right_ranges,
  // or the form would show it without reading or writing it.
  static const std::vector<RightBox> boxes = [] {
    std::vector<RightBox> b;
    // The pairs hold int so that the lists can be written with plain numbers; the cast to 16 bits
    // loses nothing, as the numbers end at 999.
    auto add = [&b](std::string_view tab, std::initializer_list<std::pair<int, std::string_view>> rights) {
      for (const auto& [number, text] : rights) b.push_back(on(tab, static_cast<std::int16_t>(number), text));
    };
    add(financieel, {{100, "Grootboek"},
                     {101, "Journaalposten"},
                     {102, "Grootboekkaarten"},
                     {103, "Kostenplaatsen"},
                     {104, "BTW-aangifte berekening"},
                     {105, "Periode overzicht"},
                     {106, "Recapitulatie overzichten"},
                     {107, "Balans / verlies && winst"},
                     {108, "Jaarrekening"},
                     {109, "Jaarovergang"},
                     {110, "Im-/exporteren journaalposten"},
                     {111, "XML auditfile"}});
    // Stored with its neighbours; the frame reads it for the entries still to be booked.
    b.push_back({.number = 112, .tab = financieel, .text = "Nog te boeken", .box = false});
    // Texts repeat within this tab: "Openstaande posten" is both 162 and 182. Only the number
    // identifies a right.
    add(financieel, {{150, "Kasboek"},
                     {151, "Bankboek"},
                     {152, "Telebankieren"},
                     {153, "Inkoopboek"},
                     {154, "Verkoopboek"},
                     {155, "Memoriaal"},
                     {156, "Balans"},
                     {160, "Debiteuren"},
                     {161, "Debiteurenkaarten"},
                     {162, "Openstaande posten"},
                     {163, "Ouderdomsanalyse"},
                     {164, "Saldilijst"},
                     {165, "Rekeningoverzicht"},
                     {166, "Aanmaningen"},
                     {180, "Crediteuren"},
                     {181, "Crediteurenkaarten"},
                     {182, "Openstaande posten"},
                     {183, "Ouderdomsanalyse"},
                     {184, "Saldilijst"},
                     {999, "Dashboard"},
                     {998, "Financieel"},
                     {997, "Verkoop"},
                     {996, "Portefeuille"},
                     {995, "Onlinebestelsysteem"}});
    add(verkoop, {{200, "Verkoop"},
                  {201, "Facturen"},
                  {202, "Facturen bewerken"},
                  {203, "Facturen verwerken"},
                  {213, "Facturen verwerken (bulk)"},
                  {207, "Geblokkeerde facturen vrijgeven"},
                  {219, "Crediteren"},
                  {208, "Staffel wijzigen op order-/factuurregel"},
                  {209, "Prijs wijzigen op order-/factuurregel"},
                  {210, "Korting wijzigen op order-/factuurregel"},
                  {211, "Omschrijving wijzigen op order-/factuurregel"},
                  {217, "Betalingsconditie wijzigen (order/factuur)"},
                  {218, "Verzendwijze wijzigen (order/factuur)"},
                  {204, "Facturenboek afdrukken"},
                  {205, "Omzet artikelen"},
                  {206, "Omzet klanten"},
                  {215, "Omzet landen"},
                  {212, "Omzet rayon / verkoper"}});
    // Ticked is level 1 here and unticked is 0, the reverse of its neighbours. The other two
    // restrictions, 222 and 257, are ordinary boxes, so for them ticked is level 0.
    b.push_back({.number = 216,
                 .tab = verkoop,
                 .text = "Alleen eigen omzet",
                 .tip = "Gebruikerscode moet gelijk zijn aan rayon/verkoper",
                 .inverted = true});
    add(verkoop, {{229, "Omzet multi selectie"},
                  {214, "Grafieken"},
                  {250, "Orders"},
                  {257, "Alleen eigen orders / facturen"},
                  {251, "Orders bewerken"},
                  {252, "Orders verwerken"},
                  {253, "Geblokkeerde orders vrijgeven"},
                  {254, "Intake overzicht"},
                  {255, "Marge tonen"},
                  {256, "Productieorders"},
                  {220, "Verkoopdoelen"},
                  {223, "Klanten"},
                  {221, "Rayon / verkoper"},
                  {222, "Alleen eigen doelen"},
                  {224, "Landen"}});
    add(inkoop, {{300, "Inkoop"},
                 {301, "Orders"},
                 {302, "Orders bewerken"},
                 {303, "Orders plaatsen"},
                 {304, "Geblokkeerde orders vrijgeven"},
                 {305, "Ontvangen orders binnenmelden"},
                 {306, "Staffel wijzigen op orderregel"},
                 {307, "Prijs wijzigen op orderregel"},
                 {308, "Korting wijzigen op orderregel"},
                 {309, "Besteladvies"},
                 {310, "Inkopen per leverancier"},
                 {311, "Nog te ontvangen facturen"}});
    add(voorraad, {{400, "Voorraad"},
                   {401, "Raadplegen"},
                   {402, "Afdrukken"},
                   {403, "Muteren"},
                   {406, "Muteren (begin voorraad)"},
                   {414, "Muteren (magazijnlocaties)"},
                   {404, "Inzage financiële waarde"},
                   {405, "Muteren financiële waarde"},
                   {407, "Incourante voorraad"},
                   {408, "Omzetsnelheid artikelen"},
                   {409, "Tellijsten"},
                   {410, "Overschrijding minimum/maximum"},
                   {411, "Materiaalverbruik"},
                   {412, "Controle magazijnprijzen (v.v.p.)"},
                   {413, "Beschikbare voorraad toewijzen"},
                   {415, "Artikeltotaaloverzicht"}});
    add(werkplaats, {{440, "Werkplaats"}, {441, "RMA's"}, {442, "Reparatieopdrachten"}});
    add(crm, {{470, "CRM"},
              {471, "Basisscherm"},
              {472, "Multi selectie"},
              {473, "Activiteiten statistiek (eigen)"},
              {474, "Activiteiten statistiek (iedereen)"},
              {475, "Trajecten voortgang"}});
    // The caption belongs to this entry because it is the first of the roles; a role inserted
    // before it would end up above the caption.
    b.push_back({.number = 520, .tab = dossier, .text = "Financieel", .heading = "Rollen"});
    add(dossier, {{521, "Verkoop"}, {522, "Inkoop"}, {523, "Logistiek"}, {524, "Werkplaats"}, {500, "Dossier"}});
    add(stamgegevens, {{1, "Stamgegevens"},
                       {2, "Rekeningschema"},
                       {3, "Rubrieken"},
                       {4, "Dagboeken"},
                       {5, "Kostenplaatsen"},
                       {6, "BTW-codes"},
                       {7, "Valutasoorten"},
                       {8, "Landen"},
                       {9, "Talen"},
                       {14, "Functies (contactpersonen)"},
                       {10, "Rayon/verkoper"},
                       {11, "Betalingscondities"},
                       {12, "Verzendwijzen"},
                       {19, "ADR-codes"},
                       {13, "Magazijnen"},
                       {15, "Activiteiten"},
                       {16, "Branches"},
                       {17, "Interesses"},
                       {41, "Debiteurengroepen"},
                       {45, "Debiteuren"},
                       {46, "Debiteuren raadplegen"},
                       {42, "Crediteurengroepen"},
                       {47, "Crediteuren"},
                       {48, "Crediteuren raadplegen"},
                       {49, "Contactpersonen"},
                       {66, "Bestanden archief"},
                       {50, "Contactpersonen raadplegen"},
                       {52, "Afdrukken /exporteren"}});
    // Added on its own because `add` passes no tip.
    b.push_back(on(stamgegevens, 51, "Onlinebestelsysteem", "Klant toegang verschaffen tot het onlinebestelsysteem"));
    add(stamgegevens, {{40, "Artikelgroepen"},
                       {43, "Artikelen"},
                       {44, "Artikelen raadplegen"},
                       {18, "Merken"},
                       {60, "Verkoopprijzen"},
                       {61, "Verkoopprijzen raadplegen"},
                       {62, "Inkoopprijzen"},
                       {63, "Inkoopprijzen raadplegen"},
                       {64, "Prijsafspraken"},
                       {65, "Prijsafspraken raadplegen"}});
    add(beheer, {{900, "Beheer"},
                 {901, "Administratie aanmaken"},
                 {902, "Basisgegevens administratie wijzigen"},
                 {903, "Administratie verwijderen"},
                 {904, "Gebruikers"},
                 {905, "Variabele lay-outs"},
                 {906, "Applicatie voorkeuren"},
                 {907, "Bestandsbeheer"},
                 {910, "Importeren bestanden"},
                 {909, "Logboek e-mailberichten"},
                 {911, "WebConnector"},
                 {912, "Onlinebestelsysteem"}});
    return b;
  }();
  return boxes;
}

const RightBox* find_right(int number) {
  // The first match wins, so a number may stand in the table only once. The result is null for a
  // number that is stored but has no entry, such as 20.
  for (const RightBox& r : right_boxes())
    if (r.number == number) return &r;
  return nullptr;
}

const std::vector<RightRange>& stored_right_ranges() {
  // Wider than the list of boxes: 20 to 39 and 908, for instance, are read and written although no
  // box shows them. The ranges ascend without overlapping, which keeps the result of stored_rights
  // sorted and free of duplicates.
  static const std::vector<RightRange> ranges = {{1, 66},    {100, 112}, {150, 156}, {160, 166}, {180, 184},
                                                 {200, 299}, {300, 311}, {400, 415}, {440, 442}, {470, 475},
                                                 {500, 500}, {520, 524}, {900, 912}, {995, 999}};
  return ranges;
}

std::vector<std::int16_t> stored_rights() {
  std::vector<std::int16_t> out;
  // Both ends of a range count, so {500, 500} yields one number and the whole table yields 259,
  // from 1 up to 999.
  for (const RightRange& r : stored_right_ranges())
    for (int n = r.first; n <= r.last; ++n) out.push_back(static_cast<std::int16_t>(n));
  return out;
}

bool is_stored_right(int number) {
  return std::any_of(stored_right_ranges().begin(), stored_right_ranges().end(),
                     [number](const RightRange& r) { return r.contains(number); });
}

const std::vector<GroupRule>& group_rules() {
  // A group that lies within another comes after it: at opening, a refused 100 sets 101 to 1, and
  // the rule of 101 then finds it refused. No `disabled` range holds its own group, so that the
  // group's box can be ticked again. `refused` may run across unused numbers, as 101 to 199 does,
  // while `allowed` names just the parts to grant. For 220 it leaves out 222, which keeps the
  // level the refusal gave it.
  static const std::vector<GroupRule> rules = {
      {.group = 1, .refused = {{1, 66}}, .disabled = {{2, 66}}, .allowed = {{2, 66}}},
      {.group = 100,
       .refused = {{101, 199}},
       .disabled = {{101, 199}},
       .allowed = {{101, 112}, {150, 156}, {160, 166}, {180, 184}}},
      {.group = 101, .refused = {{150, 156}}, .disabled = {{150, 156}}, .allowed = {{150, 156}}},
      {.group = 160, .refused = {{161, 166}}, .disabled = {{161, 166}}, .allowed = {{161, 166}}},
      {.group = 180, .refused = {{181, 184}}, .disabled = {{181, 184}}, .allowed = {{181, 184}}},
      // Allowed again, the dashboard's boxes keep the levels they have.
      {.group = 999, .refused = {{995, 998}}, .disabled = {{995, 998}}},
      {.group = 200,
       .refused = {{201, 257}},
       .disabled = {{201, 257}},
       .allowed = {{201, 257}},
       .allowed_refused = {213, 216, 222, 257}},
      // "Alleen eigen orders / facturen" stays usable while the orders are refused.
      {.group = 250, .refused = {{251, 257}}, .disabled = {{251, 256}}, .allowed = {{251, 257}}, .allowed_refused = {257}},
      {.group = 220, .refused = {{221, 224}}, .disabled = {{221, 224}}, .allowed = {{221, 221}, {223, 224}}},
      {.group = 300, .refused = {{301, 311}}, .disabled = {{301, 311}}, .allowed = {{301, 311}}},
      {.group = 400, .refused = {{401, 415}}, .disabled = {{401, 415}}, .allowed = {{401, 415}}},
      {.group = 440, .refused = {{441, 442}}, .disabled = {{441, 442}}, .allowed = {{441, 442}}},
      {.group = 470, .refused = {{471, 475}}, .disabled = {{471, 475}}, .allowed = {{471, 475}}},
      {.group = 900,
       .refused = {{901, 912}},
       .disabled = {{901, 912}},
       .allowed = {{901, 912}},
       .allowed_refused = {903},
       .administrations = true},
  };
  return rules;
}

const std::vector<DependencyRule>& dependency_rules() {
  // A rule acts in one direction where a list is empty. Ticking 403 grants 414 and locks its box,
  // but unticking it leaves 414 at that level and only makes its box usable again. The rule of 43
  // must stay before those of 60, 62 and 64, because it changes their levels.
  static const std::vector<DependencyRule> rules = {
      {.box = 203, .unticked_refused = {213}, .unticked_disabled = {213}},
      {.box = 403, .ticked_allowed = {414}, .ticked_disabled = {414}, .unticked_refused = {406}, .unticked_disabled = {406}},
      {.box = 404, .unticked_refused = {405}, .unticked_disabled = {405}},
      {.box = 43,
       .ticked_allowed = {44},
       .ticked_disabled = {44},
       .unticked_refused = {60, 62, 64},
       .unticked_disabled = {60, 62, 64}},
      {.box = 45, .ticked_allowed = {46}, .ticked_disabled = {46}},
      {.box = 47, .ticked_allowed = {48}, .ticked_disabled = {48}},
      {.box = 49, .ticked_allowed = {50}, .ticked_disabled = {50}},
      {.box = 60, .ticked_allowed = {61}, .ticked_disabled = {61}},
      {.box = 62, .ticked_allowed = {63}, .ticked_disabled = {63}},
      {.box = 64, .ticked_allowed = {65}, .ticked_disabled = {65}},
  };
  return rules;
}

namespace {

// The array is indexed without a bounds check, so the ranges in the rules must stay within 0 to
// highest_right.
void set_ranges(RightLevels& levels, const std::vector<RightRange>& ranges, std::uint8_t level) {
  for (const RightRange& r : ranges)
    for (int n = r.first; n <= r.last; ++n) levels[n] = level;
}

bool in_ranges(const std::vector<RightRange>& ranges, int number) {
  return std::any_of(ranges.begin(), ranges.end(), [number](const RightRange& r) { return r.contains(number); });
}

bool among(const std::vector<std::int16_t>& numbers, int number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The dependency rules in their order: a box the first one changes is read by a later one.
void apply_dependencies(RightLevels& levels) {
  for (const DependencyRule& d : dependency_rules()) {
    // Reads the level as the earlier rules left it. With 43 refused, 60 has become 1 by the time
    // its own rule runs, so 61 keeps its level; were the rule of 60 to run first with 60 still at
    // 0, it would set 61 to 0.
    if (levels[d.box] == 0) {
      for (std::int16_t n : d.ticked_allowed) levels[n] = 0;
    } else {
      for (std::int16_t n : d.unticked_refused) levels[n] = 1;
    }
  }
}

}  // namespace

std::uint8_t level_without_row(int number) {
  // Each number listed here needs an entry in right_boxes, since the pointer from find_right is
  // used below without a test for null.
  constexpr int restrictions[] = {216, 222, 257};
  if (std::find(std::begin(restrictions), std::end(restrictions), number) == std::end(restrictions)) return 0;
  // The level of an unticked box depends on its kind: 0 for the inverted 216, 1 for 222 and 257. A
  // plain 0 for all three would tick the last two and so restrict the user.
  return right_level(*find_right(number), false);
}

RightLevels initial_levels(bool new_user) {
  RightLevels levels{};
  // Fills every number, stored or not, so that the rules can read any level. For a new user the 1
  // also reaches 216, whose inverted box therefore starts ticked.
  for (int n = 1; n <= highest_right; ++n) levels[n] = new_user ? 1 : level_without_row(n);
  levels[0] = 0;
  return levels;
}

void apply_rules_at_open(RightLevels& levels) {
  // Only refusals are carried through. The members of an allowed group keep the levels that were
  // read, because applying `allowed` here would wipe out the individual refusals of a stored user.
  for (const GroupRule& g : group_rules())
    if (levels[g.group] != 0) set_ranges(levels, g.refused, 1);
  apply_dependencies(levels);
}

void change_right(RightLevels& levels, int number, std::uint8_t level) {
  // Keeps the index inside the array and leaves the unused entry 0 alone; a number outside 1 to
  // 999 changes nothing, not even through the dependencies.
  if (number < 1 || number > highest_right) return;
  // Taken before the new level is written, since the group rules act on a change only. Setting an
  // allowed group to 0 again would otherwise grant members that had been refused one by one.
  const std::uint8_t before = levels[number];
  levels[number] = level;
  for (const GroupRule& g : group_rules()) {
    // Only the rule of the changed group itself runs. Groups nested in it need no turn of their
    // own, because its ranges already cover their members: those of 100 include 150 to 156, which
    // belong to 101.
    if (g.group != number || before == level) continue;
    if (level != 0) {
      set_ranges(levels, g.refused, 1);
    } else {
      // Refusing and allowing again does not bring back earlier choices. With 402 at 1 and the
      // rest of the group at 0, setting 400 to 1 and then to 0 leaves 401 to 415 all at 0.
      set_ranges(levels, g.allowed, 0);
      // Must follow the grant, because these numbers can lie inside `allowed`: 903 is first set to
      // 0 with 901 to 912 and then back to 1.
      for (std::int16_t n : g.allowed_refused) levels[n] = 1;
    }
  }
  // Runs for any change, also when no group was involved, and after the groups so that it works on
  // the levels they left.
  apply_dependencies(levels);
}

bool right_box_enabled(const RightLevels& levels, int number) {
  // One objection from any rule is enough. With 1 allowed and 43 ticked, 44 is disabled because 43
  // already grants it; with 43 unticked, 44 can be used and 60, 62 and 64 cannot.
  for (const GroupRule& g : group_rules())
    if (levels[g.group] != 0 && in_ranges(g.disabled, number)) return false;
  for (const DependencyRule& d : dependency_rules()) {
    const bool ticked = levels[d.box] == 0;
    if (among(ticked ? d.ticked_disabled : d.unticked_disabled, number)) return false;
  }
  return true;
}

bool administrations_enabled(const RightLevels& levels) {
  // The flag is set on the rule of 900 alone, so the list follows that right.
  for (const GroupRule& g : group_rules())
    if (g.administrations && levels[g.group] != 0) return false;
  return true;
}

bool right_ticked(const RightBox& right, std::uint8_t level) { return right.inverted ? level != 0 : level == 0; }

// The inverse of right_ticked: a ticked 216 stores 1 and a ticked 100 stores 0, and right_ticked
// turns both back into ticked. A change to one function needs the same change in the other.
std::uint8_t right_level(const RightBox& right, bool ticked) {
  return static_cast<std::uint8_t>(right.inverted ? (ticked ? 1 : 0) : (ticked ? 0 : 1));
}

}  // namespace ovlogic
