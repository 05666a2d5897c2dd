// SPDX-License-Identifier: GPL-2.0-or-later
// JSON text: the strict reader and the writer.
#include "plan/json.h"

#include <cstdint>

namespace plan {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  platform::Result<Json> document() {
    if (text_.size() > kJsonBound) return fail("the text is larger than 16 MiB");
    // A byte-order mark an editor may leave is no JSON (RFC 8259 8.1 lets a reader refuse it).
    space();
    Json v;
    if (!value(v, 0)) return error_;
    space();
    if (pos_ != text_.size()) return fail("unexpected " + what_is_here() + " after the value");
    return v;
  }

 private:
  platform::Failure fail(const std::string& why) {
    const auto [line, column] = position(pos_);
    error_ = platform::Failure{"line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why};
    return error_;
  }

  // The line and column (from 1, columns in bytes) of a place in the text, counted on from the
  // place asked before: the cursor moves only forward, but for a message.
  std::pair<int, int> position(size_t at) {
    if (at < counted_) counted_ = 0, line_ = 1, column_ = 1;
    for (; counted_ < at && counted_ < text_.size(); ++counted_) {
      if (text_[counted_] == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
    return {line_, column_};
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char here() const { return text_[pos_]; }

  // What stands at the cursor, for a message: "end of text", "'x'", "byte 0xff".
  std::string what_is_here() const {
    if (at_end()) return "end of text";
    const auto c = static_cast<unsigned char>(here());
    if (c < 0x20 || c >= 0x7f) {
      static const char hex[] = "0123456789abcdef";
      return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
    }
    return "'" + std::string(1, here()) + "'";
  }

  void space() {
    while (!at_end() && (here() == ' ' || here() == '\t' || here() == '\n' || here() == '\r')) ++pos_;
  }

  void mark(Json& v) {
    const auto [line, column] = position(pos_);
    v.line = line;
    v.column = column;
  }

  bool word(std::string_view w) {
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool value(Json& v, int depth) {
    if (at_end()) return fail("expected a value, found end of text"), false;
    mark(v);
    switch (here()) {
      case '{':
        return object(v, depth + 1);
      case '[':
        return array(v, depth + 1);
      case '"':
        v.kind = Json::string;
        return string(v.text);
      case 't':
        if (word("true")) return v.kind = Json::boolean, v.truth = true, true;
        break;
      case 'f':
        if (word("false")) return v.kind = Json::boolean, v.truth = false, true;
        break;
      case 'n':
        if (word("null")) return v.kind = Json::null, true;
        break;
      default:
        if (here() == '-' || (here() >= '0' && here() <= '9')) return number(v);
        break;
    }
    return fail("expected a value, found " + what_is_here()), false;
  }

  bool digits() {
    const size_t start = pos_;
    while (!at_end() && here() >= '0' && here() <= '9') ++pos_;
    return pos_ > start;
  }

  bool number(Json& v) {
    const size_t start = pos_;
    if (here() == '-') ++pos_;
    if (at_end() || here() < '0' || here() > '9') return fail("a number needs a digit after '-'"), false;
    if (here() == '0') {
      ++pos_;
      if (!at_end() && here() >= '0' && here() <= '9') return fail("a number does not start with 0"), false;
    } else {
      digits();
    }
    if (!at_end() && here() == '.') {
      ++pos_;
      if (!digits()) return fail("a number needs a digit after '.'"), false;
    }
    if (!at_end() && (here() == 'e' || here() == 'E')) {
      ++pos_;
      if (!at_end() && (here() == '+' || here() == '-')) ++pos_;
      if (!digits()) return fail("a number needs a digit in its exponent"), false;
    }
    v.kind = Json::number;
    v.text = std::string(text_.substr(start, pos_ - start));
    return true;
  }

  bool hex4(uint32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) return fail("a \\u escape needs four hex digits"), false;
      const char c = here();
      uint32_t d = 0;
      if (c >= '0' && c <= '9') {
        d = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return fail("a \\u escape needs four hex digits"), false;
      }
      out = out * 16 + d;
      ++pos_;
    }
    return true;
  }

  static void utf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xc0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
  }

  // One UTF-8 sequence at the cursor copied to out; false at a byte that starts none (overlong
  // forms, surrogates and code points above U+10FFFF are no UTF-8).
  bool utf8_sequence(std::string& out) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text_[pos_ + k]); };
    const unsigned char c = b(0);
    size_t n = 0;
    uint32_t cp = 0, least = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 2, cp = c & 0x1fu, least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 3, cp = c & 0x0fu, least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 4, cp = c & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    if (pos_ + n > text_.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((b(k) & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b(k) & 0x3fu);
    }
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    out.append(text_.substr(pos_, n));
    pos_ += n;
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (at_end()) return fail("a string is not closed"), false;
      const auto c = static_cast<unsigned char>(here());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("a control byte (" + what_is_here() + ") in a string; write it as an escape"), false;
      if (c >= 0x80) {
        if (!utf8_sequence(out)) return fail("a string holds " + what_is_here() + ", which is not UTF-8"), false;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_end()) return fail("a string is not closed"), false;
      const char e = here();
      ++pos_;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xdc00 && cp <= 0xdfff) return fail("a \\u escape holds a lone low surrogate"), false;
          if (cp >= 0xd800 && cp <= 0xdbff) {
            uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xdc00 || low > 0xdfff) {
              return fail("a \\u escape holds a high surrogate without its low one"), false;
            }
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          }
          utf8(cp, out);
          break;
        }
        default:
          --pos_;
          return fail("unknown escape \\" + what_is_here().substr(1, what_is_here().size() - 2)), false;
      }
    }
  }

  bool array(Json& v, int depth) {
    if (depth > kJsonDepth) return fail("arrays and objects nested deeper than 64"), false;
    v.kind = Json::array;
    ++pos_;
    space();
    if (!at_end() && here() == ']') return ++pos_, true;
    for (;;) {
      space();
      Json item;
      if (!value(item, depth)) return false;
      v.items.push_back(std::move(item));
      space();
      if (!at_end() && here() == ',') {
        ++pos_;
        continue;
      }
      if (!at_end() && here() == ']') return ++pos_, true;
      return fail("expected ',' or ']' in an array, found " + what_is_here()), false;
    }
  }

  bool object(Json& v, int depth) {
    if (depth > kJsonDepth) return fail("arrays and objects nested deeper than 64"), false;
    v.kind = Json::object;
    ++pos_;
    space();
    if (!at_end() && here() == '}') return ++pos_, true;
    for (;;) {
      space();
      if (at_end() || here() != '"') return fail("expected a member's name in quotes, found " + what_is_here()), false;
      const size_t name_at = pos_;
      std::string name;
      if (!string(name)) return false;
      if (v.find(name) != nullptr) {
        pos_ = name_at;
        return fail("the member \"" + name + "\" is given twice"), false;
      }
      space();
      if (at_end() || here() != ':') return fail("expected ':' after a member's name, found " + what_is_here()), false;
      ++pos_;
      space();
      Json member;
      if (!value(member, depth)) return false;
      v.members.push_back({std::move(name), std::move(member)});
      space();
      if (!at_end() && here() == ',') {
        ++pos_;
        continue;
      }
      if (!at_end() && here() == '}') return ++pos_, true;
      return fail("expected ',' or '}' after a member, found " + what_is_here()), false;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  platform::Failure error_;
  size_t counted_ = 0;
  int line_ = 1, column_ = 1;
};

}  // namespace

