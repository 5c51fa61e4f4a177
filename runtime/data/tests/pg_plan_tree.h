#pragma once
// The data server's plan of a statement as its tree of steps (EXPLAIN (FORMAT JSON)): a test of
// which plan the server made looks at the kind of each step and the table and index it reads,
// which stay the same from one server version to the next, and not at how the plan's text
// words them, which does not.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/pg_internal.h"

namespace rt::fixture {

struct PlanStep {
  std::string type;      // "Index Scan", "Seq Scan", "Sort", "Hash Join", ...
  std::string relation;  // the table the step reads, if it reads one
  std::string index;     // the index it reads, if it reads one
  std::string parent;    // how it hangs under the step above: "Outer", "Inner", "SubPlan", "InitPlan", ...
  std::vector<std::string> conditions;  // its conditions as the server prints them (Index Cond, Filter, ...)

  bool reads(std::string_view table) const { return relation == table; }
  // Any of its conditions holds `text`.
  bool tests(std::string_view text) const {
    return std::any_of(conditions.begin(), conditions.end(),
                       [&](const std::string& c) { return c.find(text) != std::string::npos; });
  }
};

// Every step of a plan, the top one first, each before those below it.
using PlanSteps = std::vector<PlanStep>;

namespace plan_detail {

inline void walk(const nlohmann::json& node, PlanSteps& out) {
  PlanStep step;
  const auto text = [&node](const char* name) {
    const auto it = node.find(name);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  step.type = text("Node Type");
  step.relation = text("Relation Name");
  step.index = text("Index Name");
  step.parent = text("Parent Relationship");
  for (const auto& [name, value] : node.items()) {
    const bool condition = name.ends_with("Cond") || name.ends_with("Filter");
    if (condition && value.is_string()) step.conditions.push_back(name + ": " + value.get<std::string>());
  }
  out.push_back(std::move(step));
  if (const auto below = node.find("Plans"); below != node.end() && below->is_array())
    for (const nlohmann::json& child : *below) walk(child, out);
}

}  // namespace plan_detail

// The steps of EXPLAIN (FORMAT JSON)'s answer; none, with the test failed, where it does not read.
inline PlanSteps plan_steps(std::string_view json) {
  PlanSteps out;
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_array() || doc.empty() || !doc[0].contains("Plan")) {
    ADD_FAILURE() << "not a plan: " << json;
    return out;
  }
  plan_detail::walk(doc[0]["Plan"], out);
  return out;
}

// A step of the plan for which `holds` is true.
inline bool any_step(const PlanSteps& plan, const std::function<bool(const PlanStep&)>& holds) {
  return std::any_of(plan.begin(), plan.end(), holds);
}

// A step of one of these kinds.
inline bool has_step_type(const PlanSteps& plan, std::initializer_list<std::string_view> types) {
  return any_step(plan, [&](const PlanStep& s) { return std::find(types.begin(), types.end(), s.type) != types.end(); });
}

// A step that reads the index `index`.
inline bool reads_index(const PlanSteps& plan, std::string_view index) {
  return any_step(plan, [&](const PlanStep& s) { return s.index == index; });
}

// The steps a line each, indented by depth-first order, for a failure's message.
inline std::string plan_text(const PlanSteps& plan) {
  std::string out;
  for (const PlanStep& s : plan) {
    out += s.type;
    if (!s.relation.empty()) out += " on " + s.relation;
    if (!s.index.empty()) out += " using " + s.index;
    if (!s.parent.empty()) out += " (" + s.parent + ")";
    for (const std::string& c : s.conditions) out += "; " + c;
    out += "\n";
  }
  return out;
}

// The plan the server keeps for each prepared statement of the session whose text matches
// `where` (conditions on pg_prepared_statements), run with every parameter NULL.
inline std::vector<PlanSteps> prepared_plan_steps(data::pg_detail::PgConnection& c, const std::string& where) {
  data::pg_detail::Params none;
  data::pg_detail::Result statements;
  EXPECT_EQ(c.run_text("SELECT name, cardinality(parameter_types) FROM pg_prepared_statements WHERE " + where, {},
                       none, statements),
            data::Status::Ok)
      << c.last_error();
  std::vector<PlanSteps> plans;
  for (int s = 0; s < statements.rows(); ++s) {
    std::string explain = "EXPLAIN (FORMAT JSON) EXECUTE " + std::string(statements.bytes(s, 0)) + "(";
    for (int p = 0, n = std::stoi(std::string(statements.bytes(s, 1))); p < n; ++p) explain += p ? ", NULL" : "NULL";
    data::pg_detail::Result plan;
    if (c.run_text(explain + ")", {}, none, plan) != data::Status::Ok || plan.rows() != 1) {
      ADD_FAILURE() << c.last_error();
      continue;
    }
    plans.push_back(plan_steps(plan.bytes(0, 0)));
  }
  return plans;
}

}  // namespace rt::fixture
