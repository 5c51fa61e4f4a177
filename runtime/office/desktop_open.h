#pragma once
// Opening a finished file with the program that the user's desktop associates with its type
// (the spreadsheet program for an .xlsx, the PDF viewer for a .pdf). The one place where the
// program hands a file to the operating system; tests put an opener of their own in its place
// so that nothing is launched.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::office {

// A mail handed to the desktop's mail program for the user to read over and send.
struct MailDraft {
  std::string recipient;
  std::string subject;
  std::string text;
  std::vector<std::filesystem::path> attachments;  // full paths
};

class DocumentOpener {
public:
  virtual ~DocumentOpener();
  // Starts the desktop's program for `file` and returns without waiting for it; false when it
  // could not be started.
  virtual bool open(const std::filesystem::path& file) = 0;
  // Opens a new mail in the desktop's mail program, without waiting: xdg-email on Linux and
  // other Unix desktops, with the files attached; elsewhere a "mailto:" address, which carries
  // no files. False when it could not be started.
  virtual bool compose(const MailDraft& draft);
};

// The desktop's own opener: xdg-open on Linux and other Unix desktops, "open" on macOS, the
// shell's open action on Windows. The file is passed as one argument, never through a shell.
std::shared_ptr<DocumentOpener> desktop_opener();

// Installs the process-wide opener (null puts the desktop's own back) and returns the one that
// was installed before, so that a test can put it back.
std::shared_ptr<DocumentOpener> set_document_opener(std::shared_ptr<DocumentOpener> opener);

// Opens `file` with the installed opener; false when the file does not exist or the program
// could not be started.
bool open_document(const std::filesystem::path& file);

// The link in `target` that may go to the desktop: "http://...", "https://..." or "mailto:..."
// as it stands, a host name such as "www.example.nl" (or with a path) with "http://" before
// it; trimmed and cut at 255 characters. Empty for anything else: a path, a file, another
// scheme ("file:", "javascript:"), a scheme alone, nothing: what a field may hold, typed or
// imported, would otherwise start whatever program the desktop has for it.
std::string link_target(std::string_view target);

// The file that `target` names (trimmed, cut at 255 characters) when it is a file inside
// `folder` or a folder beneath it, by its full path with every link followed; in both a "\"
// is read as a separator. Empty when it is not: a path that climbs out with "..", a link that
// leads out, no such file, a folder, an empty target or `folder`. What a field holds opens only
// where the program put its files.
std::filesystem::path file_within(std::string_view target, std::string_view folder);

// Opens a web or mail address ("https://...", "mailto:...") with the installed opener, without
// waiting; which addresses may be opened is the caller's to decide. False when it is empty,
// starts with '-' (it would pass for an option of the opener) or could not be started.
bool open_address(std::string_view address);

// Hands `draft` to the installed opener; false when its recipient is empty or starts with '-'
// (it would pass for an option), an attachment does not exist, or no mail program started.
bool compose_mail(const MailDraft& draft);

// Starts the desktop's calculator without waiting for it; false when none could be started.
bool start_calculator();

}  // namespace rt::office
