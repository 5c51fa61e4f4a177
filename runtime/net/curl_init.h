#pragma once
// libcurl's global set-up, once per process for every transfer of this folder: the library
// asks that it not run while another thread uses it, so every sender goes through here.

namespace rt::net::detail {

void curl_init_once();

}  // namespace rt::net::detail
