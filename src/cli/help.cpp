// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --help: what the tool does, then every option of the table by section, its
// environment and exit statuses; and the option list of the manual page from the same table.
#include "cli/help.h"

#include <string_view>

#include "cli/options.h"

namespace cli {

namespace {

// A raw string, so its line breaks and spaces print exactly as they stand here. It starts right
// after the parenthesis to avoid an empty first line and ends with a line end, which make_help
// relies on before adding the sections.
constexpr std::string_view kHead = R"(Usage: loan-schedule [OPTION]... PLAN.LON...
       loan-schedule --summary [--income MAN] [OPTION]... PLAN.LON...
       loan-schedule --tax-credit --start YYYY.MM [OPTION]... PLAN.LON...
       loan-schedule --refinance YYYY.MM --new-rate PCT --start YYYY.MM
                     [OPTION]... PLAN.LON...
       loan-schedule --borrowable INCOME_MAN --ratio PCT --rate PCT --years N
                     [--bonus-share PCT] [--debts AMOUNT] [--age N]
       loan-schedule --optimise --need MAN --income MAN [OPTION]...
       loan-schedule -h | --help | --version

Prints the repayment schedules of loan plan files (.LON) as CSV (UTF-8, one
header row), compares plans side by side, tries out prepayments, repays loans
at variable rates, works out the mortgage tax credit, what fees and insurance
cost, whether refinancing pays, and the largest loan an income allows. Amounts
are in yen; instalments and interest are truncated to the yen as the planner
computes them (--rounding nearest: half up), and the last instalment of a loan
settles its balance.

Amounts of money are read as people write them: 1000000, 1,000,000, 1,000,000円,
100万, 100万円 or 100man, in full-width digits too (１００万); an income without
a unit is in 万. A fraction of a yen, an exponent (1.3e5) or a unit apart from
its amount (100 万) is refused.

A plan file may also be a JSON plan (text starting with '{'; see plan-json.md
among the documents): its loans are read as a .LON's, and its settings (start,
income, products, taxes, prepayments, refinance, costs, scenarios, band) as the
options that say the same; an option given on the command line wins, and a
setting the run does not use (--income without --summary) is left out.
)";

// Begins with an empty line, which separates it from the last section in make_help.
constexpr std::string_view kTail = R"(
Environment:
  loan-schedule reads no environment variables.

Exit status:
  0  success.
  2  a bad argument (a message on standard error, nothing on standard
     output); a plan file that cannot be read, checked or computed (reported;
     the other plans are still printed); or output that cannot be written.
     With --json the document is written whatever the status, its errors
     those of standard error.
)";

// An entry of the help that is not an option: the plan files and the rows they give.
struct Topic {
  std::string_view label;
  // Lines are parted by line ends, with none after the last: entry would print a trailing one as
  // an extra line of blanks.
  std::string_view lines;
};

// A section of the help: its title, what comes before its options and what after.
struct HelpSection {
  // Matched against each option's own section to choose the options listed here.
  Section section;
  std::string_view title;  // empty: none
  // An initializer_list does not own its elements. They last here because kSections is a constant
  // at namespace scope, initialised in place; a HelpSection copied out of a shorter-lived one
  // would point to elements that are gone.
  std::initializer_list<Topic> before, after;
};

