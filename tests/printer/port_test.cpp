// Tests of the printer port's sinks: files, pipes, devices and FIFOs, PDF documents, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/printer_port.h"
#include "printer/channel.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// True while the process runs (a process that has ended may stand as a zombie
// until its parent reaps it).
bool process_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// The pid a command wrote into a file (0 when none), and whether it still runs
// once a signal sent to it has had time to take effect.
pid_t pid_in(const std::string& file) {
  std::string text;
  try {
    text = support::read_bytes(file);
  } catch (...) {
    return 0;
  }
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}
bool still_running(pid_t pid) {
  for (int i = 0; i < 200 && process_running(pid); ++i) ::usleep(10'000);
  const bool running = process_running(pid);
  if (running) ::kill(pid, SIGKILL);
  return running;
}

class Port : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    printer::connect_port();
  }
  void TearDown() override { platform::printer_reset(); }

  // One job on the sink: the bytes written, then the job's end.
  static bool print_job(const std::string& setting, std::string_view bytes, bool* began = nullptr) {
    platform::set_printer_sink(platform::make_printer_sink(setting));
    const bool ok_begin = platform::printer_begin();
    if (began != nullptr) *began = ok_begin;
    if (!ok_begin) return false;
    const bool written = platform::printer_write(bytes.data(), bytes.size());
    return platform::printer_end() && written;
  }
};

TEST_F(Port, AFileSinkAppendsEveryJob) {
  support::TempDir dir;
  support::write_bytes(dir / "LOAN.PRN", "old\r\n");
  EXPECT_TRUE(print_job((dir / "LOAN.PRN").string(), "AB\x1b\x4b"));
  EXPECT_TRUE(print_job((dir / "LOAN.PRN").string(), std::string_view("\0CD", 3)));
  EXPECT_EQ(support::read_bytes(dir / "LOAN.PRN"), std::string("old\r\nAB\x1b\x4b\0CD", 12));
}

TEST_F(Port, ASinkThatCannotBeOpenedIsNotReady) {
  support::TempDir dir;
  struct Case {
    const char* name;
    std::string setting;
  };
  const Case cases[] = {
      {"file in a missing directory", (dir / "none" / "LOAN.PRN").string()},
      {"command that does not exist", "|loan-no-such-printer-command -d x"},
      {"command path that is not a program", "|" + (dir / "nothing").string()},
      {"PDF in a missing directory", "pdf:" + (dir / "none" / "LOAN-%n.pdf").string()},
      {"PDF path that is a directory", "pdf:" + (dir / "x.pdf").string()},
      {"PDF path through a link to a directory", "pdf:" + (dir / "link.pdf").string()},
      {"PDF path that is a read-only file", "pdf:" + (dir / "ro.pdf").string()},
      {"device that is not there", "/dev/loan-no-such-printer"},
  };
  fs::create_directory(dir / "x.pdf");
  fs::create_directory_symlink(dir / "x.pdf", dir / "link.pdf");
  support::write_bytes(dir / "ro.pdf", "old");
  fs::permissions(dir / "ro.pdf", fs::perms::owner_read);
  for (const Case& c : cases) {
    // Read-only is the file's mode, for root too, as for a plan file.
    bool began = true;
    EXPECT_FALSE(print_job(c.setting, "X", &began)) << "case=" << c.name;
    EXPECT_FALSE(began) << "case=" << c.name;
    platform::set_printer_sink(platform::make_printer_sink(c.setting));
    EXPECT_FALSE(printer::pr_ready(printer::pr_status())) << "case=" << c.name;
    platform::printer_end();
  }
  EXPECT_FALSE(fs::exists(dir / "none"));
  EXPECT_EQ(support::read_bytes(dir / "ro.pdf"), "old");
  EXPECT_FALSE(fs::exists("/dev/loan-no-such-printer")) << "a missing device is not created";
}

TEST_F(Port, AFixedPdfPathIsReplacedByEachPrint) {
  support::TempDir dir;
  const std::string setting = "pdf:" + (dir / "fixed.pdf").string();
  EXPECT_TRUE(print_job(setting, "first\r\n"));
  const std::string first = support::read_bytes(dir / "fixed.pdf");
  EXPECT_TRUE(print_job(setting, "second, longer\r\n\x0c"));
  EXPECT_NE(support::read_bytes(dir / "fixed.pdf"), first);
  EXPECT_EQ(support::read_bytes(dir / "fixed.pdf").rfind("%PDF-", 0), 0u);
}

TEST_F(Port, APipeSinkFeedsTheCommandAndReportsItsFailure) {
  support::TempDir dir;
  const std::string out = (dir / "piped.prn").string();
  EXPECT_TRUE(print_job("|cat > '" + out + "'", std::string("\x1b*\x01\x02\x00\xff\x81\r\n", 9)));
  EXPECT_EQ(support::read_bytes(out), std::string("\x1b*\x01\x02\x00\xff\x81\r\n", 9));
  // A command that ends badly, before or after reading: the job failed, and
  // the program is not killed by a broken pipe.
  EXPECT_FALSE(print_job("|sh -c 'exit 3'", std::string(200000, 'x')));
  EXPECT_FALSE(print_job("|cat >/dev/null; exit 4", "x"));
}

