// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the host file service: special and huge files refused on reading, the rules for replacing a file,
// interrupted saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dir.h"
#include "platform/files.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteResult;

struct stat info(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// What is not a regular file is refused without waiting on it, a file past the
// bound without reading it; the reason is given for the tools' messages.
TEST(ReadFile, OnlyRegularFilesWithinTheBoundAreRead) {
  support::TempDir d;
  ASSERT_EQ(::mkfifo((d / "Z.LON").c_str(), 0644), 0);  // nobody ever writes it
  fs::create_symlink("/dev/zero", d / "zero.LON");
  fs::create_directory(d / "dir.LON");
  fs::create_symlink(d / "Z.LON", d / "tofifo.LON");
  constexpr std::size_t kBound = 4096;
  support::write_bytes(d / "exact.LON", std::string(kBound, 'x'));
  support::write_bytes(d / "over.LON", std::string(kBound + 1, 'x'));
  {  // a sparse file far past the bound: refused from its size, never read
    const int fd = ::open((d / "sparse.LON").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{6} << 30), 0);
    ::close(fd);
  }
  struct Case {
    const char* name;
    bool ok;
    std::string why;
  };
  const Case cases[] = {
      {"Z.LON", false, "not a regular file"},
      {"tofifo.LON", false, "not a regular file"},
      {"zero.LON", false, "not a regular file"},
      {"dir.LON", false, "not a regular file"},
      {"sparse.LON", false, "larger than 4096 bytes"},
      {"over.LON", false, "larger than 4096 bytes"},
      {"missing.LON", false, "No such file or directory"},
      {"exact.LON", true, ""},
  };
  for (const Case& c : cases) {
    std::string text = "before";
    const platform::ReadResult r = platform::read_file((d / c.name).string(), text, kBound);
    EXPECT_EQ(static_cast<bool>(r), c.ok) << c.name;
    EXPECT_EQ(r.why, c.why) << c.name;
    EXPECT_EQ(text, c.ok ? std::string(kBound, 'x') : "before") << c.name << ": a refused file leaves the text alone";
  }
  // A regular file whose size says nothing (the kernel's files) is read to its end.
  std::string status;
  ASSERT_TRUE(platform::read_file("/proc/self/status", status, platform::kTextFileBound));
  EXPECT_NE(status.find("Pid:"), std::string::npos);
  EXPECT_EQ(platform::read_file("/proc/self/status", status, 16).why, "larger than 16 bytes");
  EXPECT_EQ(platform::kTextFileBound, std::size_t{1} << 20);
  EXPECT_EQ(platform::kPrinterStreamBound, std::size_t{64} << 20);
}

