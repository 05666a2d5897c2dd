// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the loan executable's start: headless runs with shots and exit status, and refusing to run without a
// display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "loan_version.h"
#include "platform/encoding.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG file's IHDR chunk, after checking the signature.
struct PngHeader {
  bool is_png = false;
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
};

PngHeader png_header(const std::string& bytes) {
  PngHeader h;
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return h;
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  h.is_png = true;
  h.width = u32(16);
  h.height = u32(20);
  h.bit_depth = static_cast<unsigned char>(bytes[24]);
  h.colour_type = static_cast<unsigned char>(bytes[25]);
  return h;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LoanProgram, HeadlessRunEndsWhenTheScriptIsExhaustedWithAFinalShot) {
  support::TempDir dir;
  const auto run = support::run_loan("", dir.path());
  EXPECT_EQ(run.status, 3) << run.err;
  const PngHeader png = png_header(support::read_bytes(dir / "final.png"));
  EXPECT_TRUE(png.is_png);
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(png.bit_depth, 4);
  EXPECT_EQ(png.colour_type, 3) << "indexed, the 16 colours as its palette";
  const std::string text = support::read_bytes(dir / "final.txt");
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 25u);
  for (const auto& line : lines) EXPECT_EQ(platform::display_columns(line), 80) << line;
  EXPECT_NE(lines[8].find("Ver2.0 94/5/21"), std::string::npos) << "the title screen: " << lines[8];
  EXPECT_EQ(text.back(), '\n');
}

TEST(LoanProgram, AShotMidScriptIsTakenWhenTheProgramWaits) {
  support::TempDir dir;
  const auto run = support::run_loan("{Shot waiting}E", dir.path());
  EXPECT_EQ(run.status, 0) << "E: 終了 ends the program normally; " << run.err;
  EXPECT_TRUE(png_header(support::read_bytes(dir / "waiting.png")).is_png);
  EXPECT_EQ(lines_of(support::read_bytes(dir / "waiting.txt")).size(), 25u);
  EXPECT_FALSE(std::filesystem::exists(dir / "final.png")) << "the script was not exhausted";
}

TEST(LoanProgram, ShotsGoIntoLoanShots) {
  support::TempDir dir;
  support::Command command;
  command.env["LOAN_SHOTS"] = (dir / "pictures").string();
  const auto run = support::run_loan("", dir.path(), command);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "pictures" / "final.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "final.png"));
}

// What a run without a display says: the reason, then how to run without a window.
const std::string kNoDisplay =
    "ERROR : no display\n"
    "        LOAN_VIDEO=headless runs the program without a window (see loan(1))\n";

TEST(LoanProgram, RefusesToStartAndSaysWhy) {
  support::TempDir dir;
  support::write_bytes(dir / "file", "");
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    std::string err;
  };
  const Case cases[] = {
      {"bad key script",
       {{"LOAN_VIDEO", "headless"}, {"LOAN_KEYS", (dir / "bad.txt").string()}},
       "ERROR : key script: unknown key {Nope}\n"},
      {"missing key script",
       {{"LOAN_VIDEO", "headless"}, {"LOAN_KEYS", (dir / "missing.txt").string()}},
       "ERROR : cannot read the key script " + (dir / "missing.txt").string() + "\n"},
      {"unknown backend", {{"LOAN_VIDEO", "vga"}}, "ERROR : unknown LOAN_VIDEO \"vga\" (sdl or headless)\n"},
      {"log that cannot be written",
       {{"LOAN_VIDEO", "headless"}, {"LOAN_LOG", (dir / "file" / "log").string()}},
       "ERROR : cannot write the log " + (dir / "file" / "log").string() + "\n"},
      {"log that is a FIFO nobody reads",
       {{"LOAN_VIDEO", "headless"}, {"LOAN_LOG", (dir / "fifo").string()}},
       "ERROR : cannot write the log " + (dir / "fifo").string() + "\n"},
      // No display at all: SDL would fall back to its offscreen driver and run unseen.
      {"no display",
       {{"LOAN_VIDEO", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"XDG_RUNTIME_DIR", dir.path().string()}},  // a runtime directory without a Wayland socket
       kNoDisplay},
      // Without a runtime directory libwayland-client would complain before us.
      {"no display, no runtime directory",
       {{"LOAN_VIDEO", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"XDG_RUNTIME_DIR", std::nullopt}},
       kNoDisplay},
  };
  support::write_bytes(dir / "bad.txt", "1{Nope}");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const Case& c : cases) {
    support::Command command;
    command.env = c.env;
    command.cwd = dir.path();
    const auto run = support::run_process(support::loan_executable(), command);
    EXPECT_EQ(run.status, 1) << "case=" << c.name;
    EXPECT_EQ(run.err, c.err) << "case=" << c.name;
    EXPECT_EQ(run.out, "") << "case=" << c.name;
  }
}

