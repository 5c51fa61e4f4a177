#pragma once
// A stand-in WooCommerce shop on the loopback address for the tests and the benchmark of the
// WooCommerce connector, written from the shop's REST documentation: it keeps products and
// categories (created, changed, deleted, found by sku or slug), hands out ids from 101 on, changes the
// status of its orders and pages the orders waiting for processing (ten a page unless asked
// fewer, the number of pages in X-WP-TotalPages). A request without the expected key is
// answered 401. A test can have the next answers refused (a status, with Retry-After) or have
// the next request carried out and the connection dropped before its answer.

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/http_server.h"

namespace ovtest {

class WcShopServer {
public:
  using Json = nlohmann::ordered_json;

  // `auth`: the Base64 the Authorization header must carry after "Basic ".
  explicit WcShopServer(std::string auth, int page_size = 10)
      : auth_(std::move(auth)), page_size_(page_size), server_([this](const HttpTestServer::Request& r) {
          return answer(r);
        }) {}

  // The REST base the connector is given (WC::URL).
  std::string base() const { return server_.url("/wp-json/wc/v3"); }
  std::vector<HttpTestServer::Request> requests() const { return server_.requests(); }

  // The next answer is this refusal instead of the work (and so on for each call, in turn).
  void refuse_next(int status, std::string body = R"({"code":"refused"})", std::vector<std::string> headers = {}) {
    std::lock_guard lock(mutex_);
    refusals_.push_back({status, std::move(body), std::move(headers)});
  }
  // The next request is carried out, and the connection closes half-way through its answer.
  void drop_next_answer() {
    std::lock_guard lock(mutex_);
    drop_next_ = true;
  }

  // Products and categories as the shop holds them, by id.
  std::map<int, Json> products() const {
    std::lock_guard lock(mutex_);
    return products_;
  }
  std::map<int, Json> categories() const {
    std::lock_guard lock(mutex_);
    return categories_;
  }
  void add_product(int id, Json p) {
    std::lock_guard lock(mutex_);
    p["id"] = id;
    products_[id] = std::move(p);
  }
  // An order waiting for processing (its "id" and the rest as the shop writes them).
  void add_order(Json order) {
    std::lock_guard lock(mutex_);
    orders_.push_back(std::move(order));
  }
  std::map<int, std::string> order_statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }

  static std::string reply(int status, std::string_view body, const std::vector<std::string>& headers = {}) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: application/json\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const std::string& h : headers) out += h + "\r\n";
    return out + "Connection: close\r\n\r\n" + std::string(body);
  }

