// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser's screen: the plans listed held against loan-schedule --optimise's rows for the same needs and limits,
// a plan loaded into the lender table's slots, Esc stopping the search, and the answers and searches refused.
#include <algorithm>
#include <string>
#include <vector>

#include "extended_fixture.h"
#include "screens/extended/optimise/optimise.h"

namespace {

using extended_test::asked;
using extended_test::cells;
using extended_test::Extended;
using extended_test::figure;

const std::string kData = LOAN_SOURCE_DIR "/data/";

// The answers of the screen's questions, typed one by one, and loan-schedule's options for the same.
struct Answers {
  std::string need = "4000", income = "600", age = "40", savings = "", limit = "33";
  std::string rows = "1,2";  // the fixture's table: 1 みずほ銀行, 2 【フラット35】
  std::vector<std::string> rates = {"0.775", "1.9"};
  std::string terms = "25,30,35", bonus = "0,20", fixed = "0,50", years = "", paths = "40";

  std::string keys() const {
    std::string k;
    for (const std::string* a : {&need, &income, &age, &savings, &limit, &rows}) k += *a + "{Enter}";
    for (const std::string& r : rates) k += r + "{Enter}";
    for (const std::string* a : {&terms, &bonus, &fixed}) k += *a + "{Enter}";
    if (!savings.empty() && savings != "0") k += years + "{Enter}";
    return k + paths + "{Enter}";
  }

  std::vector<std::string> options(const std::string& lenders) const {
    std::vector<std::string> o = {"--optimise",
                                  "--need",
                                  need,
                                  "--income",
                                  income,
                                  "--age",
                                  age,
                                  "--burden-limit",
                                  limit,
                                  "--terms",
                                  terms,
                                  "--bonus-shares",
                                  bonus,
                                  "--fixed-shares",
                                  fixed,
                                  "--band",
                                  "--paths",
                                  paths,
                                  "--lenders",
                                  lenders,
                                  "--band-model",
                                  kData + "band_model.csv",
                                  "--rate-history",
                                  kData + "rate_history.csv"};
    const char* const names[] = {"みずほ銀行=", "【フラット35】="};
    for (std::size_t n = 0; n < rates.size() && n < 2; ++n) o.insert(o.end(), {"--candidate", names[n] + rates[n]});
    if (!savings.empty() && savings != "0") o.insert(o.end(), {"--savings", savings, "--prepay-years", years});
    return o;
  }
};

class OptimiseScreen : public Extended {
 protected:
  void SetUp() override {
    Extended::SetUp();
    // Two rows of the shipped table: a bank's variable loan and 【フラット35】.
    std::string table;
    std::istringstream in(support::read_bytes(kData + "lenders.csv"));
    for (std::string line; std::getline(in, line);) {
      if (table.empty() || line.starts_with("みずほ銀行,") || line.starts_with("【フラット35】,")) table += line + "\n";
    }
    lenders_ = (dir_ / "lenders.csv").string();
    support::write_bytes(lenders_, table);
    tables_ = {lenders_, kData + "rate_history.csv", kData + "band_model.csv"};
  }

  // The screen run with the keys, its guide-line messages logged; the run's status.
  std::optional<int> run(const std::string& keys) {
    log_ = (dir_ / "log").string();
    return support::run_headless(
        [&] {
          ASSERT_EQ(platform::headless::open_log(log_), std::nullopt);
          optimise_screen::aoptimise(tables_);
        },
        keys);
  }
  std::string log() const { return support::read_bytes(log_); }