const Json* Json::find(std::string_view name) const {
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

platform::Result<Json> parse_json(std::string_view text) { return Reader(text).document(); }

std::string_view kind_name(Json::Kind kind) {
  switch (kind) {
    case Json::null:
      return "null";
    case Json::boolean:
      return "true or false";
    case Json::number:
      return "a number";
    case Json::string:
      return "a string";
    case Json::array:
      return "an array";
    case Json::object:
      return "an object";
  }
  return "a value";
}

std::string json_string(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c >= 0x80) {
      // Copied when it is a whole UTF-8 sequence, else U+FFFD: the document stays UTF-8.
      const size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
      bool whole = n != 0 && i + n <= text.size() && c <= 0xf4;
      uint32_t cp = n == 2 ? c & 0x1fu : n == 3 ? c & 0x0fu : c & 0x07u;
      for (size_t k = 1; whole && k < n; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        whole = (d & 0xc0) == 0x80;
        cp = (cp << 6) | (d & 0x3fu);
      }
      const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      whole = whole && cp >= least && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
      if (whole) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        out += "\xef\xbf\xbd";
        ++i;
      }
      continue;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

std::string json_text(const Json& v) {
  switch (v.kind) {
    case Json::null:
      return "null";
    case Json::boolean:
      return v.truth ? "true" : "false";
    case Json::number:
      return v.text;
    case Json::string:
      return json_string(v.text);
    case Json::array: {
      std::string out = "[";
      for (size_t i = 0; i < v.items.size(); ++i) out += (i == 0 ? "" : ",") + json_text(v.items[i]);
      return out + "]";
    }
    case Json::object: {
      std::string out = "{";
      for (size_t i = 0; i < v.members.size(); ++i) {
        out += (i == 0 ? "" : ",") + json_string(v.members[i].name) + ":" + json_text(v.members[i].value);
      }
      return out + "}";
    }
  }
  return "null";
}

}  // namespace plan
