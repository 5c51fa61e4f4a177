/*
 * Turns the signed-on user's refused rights into enabled and disabled menus and toolbar buttons,
 * driven by two constant tables. One walker asks the context about each block, then either
 * disables the block's own controls or sets every item's controls to match that item's right. The
 * parcel rule sits between the two tables because it reads buttons the first one has just set.
 * Where a control is named more than once in a run, the last setting wins, so the order of blocks
 * and tables is part of the result. The list of rights comes from the same tables, so a new row
 * reaches both.
 */
#include "ovrim/rights.h"

#include <vector>

namespace ovrim {

// The class's other virtuals are pure, so on common ABIs this out-of-line definition gives its
// vtable a single home in this translation unit.
FrameControls::~FrameControls() = default;

namespace {

using Names = std::vector<std::string_view>;

// A right and the controls it governs: the first, and those that follow its state.
struct Item {
  int right;
  // Views, not copies: the names must outlive the tables, which string literals do. A name built
  // at run time would dangle here.
  Names controls;
  bool crm_start_rule = false;  // the CRM start rule runs right after these are set
};

// A group of items behind a block right. When every block right is refused the block's
// controls are disabled and its items are not looked at; a block without rights always looks
// at its items.
struct Block {
  std::vector<int> rights;
  // Only what is named here is switched off on refusal. With right 440 refused, "?WERKPLAATS" and
  // its button go off, while "?STAMREPARATIESTATUS", named only under item 442, keeps the state it
  // had.
  Names when_denied;
  std::vector<Item> items;
};

const std::vector<Block>& blocks_before_parcel_rule() {
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid. Each row reads rights, controls to disable on refusal, items.
  static const std::vector<Block> blocks = {
      {{900},
       {"?BESTANDADMINISTRATIE", "?BESTANDADMINISTRATIEWIZARD", "?BEHEER"},
       {{901, {"?BESTANDADMINISTRATIEWIZARD"}},
        {902, {"?BEHEERADMINISTRATIE"}},
        {904, {"?BEHEERGEBRUIKERS"}},
        {905, {"?BEHEERLAYOUTS"}},
        {906, {"?BEHEERVOORKEUREN"}},
        {907, {"?BEHEERBESTANDSINFORMATIE"}},
        {909, {"?BEHEERLOGBOEKEMAILBERICHTEN"}}}},
      {{910, 110},
       {"?BESTANDIMPORTERENEXPORTEREN"},
       {{110,
         {"?BESTANDEXPORTERENJOURNAALPOSTEN", "?BESTANDIMPORTERENJOURNAALPOSTEN",
          "?BESTANDIMPORTERENBALANS"}},
        {910,
         {"?BESTANDIMPORTERENREKENINGSCHEMA", "?BESTANDIMPORTERENGROEPEN", "?BESTANDIMPORTERENDEBITEUREN",
          "?BESTANDIMPORTERENCREDITEUREN", "?BESTANDIMPORTERENPROSPECTS", "?BESTANDIMPORTERENARTIKELEN",
          "?BESTANDIMPORTERENPRIJSAFSPRAKEN", "?BESTANDIMPORTERENPRIJSLIJSTLEVERANCIER",
          "?BESTANDIMPORTVERKOOPPRIJZEN", "?BESTANDIMPORTINKOOPPRIJZEN",
          "?BESTANDIMPORTERENAFBEELDINGDATASHEET"}}}},
      {{100},
       {"?GROOTBOEK", "?BUTTON:JOURNAALPOSTEN"},
       {{101, {"?GROOTBOEKJOURNAALPOSTEN", "?BUTTON:JOURNAALPOSTEN"}},
        {112, {"?GROOTBOEKNOGTEBOEKEN"}},
        {102, {"?GROOTBOEKKAARTSCHERM", "?GROOTBOEKKAARTENAFDRUKKEN"}},
        {103, {"?GROOTBOEKKOSTENPLAATSENSCHERM", "?GROOTBOEKKOSTENPLAATSENAFDRUKKEN"}},
        {104, {"?GROOTBOEKBTWAANGIFTE", "?GROOTBOEKICV", "?GROOTBOEKICP"}},
        {105, {"?GROOTBOEKPERIODEOVERZICHT"}},
        {106, {"?GROOTBOEKRECAPITULATIE"}},
        {107, {"?GROOTBOEKKOLOMMENBALANS", "?GROOTBOEKBALANS", "?GROOTBOEKVERLIESWINSTREKENING"}},
        {108, {"?GROOTBOEKJAARREKENING"}},
        {109, {"?GROOTBOEKJAAROVERGANG"}},
        {111, {"?GROOTBOEKRECAPITULATIEAUDITFILE"}}}},
      {{160},
       {"?DEBITEUREN"},
       {{161, {"?DEBITEURENKAARTSCHERM", "?DEBITEURENKAARTENAFDRUKKEN"}},
        {162, {"?DEBITEURENOPENSTAANDEPOSTEN"}},
        {163, {"?DEBITEURENOUDERDOMSANALYSE", "?DEBITEURENBETALINGSGEDRAG"}},
        {164, {"?DEBITEURENSALDILIJST"}},
        {165, {"?DEBITEURENREKENINGOVERZICHT", "?DEBITEURENREKENINGOVERZICHTEN"}},
        {166, {"?DEBITEURENAANMANINGEN"}}}},
      {{180},
       {"?CREDITEUREN"},
       {{181, {"?CREDITEURENKAARTSCHERM", "?CREDITEURENKAARTENAFDRUKKEN"}},
        {182, {"?CREDITEURENOPENSTAANDEPOSTEN"}},
        {183, {"?CREDITEURENOUDERDOMSANALYSE", "?CREDITEURENBETALINGSGEDRAG"}},
        {184, {"?CREDITEURENSALDILIJST"}}}},
      {{200},
       {"?VERKOOP", "?BUTTON:VERKOOPFACTUREN", "?BUTTON:VERKOOPORDERS", "?BUTTON:ONLINEORDERS"},
       {{61, {"?VERKOOPPRIJSLIJST", "?BUTTON:PRIJSLIJST", "?VERKOOPCONDITIONELEPRIJSLIJST"}},
        {60, {"?VERKOOPPRIJSWIJZIGINGEN"}},
        {201, {"?VERKOOPFACTUREN", "?BUTTON:VERKOOPFACTUREN", "?VERKOOPPERIODIEKEFACTUREN"}},
        {204, {"?VERKOOPOVERZICHTENFACTURENBOEK", "?VERKOOPOVERZICHTENICP", "?VERKOOPOVERZICHTENICL"}},
        {205, {"?VERKOOPOVERZICHTENOMZETARTIKELEN", "?VERKOOPOVERZICHTENOMZETVERLOOPARTIKELEN"}},
        {206,
         {"?VERKOOPOVERZICHTENOMZETKLANTEN", "?VERKOOPOVERZICHTENOMZETVERLOOPKLANTEN",
          "?VERKOOPOVERZICHTENOMZETARTIKELKLANT"}},
        {212, {"?VERKOOPOVERZICHTENOMZETRAYON"}},
        {214, {"?VERKOOPOVERZICHTENGRAFIEKEN"}},
        {255, {"?VERKOOPOVERZICHTENTOEGEVOEGDEWAARDE"}},
        {215, {"?VERKOOPOVERZICHTENOMZETLANDEN"}},
        {250, {"?VERKOOPORDERS", "?VERKOOPOFFERTES", "?VERKOOPORDERSARTIKEL", "?BUTTON:VERKOOPORDERS"}},
        {254, {"?VERKOOPOVERZICHTENORDERINTAKE"}},
        {220, {"?VERKOOPOVERZICHTENDOELEN"}},
        {223, {"?VERKOOPOVERZICHTENDOELENKLANT", "?VERKOOPOVERZICHTENDOELENKLANTEN"}},
        {221, {"?VERKOOPOVERZICHTENDOELENRAYON"}},
        {224, {"?VERKOOPOVERZICHTENDOELENLAND"}},
        {229, {"?VERKOOPOVERZICHTENOMZETMULTI"}}}},
      {{300},
       {"?INKOOP", "?BUTTON:INKOOPORDERS"},
       {{301, {"?INKOOPORDERS", "?INKOOPORDERSARTIKEL", "?BUTTON:INKOOPORDERS"}},
        {309, {"?INKOOPBESTELADVIES"}},
        {310,
         {"?INKOOPOVERZICHTENINKOPENLEVERANCIER", "?INKOOPOVERZICHTENINKOPENVERLOOP",
          "?INKOOPOVERZICHTENINKOPENARTIKELEN"}},
        {311, {"?INKOOPOVERZICHTENTEONTVANGENFACTUREN"}}}},
      {{400},
       {"?VOORRAAD"},
       {{401, {"?VOORRAADTECHNISCH", "?VOORRAADECONOMISCH"}},
        {402,
         {"?VOORRAADOVERZICHTENACTUEEL", "?VOORRAADOVERZICHTENHISTORISCH", "?VOORRAADOVERZICHTENECONOMISCH"}},
        {405, {"?VOORRAADMUTERENMAGAZIJNPRIJZEN"}},
        {407, {"?VOORRAADOVERZICHTENINCOURANT"}},
        {408, {"?VOORRAADOVERZICHTENOMZETSNELHEID"}},
        {409, {"?VOORRAADOVERZICHTENTELLIJST"}},
        {410, {"?VOORRAADOVERZICHTENMINMAX"}},
        {411, {"?VOORRAADOVERZICHTENMATERIAALVERBRUIK"}},
        {412, {"?VOORRAADOVERZICHTENCONTROLEVVP"}},
        {413, {"?VOORRAADBESCHIKBAREVOORRAADTOEWIJZEN"}},
        {415, {"?VOORRAADOVERZICHTENARTIKELTOTAAL"}}}},
      {{440},
       {"?WERKPLAATS", "?BUTTON:WERKPLAATS"},
       {{441, {"?WERKPLAATSRMA"}},
        {442, {"?WERKPLAATSOPDRACHTEN", "?BUTTON:WERKPLAATS", "?STAMREPARATIESTATUS"}}}},
      {{470},
       {"?CRM", "?BUTTON:CRM"},
       {{471, {"?CRMBASIS", "?BUTTON:CRM"}, true},
        {472, {"?CRMMULTISELECTIE"}},
        {473, {"?CRMOVERZICHTACTIVITEITEN"}},
        {475, {"?CRMTRAJECTEN", "?CRMOVERZICHTTRAJECTEN"}}}},
      {{}, {}, {{500, {"?PROJECTENDOSSIER"}}}},
      {{}, {}, {{911, {"?BESTANDWEBCONNECTOR", "?BESTANDWOOCOMMERCE"}}}},
      {{}, {}, {{912, {"?BESTANDB2BCONNECTOR"}}}},
  };
  return blocks;
}

// Must run after the first table, since both set "?BUTTON:PRIJSLIJST". Right 61 sets it there and
// a refused right 1 switches it off here; with right 1 granted, no item here touches it and the
// answer of 61 stands.
const std::vector<Block>& blocks_after_parcel_rule() {
  static const std::vector<Block> blocks = {
      {{1},
       {"?STAM", "?DEBITEURENSTAMGEGEVENS", "?BUTTON:DEBITEUREN", "?CREDITEURENSTAMGEGEVENS",
        "?BUTTON:CREDITEUREN", "?BUTTON:PROSPECTS", "?BUTTON:CONTACTPERSONEN", "?BUTTON:ARTIKELEN",
        "?BUTTON:PRIJSLIJST"},
       {{40, {"?STAMGROEPENARTIKELEN"}},
        {41, {"?STAMGROEPENDEBITEUREN", "?STAMGROEPENPROSPECTS"}},
        {42, {"?STAMGROEPENCREDITEUREN"}},
        {44, {"?STAMARTIKELEN", "?BUTTON:ARTIKELEN"}},
        {46,
         {"?STAMDEBITEUREN", "?DEBITEURENSTAMGEGEVENS", "?BUTTON:DEBITEUREN", "?STAMPROSPECTS",
          "?BUTTON:PROSPECTS"}},
        {48, {"?STAMCREDITEUREN", "?CREDITEURENSTAMGEGEVENS", "?BUTTON:CREDITEUREN"}},
        {50, {"?STAMCONTACTPERSONEN", "?BUTTON:CONTACTPERSONEN"}},
        {3, {"?STAMRUBRIEKEN"}},
        {2, {"?STAMREKENINGSCHEMA"}},
        {4, {"?STAMDAGBOEKEN"}},
        {5, {"?STAMKOSTENPLAATSEN"}},
        {6, {"?STAMBTW"}},
        {7, {"?STAMVALUTA"}},
        {8, {"?STAMLANDEN"}},
        {9, {"?STAMTALEN"}},
        {10, {"?STAMRAYON"}},
        {11, {"?STAMBETALINGSCONDITIES"}},
        {12, {"?STAMVERZENDWIJZEN"}},
        {13, {"?STAMMAGAZIJNEN"}},
        {14, {"?STAMFUNCTIES"}},
        {15, {"?STAMACTIVITEITEN"}},
        {16, {"?STAMBRANCHES"}},
        {17, {"?STAMINTERESSES"}},
        {18, {"?STAMMERKEN"}},
        {19, {"?STAMADR"}}}},
      {{}, {}, {{999, {"?BUTTON:DASHBOARD"}}}},
  };
  return blocks;
}

// Needs a non-empty context.denied, since calling an empty std::function throws. A right may be
// asked about twice in one run, as block right and as item, so its answer should not change in
// between.
void run_blocks(const std::vector<Block>& blocks, FrameControls& controls, const RightsContext& context) {
  for (const Block& block : blocks) {
    // Starts false for a block without rights; otherwise the empty loop would leave it true and
    // rows such as the one for right 500 would be skipped.
    bool all_denied = !block.rights.empty();
    // One granted right opens the block. With 910 refused and 110 granted this ends false, so the
    // items run: the three controls of 110 are enabled and the eleven of 910 disabled.
    for (int right : block.rights) all_denied = all_denied && context.denied(right);
    if (all_denied) {
      for (std::string_view name : block.when_denied) controls.enable(name, false);
      // Skipping the items keeps the refusal in force. With 100 refused but 101 granted, looking
      // at the items would enable "?BUTTON:JOURNAALPOSTEN" again.
      continue;
    }
    for (const Item& item : block.items) {
      const bool allowed = !context.denied(item.right);
      // Sets both ways, so a granted item right also brings back a control that an earlier run
      // disabled. A granted block right enables nothing by itself.
      for (std::string_view name : item.controls) controls.enable(name, allowed);
      // Reads the button back from the controls instead of using the item's answer. The window
      // starts in the middle of the run: items 472 and later, the parcel rule and the second table
      // have not been applied yet. With 470 refused this is never reached. An empty start_crm is
      // skipped.
      if (item.crm_start_rule && controls.enabled("?BUTTON:CRM") && context.crm_autostart &&
          context.start_crm)
        context.start_crm();
    }
  }
}

}  // namespace

std::vector<int> frame_rights() {
  std::vector<int> out;
  // Same table order as when the rights are applied.
  for (const auto* blocks : {&blocks_before_parcel_rule(), &blocks_after_parcel_rule()}) {
    for (const Block& block : *blocks) {
      // Duplicates stay in: 910 and 110 are both block rights and items, so that block yields 910,
      // 110, 110, 910. Callers needing distinct numbers must filter them.
      out.insert(out.end(), block.rights.begin(), block.rights.end());
      for (const Item& item : block.items) out.push_back(item.right);
    }
  }
  return out;
}

void apply_frame_rights(FrameControls& controls, const RightsContext& context) {
  // Has to come first: items 250 and 442, or the refusal of their blocks, settle the two buttons
  // the parcel rule reads. Checked earlier, it would see the state left by the previous run.
  run_blocks(blocks_before_parcel_rule(), controls, context);
  // The parcel service serves both the sales orders and the workshop. Never disabled here.
  if (controls.enabled("?BUTTON:VERKOOPORDERS") || controls.enabled("?BUTTON:WERKPLAATS"))
    controls.enable("?BUTTON:LOGISTIEK", true);
  // Sets neither of the buttons the parcel rule reads, so that outcome stands.
  run_blocks(blocks_after_parcel_rule(), controls, context);
}

}  // namespace ovrim
