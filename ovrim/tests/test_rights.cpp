// The frame's rights routine, on a plain record of control states.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ovlogic/rights_table.h"
#include "ovrim/rights.h"

namespace ovrim {
namespace {

// Control states by name; a control the routine never set reads as `initial`.
class States final : public FrameControls {
public:
  explicit States(bool initial = true) : initial_(initial) {}
  void enable(std::string_view control, bool on) override { states_[std::string(control)] = on; }
  bool enabled(std::string_view control) const override {
    auto it = states_.find(std::string(control));
    return it == states_.end() ? initial_ : it->second;
  }
  bool was_set(std::string_view control) const { return states_.contains(std::string(control)); }

private:
  bool initial_;
  std::map<std::string, bool> states_;
};

struct Outcome {
  std::set<int> asked;
  int crm_starts = 0;
};

// Runs the routine with the given rights refused.
Outcome apply(States& states, const std::set<int>& refused, bool crm_autostart = false) {
  Outcome run;
  RightsContext context;
  context.denied = [&](int right) {
    run.asked.insert(right);
    return refused.contains(right);
  };
  context.crm_autostart = crm_autostart;
  context.start_crm = [&] { ++run.crm_starts; };
  apply_frame_rights(states, context);
  return run;
}

TEST(FrameRights, RefusedBlockDisablesItsControlsAndLeavesItsItemsAlone) {
  struct Case {
    int block;
    std::vector<std::string> disabled;
    std::string untouched;  // an item of the block, which keeps its earlier state
    int item_right;         // not even asked
  } cases[] = {
      {900, {"?BESTANDADMINISTRATIE", "?BESTANDADMINISTRATIEWIZARD", "?BEHEER"}, "?BEHEERGEBRUIKERS", 904},
      {100, {"?GROOTBOEK", "?BUTTON:JOURNAALPOSTEN"}, "?GROOTBOEKJOURNAALPOSTEN", 101},
      {160, {"?DEBITEUREN"}, "?DEBITEURENAANMANINGEN", 166},
      {180, {"?CREDITEUREN"}, "?CREDITEURENSALDILIJST", 184},
      {200,
       {"?VERKOOP", "?BUTTON:VERKOOPFACTUREN", "?BUTTON:VERKOOPORDERS", "?BUTTON:ONLINEORDERS"},
       "?VERKOOPFACTUREN",
       201},
      {300, {"?INKOOP", "?BUTTON:INKOOPORDERS"}, "?INKOOPORDERS", 301},
      {400, {"?VOORRAAD"}, "?VOORRAADTECHNISCH", 401},
      {440, {"?WERKPLAATS", "?BUTTON:WERKPLAATS"}, "?WERKPLAATSRMA", 441},
      {470, {"?CRM", "?BUTTON:CRM"}, "?CRMBASIS", 471},
      {1,
       {"?STAM", "?DEBITEURENSTAMGEGEVENS", "?BUTTON:DEBITEUREN", "?CREDITEURENSTAMGEGEVENS",
        "?BUTTON:CREDITEUREN", "?BUTTON:PROSPECTS", "?BUTTON:CONTACTPERSONEN", "?BUTTON:ARTIKELEN",
        "?BUTTON:PRIJSLIJST"},
       "?STAMLANDEN",
       8},
  };
  for (const Case& c : cases) {
    States states;
    const Outcome run = apply(states, {c.block});
    for (const std::string& name : c.disabled) EXPECT_FALSE(states.enabled(name)) << c.block << " " << name;
    EXPECT_FALSE(states.was_set(c.untouched)) << c.block;
    EXPECT_FALSE(run.asked.contains(c.item_right)) << c.block;
  }
}

// The journal button follows its block even where its own right is granted; the six relation,
// person, article and price-list buttons follow master data even with the price-list right.
TEST(FrameRights, BlockRightWinsOverTheItemRight) {
  States ledger;
  apply(ledger, {100});
  EXPECT_FALSE(ledger.enabled("?BUTTON:JOURNAALPOSTEN"));

  States master;
  apply(master, {1});
  for (const char* b : {"?BUTTON:DEBITEUREN", "?BUTTON:CREDITEUREN", "?BUTTON:PROSPECTS",
                        "?BUTTON:CONTACTPERSONEN", "?BUTTON:ARTIKELEN", "?BUTTON:PRIJSLIJST"})
    EXPECT_FALSE(master.enabled(b)) << b;
}

// Refusing sales leaves the price-list button as an earlier run left it.
TEST(FrameRights, PriceListButtonKeepsItsStateWhenSalesAreRefused) {
  for (bool earlier : {false, true}) {
    States states;
    states.enable("?BUTTON:PRIJSLIJST", earlier);
    apply(states, {200});
    EXPECT_EQ(states.enabled("?BUTTON:PRIJSLIJST"), earlier);
    EXPECT_FALSE(states.enabled("?VERKOOP"));
  }
}

TEST(FrameRights, ImportAndExportMenuNeedsBothRightsRefused) {
  struct Case {
    std::set<int> refused;
    bool menu, journal_export, chart_import, bank_numbers_set;
  } cases[] = {
      {{}, true, true, true, false},
      {{110}, true, false, true, false},
      {{910}, true, true, false, false},
      {{110, 910}, false, true, true, false},  // items untouched: they keep the design's state
  };
  for (const Case& c : cases) {
    States states;
    apply(states, c.refused);
    EXPECT_EQ(states.enabled("?BESTANDIMPORTERENEXPORTEREN"), c.menu);
    EXPECT_EQ(states.enabled("?BESTANDEXPORTERENJOURNAALPOSTEN"), c.journal_export);
    EXPECT_EQ(states.enabled("?BESTANDIMPORTERENREKENINGSCHEMA"), c.chart_import);
    EXPECT_EQ(states.enabled("?BESTANDIMPORTERENAFBEELDINGDATASHEET"), c.chart_import);
    EXPECT_EQ(states.was_set("?BESTANDEXPORTERENBANKNUMMERS"), c.bank_numbers_set) << "governed by no right";
  }
}

TEST(FrameRights, ItemRightsCarryTheControlsThatFollowThem) {
  States states;
  apply(states, {442, 46, 250, 911});
  for (const char* c : {"?WERKPLAATSOPDRACHTEN", "?BUTTON:WERKPLAATS", "?STAMREPARATIESTATUS",
                        "?STAMDEBITEUREN", "?DEBITEURENSTAMGEGEVENS", "?BUTTON:DEBITEUREN", "?STAMPROSPECTS",
                        "?BUTTON:PROSPECTS", "?VERKOOPORDERS", "?VERKOOPOFFERTES", "?VERKOOPORDERSARTIKEL",
                        "?BUTTON:VERKOOPORDERS", "?BESTANDWEBCONNECTOR", "?BESTANDWOOCOMMERCE"})
    EXPECT_FALSE(states.enabled(c)) << c;
  for (const char* c : {"?WERKPLAATSRMA", "?STAMCREDITEUREN", "?VERKOOPFACTUREN", "?BESTANDB2BCONNECTOR"})
    EXPECT_TRUE(states.enabled(c)) << c;
}

// The parcel button is usable once the sales orders or the workshop button is, and the routine
// never takes it back.
TEST(FrameRights, ParcelButtonFollowsOrdersOrWorkshopAndIsNeverDisabled) {
  struct Case {
    std::set<int> refused;
    bool earlier, expected;
  } cases[] = {
      {{}, false, true},          {{250}, false, true},  // the workshop button is enough
      {{442}, false, true},                              // the orders button is enough
      {{250, 442}, false, false},                        // neither: left as it was
      {{250, 442}, true, true},   {{200, 440}, true, true},
  };
  for (const Case& c : cases) {
    States states;
    states.enable("?BUTTON:LOGISTIEK", c.earlier);
    apply(states, c.refused);
    EXPECT_EQ(states.enabled("?BUTTON:LOGISTIEK"), c.expected);
  }
}

TEST(FrameRights, CrmWindowStartsWithTheAdministrationWhenAskedAndAllowed) {
  struct Case {
    std::set<int> refused;
    bool autostart;
    int starts;
  } cases[] = {
      {{}, true, 1},
      {{}, false, 0},
      {{471}, true, 0},
      {{470}, true, 0},
  };
  for (const Case& c : cases) {
    States states;
    EXPECT_EQ(apply(states, c.refused, c.autostart).crm_starts, c.starts);
  }
}

TEST(FrameRights, EveryRightGrantedEnablesEverything) {
  States states(false);
  apply(states, {});
  for (const char* c :
       {"?BEHEERLOGBOEKEMAILBERICHTEN", "?GROOTBOEKRECAPITULATIEAUDITFILE", "?DEBITEURENAANMANINGEN",
        "?CREDITEURENSALDILIJST", "?VERKOOPOVERZICHTENOMZETARTIKELEN",
        "?INKOOPOVERZICHTENTEONTVANGENFACTUREN", "?VOORRAADOVERZICHTENARTIKELTOTAAL", "?WERKPLAATSRMA",
        "?CRMOVERZICHTTRAJECTEN", "?PROJECTENDOSSIER", "?BESTANDB2BCONNECTOR", "?BUTTON:LOGISTIEK",
        "?STAMADR", "?BUTTON:DASHBOARD"})
    EXPECT_TRUE(states.enabled(c)) << c;
}

// Every right the frame reads is one the user form shows and stores.
TEST(FrameRights, EveryRightIsInTheUsersRightsTable) {
  const std::vector<int> rights = frame_rights();
  EXPECT_FALSE(rights.empty());
  for (int right : rights) {
    EXPECT_NE(ovlogic::find_right(right), nullptr) << right;
    EXPECT_TRUE(ovlogic::is_stored_right(right)) << right;
  }
}

}  // namespace
}  // namespace ovrim
