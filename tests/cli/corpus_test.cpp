// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule against its corpus: several hundred command lines with the standard output,
// standard error and exit status recorded from the program (corpus/record.py), byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

struct Case {
  int number = 0;
  std::vector<std::string> args;
  int status = 0;
  std::string out, err;
};

// Reads corpus.txt (its format is described in corpus/record.py).
class CorpusReader {
 public:
  explicit CorpusReader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    text_.assign(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<Case> cases() {
    std::vector<Case> all;
    while (pos_ < text_.size()) {
      Case c;
      c.number = std::stoi(field("case"));
      while (text_.compare(pos_, 4, "arg ") == 0) c.args.push_back(sized("arg"));
      c.status = std::stoi(field("status"));
      c.out = sized("out");
      c.err = sized("err");
      all.push_back(std::move(c));
    }
    return all;
  }

 private:
  // "NAME VALUE\n": the value.
  std::string field(const std::string& name) {
    if (text_.compare(pos_, name.size() + 1, name + " ") != 0) throw std::runtime_error("corpus: expected " + name);
    const std::size_t end = text_.find('\n', pos_);
    std::string value = text_.substr(pos_ + name.size() + 1, end - pos_ - name.size() - 1);
    pos_ = end + 1;
    return value;
  }
  // "NAME LENGTH BYTES\n" for an argument, "NAME LENGTH\nBYTES\n" for an output: the bytes.
  std::string sized(const std::string& name) {
    if (text_.compare(pos_, name.size() + 1, name + " ") != 0) throw std::runtime_error("corpus: expected " + name);
    pos_ += name.size() + 1;
    std::size_t digits = 0;
    const std::size_t length = std::stoul(text_.substr(pos_), &digits);
    pos_ += digits + 1;  // the space or line end after the length
    std::string bytes = text_.substr(pos_, length);
    pos_ += length + 1;
    return bytes;
  }

  std::string text_;
  std::size_t pos_ = 0;
};

TEST(LoanScheduleCorpus, EveryCommandLineGivesTheRecordedBytesAndStatus) {
  const std::filesystem::path corpus = LOAN_CORPUS_DIR;
  const std::vector<Case> cases = CorpusReader(corpus / "corpus.txt").cases();
  ASSERT_GE(cases.size(), 500u);
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " '" + a + "'";
    SCOPED_TRACE("case " + std::to_string(c.number) + ":" + line);
    const support::ProcessResult r = support::run_process(LOAN_SCHEDULE_EXE, {c.args, {}, corpus / "plans"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
