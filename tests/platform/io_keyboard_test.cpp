// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the key queue on the headless backend: polling, reading in order, script delivery, the end of a script.
#include <gtest/gtest.h>

#include "platform/exit.h"
#include "platform/headless_backend.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::KeyPress;
namespace headless = platform::headless;

class KeyQueue : public ::testing::Test {
 protected:
  void SetUp() override { support::reset_platform(); }
  void TearDown() override { support::reset_platform(); }

  // A headless session that does not end when its script runs out while the
  // program only polls.
  static void start_polling_session(const std::string& keys) {
    ASSERT_EQ(headless::start({keys, "", false}), std::nullopt);
  }
};

TEST_F(KeyQueue, PollingWithNothingTypedSaysNoAndLeavesTheQueueAlone) {
  start_polling_session("");
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(headless::delays().size(), 0u) << "a poll takes no (virtual) time";

  platform::push_key(platform::kKeyUp);
  EXPECT_TRUE(platform::key_waiting());
  EXPECT_TRUE(platform::key_waiting()) << "asking does not take the key";
  EXPECT_EQ(platform::read_key(), platform::kKeyUp);
  EXPECT_FALSE(platform::key_waiting());
}

TEST_F(KeyQueue, KeysAreReadInTheOrderTyped) {
  start_polling_session("");
  const KeyPress typed[] = {platform::key_for_char('1'), platform::kKeyEnter, platform::kKeyDown,
                            platform::key_for_char(U'年')};
  for (const KeyPress& k : typed) platform::push_key(k);
  for (const KeyPress& k : typed) EXPECT_EQ(platform::read_key(), k);
  EXPECT_EQ(platform::keys_queued(), 0u);
}

TEST_F(KeyQueue, TheScriptTypesOneKeyEachTimeTheQueueRunsDry) {
  start_polling_session("ab{Up}");
  EXPECT_EQ(platform::keys_queued(), 0u) << "nothing is typed before the program asks";
  EXPECT_TRUE(platform::key_waiting());
  EXPECT_TRUE(platform::key_waiting());
  EXPECT_EQ(platform::keys_queued(), 1u) << "one key at a time";
  EXPECT_EQ(headless::script_left(), 2u);
  EXPECT_EQ(platform::read_key().ch, 'a');
  EXPECT_EQ(platform::read_key().ch, 'b') << "read_key types the next key itself";
  EXPECT_EQ(platform::read_key(), platform::kKeyUp);
  EXPECT_FALSE(platform::key_waiting());
}

// A long computation looks at the next key without taking it, and without waiting when none is typed.
TEST_F(KeyQueue, PeekingShowsTheNextKeyAndLeavesIt) {
  start_polling_session("{Esc}a");
  platform::push_click(platform::Click{1, 2});
  EXPECT_EQ(platform::peek_key(), platform::kKeyEsc) << "the script types it; the click ahead of it is dropped";
  EXPECT_EQ(platform::peek_key(), platform::kKeyEsc);
  EXPECT_EQ(platform::keys_queued(), 1u);
  EXPECT_EQ(platform::read_key(), platform::kKeyEsc);
  EXPECT_EQ(platform::peek_key(), platform::key_for_char('a'));
  EXPECT_EQ(platform::read_key().ch, 'a');
  EXPECT_EQ(platform::peek_key(), std::nullopt);
  EXPECT_EQ(headless::delays().size(), 0u) << "a peek takes no (virtual) time";
}

TEST_F(KeyQueue, KeysPushedByATestComeBeforeTheScript) {
  start_polling_session("s");
  platform::push_key(platform::key_for_char('p'));
  EXPECT_EQ(platform::read_key().ch, 'p');
  EXPECT_EQ(platform::read_key().ch, 's');
}

TEST_F(KeyQueue, WaitingForAKeyAfterTheScriptEndsTheRunWithAFinalShot) {
  struct Case {
    const char* name;
    bool end_at_script_end;
    bool by_polling;
  };
  const Case cases[] = {
      {"read_key, ending session", true, false},
      {"key_waiting, ending session", true, true},
      {"read_key, polling session", false, false},
  };
  for (const Case& c : cases) {
    support::reset_platform();
    ASSERT_EQ(headless::start({"x", "", c.end_at_script_end}), std::nullopt);
    EXPECT_EQ(platform::read_key().ch, 'x') << "case=" << c.name;
    int status = -1;
    try {
      if (c.by_polling) {
        while (!platform::key_waiting()) {
        }
      } else {
        platform::read_key();
      }
    } catch (const platform::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 3) << "case=" << c.name;
    ASSERT_EQ(headless::shots().size(), 1u) << "case=" << c.name;
    EXPECT_EQ(headless::shots()[0].name, "final") << "case=" << c.name;
  }
}

