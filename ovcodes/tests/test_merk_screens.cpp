// The forms of the group price agreement, the brands and the dangerous-goods codes as the Qt
// front end draws them, on Qt's offscreen platform. The screenshots are kept beside the test
// program, for a person to look at.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <memory>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovcodes/trade/adrcode.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovcodes/trade/merk.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

// Draws three edit forms from rows stored beforehand and takes a screenshot of each. For each form
// a row is inserted, the update procedure is started through the driver with that row fetched into
// its buffer, the caption is checked, the picture is taken and the form is cancelled. The
// procedures talk through globals: the key fields and GLOBALREQUEST go in, GLOBALRESPONSE comes
// out.
class MerkScreens : public ScreensOn<CodeTableTest> {};

TEST_F(MerkScreens, TheAgreementTheBrandAndTheAdrForms) {
  // A group with a customer's discount with breaks.
  rt::data::RowId id = 0;
  ASSERT_EQ(Access::GROEP->open(), rt::Severity::Benign);
  GRP.clear();
  GRP.NUMMER = 5;
  GRP.NAAM = "Kunstmest";
  GRP.SOORT = "A";
  ASSERT_EQ(Access::GROEP->table_store()->insert(GRP, id), rt::data::Status::Ok);
  Access::GROEP->close();
  ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
  REL.clear();
  REL.NUMMER = 1040;
  REL.SOORT = "D";
  REL.NAAM = "Loonbedrijf De Vries";
  ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
  Access::RELATIE->close();
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 1040;
    PRA.GROEP = 5;
    PRA.KORTING = 5;
    PRA.STAFFELS = "K";
    PRA.STAFFEL2 = 10;
    PRA.KORTING2 = 7;
    PRA.STAFFEL3 = 50;
    PRA.KORTING3 = 9;
  });
  // The key fields are filled before the fetch, because the fetch finds the row by what the buffer
  // holds for that key. Request 2 opens the form for changing, as the caption below confirms.
  auto agreement = driver_->start("UpdateGroepPrijsAfspraak", [] {
    Relate::PRIJSAFSPRAAK->open();
    PRA.RELATIE = 1040;
    PRA.GROEP = 5;
    Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey);
    GLOBALREQUEST = 2;
    UpdateGroepPrijsAfspraak();
    Relate::PRIJSAFSPRAAK->close();
    return int{GLOBALRESPONSE};
  });
  Screen a = agreement.screen();
  EXPECT_EQ(a.caption(), "Korting- of staffelafspraak wijzigen");
  settle();
  shot(a, "groep_prijsafspraak_form");
  a.press("?Annuleren");
  agreement.result();

  // A brand with its picture in the image folder.
  const std::filesystem::path images = folder_ / "Afbeeldingen";
  // The folder has to exist before the picture is saved, since QImage::save creates no
  // directories.
  std::filesystem::create_directories(images);
  QImage logo(120, 104, QImage::Format_RGB32);
  logo.fill(QColor(30, 90, 160));
  // Paints a bar of 80 by 44 pixels, x 20 to 99 and y 30 to 73, inside the 120 by 104 picture, so
  // the screenshot shows whether the picture is drawn whole.
  for (int y = 30; y < 74; ++y)
    for (int x = 20; x < 100; ++x) logo.setPixelColor(x, y, QColor(250, 200, 40));
  ASSERT_TRUE(logo.save(QString::fromStdString((images / "acme.png").string())));
  // The brand row below holds just the file name, so this global must point at the folder before
  // the form opens.
  GLO::MAPAFBEELDING = images.string();
  insert(Access::MERK, [] {
    MRK.NUMMER = 12;
    MRK.NAAM = "Acme Agri";
    MRK.AFBEELDING = "acme.png";
  });
  auto brand = driver_->start("UpdateMerk", [] {
    Relate::MERK->open();
    MRK.NUMMER = 12;
    Access::MERK->fetch(MRK.NummerKey);
    GLOBALREQUEST = 2;
    UpdateMerk();
    Relate::MERK->close();
    return int{GLOBALRESPONSE};
  });
  Screen b = brand.screen();
  EXPECT_EQ(b.caption(), "Merk wijzigen");
  settle();
  shot(b, "merk_form");
  b.press("?Annuleren");
  brand.result();
  // The image folder is a global that outlives the form, so it is emptied once the brand form has
  // ended.
  GLO::MAPAFBEELDING = "";

  insert(Access::ADRCODE, [] {
    ADR.CODE = 1202;
    ADR.OMSCHRIJVING = "Dieselolie";
    ADR.INFO.set_text("UN 1202 DIESELOLIE, 3, III, (D/E)\nMilieugevaarlijk");
    ADR.CATEGORIE = 3;
    ADR.KLASSE = 3;
    ADR.MAXIMUM = 1000;
  });
  // The same path as for the agreement and the brand: fetch code 1202, ask for a change, and hand
  // back the response after the relation is closed.
  auto adr = driver_->start("UpdateAdrCode", [] {
    Relate::ADRCODE->open();
    ADR.CODE = 1202;
    Access::ADRCODE->fetch(ADR.CodeKey);
    GLOBALREQUEST = 2;
    UpdateAdrCode();
    Relate::ADRCODE->close();
    return int{GLOBALRESPONSE};
  });
  Screen c = adr.screen();
  EXPECT_EQ(c.caption(), "ADR-Code wijzigen");
  settle();
  shot(c, "adrcode_form");
  c.press("?Annuleren");
  adr.result();
}

}  // namespace
}  // namespace ovcodes::testing