// A host's own reader is asked first; what it does not read is read as ever, with the
// same refusals, and a refused file leaves the text alone.
TEST(ReadFile, AHostsReaderIsTriedFirst) {
  support::TempDir d;
  support::write_bytes(d / "HOST.LON", "on disk");
  support::write_bytes(d / "DISK.LON", "on disk too");
  fs::create_directory(d / "dir.LON");
  static std::vector<std::string> asked;
  asked.clear();
  platform::set_whole_file_reader([](const std::string& path, std::string& contents, std::size_t) {
    asked.push_back(fs::path(path).filename().string());
    if (!path.ends_with("HOST.LON")) return false;
    contents = "from the host";
    return true;
  });
  struct Case {
    const char* name;
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"HOST.LON", "from the host", ""},
      {"DISK.LON", "on disk too", ""},
      {"dir.LON", "before", "not a regular file"},
      {"missing.LON", "before", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text = "before";
    const platform::ReadResult r = platform::read_file((d / c.name).string(), text, 64);
    EXPECT_EQ(static_cast<bool>(r), c.why.empty()) << c.name;
    EXPECT_EQ(r.why, c.why) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  platform::set_whole_file_reader(nullptr);
  std::string text;
  ASSERT_TRUE(platform::read_file((d / "HOST.LON").string(), text, 64));
  EXPECT_EQ(text, "on disk") << "without a host's reader";
  EXPECT_EQ(asked, (std::vector<std::string>{"HOST.LON", "DISK.LON", "dir.LON", "missing.LON"}));
}

// The file plus a constant: the buffer is never grown past the file at the
// read that finds its end (a 64 MiB printer stream is not held twice).
TEST(ReadFile, HoldsTheFileAndNoMore) {
  support::TempDir d;
  constexpr std::size_t kSize = std::size_t{4} << 20;
  support::write_bytes(d / "LOAN.PRN", std::string(kSize, 'x'));
  std::string stream;
  ASSERT_TRUE(platform::read_file((d / "LOAN.PRN").string(), stream, platform::kPrinterStreamBound));
  EXPECT_EQ(stream.size(), kSize);
  EXPECT_LT(stream.capacity(), kSize + 4096) << "the buffer that was read into";
}

// The ACL of a file as getfacl gives it, without the header naming the file;
// empty when there is no getfacl.
std::string acl_of(const fs::path& p) {
  const auto r = support::run_process("/usr/bin/getfacl",
                                      {{"--omit-header", "--absolute-names", "--numeric", p.string()}, {}, {}});
  return r.status == 0 ? r.out : std::string();
}

// False when ACLs cannot be set here (no setfacl, or a file system without them).
bool set_acl(const std::vector<std::string>& args) {
  return support::run_process("/usr/bin/setfacl", {args, {}, {}}).status == 0;
}

std::string attribute(const fs::path& p, const char* name) {
  char value[64];
  const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

// A save over a file with an ACL and a user attribute keeps both, and the
// mode, exactly: the group gains nothing through the mask. As root and as an
// ordinary user, each on a file of their own.
TEST(ReplaceFile, TheAclAndUserAttributesOfTheOldFileAreKept) {
  auto save_keeps_everything = [](const fs::path& dir) {
    const fs::path plan = dir / "X.LON";
    support::write_bytes(plan, "old plan");
    ::chmod(plan.c_str(), 0640);
    // A named user (uid 1) may read and write it; the owning group only read.
    if (!set_acl({"-m", "u:1:rw", plan.string()})) GTEST_SKIP() << "no ACLs here";
    ASSERT_EQ(::setxattr(plan.c_str(), "user.loan.note", "kept", 4, 0), 0);
    const std::string acl = acl_of(plan);
    const mode_t mode = info(plan).st_mode;
    ASSERT_NE(acl.find("user:1:rw-"), std::string::npos) << acl;
    EXPECT_EQ(platform::replace_file(plan.string(), "new plan"), WriteResult::ok);
    EXPECT_EQ(support::read_bytes(plan), "new plan");
    EXPECT_EQ(acl_of(plan), acl);
    EXPECT_EQ(info(plan).st_mode, mode);
    EXPECT_EQ(attribute(plan, "user.loan.note"), "kept");
    EXPECT_EQ(support::names_in(dir), std::vector<std::string>{"X.LON"});
  };
  {
    support::TempDir d;
    save_keeps_everything(d.path());
  }
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  user.run([&] { save_keeps_everything(user.dir()); });
}

// In a folder with a default ACL a new file gets what an ordinary create
// gives it (mode 0666 through the ACL); a file that had no ACL of its own
// gets none from the folder when it is saved again.
TEST(ReplaceFile, AFolderWithADefaultAclShapesNewFilesOnly) {
  auto in_folder = [](const fs::path& dir) {
    support::write_bytes(dir / "OLD.LON", "old plan");
    ::chmod((dir / "OLD.LON").c_str(), 0640);
    const std::string old_acl = acl_of(dir / "OLD.LON");
    if (!set_acl({"-d", "-m", "u:1:rw", dir.string()})) GTEST_SKIP() << "no ACLs here";
    const int fd = ::open((dir / "REF").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);  // an ordinary create
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(platform::replace_file((dir / "NEW.LON").string(), "new plan"), WriteResult::ok);
    EXPECT_EQ(acl_of(dir / "NEW.LON"), acl_of(dir / "REF"));
    EXPECT_NE(acl_of(dir / "NEW.LON").find("mask::rw-"), std::string::npos) << acl_of(dir / "NEW.LON");
    EXPECT_EQ(info(dir / "NEW.LON").st_mode, info(dir / "REF").st_mode);

    EXPECT_EQ(platform::replace_file((dir / "OLD.LON").string(), "new plan"), WriteResult::ok);
    EXPECT_EQ(acl_of(dir / "OLD.LON"), old_acl) << "user 1 may not read it now either";
    EXPECT_EQ(info(dir / "OLD.LON").st_mode & 07777, 0640u);
  };
  {
    support::TempDir d;
    in_folder(d.path());
  }
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  user.run([&] {
    fs::create_directory("plans");
    in_folder(user / "plans");
  });
}

namespace {

// A save of "new plan" over path, in a child killed once the new contents are
// written and before the commit cuts the old tail; true when it got that far.
bool save_killed_before_the_cut(const std::string& path) {
  int written[2];
  if (::pipe(written) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(written[0]);
    platform::FileReplacement f;
    if (f.open(path) != WriteResult::ok || !f.write("new plan", 8)) ::_exit(4);
    const char c = 'w';
    if (::write(written[1], &c, 1) != 1) ::_exit(4);
    for (;;) ::pause();  // killed here, before the commit cuts the old tail
  }
  ::close(written[1]);
  char c = 0;
  const bool wrote = pid > 0 && ::read(written[0], &c, 1) == 1;
  ::close(written[0]);
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return wrote;
}

}  // namespace

// A save written in place (the file has another link) and killed between
// its write and its truncation leaves the old contents whole beside the file;
// a save that completes leaves no copy (see the names checked below).
TEST(ReplaceFile, ASaveInPlaceKilledHalfWayLeavesTheOldContentsWhole) {
  support::TempDir d;
  const std::string old_plan = "old plan, longer than the new one";
  support::write_bytes(d / "A.LON", old_plan);
  fs::create_hard_link(d / "A.LON", d / "B.LON");
  ASSERT_TRUE(save_killed_before_the_cut((d / "A.LON").string()));
  ASSERT_TRUE(fs::exists(d / "A.LON~"));
  EXPECT_EQ(support::read_bytes(d / "A.LON~"), old_plan);
  EXPECT_EQ(info(d / "A.LON~").st_mode & 0077, 0u) << "the copy is its maker's only";

  // The next save keeps that copy (the user's to look at) and leaves none of its own.
  EXPECT_EQ(platform::replace_file((d / "A.LON").string(), "newer plan"), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "B.LON"), "newer plan");
  EXPECT_EQ(support::names_in(d.path()), (std::vector<std::string>{"A.LON", "A.LON~", "B.LON"}));
}

namespace {

// A file call of a traced run: its name and which call of that name it is (from 1),
// as strace's inject counts them, and the line strace gave it.
struct FileCall {
  std::string name;
  int nth;
  std::string line;
};

// The calls of an strace log (-e trace=%file,%desc, one process) from the first
// that names needle on.
std::vector<FileCall> file_calls_from(const std::string& log, const std::string& needle) {
  std::vector<FileCall> calls;
  std::map<std::string, int> seen;
  bool from_here = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const auto paren = line.find('(');
    if (paren == std::string::npos || paren == 0 ||
        line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != paren)
      continue;  // "+++ exited …", "--- SIG… ---"
    const std::string name = line.substr(0, paren);
    const int nth = ++seen[name];
    from_here = from_here || line.find(needle) != std::string::npos;
    if (from_here) calls.push_back({name, nth, line});
  }
  return calls;
}

}  // namespace