  std::string lenders_, log_;
  optimise_screen::Tables tables_;
};

// The list's words for a binding constraint of loan-schedule's rows.
std::string binding_words(const std::string& b) {
  if (b.empty()) return "-";
  if (b.starts_with("screening at ")) return "審査金利 " + b.substr(13, b.size() - 15) + "%";
  if (b.starts_with("burden p90 at ")) return "負担率p90 " + b.substr(14, b.size() - 16) + "%";
  if (b.starts_with("terms from ")) return "期間の下限";
  return b;
}

// A field of loan-schedule's rows; "" for an empty field at a row's end, which the fixture's split leaves out.
std::string csv_at(const std::vector<std::vector<std::string>>& csv, std::size_t row, const std::string& name) {
  for (std::size_t c = 0; c < csv[0].size(); ++c)
    if (csv[0][c] == name) return c < csv.at(row).size() ? csv[row][c] : "";
  ADD_FAILURE() << "no column " << name;
  return "";
}

std::string product_words(const std::string& p) { return p == "fixed" ? "固定" : p == "variable" ? "変動" : p; }

TEST_F(OptimiseScreen, ThePlansListedAreLoanSchedulesRows) {
  Answers split;
  Answers prepaid;
  prepaid.savings = "500";
  prepaid.years = "10,15";
  prepaid.fixed = "0";
  Answers two_bonus = split;
  two_bonus.terms = "30-35/5";
  two_bonus.bonus = "0-20/10";
  for (const Answers& a : {split, prepaid, two_bonus}) {
    SetUp();
    const auto rows = schedule(a.options(lenders_));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(run(a.keys() + "2{Shot list}."), 3);
    const platform::Surface& s = shot("list");
    const std::string name = a.keys();
    EXPECT_EQ(cells(s, 0, 0, 20), "最適計画") << name;
    EXPECT_EQ(support::cell_colour(0, 0, s), 14) << name;
    EXPECT_EQ(cells(s, 0, 4, 66), "順 融資先                    商品      期間 ﾎﾞｰﾅｽ 固定 繰上返済") << name;
    EXPECT_EQ(cells(s, 0, 5, 66), "総返済 平均    総返済 p90 負担率p90  制約") << name;
    const bool splits = rows[0].size() > 14 && rows[0][3] == "candidate_2";
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const int row = 6 + 2 * static_cast<int>(r - 1);
      const std::string at = name + " plan " + std::to_string(r);
      std::string lender = field(rows, r, "candidate"), product = product_words(field(rows, r, "product"));
      if (splits && !field(rows, r, "candidate_2").empty()) {
        lender += (lender.empty() ? "" : "/") + field(rows, r, "candidate_2");
        product += (product.empty() ? "" : "/") + product_words(field(rows, r, "product_2"));
      }
      EXPECT_EQ(cells(s, 0, row, 2), field(rows, r, "rank")) << at;
      EXPECT_EQ(cells(s, 3, row, 25), lender) << at;
      EXPECT_EQ(cells(s, 29, row, 9), product) << at;
      EXPECT_EQ(cells(s, 38, row, 5), field(rows, r, "term") + "年") << at;
      EXPECT_EQ(cells(s, 44, row, 5), field(rows, r, "bonus_share") + "%") << at;
      EXPECT_EQ(cells(s, 49, row, 5), field(rows, r, "fixed_share") + "%") << at;
      const std::string year = field(rows, r, "prepay_year");
      EXPECT_EQ(cells(s, 55, row, 11),
                year.empty()
                    ? "なし"
                    : year + "年目" + std::to_string(std::stoll(field(rows, r, "prepay_amount")) / 10000) + "万")
          << at;
      EXPECT_EQ(figure(s, 3, row + 1, 14), field(rows, r, "total_mean")) << at;
      EXPECT_EQ(figure(s, 17, row + 1, 14), field(rows, r, "total_p90")) << at;
      EXPECT_EQ(figure(s, 31, row + 1, 10), field(rows, r, "peak_burden_p90")) << at;
      EXPECT_EQ(cells(s, 43, row + 1, 23), binding_words(csv_at(rows, r, "binding"))) << at;
    }
    EXPECT_EQ(cells(s, 0, 6 + 2 * static_cast<int>(rows.size() - 1), 66), "") << name << ": no more plans";
    EXPECT_EQ(cells(s, 67, 23, 13), "計画Ｎｏ?") << name;
  }
}

