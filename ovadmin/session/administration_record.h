#pragma once
// What a new administration's record starts with and what its folder must be, the same in the
// new-administration wizard and in the administration form: the lowest free number, the euro,
// and a folder named after the number that follows it while the number changes; before the
// record is stored the folder must be usable.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ui/kit/wizard.h"

namespace ovadmin {

// The euro sign as the record keeps it (code 128 of the code page).
inline constexpr std::string_view euro_sign = "€";

// The folder of administration `number`: the working folder and the number in three digits.
// Where the working folder's name leaves less than `room` characters for it, the folder is
// named relative to the working folder, which is the program's current folder: a cut name
// would point somewhere else. Empty for a number outside 1 to 999.
std::string administration_folder_of(std::int64_t number, int room);

// Clears the thread's administration record and primes it: the lowest number from 1 upward
// that no administration has, "EUR" with the euro sign, the number's folder. The thread's
// BASIS table is open.
void prime_administration();

// Keeps the record's folder following its number: a number that changed replaces the folder,
// one that did not leaves a typed folder alone.
class FolderFollowsNumber {
public:
  // The number the record holds now is where it starts.
  void start();
  // The number was accepted; the folder follows when it changed.
  void number_accepted();

private:
  std::int64_t last_ = 0;
};

// The record's folder must be usable; one that is not there yet is made. A refusal names the
// folder field ("?BAS:MAP") with the message to tell.
rt::ui::Verdict check_administration_folder();

}  // namespace ovadmin