private:
  struct Refusal {
    int status;
    std::string body;
    std::vector<std::string> headers;
  };

  static std::map<std::string, std::string> query_of(const std::string& path) {
    std::map<std::string, std::string> q;
    const std::size_t at = path.find('?');
    if (at == std::string::npos) return q;
    std::string rest = path.substr(at + 1);
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string pair = rest.substr(0, amp);
      const std::size_t eq = pair.find('=');
      std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
      std::string decoded;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
          decoded += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          decoded += value[i];
        }
      }
      q[pair.substr(0, eq)] = decoded;
      if (amp == std::string::npos) break;
      rest = rest.substr(amp + 1);
    }
    return q;
  }

  // One resource: create, change, delete, find by sku or slug.
  std::string work(std::map<int, Json>& items, const HttpTestServer::Request& r, const std::string& rest,
                   const std::map<std::string, std::string>& query) {
    if (rest.empty()) {
      if (r.method == "POST") {
        Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object()) return reply(400, R"({"code":"rest_invalid_json"})");
        if (body.contains("sku"))
          for (const auto& [id, p] : items)
            if (p.value("sku", "") == body["sku"]) return reply(400, R"({"code":"product_invalid_sku"})");
        const int id = next_id_++;
        body["id"] = id;
        items[id] = body;
        return reply(201, body.dump());
      }
      if (r.method == "GET") {
        Json found = Json::array();
        for (const auto& [id, p] : items)
          for (const char* member : {"sku", "slug"})
            if (query.contains(member) && p.value(member, "") == query.at(member)) found.push_back(p);
        return reply(200, found.dump());
      }
      return reply(404, R"({"code":"rest_no_route"})");
    }
    const int id = std::atoi(rest.c_str() + 1);
    const auto it = items.find(id);
    if (it == items.end()) return reply(404, R"({"code":"woocommerce_rest_invalid_id"})");
    if (r.method == "PUT") {
      const Json body = Json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
      if (!body.is_object()) return reply(400, R"({"code":"rest_invalid_json"})");
      for (const auto& [k, v] : body.items()) it->second[k] = v;
      return reply(200, it->second.dump());
    }
    if (r.method == "DELETE") {
      const std::string gone = it->second.dump();
      items.erase(it);
      return reply(200, gone);
    }
    return reply(200, it->second.dump());
  }

  std::string answer(const HttpTestServer::Request& r) {
    std::lock_guard lock(mutex_);
    if (r.header("Authorization", "") != "Basic " + auth_) return reply(401, R"({"code":"woocommerce_rest_cannot_view"})");
    if (!refusals_.empty()) {
      Refusal f = std::move(refusals_.front());
      refusals_.pop_front();
      return reply(f.status, f.body, f.headers);
    }
    std::string out = route(r);
    if (drop_next_) {
      drop_next_ = false;
      // The headers announce the whole answer; half of it comes.
      const std::size_t head = out.find("\r\n\r\n") + 4;
      out.resize(head + (out.size() - head) / 2);
    }
    return out;
  }

  std::string route(const HttpTestServer::Request& r) {
    const std::string prefix = "/wp-json/wc/v3";
    std::string path = r.path.substr(0, r.path.find('?'));
    const auto query = query_of(r.path);
    if (path.rfind(prefix, 0) != 0) return reply(404, R"({"code":"rest_no_route"})");
    path = path.substr(prefix.size());
    if (path.rfind("/products/categories", 0) == 0)
      return work(categories_, r, path.substr(std::string("/products/categories").size()), query);
    if (path.rfind("/products", 0) == 0) return work(products_, r, path.substr(std::string("/products").size()), query);
    if (path == "/orders" && r.method == "GET") {
      const int per_page = std::min(page_size_, query.contains("per_page") ? std::atoi(query.at("per_page").c_str()) : 10);
      const int page = query.contains("page") ? std::atoi(query.at("page").c_str()) : 1;
      std::vector<const Json*> waiting;
      for (const Json& o : orders_)
        if (!statuses_.contains(o["id"].get<int>()) && o.value("status", "processing") == query_value(query, "status"))
          waiting.push_back(&o);
      const int total = static_cast<int>(waiting.size());
      const int pages = (total + per_page - 1) / per_page;
      Json list = Json::array();
      for (int i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i) list.push_back(*waiting[i]);
      return reply(200, list.dump(), {"X-WP-Total: " + std::to_string(total), "X-WP-TotalPages: " + std::to_string(pages)});
    }
    if (path.rfind("/orders/", 0) == 0 && r.method == "PUT") {
      const int id = std::atoi(path.c_str() + 8);
      const Json body = Json::parse(r.body, nullptr, false);
      if (!body.is_object() || !body.contains("status")) return reply(400, R"({"code":"rest_invalid_param"})");
      statuses_[id] = body["status"].get<std::string>();
      return reply(200, Json{{"id", id}, {"status", statuses_[id]}}.dump());
    }
    return reply(404, R"({"code":"rest_no_route"})");
  }

  static std::string query_value(const std::map<std::string, std::string>& q, const std::string& name) {
    const auto it = q.find(name);
    return it == q.end() ? std::string() : it->second;
  }

  std::string auth_;
  int page_size_;
  mutable std::mutex mutex_;
  std::map<int, Json> products_, categories_;
  std::vector<Json> orders_;
  std::map<int, std::string> statuses_;
  std::deque<Refusal> refusals_;
  bool drop_next_ = false;
  int next_id_ = 101;
  HttpTestServer server_;  // last: it answers through the members above
};

}  // namespace ovtest
