// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing the headless key script into keys and shots.
#include "platform/headless_script.h"

#include <array>
#include <utility>

#include "platform/surface.h"

namespace platform::headless {

namespace {

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

constexpr std::array<NamedKey, 8> kNamedKeys = {{
    {"Enter", kKeyEnter},
    {"Esc", kKeyEsc},
    {"BS", kKeyBackspace},
    {"Tab", kKeyTab},
    {"Up", kKeyUp},
    {"Down", kKeyDown},
    {"Left", kKeyLeft},
    {"Right", kKeyRight},
}};

bool name_to_key(std::string_view name, KeyPress& key) {
  for (const auto& k : kNamedKeys) {
    if (k.name == name) {
      key = k.key;
      return true;
    }
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+") {
    char letter = name[5];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter >= 'A' && letter <= 'Z') {
      key = KeyPress{static_cast<std::uint8_t>(letter - 'A' + 1), 0, 0};
      return true;
    }
  }
  return false;
}

// "X,Y" with X 0-639 and Y 0-479, digits only.
bool parse_point(std::string_view text, Click& click) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto number = [](std::string_view digits, int limit, int& value) {
    if (digits.empty() || digits.size() > 3) return false;
    value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return value < limit;
  };
  return number(text.substr(0, comma), kScreenWidth, click.x) && number(text.substr(comma + 1), kScreenHeight, click.y);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

Script parse_script(std::string_view text) {
  Script script;
  std::string run;  // literal text waiting to become key presses
  const auto flush_run = [&]() {
    if (run.empty()) return true;
    const auto keys = keys_for_text(run);
    if (!keys) {
      script.error = "key script: text is not valid UTF-8";
      return false;
    }
    for (const auto& k : *keys) script.items.push_back(ScriptItem{k, {}, std::nullopt, false});
    run.clear();
    return true;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c != '{') {
      run.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      run.push_back('{');
      i += 2;
      continue;
    }
    if (!flush_run()) return script;
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      script.error = "key script: \"{\" without \"}\" at byte " + std::to_string(i);
      return script;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    KeyPress key;
    if (name_to_key(name, key)) {
      script.items.push_back(ScriptItem{key, {}, std::nullopt, false});
    } else if (name.substr(0, 5) == "Shot " && !trim(name.substr(5)).empty()) {
      script.items.push_back(ScriptItem{{}, std::string(trim(name.substr(5))), std::nullopt, false});
    } else if (name == "Close") {
      ScriptItem closing;
      closing.close = true;
      script.items.push_back(closing);
    } else if (Click click; name.substr(0, 6) == "Click " && parse_point(trim(name.substr(6)), click)) {
      ScriptItem item;
      item.click = click;
      script.items.push_back(item);
    } else {
      script.error = "key script: unknown key {" + std::string(name) + "}";
      return script;
    }
    i = close + 1;
  }
  flush_run();
  return script;
}

}  // namespace platform::headless
