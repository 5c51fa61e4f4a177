#pragma once
// The sales invoice form's tests: the order form's world (a customer with a sales payment
// condition, the euro, shipping methods) with invoices and their lines stored as the invoice
// list and order processing leave them, and the form opened as the invoice list opens it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/procedures.h"
#include "ovtrade/invoicing/invoice_form.h"
#include "ovtrade/invoicing/invoice_line_form.h"
#include "ovtrade/invoicing/invoice_nutrients.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {

struct StoredInvoice {
  std::int32_t id = 1;
  std::int32_t number = 0;
  std::uint8_t status = 0;
  std::int16_t discount = 0;
  const char* reference = "";
};

template <class Base>
class InvoiceWorld : public OrderWorld<Base> {
protected:
  using World = OrderWorld<Base>;

  void SetUp() override {
    World::SetUp();
    if (::testing::Test::IsSkipped()) return;
    // The invoice windows call each other by name, as the program's procedure table has them.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      const Ovtrade::Export* e = Ovtrade::find_export(name);
      if (e == nullptr) return {};
      return [e](const std::vector<std::string>& a) { return (*e)(std::span<const std::string>(a)); };
    });
    World::insert(Access::BTWCODE, [] {
      BTW.CODE = 2;
      BTW.SOORT = "V";
      BTW.OMSCHRIJVING = "Hoog";
      BTW.PERCENTAGE = dec("21");
    });
    World::insert(Access::SCHEMA, [] {
      SCH.NUMMER = 8000;
      SCH.NAAM = "Omzet handel";
      SCH.SOORT = "W";
    });
  }

  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    World::TearDown();
  }

  static void store_invoice(const StoredInvoice& i) {
    World::insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = i.id;
      VKF.NUMMER = i.number;
      VKF.RELATIE = klant;
      VKF.VALUTA = "EUR";
      VKF.BETALINGSCONDITIE = 1;
      VKF.STATUS = i.status;
      VKF.KORTING = i.discount;
      VKF.REFERENTIE = i.reference;
      if (i.number != 0) {
        VKF.DATUM = rt::make_date(2026, 3, 10);
        VKF.SUBTOTAAL = dec("100.00");
        VKF.TOTAALEXCLUSIEF = dec("100.00");
        VKF.TOTAALINCLUSIEF = dec("121.00");
      }
    });
  }

  // A line: packing slip, number, article, text, quantity, price.
  static void store_invoice_line(std::int32_t id, std::int32_t slip, const char* number, const char* article,
                                 const char* text, const char* quantity, const char* price) {
    World::insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = id;
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = dec(number);
      REG.ARTIKEL = article;
      REG.OMSCHRIJVING = text;
      REG.EENHEIDPRIJS = dec("1");
      REG.GELEVERD = dec(quantity);
      REG.PRIJS = dec(price);
      REG.BEDRAG = dec(price) * dec(quantity);
      REG.BTWCODE = 2;
      REG.REKENING = 8000;
      if (slip != 0) {
        REG.VERKOOPORDER = slip;
        REG.VERKOOPORDERREGEL = dec(number);
      }
    });
  }

  // The form as the invoice list opens it: invoice `id` read (0: a new one of `status` for the
  // customer), `request` in GLOBALREQUEST.
  rt::ui::testing::Run<int> invoice_form(int request, std::int32_t id, std::uint8_t status = 0) {
    return this->driver_->start("UpdateVerkoopFactuur", [request, id, status] {
      Relate::VERKOOPFACTUUR->open();
      VKF.clear();
      if (id != 0) {
        VKF.ID = id;
        Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
      } else {
        VKF.RELATIE = klant;
        VKF.VALUTA = "EUR";
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopFactuur(status);
      Relate::VERKOOPFACTUUR->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The line form as the invoice form opens it, on line (`slip`, `number`) of invoice `id`.
  rt::ui::testing::Run<int> line_form(int request, std::int32_t id, std::int32_t slip, const char* number) {
    return this->driver_->start("UpdateVerkoopFactuurRegel", [request, id, slip, number] {
      Relate::VERKOOPFACTUUR->open();
      Relate::REGEL->open();
      VKF.clear();
      VKF.ID = id;
      Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
      REG.clear();
      REG.VERKOOPFACTUUR = id;
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = dec(number);
      Access::REGEL->fetch(REG.FactuurKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopFactuurRegel();
      Relate::REGEL->close();
      Relate::VERKOOPFACTUUR->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The nutrient form on line `number` of invoice `id`, its customer in the scheme or not.
  rt::ui::testing::Run<int> nutrient_form(int request, std::int32_t id, const char* number, bool scheme) {
    return this->driver_->start("UpdateVerkoopFactuurRegelOvmineral", [request, id, number, scheme] {
      Relate::VERKOOPFACTUUR->open();
      Relate::REGEL->open();
      Relate::RELATIE->open();
      VKF.clear();
      VKF.ID = id;
      Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
      REL.clear();
      REL.NUMMER = VKF.RELATIE.value();
      Access::RELATIE->fetch(REL.NummerKey);
      REL.KRINGLOOPWIJZER = scheme ? 1 : 0;
      REG.clear();
      REG.VERKOOPFACTUUR = id;
      REG.VERKOOPPAKBONREGEL = dec(number);
      Access::REGEL->fetch(REG.FactuurKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopFactuurRegelOvmineral();
      Relate::RELATIE->close();
      Relate::REGEL->close();
      Relate::VERKOOPFACTUUR->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The delivery messages stored, by status.
  std::vector<int> delivery_messages() {
    return this->driver_
        ->start("Lezen",
                [] {
                  std::vector<int> out;
                  rt::FileManager& file = *Access::KRINGLOOPWIJZERLEVERINGSBERICHT;
                  if (file.open() != rt::Severity::Benign) return out;
                  file.set(&KLB.IDkey);
                  while (file.try_next() == rt::data::Status::Ok) out.push_back(static_cast<int>(KLB.STATUS.value()));
                  file.close();
                  return out;
                })
        .result();
  }

  // The invoices stored, as "id|number|lines".
  std::vector<std::string> invoices() {
    return this->driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  rt::FileManager& file = *Access::VERKOOPFACTUUR;
                  if (file.open() != rt::Severity::Benign || Access::REGEL->open() != rt::Severity::Benign) return out;
                  file.set(&VKF.IDkey);
                  while (file.try_next() == rt::data::Status::Ok)
                    out.push_back(std::to_string(VKF.ID.value()) + "|" + std::to_string(VKF.NUMMER.value()) + "|" +
                                  std::to_string(ovtrade::invoicing::invoice_line_count(VKF.ID.value())));
                  Access::REGEL->close();
                  file.close();
                  return out;
                })
        .result();
  }
};

}  // namespace ovtrade::testing
