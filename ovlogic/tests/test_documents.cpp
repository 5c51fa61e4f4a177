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

TEST(Documents, ANumberAsAShortTextKeepsOnlyTheDecimalsItNeeds) {
  const struct {
    double value;
    const char* suffix;
    const char* text;
  } cases[] = {
      {7.5, "%", "7,5%"}, {21, "%", "21%"}, {0, "%", ""}, {-2.25, "", "-2,25"}, {1.23456, "", "1,2346"}, {0.00001, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Ovlogic::DECIMAALNAARSTRING(c.value, c.suffix), c.text) << c.value;
}

}  // namespace