// The array order is the order of the help. An option whose section has no entry here is missing
// from the help, though man_options still prints it, so a new Section needs a line in this table.
const HelpSection kSections[] = {
    {Section::plans,
     "Plans",
     {{"PLAN.LON...",
       "The rows of every plan, in order. With two or more files\n"
       "every row starts with a plan column, the path as given (in\n"
       "CSV quotes when it holds a comma, a quote or a line end). A\n"
       "file that cannot be read or checked is reported on standard\n"
       "error with its name and the reason; the others are still\n"
       "printed."}},
     {{"Yearly rows",
       "slot,year,payment,principal,interest,balance,\n"
       "cumulative_interest"},
      {"Monthly rows",
       "slot,year,part,index,number,payment,principal,interest,\n"
       "balance,cumulative_interest (part: month or bonus; index:\n"
       "1-12 or 1-2 within the year; number: counted from the\n"
       "loan's first instalment)"}}},
    {Section::summary, "Summary", {}, {}},
    {Section::prepayment, "Prepayment (一部繰上返済)", {}, {}},
    {Section::variable, "Variable rates (変動金利)", {}, {}},
    {Section::products, "Products and lenders (商品・金融機関)", {}, {}},
    {Section::band, "Rate scenarios and the band", {}, {}},
    {Section::tax_credit, "Mortgage tax credit (住宅ローン控除)", {}, {}},
    {Section::costs, "Fees and insurance (諸費用)", {}, {}},
    {Section::refinance, "Refinancing (借り換え)", {}, {}},
    {Section::borrowers, "Two borrowers (ペアローン・収入合算)", {}, {}},
    {Section::borrowable, "Borrowable amount (借入可能額)", {}, {}},
    {Section::optimise,
     "The best plan (最適化)",
     {},
     {{"Rows",
       "rank,candidate,product,term,bonus_share,fixed_share,\n"
       "prepay_year,prepay_amount,total_mean,total_p90,\n"
       "peak_burden_p90,share_over_limit,tax_credit_total,binding\n"
       "(with a fixed share between 0 and 100, candidate_2 and\n"
       "product_2 follow product: the fixed part's lender). total:\n"
       "every instalment and prepayment plus the fees less the tax\n"
       "credit, over the paths (mean to the yen, nearest-rank 90th\n"
       "percentile); peak_burden_p90: the highest year's\n"
       "instalments over the income; share_over_limit: the share of\n"
       "paths with a year above the limit; binding: what stops the\n"
       "same plan with the next shorter term of --terms\n"
       "(\"screening at 3.5 %\", \"burden p90 at 35 %\", \"terms\n"
       "from 20\"), empty when nothing does. docs/optimise.md gives\n"
       "the search and why it is exact."}}},
    {Section::general, "", {}, {}},
};

constexpr size_t kTextColumn = 20;  // where the description of every entry starts

// "  LABEL" and the lines of its description from the text column on; a label that
// reaches the column stands on a line of its own.
void entry(std::string& text, std::string_view label, std::string_view lines) {
  std::string head = "  " + std::string(label);
  // The two leading blanks count, and one blank must remain before the description. A label of 17
  // characters makes 19 and is padded to 20; one of 18 makes 20 and gets its own line.
  if (head.size() < kTextColumn) {
    head.resize(kTextColumn, ' ');
  } else {
    head += '\n' + std::string(kTextColumn, ' ');
  }
  text += head;
  // The test is <= so that an empty description still runs once and ends the label's line. For
  // "ab\ncd" start goes 0, 3, 6 and the loop stops after two lines, since 6 is past the size of 5.
  for (size_t start = 0; start <= lines.size();) {
    const size_t end = std::min(lines.find('\n', start), lines.size());
    // The first line follows the head, which already reaches the text column; only later lines
    // need the indent.
    if (start != 0) text += std::string(kTextColumn, ' ');
    text += lines.substr(start, end - start);
    text += '\n';
    start = end + 1;
  }
}

// Puts the short name first when there is one, as in "-h, --help", and the value's placeholder
// last, as in "--years N". The result's length decides in entry whether the description starts on
// the same line.
std::string label_of(const Option& opt) {
  std::string label =
      opt.short_name.empty() ? std::string(opt.name) : std::string(opt.short_name) + ", " + std::string(opt.name);
  return opt.value.empty() ? label : label + " " + std::string(opt.value);
}

std::string make_help() {
  std::string text(kHead);
  for (const HelpSection& s : kSections) {
    // Leaves an empty line before every section, so one with an empty title is still set apart
    // from the section above.
    text += '\n';
    if (!s.title.empty()) text += std::string(s.title) + '\n';
    for (const Topic& t : s.before) entry(text, t.label, t.lines);
    // Goes through the whole option table for each section. The options need not be grouped there,
    // and within a section they keep the table's order.
    for (const Option& opt : options()) {
      if (opt.section == s.section) entry(text, label_of(opt), opt.help);
    }
    for (const Topic& t : s.after) entry(text, t.label, t.lines);
  }
  return text + std::string(kTail);
}

}  // namespace

const std::string& help_text() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls do no work. The language makes this first initialisation happen once even with
  // several threads.
  static const std::string text = make_help();
  return text;
}

// Follows the order of the option table and not the sections of the help. An option with an empty
// man text is left out of the manual page.
std::string man_options() {
  std::string text = ".SH OPTIONS\n";
  for (const Option& opt : options()) {
    // The .TP macro takes the next line as the tag and what follows as its description. The man
    // text is added unchanged, so it must end with a line end: roff reads a macro only at the
    // start of a line.
    if (!opt.man.empty()) text += ".TP\n" + std::string(opt.man);
  }
  return text;
}

}  // namespace cli
