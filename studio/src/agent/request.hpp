#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::agent {

enum class Strength { unchanged, more, less, both };

// What a chat message asks for, read from its words alone, before looking at the job.
struct Request {
  bool restore = false;      // bring back cuts
  bool keep_wish = false;    // "не вирізай …": a lasting wish not to cut something
  std::string keep_text;     // the user's words after the keep verb
  std::set<std::string> kinds;  // segment kinds named: pause, filler, event, mixed
  bool many = false;         // "всі", or a kind named in the plural
  bool nothing = false;      // "нічого не вирізай": no cut at all
  enum class Pick { any, first, last } pick = Pick::any;  // "першу паузу", "the last cut"
  std::vector<double> times;
  bool span = false;         // the two times bound a stretch: "з 1:20 до 1:40", "between 1:20 and 1:40"
  Strength strength = Strength::unchanged;
  bool rewrite_package = false;
  std::string package_wish;  // what the user says the new package should be like
  bool rerender = false;
  std::string remember_text;  // an explicit "запам'ятай …" or a standing "завжди …" wish
};

Request read_request(std::string_view message);

}  // namespace velmora::agent