// The program saving a plan in place (the file has another link), killed at each
// file call of the save in turn, before that call: the file is the old plan or
// the new one, byte for byte, every time.
// Mended: the room for a longer plan was reserved by growing the file, so a kill
// at "書込み中" (or anywhere before the write) left the old plan followed by NUL bytes.
// A shorter plan keeps one unavoidable state: no file call both writes and shortens
// a file, so a kill between the write and the cut of the old tail leaves the new
// plan followed by the old tail; the copy beside it then holds the old plan whole.
TEST(ReplaceFile, AProgramKilledAtAnyFileCallOfASaveInPlaceLeavesTheOldPlanOrTheNew) {
  const std::optional<fs::path> strace = support::program_on_path("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed (scripts/setup installs it); the kills cannot be placed";
  const std::string keys = "1SA{Enter}Y.E";  // the lender table's S: save as A, replacing it
  // The program under strace, at fixed addresses where setarch can fix them: a
  // sanitizer build reads its memory map at start, in as many reads as the map's
  // text takes, and the count of each call must be that of the traced run. Its leak
  // check cannot run under ptrace.
  const std::optional<fs::path> setarch = support::program_on_path("setarch");
  support::Command traced_loan;
  const char* asan = std::getenv("ASAN_OPTIONS");
  traced_loan.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  auto run_traced = [&](std::vector<std::string> strace_args, const fs::path& dir) {
    if (setarch) strace_args.insert(strace_args.begin(), {"-R", strace->string()});
    return support::run_loan_under(setarch ? *setarch : *strace, strace_args, keys, dir, traced_loan);
  };
  struct Case {
    const char* name;
    std::string old_plan;
    bool longer;  // the new plan is longer than the old
  };
  const Case cases[] = {
      {"a longer plan over a short one", "old plan\r\n", true},
      {"a shorter plan over a long one", std::string(700, 'o'), false},
  };
  for (const Case& c : cases) {
    support::TempDir d;
    auto set_up = [&] {
      for (const std::string& name : support::names_in(d.path())) fs::remove(d / name);
      support::write_bytes(d / "A.LON", c.old_plan);
      fs::create_hard_link(d / "A.LON", d / "B.LON");
    };
    set_up();
    const auto traced = run_traced({"-qq", "-o", (d / "trace.log").string(), "-e", "trace=%file,%desc"}, d.path());
    ASSERT_EQ(traced.status, 0) << c.name << "\n" << traced.err;
    const std::string new_plan = support::read_bytes(d / "A.LON");
    ASSERT_EQ(support::read_bytes(d / "B.LON"), new_plan) << c.name << ": saved in place";
    ASSERT_NE(new_plan, c.old_plan);
    ASSERT_EQ(new_plan.size() > c.old_plan.size(), c.longer) << c.name;
    const std::vector<FileCall> calls = file_calls_from(support::read_bytes(d / "trace.log"), "/A.LON\"");
    ASSERT_GT(calls.size(), 10u) << c.name << ": the save's calls";
    for (const FileCall& call : calls) {
      set_up();
      const std::string inject = "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.nth);
      const auto killed = run_traced({"-qq", "-o", "/dev/null", "-e", inject}, d.path());
      EXPECT_EQ(killed.status, 128 + SIGKILL) << c.name << ", killed at " << call.line;
      const std::string now = support::read_bytes(d / "A.LON");
      if (call.name == "ftruncate" && !c.longer) {
        EXPECT_EQ(now, new_plan + c.old_plan.substr(new_plan.size())) << c.name << ", killed at " << call.line;
        EXPECT_EQ(support::read_bytes(d / "A.LON~"), c.old_plan) << c.name << ", killed at " << call.line;
        continue;
      }
      EXPECT_TRUE(now == c.old_plan || now == new_plan)
          << c.name << ", killed at " << call.line << ": " << now.size() << " bytes, "
          << std::count(now.begin(), now.end(), '\0') << " of them NUL";
    }
  }
}

// A read-only file (no write bit) is refused for root as for anyone; a hard
// link is written in place and stays one; a dangling link creates its target;
// a chain of relative links is followed.
TEST(ReplaceFile, ModesAndLinksAreKept) {
  support::TempDir d;
  support::write_bytes(d / "RO.LON", "old");
  fs::permissions(d / "RO.LON", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(platform::replace_file((d / "RO.LON").string(), "new"), WriteResult::open_failed);
  EXPECT_EQ(support::read_bytes(d / "RO.LON"), "old");

  support::write_bytes(d / "A.LON", "old");
  fs::create_hard_link(d / "A.LON", d / "B.LON");
  const ino_t ino = info(d / "A.LON").st_ino;
  EXPECT_EQ(platform::replace_file((d / "A.LON").string(), "new plan"), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "B.LON"), "new plan") << "the other link sees the new plan";
  EXPECT_EQ(info(d / "A.LON").st_ino, ino);
  EXPECT_EQ(info(d / "A.LON").st_nlink, 2u);
  EXPECT_EQ(platform::replace_file((d / "A.LON").string(), "short"), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "B.LON"), "short") << "written in place, the old tail is cut";

  fs::create_directory(d / "plans");
  fs::create_symlink("plans/NEW.LON", d / "DANGLING.LON");
  EXPECT_EQ(platform::replace_file((d / "DANGLING.LON").string(), "plan"), WriteResult::ok);
  EXPECT_TRUE(fs::is_symlink(d / "DANGLING.LON"));
  EXPECT_EQ(support::read_bytes(d / "plans/NEW.LON"), "plan");

  fs::create_symlink("DANGLING.LON", d / "CHAIN.LON");
  EXPECT_EQ(platform::replace_file((d / "CHAIN.LON").string(), "chained"), WriteResult::ok);
  EXPECT_TRUE(fs::is_symlink(d / "CHAIN.LON"));
  EXPECT_EQ(support::read_bytes(d / "plans/NEW.LON"), "chained");

  fs::create_symlink("LOOP2.LON", d / "LOOP1.LON");
  fs::create_symlink("LOOP1.LON", d / "LOOP2.LON");
  EXPECT_EQ(platform::replace_file((d / "LOOP1.LON").string(), "x"), WriteResult::open_failed);
  EXPECT_EQ(support::names_in(d.path()), (std::vector<std::string>{"A.LON", "B.LON", "CHAIN.LON", "DANGLING.LON",
                                                                   "LOOP1.LON", "LOOP2.LON", "RO.LON", "plans"}))
      << "no temporary file is left";
}

