#pragma once
// The groups' tests: a small chart of accounts, VAT codes, groups, articles and categories,
// the group procedures started with a request, and a producer that records what reaches the
// shop connectors.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/tests/ovcodes_fixture.h"

namespace ovcodes::testing {

// "WEB ART 2 A1": channel, table, action and the article code in the writing thread's buffer.
class ShopRecorder final : public ovbase::SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override { note("WEB", table, action); }
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    note("B2B", table, action);
  }
  void WCUPDATETABEL(std::string_view table, std::uint8_t action) override { note("WC", table, action); }
  // "WEB ARTIKEL A1 1": the full article message.
  void WEBUPDATEARTIKEL(std::string_view article, std::string_view action) override;
  // "B2B ARTIKEL 1 A1": the portal's article message.
  void B2BUPDATEARTIKEL(std::uint8_t action) override { note("B2B", "ARTIKEL", action); }
  std::vector<std::string> calls() const;
  // Only the calls of one channel and table.
  std::vector<std::string> calls(std::string_view channel, std::string_view table) const;

private:
  void note(std::string_view channel, std::string_view table, std::uint8_t action);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class GroepTest : public CodeTableTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Accounts 1000 "Kas" (B), 8000 "Omzet" (W), 4000 "Inkoop" (V); VAT codes 1 "Hoog" (V, 21)
  // and 2 "Inkoop hoog" (I, 21).
  void seed_ledger();
  void seed_group(int number, const char* name, const char* kind, int discount = 0, int level = 0);
  // An article of `group`: web and online flags, composed product, successor, first picture,
  // datasheet.
  struct Article {
    const char* code;
    int web = 0, online = 0, composed = 0;
    const char* successor = "";
    const char* picture = "";
    const char* datasheet = "";
  };
  void seed_articles(int group, std::initializer_list<Article> articles);
  void seed_category(int number, int link, int level, const char* text, int order);
  void link(const char* article, int category);

  // "code|web|online" for every article, in code order; "article:category" for every link.
  std::vector<std::string> articles();
  std::vector<std::string> links();
  // "nr|name|kind|account|vat|discount|level|picture" for every group.
  std::vector<std::string> groups();

  // Starts procedure(kind) with `request`, on the group `number` where not 0; the result is
  // GLOBALRESPONSE.
  rt::ui::testing::Run<int> start_group(void (*procedure)(std::string_view), std::string kind, int request,
                                        int number = 0);

  // The web-shop run over three small groups (test_groep_runs.cpp), on the store the test chose.
  void web_shop_cases();

  std::shared_ptr<ShopRecorder> recorder_;
  std::shared_ptr<ovbase::SyncProducers> previous_;
};

}  // namespace ovcodes::testing
