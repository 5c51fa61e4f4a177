#pragma once
// The sales order form's tests: a customer with a sales payment condition and a shipping method
// with costs by hand, another condition that is no sales condition, orders stored as the list
// leaves them, and the form opened as the order list opens it, over the trade library's test
// world (Base: TradeTest, or the same with the Qt front end for screenshots).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {

struct StoredOrder {
  std::int32_t number = 0;
  std::uint8_t status = 0;
  std::uint8_t blocked = 0;
  std::uint8_t production = 0;
  std::int32_t online = 0;
  const char* reference = "";
};

inline constexpr std::int32_t klant = 100;

template <class Base>
class OrderWorld : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
    // Right 257 allowed means held to one's own orders: this user is not.
    refuse(257);
    insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.NAAM = "Euro";
      VAL.KOERS = dec("1");
    });
    for (const auto& [code, verkoop] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 0}})
      insert(Access::BETALINGSCONDITIE, [&] {
        BTC.CODE = code;
        BTC.OMSCHRIJVING = "Conditie " + std::to_string(code);
        BTC.VERKOOP = verkoop;
      });
    for (const auto& [nummer, handmatig] : {std::pair{1, 0}, std::pair{2, 1}})
      insert(Access::VERZENDWIJZE, [&] {
        VZW.NUMMER = nummer;
        VZW.OMSCHRIJVING = "Wijze " + std::to_string(nummer);
        VZW.VERZENDKOSTENHANDMATIG = handmatig;
      });
    insert(Access::RELATIE, [] {
      REL.NUMMER = klant;
      REL.SOORT = "D";
      REL.NAAM = "Boer Jansen";
      REL.VALUTA = "EUR";
      REL.BETALINGSCONDITIE = 2;
      REL.VERZENDWIJZE = 2;
      REL.KORTINGORDERFACTUUR = 3;
    });
  }
  void TearDown() override {
    for (int right : refused_) GLO::USERBEVOEGDHEID[right] = 0;
    GLO::ADMINVALUTA = "";
    Base::TearDown();
  }

  // Stores one row past the table's rules, which ask for more than these tests need.
  template <class Fill>
  static void insert(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok) << file->label();
    file->close();
  }

  void refuse(int right) {
    GLO::USERBEVOEGDHEID[right] = 1;
    refused_.push_back(right);
  }

  static void store_order(const StoredOrder& o) {
    insert(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = o.number;
      VKO.RELATIE = klant;
      VKO.VALUTA = "EUR";
      VKO.BETALINGSCONDITIE = 1;
      VKO.VERZENDWIJZE = 1;
      VKO.STATUS = o.status;
      VKO.BLOKKADE = o.blocked;
      VKO.PRODUCTIEORDER = o.production;
      VKO.ONLINE = o.online;
      VKO.DATUM = rt::make_date(2026, 3, 9);
      VKO.LEVERDATUM = rt::make_date(2026, 3, 12);
      VKO.REFERENTIE = o.reference;
    });
  }

  // A line of an order: number, article, description, ordered, back order, price.
  static void store_line(std::int32_t order, const char* number, const char* article, const char* text,
                         const char* ordered, const char* back_order, const char* price) {
    insert(Access::REGEL, [&] {
      REG.VERKOOPORDER = order;
      REG.VERKOOPORDERREGEL = dec(number);
      REG.ARTIKEL = article;
      REG.OMSCHRIJVING = text;
      REG.MAGAZIJN = 1;
      REG.BESTELD = dec(ordered);
      REG.BACKORDER = dec(back_order);
      REG.GELEVERD = dec(ordered) - dec(back_order);
      REG.PRIJS = dec(price);
      REG.BEDRAG = dec(price) * dec(ordered);
    });
  }

  // The form as the order list opens it: the order `number` read (0: a new one, primed with
  // `relatie` and `status`), `request` in GLOBALREQUEST, mode 0.
  rt::ui::testing::Run<int> form(int request, std::int32_t number, std::int32_t relatie = 0, std::uint8_t status = 0) {
    return this->driver_->start("UpdateVerkoopOrder", [request, number, relatie, status] {
      Relate::VERKOOPORDER->open();
      VKO.clear();
      if (number != 0) {
        VKO.NUMMER = number;
        Access::VERKOOPORDER->fetch(VKO.NummerKey);
      } else {
        VKO.RELATIE = relatie;
        VKO.STATUS = status;
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopOrder(0);
      Relate::VERKOOPORDER->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // "Annuleren", changes given up when asked: the form's answer.
  static int cancel(rt::ui::testing::Run<int>& run) {
    run.screen().press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message)
      run.screen().answer(rt::MessageAnswer::Yes);
    return run.result();
  }

  // The stored orders as "number|status|relation|payment|shipping|discount".
  std::vector<std::string> orders() {
    return this->driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  rt::FileManager& file = *Access::VERKOOPORDER;
                  if (file.open() != rt::Severity::Benign) return out;
                  file.set(&VKO.NummerKey);
                  while (file.try_next() == rt::data::Status::Ok)
                    out.push_back(std::to_string(VKO.NUMMER.value()) + "|" + std::to_string(VKO.STATUS.value()) +
                                  "|" + std::to_string(VKO.RELATIE.value()) + "|" +
                                  std::to_string(VKO.BETALINGSCONDITIE.value()) + "|" +
                                  std::to_string(VKO.VERZENDWIJZE.value()) + "|" +
                                  std::to_string(VKO.KORTING.value()));
                  file.close();
                  return out;
                })
        .result();
  }

  // The stored order's delivery address and contact person.
  std::int64_t stored_address(std::int32_t number) { return stored_field(number, [] { return VKO.AFLEVERADRES.value(); }); }
  std::int64_t stored_contact(std::int32_t number) { return stored_field(number, [] { return VKO.PERSOON.value(); }); }
  std::int64_t stored_field(std::int32_t number, std::int64_t (*value)()) {
    return this->driver_
        ->start("Lezen",
                [number, value] {
                  rt::FileManager& file = *Access::VERKOOPORDER;
                  if (file.open() != rt::Severity::Benign) return std::int64_t{-1};
                  VKO.NUMMER = number;
                  const std::int64_t out = file.try_fetch(VKO.NummerKey) == rt::data::Status::Ok ? value() : -1;
                  file.close();
                  return out;
                })
        .result();
  }

  std::vector<int> refused_;
};

}  // namespace ovtrade::testing
