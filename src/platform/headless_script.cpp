// Parsing the headless key script into keys and shots.
#include "platform/headless_script.h"

#include <array>
#include <utility>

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
    for (const auto& k : *keys) script.items.push_back(ScriptItem{k, {}});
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
      script.items.push_back(ScriptItem{key, {}});
    } else if (name.substr(0, 5) == "Shot " && !trim(name.substr(5)).empty()) {
      script.items.push_back(ScriptItem{{}, std::string(trim(name.substr(5)))});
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
