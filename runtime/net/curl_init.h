#pragma once
// libcurl's global set-up, once per process for every transfer of this folder: the library
// asks that it not run while another thread uses it, so every sender goes through here. And the
// owners that free libcurl's handles however a transfer ends.

#include <curl/curl.h>

namespace rt::net::detail {

void curl_init_once();

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace rt::net::detail
