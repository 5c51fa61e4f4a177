#pragma once
// Opening a file or a web address with the desktop's default program for it, as a user would
// by double-clicking it. Behind a small interface so that tests record what would be opened
// instead of launching anything.

#include <memory>
#include <string>
#include <string_view>

namespace ovadmin {

class ShellOpener {
public:
  virtual ~ShellOpener();
  // Hands `target` to the desktop; false when that could not be done (no program to hand it
  // to). What the desktop's program makes of it is not known here.
  virtual bool open(const std::string& target) = 0;
};

// The desktop's opener: on Windows the shell's default verb, elsewhere "xdg-open" (macOS
// "open"), started without a command shell so that no character of the target is read as
// part of a command.
std::shared_ptr<ShellOpener> desktop_opener();

// Installs the opener that shell_open uses (null: the desktop's again) and returns the one
// installed before.
std::shared_ptr<ShellOpener> set_shell_opener(std::shared_ptr<ShellOpener> opener);

// Opens what ovlogic::shell_target allows of `target`, the rule of every library's opener: http,
// https and mailto links and host names, trimmed, at most 255 characters, and files in the
// carrier label folder. Another file or path, or another scheme, opens nothing. False when
// nothing was opened.
bool shell_open(std::string_view target);

// Whether a web address only stands for one: its host is one of the names kept for examples
// (example.com, example.org, example.net, and the domains .example, .invalid, .test).
bool example_address(std::string_view address);

// Opens the web address `address` for the user, who is told in a message why, when it only
// stands for an address or the desktop has nothing to open it with. False then.
bool open_website(std::string_view address);

}  // namespace ovadmin
