// A mail body file with picture references, as the mail window reads it (the first field: its
// text; the second: a text file rather than HTML when its first byte is odd). The pictures
// beside the file go with the mail by Content-ID, each once, and nothing from elsewhere does:
// not the file one folder up, whatever the references climb or spell; and the mail it makes
// still reads back part by part.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ovprint/mail_window.h"
#include "runtime/net/smtp.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folder: the body's folder with two pictures (one in a folder of its own, with a blank in
// its name), and a file beside that folder that no mail may carry.
struct World {
  ovfuzz::ScratchFolder root{ovtest::make_temp_folder("fuzz_mail_body")};
  fs::path body = root.path() / "brieven";
  std::vector<std::string> pictures{"PNG logo", "GIF foto"};
  std::string secret = "geheim, nooit in een mail";
  World() {
    put(body / "logo.png", pictures[0]);
    put(body / "map 2" / "foto.gif", pictures[1]);
    put(root.path() / "geheim.png", secret);
  }
};

const World& world() {
  static const World w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ovfuzz::Fields input(data, size);
  const World& w = world();
  const std::string body = input.text(0);
  const fs::path file = w.body / ((input.number(1) & 1u) != 0 ? "brief.txt" : "brief.htm");
  put(file, body);
  const ovprint::WindowMail mail = ovprint::window_mail("klant@example.nl", file, {});
  std::error_code ec;
  fs::remove(file, ec);

  OVFUZZ_CHECK(mail.refusal.empty(), mail.refusal);
  const rt::net::MailMessage& m = mail.message;
  if (file.extension() == ".txt") {
    OVFUZZ_CHECK(m.text == body && m.html.empty() && m.related.empty(), "the text file " + ovfuzz::shown(body));
  } else {
    OVFUZZ_CHECK(m.text.empty() && (m.html.empty() == body.empty()), "the HTML file " + ovfuzz::shown(body));
    std::set<std::string> ids;
    for (const auto& r : m.related) {
      OVFUZZ_CHECK(r.content != w.secret, "a file from outside the body's folder: " + ovfuzz::shown(body));
      OVFUZZ_CHECK(r.content == w.pictures[0] || r.content == w.pictures[1], "a picture that is none: " + r.name);
      OVFUZZ_CHECK(ids.insert(r.content_id).second, "the Content-ID " + r.content_id + " twice");
      OVFUZZ_CHECK(m.html.find("cid:" + r.content_id) != std::string::npos,
                   "the picture " + r.content_id + " that the HTML does not show: " + ovfuzz::shown(m.html));
    }
    OVFUZZ_CHECK(m.related.size() <= w.pictures.size(), "a picture twice: " + ovfuzz::shown(body));
  }

  rt::net::SmtpSettings settings{.server = "127.0.0.1", .sender_address = "ons@example.nl"};
  const std::string composed = rt::net::compose_mail(settings, m, "Thu, 17 Dec 2026 09:00:00 +0000");
  std::vector<ovfuzz::MimeLeaf> leaves;
  std::string why;
  OVFUZZ_CHECK(ovfuzz::read_mime(composed, leaves, why), why + "\n" + ovfuzz::shown(body));
  return 0;
}