// A file written in place gets its room first: with no room, the old
// contents stay whole.
TEST(ReplaceFile, InPlaceWithoutRoomKeepsTheOldContents) {
  support::TempDir d;
  support::write_bytes(d / "A.LON", "old contents");
  fs::create_hard_link(d / "A.LON", d / "B.LON");
  WriteResult r;
  {
    support::FileSizeLimit limit(100);
    r = platform::replace_file((d / "A.LON").string(), std::string(500, 'n'));
  }
  EXPECT_EQ(r, WriteResult::write_failed);
  EXPECT_EQ(support::read_bytes(d / "A.LON"), "old contents");
}

// As an ordinary user (nobody, when the tests are root): a file the user may
// write in a directory the user may not is written in place; a read-only file
// or one of another user without write permission is refused; a new file in
// such a directory cannot be made.
TEST(ReplaceFile, AnOrdinaryUserWritesInPlaceWhereNoTemporaryFileCanBeMade) {
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  fs::create_directory(user / "locked");
  support::write_bytes(user / "locked/OPEN.LON", "old");
  support::write_bytes(user / "locked/RO.LON", "old");
  ::chmod((user / "locked/OPEN.LON").c_str(), 0666);
  ::chmod((user / "locked/RO.LON").c_str(), 0444);
  if (!user.dropped()) ::chmod((user / "locked").c_str(), 0555);  // as root it is root's, 755
  const ino_t ino = info(user / "locked/OPEN.LON").st_ino;
  user.run([&] {
    EXPECT_EQ(platform::replace_file("locked/OPEN.LON", "new plan"), WriteResult::ok);
    EXPECT_EQ(platform::replace_file("locked/RO.LON", "new plan"), WriteResult::open_failed);
    EXPECT_EQ(platform::replace_file("locked/NEW.LON", "new plan"), WriteResult::open_failed);
  });
  EXPECT_EQ(support::read_bytes(user / "locked/OPEN.LON"), "new plan");
  EXPECT_EQ(info(user / "locked/OPEN.LON").st_ino, ino);
  EXPECT_EQ(info(user / "locked/OPEN.LON").st_mode & 07777, 0666u);
  EXPECT_EQ(support::read_bytes(user / "locked/RO.LON"), "old");
  EXPECT_EQ(support::names_in(user / "locked"), (std::vector<std::string>{"OPEN.LON", "RO.LON"}));
}