TEST_F(Port, APipeThatStopsTakingBytesFailsAfterTheTimeOut) {
  platform::set_printer_timeout_ms(200);
  bool began = false;
  EXPECT_FALSE(print_job("|exec sleep 2 >/dev/null 2>&1", std::string(1 << 20, 'x'), &began));
  EXPECT_TRUE(began);
}

TEST_F(Port, APipeCommandThatStallsIsEndedWithTheFailedJob) {
  platform::set_printer_timeout_ms(200);
  support::TempDir dir;
  const std::string pid_file = (dir / "pid").string();
  // The shell stays and waits for the program it started, which never reads.
  EXPECT_FALSE(print_job("|sleep 30 & echo $! > '" + pid_file + "'; wait", std::string(1 << 20, 'x')));
  const pid_t pid = pid_in(pid_file);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(still_running(pid)) << "the command that took nothing is not left running";
}

// A job is done only when the command took every byte and then exited with 0,
// each within the time-out; a listing small enough for the pipe's buffer is no
// exception. Whatever happens, nothing of the command is left running.
TEST_F(Port, APipeJobIsDoneOnlyWhenTheCommandTookEveryByteAndExitedWell) {
  platform::set_printer_timeout_ms(300);
  support::TempDir dir;
  const std::string pid_file = (dir / "pid").string();
  const std::string record = "echo $$ > '" + pid_file + "'; ";
  struct Case {
    const char* name;
    std::string command;
    bool done;
  };
  const Case cases[] = {
      {"never reads", record + "exec sleep 30", false},
      {"ends at once without reading, status 0", record + "exec sleep 0.05", false},
      {"reads all, then outstays the time-out", record + "cat >/dev/null; exec sleep 30", false},
      {"reads all, leaves a process behind", "cat >/dev/null; sleep 30 & echo $! > '" + pid_file + "'", true},
      {"reads all and ends", record + "exec cat >/dev/null", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(pid_file);
    // A listing's few kilobytes: the pipe's buffer takes them without the command reading.
    EXPECT_EQ(print_job("|" + c.command, std::string(4000, 'x')), c.done) << c.name;
    const pid_t pid = pid_in(pid_file);
    ASSERT_GT(pid, 0) << c.name;
    EXPECT_FALSE(still_running(pid)) << c.name << ": the command is not left running";
  }
}

TEST_F(Port, APrintCommandDoesNotOutliveTheProgram) {
  support::TempDir dir;
  const std::string pid_file = (dir / "pid").string();
  platform::set_printer_sink(platform::make_printer_sink("|echo $$ > '" + pid_file + "'; exec sleep 30"));
  ASSERT_TRUE(platform::printer_begin());
  ASSERT_TRUE(platform::printer_write("ABC", 3));
  for (int i = 0; i < 200 && pid_in(pid_file) == 0; ++i) ::usleep(10'000);
  const pid_t pid = pid_in(pid_file);
  ASSERT_GT(pid, 0);
  platform::printer_reset();  // what the end of the program does with the port
  EXPECT_FALSE(still_running(pid)) << "the job still open is ended with its sink";
}

TEST_F(Port, DevicesAndFifos) {
  EXPECT_TRUE(print_job("/dev/null", "ABC"));
  platform::set_printer_sink(platform::make_printer_sink("/dev/null"));
  EXPECT_TRUE(printer::pr_ready(printer::pr_status()));
  platform::printer_end();
  EXPECT_FALSE(print_job("/dev/full", "ABC"));
  // A FIFO nobody reads is a printer that is not there.
  support::TempDir dir;
  const std::string fifo = (dir / "lp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  bool began = true;
  EXPECT_FALSE(print_job(fifo, "X", &began));
  EXPECT_FALSE(began);
}

TEST_F(Port, BytesAfterAFailedWriteAreRefusedAtOnce) {
  platform::printer_use_memory({true, platform::kPrinterReady, 4});
  ASSERT_TRUE(platform::printer_begin());
  EXPECT_TRUE(platform::printer_write("ABCD", 4));
  EXPECT_FALSE(platform::printer_write("E", 1));
  EXPECT_TRUE(platform::printer_failed());
  EXPECT_EQ(platform::printer_put('F'), platform::kPrinterFailed);
  EXPECT_FALSE(platform::printer_end());
  EXPECT_FALSE(platform::printer_failed()) << "the next job starts clean";
  EXPECT_EQ(std::string(platform::printer_recorded().begin(), platform::printer_recorded().end()), "ABCD");
}

}  // namespace
