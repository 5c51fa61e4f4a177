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
  // Hands `target` to the desktop; the outcome is not reported.
  virtual void open(const std::string& target) = 0;
};

// The desktop's opener: on Windows the shell's default verb, elsewhere "xdg-open" (macOS
// "open"), started without a command shell so that no character of the target is read as
// part of a command.
std::shared_ptr<ShellOpener> desktop_opener();

// Installs the opener that shell_open uses (null: the desktop's again) and returns the one
// installed before.
std::shared_ptr<ShellOpener> set_shell_opener(std::shared_ptr<ShellOpener> opener);

// Opens the file or web address `target` (trailing blanks do not count; at most 255
// characters are passed on). An empty target opens nothing.
void shell_open(std::string_view target);

}  // namespace ovadmin
