// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the headless key script: key names, literal braces, UTF-8 text, line breaks, shots, errors.
#include <gtest/gtest.h>

#include "platform/headless_script.h"

namespace {

using platform::KeyPress;
using platform::headless::parse_script;
using platform::headless::ScriptItem;

ScriptItem key(std::uint8_t ch, std::uint8_t scan, char32_t text) {
  return ScriptItem{KeyPress{ch, scan, text}, {}, std::nullopt, false};
}
ScriptItem shot(const char* name) { return ScriptItem{{}, name, std::nullopt, false}; }
ScriptItem click(int x, int y) {
  ScriptItem item;
  item.click = platform::Click{x, y};
  return item;
}
ScriptItem window_close() {
  ScriptItem item;
  item.close = true;
  return item;
}

std::string describe(const std::vector<ScriptItem>& items) {
  std::string s;
  for (const auto& i : items) {
    if (!i.shot.empty())
      s += "[shot " + i.shot + "]";
    else if (i.click)
      s += "[click " + std::to_string(i.click->x) + "," + std::to_string(i.click->y) + "]";
    else if (i.close)
      s += "[close]";
    else
      s += "[" + std::to_string(i.key.ch) + "," + std::to_string(i.key.scan) + ",U+" +
           std::to_string(static_cast<std::uint32_t>(i.key.text)) + "]";
  }
  return s;
}

TEST(KeyScript, ReadsEveryKindOfItem) {
  struct Case {
    const char* script;
    std::vector<ScriptItem> items;
  };
  const Case cases[] = {
      {"{Enter}", {key(13, 0x1C, 0)}},
      {"{Esc}", {key(27, 0x01, 0)}},
      {"{BS}", {key(8, 0x0E, 0)}},
      {"{Tab}", {key(9, 0x0F, 0)}},
      {"{Up}", {key(0, 0x48, 0)}},
      {"{Down}", {key(0, 0x50, 0)}},
      {"{Left}", {key(0, 0x4B, 0)}},
      {"{Right}", {key(0, 0x4D, 0)}},
      {"{Ctrl+E}{Ctrl+x}", {key(5, 0, 0), key(24, 0, 0)}},
      {"{{", {key('{', 0, U'{')}},
      {"a}{{b", {key('a', 0, U'a'), key('}', 0, U'}'), key('{', 0, U'{'), key('b', 0, U'b')}},
      {"1.H", {key('1', 0, U'1'), key('.', 0, U'.'), key('H', 0, U'H')}},
      {" ", {key(' ', 0, U' ')}},
      // A kanji arrives as text alone; a half-width katakana also carries its CP932 byte.
      {"年", {key(0, 0, U'年')}},
      {"ｱﾟ", {key(0xB1, 0, U'ｱ'), key(0xDF, 0, U'ﾟ')}},
      {"｡", {key(0xA1, 0, U'｡')}},
      {"é😀", {key(0, 0, U'é'), key(0, 0, U'😀')}},
      {"x{Shot title}y", {key('x', 0, U'x'), shot("title"), key('y', 0, U'y')}},
      {"{Shot  two words }", {shot("two words")}},
      {"{Click 536,57}{Click 0,0}{Click  639,479 }", {click(536, 57), click(0, 0), click(639, 479)}},
      {"E{Close}Y", {key('E', 0, U'E'), window_close(), key('Y', 0, U'Y')}},
      // Line breaks only lay the script out; Enter is written {Enter}.
      {"1\n2\r\n{Enter}\n", {key('1', 0, U'1'), key('2', 0, U'2'), key(13, 0x1C, 0)}},
      {"", {}},
      {"\n", {}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_script(c.script);
    EXPECT_EQ(parsed.error, "") << "case=" << c.script;
    EXPECT_EQ(describe(parsed.items), describe(c.items)) << "case=" << c.script;
  }
}

TEST(KeyScript, RefusesWhatItCannotType) {
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"ab{Home}", "key script: unknown key {Home}"},
      {"{enter}", "key script: unknown key {enter}"},
      {"{Shot }", "key script: unknown key {Shot }"},
      {"{Ctrl+1}", "key script: unknown key {Ctrl+1}"},
      // A click names a pixel of the screen, digits only.
      {"{Click 640,0}", "key script: unknown key {Click 640,0}"},
      {"{Click 0,480}", "key script: unknown key {Click 0,480}"},
      {"{Click -1,5}", "key script: unknown key {Click -1,5}"},
      {"{Click 5}", "key script: unknown key {Click 5}"},
      {"{Click 5,}", "key script: unknown key {Click 5,}"},
      {"{Click 0010,5}", "key script: unknown key {Click 0010,5}"},
      {"{Click}", "key script: unknown key {Click}"},
      {"{close}", "key script: unknown key {close}"},
      {"abc{Enter", "key script: \"{\" without \"}\" at byte 3"},
      {"a\xff", "key script: text is not valid UTF-8"},
      {"\xe5\xb9", "key script: text is not valid UTF-8"},
      {"\xc0\xaf", "key script: text is not valid UTF-8"},      // overlong "/"
      {"\xed\xa0\x80", "key script: text is not valid UTF-8"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(parse_script(c.script).error, c.error) << "case=" << c.script;
}

}  // namespace
