#pragma once
// How long a carrier request waits for a connection and for a silent server. Tests of a
// server that goes silent shorten it.

#include <chrono>

namespace ovtrade::calloff {

std::chrono::milliseconds request_wait();
void set_request_wait(std::chrono::milliseconds wait);

}  // namespace ovtrade::calloff
