#include "ovcodes/tests/trade_stock_fixture.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"

namespace ovcodes::testing {

namespace {

// Straight into the store: the documents' other links (relations, articles) are no concern of
// these tests. `through_manager`: stored as a user stores it instead, by the table's manager.
template <class Fill>
void store(rt::FileManager* file, Fill fill, bool through_manager = false) {
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->buffer().clear();
  fill();
  if (through_manager) {
    EXPECT_EQ(file->insert(), rt::Severity::Benign);
  } else {
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
  }
  file->close();
}

}  // namespace

void store_vat(int code, const char* kind, const char* name) {
  store(
      Access::BTWCODE,
      [&] {
        BTW.CODE = code;
        BTW.SOORT = kind;
        BTW.OMSCHRIJVING = name;
      },
      true);
}

void store_account(int number, const char* kind, const char* name) {
  store(
      Access::SCHEMA,
      [&] {
        SCH.NUMMER = number;
        SCH.SOORT = kind;
        SCH.NAAM = name;
      },
      true);
}

void store_warehouse(int number, const char* name, int online) {
  store(Access::MAGAZIJN, [&] {
    MAG.NUMMER = number;
    MAG.NAAM = name;
    MAG.REGULIER = 1;
    MAG.ONLINE = online;
    MAG.ONLINEVORIG = online;
  });
}

void store_line(const Line& l) {
  store(Access::REGEL, [&] {
    REG.MAGAZIJN = l.warehouse;
    REG.ARTIKEL = l.article;
    REG.GELEVERD = l.delivered;
    if (l.booked) REG.MAGAZIJNDATUM = 46000;
    REG.VERKOOPORDER = l.order;
    REG.REPARATIE = l.repair;
    REG.INKOOPID = l.purchase;
  });
}

void store_order(int number, int status, int method) {
  store(Access::VERKOOPORDER, [&] {
    VKO.NUMMER = number;
    VKO.STATUS = status;
    VKO.VERZENDWIJZE = method;
  });
}

void store_invoice(int id, int status, int method, const char* reference) {
  store(Access::VERKOOPFACTUUR, [&] {
    VKF.ID = id;
    VKF.NUMMER = id;
    VKF.STATUS = status;
    VKF.VERZENDWIJZE = method;
    VKF.REFERENTIE = reference;
  });
}

void store_method(int number, const char* description, int carrier) {
  store(Access::VERZENDWIJZE, [&] {
    VZW.NUMMER = number;
    VZW.OMSCHRIJVING = description;
    VZW.VERVOERDER = carrier;
  });
}

void store_stock_row(const char* article, int warehouse) {
  store(Access::VOORRAAD, [&] {
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
  });
}

std::vector<int> warehouses() {
  std::vector<int> out;
  rt::FileManager& m = *Access::MAGAZIJN;
  if (m.open() != rt::Severity::Benign) return out;
  m.set(&MAG.NummerKey);
  while (m.try_next() == rt::data::Status::Ok) out.push_back(static_cast<int>(MAG.NUMMER.value()));
  m.close();
  return out;
}

std::vector<int> line_warehouses() {
  std::vector<int> out;
  rt::FileManager& m = *Access::REGEL;
  if (m.open() != rt::Severity::Benign) return out;
  m.set();
  while (m.try_next() == rt::data::Status::Ok) out.push_back(static_cast<int>(REG.MAGAZIJN.value()));
  m.close();
  return out;
}

int stock_rows(int warehouse) {
  int n = 0;
  rt::FileManager& m = *Access::VOORRAAD;
  if (m.open() != rt::Severity::Benign) return n;
  m.set();
  while (m.try_next() == rt::data::Status::Ok) n += VRD.MAGAZIJN == warehouse ? 1 : 0;
  m.close();
  return n;
}

}  // namespace ovcodes::testing
