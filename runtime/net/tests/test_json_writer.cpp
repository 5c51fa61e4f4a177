// The ordered JSON writer: members in the order written, a repeated name kept, nesting,
// escapes of quotes, backslashes and control characters, UTF-8 passed through, and numbers
// that are no JSON numbers written as 0.
#include <gtest/gtest.h>

#include "runtime/net/json_writer.h"

namespace rt::net {
namespace json_writer_tests {

TEST(JsonWriter, KeepsOrderRepeatsNamesAndNests) {
  JsonWriter w;
  w.open_object()
      .text("reference", "A")
      .open_object("Addresses")
      .open_object("DeliveryAddress")
      .text("Name1", "Jansen")
      .close()
      .close()
      .boolean("sendLabelsByEmail", false)
      .text("reference", "A long")
      .open_array("Units")
      .open_object()
      .text("unitId", "500-3")
      .number("weight", "12")
      .close()
      .close()
      .close();
  EXPECT_EQ(w.str(),
            R"({"reference":"A","Addresses":{"DeliveryAddress":{"Name1":"Jansen"}},"sendLabelsByEmail":false,)"
            R"("reference":"A long","Units":[{"unitId":"500-3","weight":12}]})");
}

TEST(JsonWriter, EscapesTextsAndChecksNumbers) {
  struct Case {
    const char* value;
    const char* written;
  };
  for (const Case& c : {Case{"Café \"De Kroon\"", R"("Café \"De Kroon\"")"}, Case{"a\\b", R"("a\\b")"},
                        Case{"r1\nr2\t", R"("r1\nr2\t")"}, Case{"\x01", R"("\u0001")"}, Case{"", R"("")"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(JsonWriter::quoted(c.value), c.written);
  }
  for (const auto& [value, written] : std::vector<std::pair<const char*, const char*>>{
           {"12", "12"}, {"-0.5", "-0.5"}, {"2.73", "2.73"}, {"1e3", "1e3"}, {"", "0"}, {"12 kg", "0"}, {"01", "0"},
           {"1,5", "0"}}) {
    SCOPED_TRACE(value);
    JsonWriter w;
    w.open_array().number("", value).close();
    EXPECT_EQ(w.str(), std::string("[") + written + "]");
  }
}

}  // namespace json_writer_tests
}  // namespace rt::net