TEST_F(KeyQueue, ClicksReachOnlyAReaderOfInputAndKeepTheirPlace) {
  start_polling_session("");
  const platform::Click at{540, 60};
  platform::push_click(at);
  platform::push_key(platform::key_for_char('a'));
  platform::push_click(platform::Click{1, 2});
  EXPECT_EQ(platform::read_input(), (platform::InputEvent{{}, at}));
  EXPECT_EQ(platform::read_input().key.ch, 'a');
  EXPECT_TRUE(platform::input_waiting()) << "the second click";

  // A reader of keys passes over clicks as if they had never come.
  platform::clear_keys();
  platform::push_click(at);
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(platform::keys_queued(), 0u);
  platform::push_click(at);
  platform::push_key(platform::kKeyEnter);
  EXPECT_EQ(platform::read_key(), platform::kKeyEnter);
}

TEST_F(KeyQueue, TheScriptClicksAndClosesTheWindowInItsTurn) {
  start_polling_session("{Click 600,100}x");
  EXPECT_EQ(platform::read_input(), (platform::InputEvent{{}, platform::Click{600, 100}}));
  EXPECT_EQ(platform::read_key().ch, 'x');

  // Without a close handler a closed window ends the program at once, as it always did.
  support::reset_platform();
  ASSERT_EQ(headless::start({"a{Close}b", "", true}), std::nullopt);
  EXPECT_EQ(platform::read_key().ch, 'a');
  int status = -1;
  try {
    platform::read_key();
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headless::script_left(), 1u) << "nothing after the close was typed";
  EXPECT_TRUE(headless::shots().empty()) << "a closed window leaves no final shot";
}

// The close handler, called by the next wait for input; the keys it read.
std::string handled;
void read_two_keys() {
  handled += "[";
  handled += static_cast<char>(platform::read_key().ch);
  handled += static_cast<char>(platform::read_key().ch);
  handled += "]";
}

TEST_F(KeyQueue, AClosedWindowWithAHandlerAsksItAtTheNextWaitAndGoesOn) {
  struct Case {
    const char* script;
    bool polling;
    const char* want;  // the keys the program read, the handler's in brackets
  };
  const Case cases[] = {
      {"a{Close}nyb", false, "a[ny]b"},
      {"a{Close}nyb", true, "a[ny]b"},
      // A close while the handler runs is not asked again.
      {"{Close}n{Close}yb", false, "[ny]b"},
      {"{Close}{Close}nyb", false, "[ny]b"},
  };
  for (const Case& c : cases) {
    support::reset_platform();
    ASSERT_EQ(headless::start({c.script, "", false}), std::nullopt);
    platform::set_close_handler(&read_two_keys);
    handled.clear();
    std::string read;
    while (headless::script_left() > 0 || platform::keys_queued() > 0) {
      if (c.polling) {
        if (platform::key_waiting()) read += static_cast<char>(platform::read_key().ch);
      } else {
        read += static_cast<char>(platform::read_key().ch);
      }
    }
    std::string got = read;
    got.insert(got.find('b'), handled);
    EXPECT_EQ(got, c.want) << "case=" << c.script << (c.polling ? " polling" : "");
  }
}

TEST(KeyForChar, MapsCharactersToBiosPairs) {
  struct Case {
    char32_t c;
    KeyPress key;
  };
  const Case cases[] = {
      {U'a', {'a', 0, U'a'}},  {U'~', {'~', 0, U'~'}}, {U'\r', {13, 0, 0}},
      {0x1B, {27, 0, 0}},      {0x7F, {0x7F, 0, 0}},   {U'ｦ', {0xA6, 0, U'ｦ'}},
      {U'ﾝ', {0xDD, 0, U'ﾝ'}}, {U'ア', {0, 0, U'ア'}}, {U'￠', {0, 0, U'￠'}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::key_for_char(c.c), c.key) << "case=U+" << std::hex << static_cast<std::uint32_t>(c.c);
}

}  // namespace