// In a folder that takes no new file the copy of the old contents goes to the
// saver's own folder, so a save killed between its write and the cut of the old
// tail leaves them whole there; with no such folder the save is refused and the
// file stays as it was.
TEST(ReplaceFile, AKilledSaveInAFolderThatTakesNoNewFileLeavesTheOldContentsWhole) {
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  fs::create_directory(user / "locked");
  const std::string old_plan = "old plan, longer than the new one";
  support::write_bytes(user / "locked/A.LON", old_plan);
  ::chmod((user / "locked/A.LON").c_str(), 0666);
  if (!user.dropped()) ::chmod((user / "locked").c_str(), 0555);
  user.run([&] {
    ::setenv("XDG_CACHE_HOME", (user.dir() / "cache").c_str(), 1);
    ASSERT_TRUE(save_killed_before_the_cut("locked/A.LON"));
    EXPECT_EQ(support::read_bytes("cache/loan/A.LON~"), old_plan);
    EXPECT_EQ(info("cache/loan").st_mode & 0077, 0u) << "the saver's folder is private";
    EXPECT_EQ(info("cache/loan/A.LON~").st_mode & 0077, 0u) << "the copy is its maker's only";

    // Nowhere to put a copy: refused, nothing written.
    support::write_bytes("locked/A.LON", old_plan);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(platform::replace_file("locked/A.LON", "new plan"), WriteResult::open_failed);
    EXPECT_EQ(support::read_bytes("locked/A.LON"), old_plan);
  });
  EXPECT_EQ(support::names_in(user / "locked"), std::vector<std::string>{"A.LON"});
}

