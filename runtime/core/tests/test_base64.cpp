// Base64 as files, mails and web-service messages carry it: the one-line form, the MIME lines
// and reading it back, also from text that was broken into lines on the way.
#include "runtime/core/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rt {
namespace {

TEST(Base64, RoundTripsEveryLengthWithoutLineBreaks) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {std::string("\xff\xfe\0", 3), "//4A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64(c.in), c.out);
    EXPECT_EQ(from_base64(c.out), c.in) << c.out;
  }
  EXPECT_EQ(base64(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(Base64, PiecesOfThreeBytesMakeTheTextOfTheWhole) {
  std::string bytes(3 * 1000 + 2, '\0');
  std::mt19937 random(11);
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  std::string pieced;
  for (std::size_t at = 0; at < bytes.size(); at += 300) append_base64(pieced, std::string_view(bytes).substr(at, 300));
  EXPECT_EQ(pieced, base64(bytes));
  EXPECT_EQ(from_base64(pieced), bytes);
}

TEST(Base64, MimeLinesHold76CharactersEachEndingInCrLf) {
  const struct {
    std::size_t bytes;
    std::vector<std::size_t> lines;  // the characters of each line before its CR LF
  } cases[] = {
      {0, {}}, {1, {4}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}},
  };
  for (const auto& c : cases) {
    const std::string bytes(c.bytes, 'a');
    const std::string text = base64_lines(bytes);
    std::vector<std::size_t> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << c.bytes << ": the last line ends in CR LF too";
      lines.push_back(end - at);
      at = end + 2;
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(from_base64(text), bytes) << c.bytes;
  }
}

TEST(Base64, ReadingPassesOverLineBreaksAndRefusesWhatIsNoBase64) {
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"Zm9v\r\nYmFy", "foobar"},
      {" Zm9v YmE=\n", "fooba"},
      {"Zm\r\n9vYg==", "foob"},
      {"Zm9", std::nullopt},        // a group cut short
      {"Zm9vY", std::nullopt},
      {"Zg=", std::nullopt},        // padding cut short
      {"Z===", std::nullopt},       // three '=' in one group
      {"Zg==Zg==", std::nullopt},   // text after the padding
      {"Zm9v!", std::nullopt},      // no Base64 digit
      {"Zm-v", std::nullopt},       // the URL alphabet is another coding
      {"=Zg=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(from_base64(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace rt