TEST_F(OptimiseScreen, AChosenPlanIsLoadedIntoTheLenderTable) {
  const Answers a;
  const auto rows = schedule(a.options(lenders_));
  // The first plan that splits between the lenders, and loan-schedule's .LON of the best plan.
  std::size_t k = 1;
  while (k + 1 < rows.size() && field(rows, k, "candidate_2").empty()) ++k;
  ASSERT_FALSE(field(rows, k, "candidate_2").empty()) << "the grid's plans include a split one";
  std::vector<std::string> best = a.options(lenders_);
  best.insert(best.end(), {"--write-best", (dir_ / "BEST.LON").string()});
  schedule(best);

  const std::string pick = std::to_string(k);
  EXPECT_EQ(run(a.keys() + "2" + pick + "{Shot loaded}"), 3);
  const platform::Surface& s = shot("loaded");
  const std::int64_t term = std::stoll(field(rows, k, "term"));
  const double bonus = std::stod(field(rows, k, "bonus_share")) / 100;
  const double half = 4000.0 * std::stod(field(rows, k, "fixed_share")) / 100;
  struct Slot {
    int nam;
    double amount, rate;
  };
  const Slot slots[] = {{4, 4000 - half, 0.775}, {1, half, 1.9}};
  for (int i = 0; i < 2; ++i) {
    const Slot& e = slots[i];
    const std::string at = "slot " + std::to_string(i + 1);
    EXPECT_EQ(plan::iexist[i], 1) << at;
    EXPECT_EQ(plan::nam[i], e.nam) << at;
    EXPECT_DOUBLE_EQ(plan::rentl[i], e.amount) << at;
    EXPECT_DOUBLE_EQ(plan::rentb[i], e.amount * bonus) << at;
    EXPECT_DOUBLE_EQ(plan::rentm[i], e.amount * (1 - bonus)) << at;
    EXPECT_EQ(plan::kterm[i], term) << at;
    EXPECT_EQ(plan::mthod1[i], 1) << at;
    EXPECT_EQ(plan::ktrm[0][i], term) << at;
    EXPECT_DOUBLE_EQ(plan::ritu[0][i], e.rate) << at;
  }
  for (int i = 2; i < plan::kSlots; ++i) EXPECT_EQ(plan::iexist[i], 0) << i;
  EXPECT_GT(engine::sm[0], 0) << "the slots are computed";
  EXPECT_EQ(cells(s, 0, 17, 66), "計画" + pick + "を融資先テーブルに読込みました");
  EXPECT_EQ(support::cell_colour(0, 17, s), 14);
  EXPECT_EQ(support::cell_colour(3, 6 + 2 * static_cast<int>(k - 1), s), 14) << "the plan loaded stands out";
  EXPECT_EQ(cells(s, 0, 18, 66), "デ－タに入らない項目:");
  EXPECT_EQ(cells(s, 0, 19, 66), "融資先1  みずほ銀行  変動 (見直し5年・125%)");
  EXPECT_EQ(cells(s, 0, 20, 66), "融資先2  【フラット35】  全期間固定");
  EXPECT_EQ(cells(s, 0, 21, 66), "繰上返済  なし");

  // The best plan loaded is loan-schedule --write-best's file, byte for byte.
  SetUp();
  schedule(best);
  EXPECT_EQ(run(a.keys() + "21{Shot loaded}"), 3);
  EXPECT_EQ(plan::write_plan(), support::read_bytes(dir_ / "BEST.LON"));
}

// A plan that prepays is loaded without its prepayment, which the screen names.
TEST_F(OptimiseScreen, APrepaymentStaysBesideTheTable) {
  Answers a;
  a.savings = "500";
  a.years = "10";
  a.fixed = "0";
  const auto rows = schedule(a.options(lenders_));
  ASSERT_EQ(field(rows, 1, "prepay_year"), "10");
  EXPECT_EQ(run(a.keys() + "21{Shot loaded}"), 3);
  EXPECT_EQ(cells(shot("loaded"), 0, 20, 66), "繰上返済  10年目500万円");
  EXPECT_EQ(plan::iexist[0], 1);
  EXPECT_EQ(plan::iexist[1], 0);
  EXPECT_DOUBLE_EQ(plan::rentl[0], 4000);
}

// A changed plan in memory is offered to be saved before a plan of the search takes its place.
TEST_F(OptimiseScreen, LoadingOverAChangedPlanAsksToSaveIt) {
  struct Case {
    const char* answer;
    bool loaded;
  };
  const Case cases[] = {{"N", true}, {".", false}};
  const Answers a;
  for (const Case& c : cases) {
    SetUp();
    loan(0, calc_test::Loan{.method = 1, .term = 20, .monthly = 1000, .len = {20}, .rate = {3.0}});
    ASSERT_TRUE(plan::plan_changed());
    EXPECT_EQ(run(a.keys() + "21{Shot asked}" + c.answer + "{Shot after}"), 3) << c.answer;
    EXPECT_EQ(cells(shot("asked"), 80 - 26, 24, 26), "ﾃﾞｰﾀを保存しますか? (Y/N)") << c.answer;
    EXPECT_EQ(plan::kterm[0] != 20, c.loaded) << c.answer;
    EXPECT_EQ(cells(shot("after"), 0, 17, 66).empty(), !c.loaded) << c.answer;
  }
}

