// Stored names of pictures and documents, and numbers as short texts.
#include <gtest/gtest.h>

#include "ovlogic/documents.h"

namespace {

TEST(Documents, AStoredNameIsUnderTheFolderUnlessItIsAFullPath) {
  const struct {
    const char* folder;
    const char* file;
    const char* path;
  } cases[] = {
      {"/data/Afbeeldingen", "Fruit\\appel.jpg", "/data/Afbeeldingen/Fruit/appel.jpg"},
      {"/data/Afbeeldingen  ", "peer.png  ", "/data/Afbeeldingen/peer.png"},
      {"/data/Afbeeldingen", "/elders/peer.png", "/elders/peer.png"},
      {"/data/Afbeeldingen", "C:\\Foto\\peer.png", "C:/Foto/peer.png"},
      {"", "peer.png", "peer.png"},
      {"/data/Afbeeldingen", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Ovlogic::document_path(c.folder, c.file).generic_string(), c.path) << c.file;
}

// Exact at any size: a quantity or discount never passes through a binary fraction on its way
// to the text, so digits beyond a double's fifteen and the halves of the fourth decimal come out
// as written.
TEST(Documents, ANumberAsAShortTextKeepsOnlyTheDecimalsItNeeds) {
  const struct {
    const char* value;
    const char* suffix;
    const char* text;
  } cases[] = {
      {"7.5", "%", "7,5%"},
      {"21.00", "%", "21%"},
      {"0", "%", ""},
      {"-2.25", "", "-2,25"},
      {"1.23456", "", "1,2346"},
      {"0.00001", "", ""},
      {"-0.00004", "", ""},
      {"1.00005", "", "1,0001"},
      {"-1.00005", "", "-1,0001"},
      {"2.00015", "", "2,0002"},
      {"12345678901234.5678", "", "12345678901234,5678"},
      {"-9999999999999999.99995", "", "-10000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ovlogic::DECIMAALNAARSTRING(*rt::Decimal::parse(c.value), c.suffix), c.text) << c.value;
}

}  // namespace
