// The party of a document header: what a relation brings to a sales or purchase document, which
// relation fits, and the payment condition's check as the forms and the posting meet it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/party.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

using Side = TradeSide;

// Checks the rules that fill a document header from a relation, first on plain values and then on
// stored rows. The PartyDefaults and PaymentCondition tests pass PartyRow, PartyFallbacks and
// ConditionRow values straight to the rule functions, so they need no store. PartyOnTheStore seeds
// conditions and a relation, sets the globals, and checks that party_row, party_fallbacks,
// check_payment_condition and due_date arrive at the same kind of answers from there. The last two
// must also leave the caller's record buffers as they were. The two constants here are the base
// from which the table of defaults is varied.
const PartyRow jansen{.number = 100, .kind = "D", .region = "NO", .condition = 3, .shipping = 2, .currency = "USD",
                      .delivery_address = 7, .contact = 11, .buying_contact = 12, .discount = 5, .collective = 2};
// Condition, shipping and currency all differ from the relation's above, so each expected value
// shows which of the two it came from.
const PartyFallbacks house{.condition = 1, .shipping = 4, .currency = "EUR"};

TEST(PartyDefaults, ARelationBringsItsOwnValuesAndTheAdministrationFillsWhatItLeavesOpen) {
  // Only the fields cleared here are open. The general contact 11, discount 5 and collective value
  // 2 remain, so a case can show when they are used and when not.
  PartyRow bare = jansen;
  bare.condition = 0;
  bare.shipping = 0;
  bare.currency.clear();
  bare.buying_contact = 0;
  PartyFallbacks presets = house;
  presets.preset_contact = true;
  presets.preset_collective = true;
  PartyFallbacks surcharge = house;
  surcharge.surcharge = 3;
  struct Case {
    const char* name;
    PartyRow relation;
    PartyFallbacks fallbacks;
    Side side;
    RelationDefaults expected;
  };
  // For sales the buying contact 12 goes first; the general contact 11 is used only when it is
  // missing and preset_contact is on, and otherwise the contact is 0. A surcharge of 3 replaces
  // the discount of 5 and becomes -3, with no netting of the two. Purchase documents ignore the
  // presets, surcharge and discount. Fields left out of an expected value keep their default.
  const Case cases[] = {
      {"a customer's own values", jansen, house, Side::Sales,
       {.condition = 3, .shipping = 2, .currency = "USD", .delivery_address = 7, .contact = 12, .discount = 5}},
      {"a customer without them: the administration's", bare, house, Side::Sales,
       {.condition = 1, .shipping = 4, .currency = "EUR", .delivery_address = 7, .contact = 0, .discount = 5}},
      {"the general contact after the buyer, and the collective invoice, where the settings say so", bare, presets,
       Side::Sales,
       {.condition = 1, .shipping = 4, .currency = "EUR", .delivery_address = 7, .contact = 11, .discount = 5,
        .collective = 2}},
      {"the buyer before the general contact", jansen, presets, Side::Sales,
       {.condition = 3, .shipping = 2, .currency = "USD", .delivery_address = 7, .contact = 12, .discount = 5,
        .collective = 2}},
      {"an order surcharge in place of the discount", jansen, surcharge, Side::Sales,
       {.condition = 3, .shipping = 2, .currency = "USD", .delivery_address = 7, .contact = 12, .discount = -3}},
      {"a supplier: no discount, collective invoice or general contact", bare, presets, Side::Purchase,
       {.condition = 1, .shipping = 4, .currency = "EUR", .delivery_address = 7, .contact = 0}},
      {"a supplier's seller to us", jansen, surcharge, Side::Purchase,
       {.condition = 3, .shipping = 2, .currency = "USD", .delivery_address = 7, .contact = 12}},
  };
  for (const Case& c : cases) {
    const RelationDefaults d = relation_defaults(c.relation, c.fallbacks, c.side);
    EXPECT_EQ(d.condition, c.expected.condition) << c.name;
    EXPECT_EQ(d.shipping, c.expected.shipping) << c.name;
    EXPECT_EQ(d.currency, c.expected.currency) << c.name;
    EXPECT_EQ(d.delivery_address, c.expected.delivery_address) << c.name;
    EXPECT_EQ(d.contact, c.expected.contact) << c.name;
    EXPECT_EQ(d.discount, c.expected.discount) << c.name;
    EXPECT_EQ(d.collective, c.expected.collective) << c.name;
  }
}