TEST_F(OptimiseScreen, EscStopsTheSearch) {
  const Answers a;
  EXPECT_EQ(run(a.keys() + "{Esc}"), 3);
  EXPECT_NE(log().find("msg 4 検索を中止\n"), std::string::npos) << log();
  EXPECT_EQ(asked(platform::surface()), "借入必要額") << "the conditions are asked again";
  EXPECT_EQ(extended_test::asked_detail(platform::surface()), "(万) [4000]?");
  for (int i = 0; i < plan::kSlots; ++i) EXPECT_EQ(plan::iexist[i], 0) << "nothing loaded";
  // Another key waits for the list: the search runs to its end.
  EXPECT_EQ(run(a.keys() + "x{Shot list}"), 3);
  EXPECT_EQ(cells(shot("list"), 0, 6, 2), "1");
}

TEST_F(OptimiseScreen, AnswersOutsideTheirRangeAreAskedAgain) {
  struct Case {
    const char* keys;
    const char* message;
    const char* asked;
  };
  const Case cases[] = {
      {"12.5{Enter}", "万円単位で入力", "借入必要額"},
      {"0{Enter}", "範囲外の値", "借入必要額"},
      {"4000{Enter}六百{Enter}", "数値で入力", "年収"},
      {"4000{Enter}600{Enter}130{Enter}", "範囲外の値", "年齢"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}0{Enter}", "範囲外の値", "負担率上限"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}3{Enter}", "表の番号を,で", "融資先の番号"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}1,1{Enter}", "表の番号を,で", "融資先の番号"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}1{Enter}100{Enter}", "範囲外の値", "みずほ銀行"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}1{Enter}1{Enter}35-20{Enter}", "範囲が空", "返済期間"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}1{Enter}1{Enter}40{Enter}", "A-B/STEP,Nで入力", "返済期間"},
      {"4000{Enter}600{Enter}40{Enter}{Enter}33{Enter}1{Enter}1{Enter}35{Enter}60{Enter}", "A-B/STEP,Nで入力",
       "ﾎﾞｰﾅｽ割合"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(run(c.keys), 3) << c.keys;
    EXPECT_NE(log().find(std::string("msg 4 ") + c.message + "\n"), std::string::npos) << c.keys << "\n" << log();
    EXPECT_EQ(asked(platform::surface()), c.asked) << c.keys;
  }
  SetUp();
  EXPECT_FALSE(run("4000{Enter}600{Enter}.{Enter}").has_value()) << "\".\" leaves";
}

// A search that leaves nothing says which constraint did, as loan-schedule does, and the conditions are asked again.
TEST_F(OptimiseScreen, ASearchWithoutPlansSaysWhy) {
  struct Case {
    Answers a;
    const char* message;
  };
  Answers too_much;
  too_much.need = "20000";
  Answers too_old;
  too_old.age = "60";
  too_old.terms = "25-35/5";
  Answers no_fixed;
  no_fixed.rows = "1";
  no_fixed.rates = {"0.775"};
  const Case cases[] = {{too_much, "審査で全て不可"}, {too_old, "年齢で期間不足"}, {no_fixed, "固定の融資先なし"}};
  for (const Case& c : cases) {
    SetUp();
    std::ostringstream out, err;
    EXPECT_EQ(cli::loan_schedule(c.a.options(lenders_), out, err), 2) << c.message;
    EXPECT_EQ(run(c.a.keys()), 3) << c.message;
    EXPECT_NE(log().find(std::string("msg 4 ") + c.message + "\n"), std::string::npos) << c.message << log();
    // loan-schedule's line, as far as the work area's row holds it.
    std::string line = err.str().substr(std::string("loan-schedule: ").size());
    line.pop_back();
    std::string shown = cells(platform::surface(), 0, 3, 66);
    if (const std::string more = cells(platform::surface(), 0, 4, 66); !more.empty()) shown += " " + more;
    if (shown.ends_with("~")) shown.pop_back();
    EXPECT_GT(shown.size(), 20u) << c.message;
    EXPECT_NE(line.find(shown), std::string::npos) << c.message << ": " << shown << "\n" << line;
    EXPECT_EQ(support::cell_colour(0, 3), 4) << c.message;
    EXPECT_EQ(asked(platform::surface()), "借入必要額") << c.message;
  }
}