// Root saving a file of another user keeps its owner, group and mode, so that
// the owner can still write it; that user's own saves keep them too.
TEST(ReplaceFile, OwnerAndGroupOfTheOldFileAreKept) {
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  if (!user.dropped()) GTEST_SKIP() << "only root can save a file that belongs to another user";
  support::write_bytes(user / "THEIRS.LON", "old");
  ASSERT_EQ(::chown((user / "THEIRS.LON").c_str(), user.uid(), user.gid()), 0);
  ::chmod((user / "THEIRS.LON").c_str(), 0640);
  EXPECT_EQ(platform::replace_file((user / "THEIRS.LON").string(), "by root"), WriteResult::ok);
  const struct stat st = info(user / "THEIRS.LON");
  EXPECT_EQ(st.st_uid, user.uid());
  EXPECT_EQ(st.st_gid, user.gid());
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(support::read_bytes(user / "THEIRS.LON"), "by root");
  user.run([&] { EXPECT_EQ(platform::replace_file("THEIRS.LON", "by its owner"), WriteResult::ok); });
  EXPECT_EQ(support::read_bytes(user / "THEIRS.LON"), "by its owner");
  EXPECT_EQ(info(user / "THEIRS.LON").st_uid, user.uid());
}

// A save killed half-way (its write held up on a pipe) leaves the old file and
// a temporary named after the file and the process; the next save of that
// file removes it, and nothing that is not such a leftover.
TEST(ReplaceFile, TheNextSaveRemovesWhatAKilledSaveLeft) {
  support::TempDir d;
  support::write_bytes(d / "PLAN.LON", "old plan");
  int started[2], hold[2];
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(hold), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(started[0]);
    ::close(hold[1]);
    (void)platform::replace_file((d / "PLAN.LON").string(), "new plan", [&] {  // killed before it ends
      const char c = 's';
      if (::write(started[1], &c, 1) != 1) ::_exit(4);
      char w;
      while (::read(hold[0], &w, 1) != 0) {
      }  // held here until killed
    });
    ::_exit(0);
  }
  ASSERT_GT(pid, 0);
  ::close(started[1]);
  ::close(hold[0]);
  char c = 0;
  ASSERT_EQ(::read(started[0], &c, 1), 1) << "the save began";
  const std::string left = ".PLAN.LON.loan-" + std::to_string(pid);
  EXPECT_TRUE(fs::exists(d / left));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(started[0]);
  ::close(hold[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(support::read_bytes(d / "PLAN.LON"), "old plan");
  ASSERT_TRUE(fs::exists(d / left));

  // Leftovers that are not this file's, not of a process gone, or not files.
  const std::string dead = std::to_string(pid);
  support::write_bytes(d / (".OTHER.LON.loan-" + dead), "");  // another file's
  support::write_bytes(d / ".PLAN.LON.loan-1", "");           // of a process that runs
  support::write_bytes(d / (".PLAN.LON.loan-" + dead + "x"), "");
  support::write_bytes(d / ".loan-Ab12Cd", "");               // not named after the file
  support::write_bytes(d / ".PLAN.LON.loan-4294967297", "");  // no process number at all
  fs::create_directory(d / (".PLAN.LON.loan-" + std::to_string(pid + 100000)));
  EXPECT_EQ(platform::replace_file((d / "PLAN.LON").string(), "new plan"), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "PLAN.LON"), "new plan");
  std::vector<std::string> kept = {".OTHER.LON.loan-" + dead,
                                   ".PLAN.LON.loan-1",
                                   ".PLAN.LON.loan-4294967297",
                                   ".PLAN.LON.loan-" + std::to_string(pid + 100000),
                                   ".PLAN.LON.loan-" + dead + "x",
                                   ".loan-Ab12Cd",
                                   "PLAN.LON"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(support::names_in(d.path()), kept);
}

// Programs saving one name at once: every save is taken (each by the rename of its
// own temporary file), and whenever one of them reads the file it is one whole
// version. Mended: a file caught in the middle of another's rename reads as having no
// link at all, which was taken for other hard links; the in-place save that followed
// found another file at the name and said "File open err".
TEST(ReplaceFile, ProgramsSavingOneNameAtOnceAreAllTakenAndTheFileIsAlwaysOneWholeVersion) {
  support::TempDir d;
  const std::string path = (d / "SHARED.LON").string();
  constexpr int kPrograms = 50, kSaves = 100;
  // Versions of different lengths: program p writes 1 + p % 8 lines.
  auto version = [](int program, int save) {
    std::string text;
    for (int line = 0; line <= program % 8; ++line)
      text += "program " + std::to_string(program) + " save " + std::to_string(save) + "\r\n";
    return text;
  };
  auto whole = [&](const std::string& text) {
    int program = -1, save = -1;
    return std::sscanf(text.c_str(), "program %d save %d", &program, &save) == 2 && text == version(program, save);
  };
  support::write_bytes(path, version(0, 0));
  int go[2], results[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(results), 0);
  std::fflush(nullptr);
  std::vector<pid_t> programs;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      ::close(results[0]);
      char c;  // all start together once the test lets go
      while (::read(go[0], &c, 1) > 0) {
      }
      int counts[2] = {0, 0};  // saves refused or failed, reads that were not one whole version
      for (int s = 1; s <= kSaves; ++s) {
        if (platform::replace_file(path, version(p, s)) != WriteResult::ok) ++counts[0];
        std::string text;
        if (!platform::read_file(path, text, platform::kTextFileBound) || !whole(text)) ++counts[1];
      }
      ::_exit(::write(results[1], counts, sizeof counts) == sizeof counts ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    programs.push_back(pid);
  }
  ::close(go[0]);
  ::close(results[1]);
  ::close(go[1]);
  int refused = 0, broken = 0, reported = 0;
  for (int counts[2]; ::read(results[0], counts, sizeof counts) == sizeof counts; ++reported) {
    refused += counts[0];
    broken += counts[1];
  }
  ::close(results[0]);
  for (const pid_t pid : programs) ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(reported, kPrograms);
  EXPECT_EQ(refused, 0) << "of " << kPrograms * kSaves << " saves";
  EXPECT_EQ(broken, 0) << "reads that were not one whole version";
  EXPECT_TRUE(whole(support::read_bytes(path)));
  EXPECT_EQ(support::names_in(d.path()), std::vector<std::string>{"SHARED.LON"}) << "no temporary file left";
}

// Written in parts: nothing replaces the old file before the commit, and an
// abandoned replacement leaves no temporary file.
TEST(ReplaceFile, PartsGoToTheFileOnlyAtTheCommit) {
  support::TempDir d;
  support::write_bytes(d / "OUT.pdf", "old");
  {
    platform::FileReplacement f;
    ASSERT_EQ(f.open((d / "OUT.pdf").string()), WriteResult::ok);
    EXPECT_TRUE(f.write("new ", 4));
    EXPECT_EQ(support::read_bytes(d / "OUT.pdf"), "old");
  }
  EXPECT_EQ(support::read_bytes(d / "OUT.pdf"), "old");
  EXPECT_EQ(support::names_in(d.path()), std::vector<std::string>{"OUT.pdf"});
  platform::FileReplacement f;
  ASSERT_EQ(f.open((d / "OUT.pdf").string()), WriteResult::ok);
  EXPECT_TRUE(f.write("new ", 4));
  EXPECT_TRUE(f.write("document", 8));
  EXPECT_EQ(f.commit(), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "OUT.pdf"), "new document");
}

