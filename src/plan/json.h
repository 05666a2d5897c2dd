// SPDX-License-Identifier: GPL-2.0-or-later
// JSON text as the plan files and the loan requests hold it: a strict reader (RFC 8259, no
// extensions, no duplicate names, valid UTF-8) that says where a text goes wrong, and the writing of
// strings and documents.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace plan {

struct Json {
  enum Kind { null, boolean, number, string, array, object };
  Kind kind = null;
  bool truth = false;  // boolean
  std::string text;    // number: its text as written ("1.50"); string: its value, UTF-8
  struct Member;
  std::vector<Json> items;      // array
  std::vector<Member> members;  // object, in the order written
  int line = 0, column = 0;     // where the value starts (from 1; columns count bytes)

  // The member of that name of an object; nullptr when there is none (or this is no object).
  const Json* find(std::string_view name) const;
};

struct Json::Member {
  std::string name;
  Json value;
};

// The deepest nesting of arrays and objects read, and the longest text.
inline constexpr int kJsonDepth = 64;
inline constexpr size_t kJsonBound = 16 * 1024 * 1024;

// One JSON value (white space around it allowed, nothing else); the failure says what is wrong and
// where: "line 3, column 14: expected ',' or '}' after a member".
platform::Result<Json> parse_json(std::string_view text);

// The name of a kind, as messages use it ("a string", "an object").
std::string_view kind_name(Json::Kind kind);

// A string as JSON writes it, in its quotes: '"', '\\' and the control bytes escaped, the rest as
// it is (UTF-8). Bytes that are not UTF-8 are written as U+FFFD.
std::string json_string(std::string_view text);

// A value written back as compact JSON (numbers as their text).
std::string json_text(const Json& value);

}  // namespace plan