// A burden limit with today's rates only is refused as loan-schedule refuses it without the band.
TEST_F(OptimiseScreen, ABurdenLimitWithoutTheBandIsRefused) {
  Answers a;
  a.paths = "0";
  // loan-schedule without the band: --band, --paths and its tables left out.
  std::vector<std::string> options = a.options(lenders_);
  const auto band = std::find(options.begin(), options.end(), "--band");
  options.erase(band, band + 3);
  const auto model = std::find(options.begin(), options.end(), "--band-model");
  options.erase(model, model + 4);
  std::ostringstream out, err;
  EXPECT_EQ(cli::loan_schedule(options, out, err), 2);
  EXPECT_EQ(err.str(), "loan-schedule: --burden-limit is used only with --band\n");
  EXPECT_EQ(run(a.keys()), 3);
  EXPECT_NE(log().find("msg 4 条件の誤り\n"), std::string::npos) << log();
  EXPECT_EQ(cells(platform::surface(), 0, 3, 66), "--burden-limit is used only with --band");
}

// Each code of the search's refusals, of why it found nothing and of a binding constraint gives the screen's words,
// whatever the English line says.
TEST(OptimiseScreenWords, EachCodeGivesItsWords) {
  using optimise::Refused;
  using Why = optimise::Nothing::Why;
  using Kind = optimise::Binding::Kind;
  const std::pair<Refused, const char*> refusals[] = {
      {Refused::age_leaves_no_term, "年齢で期間不足"},    {Refused::no_term_by_end_age, "年齢で期間不足"},
      {Refused::prepay_after_terms, "繰上年が期間外"},    {Refused::no_fixed_candidate, "固定の融資先なし"},
      {Refused::no_moving_candidate, "変動の融資先なし"}, {Refused::input, "条件の誤り"},
  };
  for (const auto& [code, words] : refusals) EXPECT_STREQ(optimise_screen::refusal_words(code), words) << words;
  const std::pair<Why, const char*> nothings[] = {
      {Why::screening, "審査で全て不可"}, {Why::limits, "負担率が上限超"}, {Why::empty_grid, "該当計画なし"}};
  for (const auto& [code, words] : nothings) EXPECT_STREQ(optimise_screen::nothing_words(code), words) << words;
  const std::pair<optimise::Binding, const char*> bindings[] = {
      {{Kind::screening, 3'500'000}, "審査金利 3.5%"}, {{Kind::screening, 2'875'000}, "審査金利 2.875%"},
      {{Kind::burden, 350'000, 90}, "負担率p90 35%"},  {{Kind::burden, 325'000, 100}, "負担率p100 32.5%"},
      {{Kind::shortest_term, 20}, "期間の下限"},       {{}, "-"},
  };
  for (const auto& [code, words] : bindings) EXPECT_EQ(optimise_screen::binding_words(code), words) << words;
}

// The extended menu's 6 opens the screen; the program finds the lenders' table installed beside it.
TEST_F(Extended, TheOptimiseEntryOpensItsScreen) {
  const auto run = support::run_loan("56{Shot opt}4000{Enter}600{Enter}{Enter}{Enter}{Enter}{Shot rows}", dir_.path(),
                                     {{"-x"}, {}, {}});
  ASSERT_EQ(run.status, 3) << run.err;
  EXPECT_NE(support::read_bytes(dir_ / "opt.txt").find("借入必要額"), std::string::npos);
  const std::string rows = support::read_bytes(dir_ / "rows.txt");
  EXPECT_NE(rows.find("融資先の番号"), std::string::npos) << rows;
  EXPECT_NE(rows.find("【フラット35】"), std::string::npos) << "the installed table's rows are listed\n" << rows;
}

}  // namespace