// With a top directory (the browser's folder) the program is kept inside it:
// no ".." at it, no directory outside it resolved, no file replaced or
// removed outside it; inside, everything is as without one.
TEST(TopDirectory, NothingOutsideItIsOfferedWrittenOrRemoved) {
  support::TempDir d;
  fs::create_directories(d / "top" / "sub");
  support::write_bytes(d / "OUT.LON", "outside");
  const std::string top = (d / "top").string() + "/";
  struct Reset {
    ~Reset() { platform::set_top_directory(""); }
  } reset;
  platform::set_top_directory(top);

  const auto names = [](const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& e : platform::find_entries(pattern, 0x16).value_or(std::vector<platform::DirEntry>{})) {
      out.push_back(e.name);
    }
    return out;
  };
  EXPECT_EQ(names(top + "*.*"), std::vector<std::string>{"sub"}) << "no . or .. at the top";
  EXPECT_EQ(names(top + "sub/*.*"), (std::vector<std::string>{".", ".."})) << "below it, as ever";

  struct Case {
    std::string base, typed;
    std::optional<std::string> resolved;
  };
  const std::string canonical = fs::canonical(d / "top").string();
  const Case cases[] = {
      {top, "..", std::nullopt},        {top, "/tmp", std::nullopt},     {top, "sub/../..", std::nullopt},
      {top, "sub", canonical + "/sub"}, {top + "sub/", "..", canonical},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::resolve_directory(c.base, c.typed), c.resolved) << c.base << " + " << c.typed;
  }

  EXPECT_EQ(platform::replace_file(top + "../X.LON", "plan"), WriteResult::open_failed);
  EXPECT_FALSE(fs::exists(d / "X.LON"));
  EXPECT_EQ(platform::replace_file(top + "sub/X.LON", "plan"), WriteResult::ok);
  EXPECT_EQ(support::read_bytes(d / "top" / "sub" / "X.LON"), "plan");
  EXPECT_FALSE(platform::remove_file(top + "../OUT.LON"));
  EXPECT_EQ(support::read_bytes(d / "OUT.LON"), "outside");
  EXPECT_TRUE(platform::remove_file(top + "sub/X.LON"));

  platform::set_top_directory("");
  EXPECT_EQ(platform::replace_file((d / "X.LON").string(), "plan"), WriteResult::ok) << "without one, anywhere";
}

}  // namespace