TEST(PartyDefaults, ARelationFitsByItsKindAndTheUsersOwnRegion) {
  // The number defaults to one that exists, so only the last case, with 0, stands for a relation
  // that was not found.
  const auto with = [](const char* kind, const char* region, std::int64_t number = 100) {
    PartyRow r;
    r.number = number;
    r.kind = kind;
    r.region = region;
    return r;
  };
  struct Case {
    PartyRow relation;
    Side side;
    bool prospect;
    const char* own_region;
    bool fits;
  };
  // Kind is compared without regard to case. Asking for a prospect swaps the accepted kind instead
  // of widening it: "P" then fits and "D" no longer does. The region counts only when the user has
  // one: with "NO" set, a relation in "ZU" is refused, and with an empty own region it is not
  // looked at.
  const Case cases[] = {
      {with("D", "NO"), Side::Sales, false, "", true},
      {with("d", "NO"), Side::Sales, false, "", true},
      {with("C", "NO"), Side::Sales, false, "", false},
      {with("P", "NO"), Side::Sales, false, "", false},
      {with("P", "NO"), Side::Sales, true, "", true},
      {with("D", "NO"), Side::Sales, true, "", false},
      {with("D", "NO"), Side::Sales, false, "NO", true},
      {with("D", "ZU"), Side::Sales, false, "NO", false},
      {with("C", "ZU"), Side::Purchase, false, "", true},
      {with("c", ""), Side::Purchase, false, "", true},
      {with("D", ""), Side::Purchase, false, "", false},
      // A relation that was not found reads as number 0.
      {with("D", "NO", 0), Side::Sales, false, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relation_fits(c.relation, c.side, c.prospect, c.own_region), c.fits)
        << c.relation.kind << " " << c.relation.region << " " << c.relation.number << " prospect " << c.prospect
        << " own " << c.own_region;
}

TEST(PaymentCondition, AConditionForTheOtherSideIsRefusedAndAMissingOneOnlyWhereItIsRequired) {
  const ConditionRow sales{.sales = true}, purchase{.purchase = true}, both{true, true}, neither{};
  // An empty row means that the code was not found in the table; an empty side means that the
  // caller does not ask which side the condition is for.
  struct Case {
    const char* name;
    std::int64_t code;
    std::optional<ConditionRow> row;
    std::optional<Side> side;
    bool required;
    bool passes;
  };
  // Without a row, only required decides: code 9 passes when it is false and fails when it is
  // true, just like code 0. With a row, the side decides, and without a side even a condition for
  // neither passes.
  const Case cases[] = {
      {"none", 0, std::nullopt, Side::Sales, false, true},
      {"none, where one is required", 0, std::nullopt, std::nullopt, true, false},
      {"not in the table: the lookup answers for it", 9, std::nullopt, Side::Sales, false, true},
      {"not in the table, where one is required", 9, std::nullopt, std::nullopt, true, false},
      {"a sales condition on a sales document", 2, sales, Side::Sales, false, true},
      {"a purchase condition on a sales document", 3, purchase, Side::Sales, false, false},
      {"a sales condition on a purchase document", 2, sales, Side::Purchase, false, false},
      {"a purchase condition on a purchase document", 3, purchase, Side::Purchase, false, true},
      {"a condition for both sides", 4, both, Side::Purchase, false, true},
      {"a condition for neither side", 5, neither, Side::Sales, false, false},
      {"any row where the side is not asked", 5, neither, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    // The outcome converts to true when the check passes, and the message must be empty exactly
    // then. Refusals for a missing condition and for the wrong side share one text.
    const Outcome<bool> o = payment_condition_check(c.code, c.row, c.side, c.required);
    EXPECT_EQ(static_cast<bool>(o), c.passes) << c.name;
    EXPECT_EQ(o.message, c.passes ? "" : "U heeft een ongeldige betalingsconditie opgegeven.") << c.name;
  }
}

// The rules as they read the store: a relation's row and the administration's settings, and
// the condition's row, on both stores.
class PartyOnTheStore : public TradeTest {};

TEST_P(PartyOnTheStore, TheRelationsRowTheSettingsAndTheConditionsRowAreRead) {
  // Condition 2 is for sales only and 3 for purchase only, so each can be accepted on one side and
  // refused on the other below.
  for (const auto& [code, sales, purchase] : {std::tuple{2, 1, 0}, std::tuple{3, 0, 1}}) {
    BTC.clear();
    BTC.CODE = code;
    BTC.VERKOOP = sales;
    BTC.INKOOP = purchase;
    seed(*Access::BETALINGSCONDITIE);
  }
  REL.clear();
  REL.NUMMER = 500;
  REL.SOORT = "D";
  REL.RAYON = "NO";
  REL.BETALINGSCONDITIE = 2;
  REL.VALUTA = "USD";
  REL.AFLEVERADRES = 4;
  REL.CONTACTINKOOP = 8;
  REL.KORTINGORDERFACTUUR = 6;
  // The relation is only put in the buffer and not seeded: party_row takes its values from the
  // record it is given.
  const PartyRow row = party_row(REL);
  EXPECT_EQ(row.number, 500);
  EXPECT_EQ(row.kind, "D");
  EXPECT_EQ(row.region, "NO");
  EXPECT_EQ(row.condition, 2);
  EXPECT_EQ(row.currency, "USD");
  EXPECT_EQ(row.delivery_address, 4);
  EXPECT_EQ(row.buying_contact, 8);
  EXPECT_EQ(row.discount, 6);

  GLO::BETALINGSCONDITIE = 3;
  GLO::VERZENDWIJZE = 5;
  GLO::ORDERTOESLAG = 4;
  GLO::ADMINVALUTA = "EUR";
  // The setting is stored as "0", yet preset_contact is expected to be true for sales, so this 0
  // must not be read as off. PUTBASISVAR returns 0 on success; anything else ends the test here.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PresetContactPersoonOfferte", "0"), 0);
  const PartyFallbacks f = party_fallbacks(Side::Sales);
  EXPECT_EQ(f.condition, 3);
  EXPECT_EQ(f.shipping, 5);
  EXPECT_EQ(f.currency, "EUR");
  EXPECT_EQ(f.surcharge, 4);
  EXPECT_TRUE(f.preset_contact);
  // The sales presets are no purchase document's.
  const PartyFallbacks p = party_fallbacks(Side::Purchase);
  EXPECT_EQ(p.condition, 3);
  EXPECT_EQ(p.surcharge, 0);
  EXPECT_FALSE(p.preset_contact);
  // The surcharge is a global, so it is set back to 0 and does not carry over to later tests.
  GLO::ORDERTOESLAG = 0;

  // The buffer of the conditions is the caller's after the check.
  BTC.clear();
  // 77 is not a seeded code. The checks below look up other conditions through the same table, so
  // finding 77 afterwards shows that they put the buffer back.
  BTC.CODE = 77;
  EXPECT_TRUE(check_payment_condition(2, Side::Sales));
  EXPECT_FALSE(check_payment_condition(3, Side::Sales));
  EXPECT_TRUE(check_payment_condition(3, Side::Purchase));
  EXPECT_TRUE(check_payment_condition(9, Side::Sales));
  EXPECT_FALSE(check_payment_condition(9, std::nullopt, true));
  EXPECT_TRUE(check_payment_condition(0, Side::Purchase));
  EXPECT_EQ(BTC.CODE.value(), 77);
}

// The due date follows the document's condition, else its relation's; an unknown one leaves it.
TEST_P(PartyOnTheStore, TheDueDateFollowsTheDocumentsConditionElseTheRelations) {
  // The two terms differ, so the resulting date tells which condition was used.
  for (const auto& [code, term] : {std::pair{2, 30}, std::pair{3, 14}}) {
    BTC.clear();
    BTC.CODE = code;
    BTC.TERMIJN = term;
    seed(*Access::BETALINGSCONDITIE);
  }
  REL.clear();
  REL.NUMMER = 700;
  REL.NAAM = "Termijn";
  REL.ZOEKNAAM = "TERMIJN";
  REL.BETALINGSCONDITIE = 2;
  seed(*Access::RELATIE);
  const std::int32_t date = rt::make_date(2026, 3, 10);
  // From 10 March, condition 3 gives 24 March and the relation's condition 2 gives 9 April. The
  // relation is consulted only when the document's code is 0: an unknown code 9 does not fall back
  // to it and gives no date. Nor does relation 701, which does not exist.
  const struct {
    std::int64_t condition;
    std::int32_t relation;
    std::optional<std::int32_t> due;
  } cases[] = {{3, 700, date + 14}, {0, 700, date + 30}, {3, 0, date + 14},
               {0, 0, std::nullopt}, {9, 700, std::nullopt}, {0, 701, std::nullopt}};
  for (const auto& c : cases) {
    // 42 marks the buffer as the caller's before every case, including those where due_date has to
    // look up relation 700 or 701.
    REL.clear();
    REL.NUMMER = 42;
    EXPECT_EQ(due_date(date, c.condition, c.relation), c.due) << c.condition << " " << c.relation;
    EXPECT_EQ(REL.NUMMER.value(), 42) << "the relation's buffer is the caller's";
  }
}

// Only the tests that use the store run twice, on sqlite for false and postgres for true; the
// plain value tests above run once.
INSTANTIATE_TEST_SUITE_P(Drivers, PartyOnTheStore, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