// --help and --version are answered before any backend is chosen, so they
// work without a display; other switches are still ignored.
TEST(LoanProgram, HelpAndVersionAnswerWithoutADisplay) {
  support::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: loan [-8|/8] [-nm|/nm] [-x|/x] [--desktop] [PLAN.LON]\n", ""},
      {{"-8", "--nope", "--help"}, 0, "Usage: loan ", ""},
      {{"-h"}, 0, "Usage: loan [-8|/8] [-nm|/nm] [-x|/x] [--desktop] [PLAN.LON]\n", ""},
      {{"--version"}, 0, "loan " LOAN_VERSION "\n", ""},
      {{"--version", "--help"}, 0, "loan " LOAN_VERSION "\n", ""},
      {{"-help"}, 1, "", kNoDisplay},
      {{"--help=yes"}, 1, "", kNoDisplay},
  };
  for (const Case& c : cases) {
    support::Command command;
    command.args = c.args;
    command.env = {{"LOAN_VIDEO", std::nullopt},
                   {"SDL_VIDEODRIVER", std::nullopt},
                   {"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"XDG_RUNTIME_DIR", dir.path().string()}};
    command.cwd = dir.path();
    const auto run = support::run_process(support::loan_executable(), command);
    const std::string name = c.args.back();
    EXPECT_EQ(run.status, c.status) << "args end " << name;
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start) << "args end " << name;
    if (c.out_start.empty()) {
      EXPECT_EQ(run.out, "") << "args end " << name;
    }
    EXPECT_EQ(run.err, c.err) << "args end " << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no shot, no file";
}

// A log whose writes fail (a full disk) ends the run like a shot that cannot be
// written: a script must not pass with its record lost.
TEST(LoanProgram, ALogThatCannotBeWrittenMidRunEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  support::TempDir dir;
  support::Command command;
  command.env["LOAN_LOG"] = "/dev/full";
  const auto run = support::run_loan("1LKBAD{Enter}", dir.path(), command);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR : cannot write the log /dev/full\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "final.png")) << "the run ended before its script did";
}

// A message is wiped before the next key is read; the log keeps it for a script.
TEST(LoanProgram, LoanLogKeepsEveryMessageToneAndPauseInOrder) {
  support::TempDir dir;
  support::write_bytes(dir / "BAD.LON", "1 9 1 1 1 1\r\n");
  support::write_bytes(dir / "run.log", "earlier run\n");
  support::Command command;
  command.env["LOAN_LOG"] = (dir / "run.log").string();
  const auto run = support::run_loan("1LKBAD{Enter}", dir.path(), command);
  EXPECT_EQ(run.status, 3) << run.err;
  const auto lines = lines_of(support::read_bytes(dir / "run.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "earlier run") << "the log is appended to";
  // No rate table file: three beeps, then the message with its own five and its second.
  const std::vector<std::string> start = {"earlier run",          "tone 2000 30", "tone 2000 30", "tone 2000 30",
                                          "msg 4 File not exist", "tone 2000 30", "tone 2000 30", "tone 2000 30",
                                          "tone 2000 30",         "tone 2000 30", "pause 1000"};
  ASSERT_GE(lines.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(start.size())), start);
  const std::vector<std::string> end = {"msg 2 BAD",    "msg 2     読込み中", "msg 4 File format err", "tone 2000 30",
                                        "tone 2000 30", "tone 2000 30",       "tone 2000 30",          "tone 2000 30",
                                        "pause 1000",   "tone 2000 30",       "msg 2 ﾒﾆｭ選択?"};
  ASSERT_GE(lines.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(end.size()), lines.end()), end);
}

TEST(LoanProgram, AShotThatCannotBeWrittenFailsTheRun) {
  support::TempDir dir;
  support::write_bytes(dir / "file", "");
  fs::create_directory(dir / "fifos");
  ASSERT_EQ(::mkfifo((dir / "fifos" / "final.png").c_str(), 0600), 0);  // nobody reads it
  fs::create_directory(dir / "txt");
  ASSERT_EQ(::mkfifo((dir / "txt" / "final.txt").c_str(), 0600), 0);
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "file", (dir / "file" / "final.png").string()},
      {dir / "fifos", (dir / "fifos" / "final.png").string()},
      {dir / "txt", (dir / "txt" / "final.txt").string()},
  };
  for (const auto& [shots, file] : cases) {
    support::Command command;
    command.env["LOAN_SHOTS"] = shots.string();
    const auto run = support::run_loan("", dir.path(), command);
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_EQ(run.err.rfind("ERROR : cannot write " + file, 0), 0u) << run.err;
  }
}

}  // namespace
