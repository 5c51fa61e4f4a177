#pragma once
// Which store serves each kind of table. The program configures this once when it knows where
// its data lives (the working folder, the data server of the chosen administration); the file
// managers look their store up when a table is opened.

#include <memory>

#include "runtime/data/driver.h"

namespace rt::data {

// Replaces the store for one kind of table; null removes it. Tables already open keep the
// store they were opened on until they are closed.
void set_store(Storage kind, std::shared_ptr<Store> store);
// Null when none is configured.
std::shared_ptr<Store> store(Storage kind);

}  // namespace rt::data
