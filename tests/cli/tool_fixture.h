// SPDX-License-Identifier: GPL-2.0-or-later
// What the loan-schedule tests share: a folder of their own for plan and table files, plans written
// from loans put into slots, and the tool run in the test's process with its status and output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/loan_schedule.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "support/plan_fixture.h"

namespace cli_test {

// A run of the tool: its exit status and what it wrote.
struct Run {
  int status;
  std::string out, err;
};

inline Run run_tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::loan_schedule(args, out, err);
  return {status, out.str(), err.str()};
}

// The lines of a text, and the fields of a CSV line without quotes (a line ending in ',' ends in an empty field).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

class ToolTest : public calc_test::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    // One folder a process (each test runs in its own), its name short so that messages show whole paths.
    dir_ = std::filesystem::temp_directory_path() / ("cli" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A file of the test's folder holding text; its path.
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loans put into slots and the plan written as a file.
  std::string plan_of(const std::string& name, const std::vector<std::pair<int16_t, calc_test::Loan>>& loans) {
    plan::reset();
    for (const auto& [slot, loan] : loans) {
      calc_test::put(slot, loan);
      plan::iexist[slot] = 1;
    }
    return file(name, plan::write_plan());
  }

  std::filesystem::path dir_;
};

}  // namespace cli_test
