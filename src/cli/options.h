// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's options: one table entry per option, from which the parser, the checks of
// which options go together, --help and the manual's option list are all made.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/request.h"

namespace cli {

// The uses of the tool an option belongs to.
enum class Use {
  plans,       // schedules, summaries and prepayments of plan files
  borrowable,  // the borrowable amount, which reads no plan
  any,         // --help, --version
};

// Where --help lists an option (the sections of the help text, in order).
enum class Section {
  plans,
  summary,
  prepayment,
  variable,
  products,
  band,
  tax_credit,
  costs,
  refinance,
  borrowers,
  borrowable,
  optimise,
  general
};

// Takes an option's value into the request; a Failure says what is wrong with it.
using Take = std::function<Outcome(std::string_view name, const std::string& value, Request&)>;

struct Option {
  std::string_view name;             // "--slot"
  std::string_view short_name = {};  // "-h" for --help: the same option
  std::string_view value = {};       // the value as --help names it ("N"); empty for a switch
  Use use;
  Section section;
  Take take = {};              // a switch's is given an empty value; --help and --version have none (answered first)
  std::string_view help = {};  // its --help lines after the name column, joined by '\n'
  std::string_view man = {};   // its entry in loan-schedule(1) after .TP (roff); empty: described under another
  // How it goes with the others (checked in table order):
  bool selects = false;   // giving it selects its use (--borrowable)
  bool required = false;  // its use needs it ("--borrowable needs --ratio")
  // Each a list of option names separated by spaces:
  std::string_view only_with = {};  // one of them: "--income is used only with --summary"
  std::string_view not_with = {};   // none of them: "--summary and --monthly cannot be used together"
  std::string_view needs = {};      // all of them: "--tax-credit needs --start"
};

// Every option, in the order --help, the manual and the checks take them.
std::span<const Option> options();

// The one-line usage that follows "unknown option …; " and the like.
extern const char* const kUsage;

// Reads the arguments (program name excluded) into o; a Failure names what is wrong.
Outcome parse(const std::vector<std::string>& args, Request& o);
// parse() in its two steps: every argument read and its value checked, then the checks of which
// options go together (a JSON plan's settings join the arguments between the two).
Outcome read_arguments(const std::vector<std::string>& args, Request& o);
Outcome check_arguments(const Request& o);

// The names of a list of options separated by spaces (an Option's only_with, not_with, needs).
std::vector<std::string_view> option_names(std::string_view list);

}  // namespace cli
