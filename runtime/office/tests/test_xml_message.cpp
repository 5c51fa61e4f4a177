// Envelopes written into memory and replies read back by their elements' local names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/office/xml_message.h"
#include "runtime/office/xml_writer.h"

namespace rt::office {
namespace xml_message_test {

// Builds a small SOAP message in memory, or gives nothing as soon as one step fails, since &&
// stops there. Envelope, Body and urn:Bericht are left open: finish() has to close them.
std::optional<std::string> envelope(const char* encoding, std::string_view name) {
  XmlWriter x;
  if (!x.create_in_memory({.encoding = encoding})) return std::nullopt;
  if (!(x.start("soapenv:Envelope") && x.attribute("xmlns:soapenv", "http://schemas.xmlsoap.org/soap/envelope/") &&
        x.start("soapenv:Body") && x.start("urn:Bericht") && x.element("Naam", name) && x.element("Leeg", "")))
    return std::nullopt;
  return x.finish();
}

TEST(XmlWriterInMemory, WritesLatin1WithReferencesForWhatItLacksOrUtf8) {
  // "Café Łódź & <zn>": é and ó are Latin-1, Ł and ź are not.
  const std::string name = "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA & <zn>";
  const struct {
    const char* encoding;
    const char* declared;
    // The bytes expected between the Naam tags. Ł is U+0141, decimal 321, and ź is U+017A, decimal
    // 378, so Latin-1 needs references for them, while é fits in the one byte E9. The literals are
    // split before the d because it is a hex digit and would be taken into the escape.
    std::string written;
  } cases[] = {
      {"ISO-8859-1", "ISO-8859-1", "Caf\xE9 &#321;\xF3" "d&#378; &amp; &lt;zn&gt;"},
      {"UTF-8", "UTF-8", "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA &amp; &lt;zn&gt;"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> text = envelope(c.encoding, name);
    ASSERT_TRUE(text) << c.encoding;
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(text->rfind(std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>", 0), 0u) << *text;
    EXPECT_NE(text->find("<Naam>" + c.written + "</Naam>"), std::string::npos) << *text;
    // Every element closed by finish().
    EXPECT_NE(text->find("</soapenv:Envelope>"), std::string::npos) << *text;
    // Read back, the same text in UTF-8 whichever the encoding.
    const auto read = XmlMessage::parse(*text);
    ASSERT_TRUE(read) << XmlMessage::last_error();
    EXPECT_EQ(read->first("naam").text(), name) << c.encoding;
    // Being there and being empty are checked apart: an element without text must still be found.
    EXPECT_TRUE(read->first("Leeg")) << c.encoding;
    EXPECT_EQ(read->first("Leeg").text(), "") << c.encoding;
  }
}

TEST(XmlWriterInMemory, AFileWriterHasNothingToFinishAndAMemoryOneNothingToCommit) {
  XmlWriter x;
  // Nothing has been created yet, so there is no text to hand over.
  EXPECT_FALSE(x.finish());
  ASSERT_TRUE(x.create_in_memory({}));
  ASSERT_TRUE(x.start("a"));
  // The refused commit must leave the document intact, for finish() still returns it whole on the
  // next line, closing the open element as <a/>.
  EXPECT_FALSE(x.commit());
  EXPECT_EQ(x.finish(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n");
  EXPECT_FALSE(x.is_open());
  EXPECT_FALSE(x.finish());  // handed over once
}

TEST(XmlMessage, FindsElementsByLocalNameWhateverPrefixOrCapitals) {
  // The declaration says Latin-1 and the text holds the raw byte E9 twice. The table below expects
  // C3 A9 for each, so parsing has to follow the declared encoding and answer in UTF-8.
  const auto m = XmlMessage::parse(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:x\">"
      "<SOAP-ENV:Body><ns1:Antwoord><Resultaat>OK</Resultaat><ns1:Tekst>Gelukt \xE9\xE9n</ns1:Tekst>"
      "<Fout><Code>3</Code></Fout><Code>9</Code><Data><![CDATA[<ruw>]]></Data></ns1:Antwoord></SOAP-ENV:Body>"
      "</SOAP-ENV:Envelope>");
  ASSERT_TRUE(m) << XmlMessage::last_error();
  // Each row gives the name asked for, the full name with its prefix as written, and the text.
  // Envelope, Body and Antwoord expect "" although elements inside them hold text: text() does not
  // gather what lies deeper.
  const struct {
    const char* local;
    const char* name;
    const char* text;
  } cases[] = {
      {"Envelope", "SOAP-ENV:Envelope", ""},
      {"body", "SOAP-ENV:Body", ""},
      {"ANTWOORD", "ns1:Antwoord", ""},
      {"resultaat", "Resultaat", "OK"},
      {"tekst", "ns1:Tekst", "Gelukt \xC3\xA9\xC3\xA9n"},
      {"Code", "Code", "3"},  // depth first: the one inside Fout comes first
      {"data", "Data", "<ruw>"},
  };
  for (const auto& c : cases) {
    const XmlElement n = m->first(c.local);
    ASSERT_TRUE(n) << c.local;
    EXPECT_EQ(n.name(), c.name) << c.local;
    EXPECT_EQ(n.text(), c.text) << c.local;
  }
  EXPECT_FALSE(m->first("Ontbreekt"));
  EXPECT_FALSE(m->first("Ontbreekt").child("x"));  // an empty node answers empty
  const XmlElement answer = m->first("antwoord");
  // first("Code") above gave 3, from inside Fout. Asked of Antwoord itself, the direct child
  // answers, which is 9.
  EXPECT_EQ(answer.child("code").text(), "9");  // a child, not a grandchild
  std::vector<std::string> names;
  // Direct children only, in document order and without prefixes: the Code within Fout is not
  // listed.
  for (const XmlElement& c : answer.children()) names.push_back(c.local_name());
  EXPECT_EQ(names, (std::vector<std::string>{"Resultaat", "Tekst", "Fout", "Code", "Data"}));
}

// The inputs are nothing at all, plain text, a closing tag that does not match, a declaration
// without a root element, and an attribute without quotes. A failed parse gives no message object
// to ask, so the reason comes from the class.
TEST(XmlMessage, WhatIsNoXmlSaysSo) {
  for (const char* text : {"", "geen xml", "<a><b></a>", "<?xml version=\"1.0\"?>", "<a b=1/>"}) {
    EXPECT_FALSE(XmlMessage::parse(text)) << text;
    EXPECT_EQ(XmlMessage::last_error().rfind("Het antwoord", 0), 0u) << text;
  }
}

}  // namespace xml_message_test
}  // namespace rt::office
