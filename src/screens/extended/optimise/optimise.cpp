// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser's screen of the extended mode: the needs and limits asked, the cheapest plans listed, one loaded into
// the lender table.
#include "screens/extended/optimise/optimise.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "display/draw.h"
#include "engine/amount.h"
#include "engine/band.h"
#include "engine/plan_summary.h"
#include "engine/schedule.h"
#include "optimise/query.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "platform/keyboard.h"
#include "screens/extended/ui/ask.h"
#include "screens/extended/ui/screen_loop.h"
#include "screens/files/plan_commands.h"
#include "session/plan_session.h"
#include "ui/menu.h"

namespace optimise_screen {

namespace {

const char* const kMenu[] = {"［最適計画］", " ", "1: 条件入力", "2: 計画読込", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END"};

constexpr std::int64_t kYenPerMan = 10'000;
constexpr std::int64_t kMostNeed = 10'000'000'000;  // 1,000,000万, as loan-schedule --need takes

// The list: a plan on two rows, each column by its first cell or by the cell after its last one.
constexpr int kHeadRow = 4;
constexpr int kFirstRow = 6;
constexpr int kRankCol = 0, kLenderCol = 3, kProductCol = 29, kTermEnd = 43, kBonusEnd = 49, kFixedEnd = 54,
              kPrepayCol = 55;
constexpr int kMeanEnd = 17, kP90End = 31, kBurdenEnd = 41, kBindingCol = 43;
constexpr int kWorkColumns = 66;
constexpr int kLoadedRow = 17;

void put_right(int end, int row, const std::string& text, std::int16_t colour = 15) {
  extended_ui::put(end - platform::display_columns(text), row, text, colour);
}

// "12,345": a whole number grouped in threes.
std::string grouped(std::int64_t v) {
  std::string t = engine::intchrcom(static_cast<double>(v), 20);
  return t.substr(t.find_first_not_of(' '));
}

// "3,000万円", or in 円 when it is no whole number of 万.
std::string man_text(std::int64_t yen) {
  if (yen % kYenPerMan != 0) return grouped(yen) + "円";
  return grouped(yen / kYenPerMan) + "万円";
}

std::string product_text(const optimise::Candidate& c) {
  switch (c.sold.kind) {
    case session::LoanProduct::Kind::fixed:
      return "固定";
    case session::LoanProduct::Kind::fixed_period:
      return "固定" + std::to_string(c.sold.fixed_years) + "年";
    case session::LoanProduct::Kind::variable:
      break;
  }
  return "変動";
}

std::string review_text(const optimise::Candidate& c) {
  if (c.fixed()) return "";
  switch (c.sold.review) {
    case engine::Review::five_year_cap:
      return "見直し5年・125%";
    case engine::Review::five_year:
      return "見直し5年";
    case engine::Review::every:
      return "見直し毎回";
    case engine::Review::half_year:
      return "見直し半年";
  }
  return "";
}

// The candidates of a plan's parts in use, the moving one first.
std::vector<const optimise::Candidate*> parts_of(const Search& s, const optimise::Plan& p) {
  std::vector<const optimise::Candidate*> out;
  for (const optimise::Part& part : p.parts)
    if (part.candidate >= 0) out.push_back(&s.query.candidates[static_cast<std::size_t>(part.candidate)]);
  return out;
}

std::string joined(const std::vector<const optimise::Candidate*>& parts,
                   std::string (*text)(const optimise::Candidate&)) {
  std::string out;
  for (const optimise::Candidate* c : parts) out += (out.empty() ? "" : "/") + text(*c);
  return out;
}

std::string lender_of(const optimise::Candidate& c) { return c.lender; }

// "10年目300万円"; the list drops the 円.
std::string prepay_text(const optimise::Plan& p) {
  if (p.prepay_year == 0) return "なし";
  return std::to_string(p.prepay_year) + "年目" + man_text(p.prepay_yen);
}

void conditions_rows(const Conditions& c) {
  using extended_ui::put;
  std::string one = "借入 " + man_text(c.need_yen) + "  年収 " + man_text(c.income_yen);
  if (c.age >= 0) one += "  年齢 " + std::to_string(c.age) + "歳";
  one += "  負担率上限 " +
         (c.burden_limit_e4 < 0 ? std::string("基準") : session::decimal_text(c.burden_limit_e4, 4) + "%");
  one += c.paths == 0 ? "  金利 現在" : "  ﾊﾟｽ " + std::to_string(c.paths);
  put(0, 1, extended_ui::fitted(one, kWorkColumns));
  std::string two = "期間 " + c.terms + "  ﾎﾞｰﾅｽ " + c.bonus_shares + "  固定 " + c.fixed_shares;
  two += c.savings_yen == 0 ? "  繰上なし" : "  繰上 " + man_text(c.savings_yen) + " " + c.prepay_years + "年目";
  put(0, 2, extended_ui::fitted(two, kWorkColumns));
}

void heads() {
  using extended_ui::put;
  put(kRankCol, kHeadRow, "順");
  put(kLenderCol, kHeadRow, "融資先");
  put(kProductCol, kHeadRow, "商品");
  put_right(kTermEnd, kHeadRow, "期間");
  put_right(kBonusEnd, kHeadRow, "ﾎﾞｰﾅｽ");
  put_right(kFixedEnd, kHeadRow, "固定");
  put(kPrepayCol, kHeadRow, "繰上返済");
  put_right(kMeanEnd, kHeadRow + 1, "総返済 平均");
  put_right(kP90End, kHeadRow + 1, "総返済 p90");
  put_right(kBurdenEnd, kHeadRow + 1, "負担率p90");
  put(kBindingCol, kHeadRow + 1, "制約");
}

void plan_rows(const Search& s, int k, int row) {
  using extended_ui::fitted;
  using extended_ui::put;
  const optimise::Ranked& r = s.result.plans[static_cast<std::size_t>(k)];
  const std::vector<const optimise::Candidate*> parts = parts_of(s, r.plan);
  const std::int16_t colour = k == s.loaded ? 14 : 15;
  put(kRankCol, row, std::to_string(k + 1), colour);
  put(kLenderCol, row, fitted(joined(parts, lender_of), kProductCol - kLenderCol - 1), colour);
  put(kProductCol, row, fitted(joined(parts, product_text), kTermEnd - 5 - kProductCol + 1), colour);
  put_right(kTermEnd, row, std::to_string(r.plan.term) + "年");
  put_right(kBonusEnd, row, std::to_string(r.plan.bonus_share) + "%");
  put_right(kFixedEnd, row, std::to_string(r.plan.fixed_share) + "%");
  std::string prepay = prepay_text(r.plan);
  if (prepay.ends_with("円")) prepay.resize(prepay.size() - std::string_view("円").size());
  put(kPrepayCol, row, fitted(prepay, kWorkColumns - kPrepayCol));
  const auto figure = [&](int from, int end, double yen) {
    put(from, row + 1, engine::column_figure(yen, end - from));
  };
  figure(kLenderCol, kMeanEnd, static_cast<double>(r.figures.total_mean));
  figure(kMeanEnd, kP90End, static_cast<double>(r.figures.total_p90));
  put_right(kBurdenEnd, row + 1, engine::burden_pct(r.figures.peak_year_p90, s.query.income_yen) + "%");
  put(kBindingCol, row + 1, fitted(binding_words(r.constraint), kWorkColumns - kBindingCol));
}

// What the loaded plan's record does not hold: each slot's lender and product, and the prepayment.
void loaded_rows(const Search& s) {
  using extended_ui::fitted;
  using extended_ui::put;
  const optimise::Ranked& r = s.result.plans[static_cast<std::size_t>(s.loaded)];
  put(0, kLoadedRow, "計画" + std::to_string(s.loaded + 1) + "を融資先テーブルに読込みました", 14);
  put(0, kLoadedRow + 1, "デ－タに入らない項目:");
  int row = kLoadedRow + 2;
  int slot = 1;
  for (const optimise::Candidate* c : parts_of(s, r.plan)) {
    std::string text = "  融資先" + std::to_string(slot++) + "  " + c->lender + "  " +
                       (c->fixed() ? std::string("全期間固定") : product_text(*c));
    if (const std::string review = review_text(*c); !review.empty()) text += " (" + review + ")";
    put(0, row++, fitted(text, kWorkColumns));
  }
  put(0, row, "  繰上返済  " + prepay_text(r.plan));
}

// Whether a grid's text is one loan-schedule takes; the guide line's words when not.
std::optional<std::string> grid_refusal(optimise::GridBounds bounds, const std::string& text) {
  const platform::Result<std::vector<int>> grid = optimise::read_grid("", text, bounds);
  if (grid) return std::nullopt;
  return grid.failure().code == "out_of_range" ? "範囲が空" : "A-B/STEP,Nで入力";
}

std::optional<std::string> ask_grid(const char* label, const char* unit, optimise::GridBounds bounds,
                                    const std::string& last) {
  return extended_ui::ask_text(
      {label, unit}, [bounds](const std::string& line) { return grid_refusal(bounds, line); },
      extended_ui::Default<std::string>{last, last});
}

std::string row_name(const plan::LenderProduct& row) { return row.lender + ":" + row.product; }

// The rows of the lenders' table, numbered, from row 4 of the work area.
void rows_list(const plan::LenderTable& lenders) {
  using extended_ui::put;
  extended_ui::blank_rows(3, 22);
  put(0, 3, "融資先の表");
  int row = 4;
  for (std::size_t n = 0; n < lenders.rows.size() && row <= 22; ++n, ++row) {
    const plan::LenderProduct& r = lenders.rows[n];
    std::string line = (n + 1 < 10 ? " " : "") + std::to_string(n + 1) + "  " + extended_ui::fitted(r.lender, 20);
    line += std::string(static_cast<std::size_t>(std::max(0, 26 - platform::display_columns(line))), ' ');
    switch (r.kind) {
      case plan::ProductKind::fixed:
        line += "全期間固定";
        break;
      case plan::ProductKind::fixed_period:
        line += "固定期間" + std::to_string(r.fixed_years) + "年";
        break;
      case plan::ProductKind::variable:
        line += "変動";
        break;
    }
    // The table's rows say how sure their figures are.
    if (r.status == "disputed") line += " (出典により異なる)";
    if (r.status == "unconfirmed") line += " (未確認)";
    put(0, row, extended_ui::fitted(line, kWorkColumns));
  }
}

// The numbers of rows, "3,10": each once, from 1 to the rows there are.
std::optional<std::vector<int>> row_numbers(const std::string& text, std::size_t rows) {
  std::vector<int> out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const session::Parsed n = session::whole_number(std::string_view(text).substr(start, comma - start));
    if (!n || n.value < 1 || n.value > static_cast<std::int64_t>(rows)) return std::nullopt;
    if (std::find(out.begin(), out.end(), n.value - 1) != out.end()) return std::nullopt;
    out.push_back(static_cast<int>(n.value - 1));
    start = comma + 1;
  }
  return out;
}

// The candidates: the rows' numbers, then each row's rate today (Enter alone: the row's own).
std::optional<std::vector<Choice>> ask_candidates(const plan::LenderTable& lenders, const std::vector<Choice>& last) {
  rows_list(lenders);
  std::string numbers;
  for (const Choice& k : last) {
    for (std::size_t n = 0; n < lenders.rows.size(); ++n) {
      if (row_name(lenders.rows[n]) == k.row) numbers += (numbers.empty() ? "" : ",") + std::to_string(n + 1);
    }
  }
  const std::optional<std::string> text = extended_ui::ask_text(
      {"融資先の番号", "(1,3)"},
      [&](const std::string& line) -> std::optional<std::string> {
        if (row_numbers(line, lenders.rows.size())) return std::nullopt;
        return "表の番号を,で";
      },
      numbers.empty() ? std::nullopt : std::optional(extended_ui::Default<std::string>{numbers, numbers}));
  if (!text) return std::nullopt;
  std::vector<Choice> out;
  const std::vector<int> chosen = row_numbers(*text, lenders.rows.size()).value_or(std::vector<int>{});
  for (const int n : chosen) {
    Choice k{row_name(lenders.rows[static_cast<std::size_t>(n)])};
    const auto before = std::find_if(last.begin(), last.end(), [&](const Choice& l) { return l.row == k.row; });
    const std::int64_t rate_before = before == last.end() ? -1 : before->rate_e6;
    const auto rate = extended_ui::ask_decimal(
        {extended_ui::fitted(lenders.rows[static_cast<std::size_t>(n)].lender, 13), "金利(%)"}, 6,
        extended_ui::within(session::kRateBounds),
        rate_before < 0 ? extended_ui::Default<std::int64_t>{-1, "表"} : extended_ui::decimal_default(rate_before, 6));
    if (!rate) return std::nullopt;
    k.rate_e6 = *rate;
    out.push_back(k);
  }
  return out;
}

// A search refused or fruitless: its short words on the guide line, loan-schedule's on the work area.
void refuse(const std::string& why, const char* words) {
  // Over rows 3 and 4, broken at the last blank that fits the first.
  std::string first = extended_ui::fitted(why, kWorkColumns);
  std::string rest;
  if (first.ends_with("~")) {
    first.pop_back();
    if (const std::size_t blank = first.rfind(' '); blank != std::string::npos) first.resize(blank);
    rest = why.substr(first.size() + (why[first.size()] == ' ' ? 1 : 0));
  }
  extended_ui::blank_rows(3, 4);
  extended_ui::put(0, 3, first, 4);
  extended_ui::put(0, 4, extended_ui::fitted(rest, kWorkColumns), 4);
  ui::errmsg(words);
}

}  // namespace

std::optional<Conditions> ask_conditions(const plan::LenderTable& lenders, const Conditions* last) {
  using extended_ui::Default;
  using extended_ui::Fallback;
  const Conditions before = last ? *last : Conditions{};
  Conditions c;
  const auto whole_man = [](std::int64_t low) {
    return [low](std::int64_t v) -> std::optional<std::string> {
      if (v % kYenPerMan != 0) return "万円単位で入力";
      if (v < low || v > kMostNeed) return "範囲外の値";
      return std::nullopt;
    };
  };
  const auto need = extended_ui::ask_amount({"借入必要額", "(万)"}, session::Unit::man, whole_man(kYenPerMan),
                                            last ? Fallback(extended_ui::man_default(last->need_yen)) : std::nullopt);
  if (!need) return std::nullopt;
  c.need_yen = *need;
  const auto income =
      extended_ui::ask_amount({"年収", "(万)"}, session::Unit::man, extended_ui::within(session::kIncomeBounds),
                              last ? Fallback(extended_ui::man_default(last->income_yen)) : std::nullopt);
  if (!income) return std::nullopt;
  c.income_yen = *income;
  const auto age = extended_ui::ask_whole(
      {"年齢", "(歳)"}, 0, 120,
      before.age < 0 ? Default<std::int64_t>{-1, "なし"} : extended_ui::whole_default(before.age));
  if (!age) return std::nullopt;
  c.age = static_cast<int>(*age);
  const auto savings = extended_ui::ask_amount({"繰上用資金", "(万)"}, session::Unit::man, whole_man(0),
                                               extended_ui::man_default(before.savings_yen));
  if (!savings) return std::nullopt;
  c.savings_yen = *savings;
  const auto limit =
      extended_ui::ask_decimal({"負担率上限", "(%)"}, 4, extended_ui::within({0, 1'000'000, true, false}),
                               before.burden_limit_e4 < 0 ? Default<std::int64_t>{-1, "基準"}
                                                          : extended_ui::decimal_default(before.burden_limit_e4, 4));
  if (!limit) return std::nullopt;
  c.burden_limit_e4 = *limit;
  const std::optional<std::vector<Choice>> candidates = ask_candidates(lenders, before.candidates);
  if (!candidates) return std::nullopt;
  c.candidates = *candidates;
  const auto terms = ask_grid("返済期間", "(年)", optimise::kTermGrid, before.terms);
  if (!terms) return std::nullopt;
  c.terms = *terms;
  const auto bonus = ask_grid("ﾎﾞｰﾅｽ割合", "(%)", optimise::kBonusGrid, before.bonus_shares);
  if (!bonus) return std::nullopt;
  c.bonus_shares = *bonus;
  const auto fixed = ask_grid("固定金利割合", "(%)", optimise::kFixedGrid, before.fixed_shares);
  if (!fixed) return std::nullopt;
  c.fixed_shares = *fixed;
  if (c.savings_yen != 0) {
    const auto years = ask_grid("繰上返済年", "(年目)", optimise::kPrepayGrid, before.prepay_years);
    if (!years) return std::nullopt;
    c.prepay_years = *years;
  }
  const auto paths = extended_ui::ask_whole({"金利ﾊﾟｽ数", "(0:現在)"}, 0, engine::kMostPaths,
                                            extended_ui::whole_default(before.paths));
  if (!paths) return std::nullopt;
  c.paths = static_cast<int>(*paths);
  return c;
}

std::vector<std::string> options_of(const Conditions& c, const Tables& t) {
  std::vector<std::string> args = {"--optimise",
                                   "--need",
                                   std::to_string(c.need_yen / kYenPerMan),
                                   "--income",
                                   std::to_string(c.income_yen) + "円",
                                   "--terms",
                                   c.terms,
                                   "--bonus-shares",
                                   c.bonus_shares,
                                   "--fixed-shares",
                                   c.fixed_shares};
  if (c.age >= 0) args.insert(args.end(), {"--age", std::to_string(c.age)});
  if (c.savings_yen != 0) {
    args.insert(args.end(),
                {"--savings", std::to_string(c.savings_yen / kYenPerMan), "--prepay-years", c.prepay_years});
  }
  if (c.burden_limit_e4 >= 0) args.insert(args.end(), {"--burden-limit", session::decimal_text(c.burden_limit_e4, 4)});
  if (c.paths != 0) {
    args.insert(args.end(), {"--band", "--paths", std::to_string(c.paths)});
    if (!t.band_model.empty()) args.insert(args.end(), {"--band-model", t.band_model});
    if (!t.rate_history.empty()) args.insert(args.end(), {"--rate-history", t.rate_history});
  }
  if (!t.lenders.empty()) args.insert(args.end(), {"--lenders", t.lenders});
  for (const Choice& k : c.candidates) {
    args.insert(args.end(), {"--candidate", k.row + (k.rate_e6 < 0 ? "" : "=" + session::decimal_text(k.rate_e6, 6))});
  }
  return args;
}

// The answers go to the search's own query, not through loan-schedule's options.
optimise::Choices choices_of(const Conditions& c, const Tables& t) {
  optimise::Choices ch;
  ch.need_yen = c.need_yen;
  ch.income_yen = c.income_yen;
  ch.savings_yen = c.savings_yen;
  if (c.age >= 0) ch.age = c.age;
  if (c.burden_limit_e4 > 0) ch.burden_limit_e4 = c.burden_limit_e4;
  // The grids as asked (each taken when it was typed, and by run); one refused is empty.
  const auto grid = [](const std::string& text, optimise::GridBounds bounds) {
    platform::Result<std::vector<int>> g = optimise::read_grid("", text, bounds);
    return g ? std::move(*g) : std::vector<int>{};
  };
  ch.terms = grid(c.terms, optimise::kTermGrid);
  ch.terms_text = c.terms;
  ch.bonus_shares = grid(c.bonus_shares, optimise::kBonusGrid);
  ch.fixed_shares = grid(c.fixed_shares, optimise::kFixedGrid);
  ch.fixed_text = c.fixed_shares;
  if (c.savings_yen != 0) {
    ch.prepay_years = grid(c.prepay_years, optimise::kPrepayGrid);
    ch.years_text = c.prepay_years;
  }
  for (const Choice& k : c.candidates)
    ch.candidates.push_back(k.row + (k.rate_e6 < 0 ? "" : "=" + session::decimal_text(k.rate_e6, 6)));
  const std::string lenders = t.lenders;
  ch.lenders = [lenders]() -> platform::Result<plan::LenderTable> {
    plan::LenderTableLoad load = plan::load_lender_table(lenders.empty() ? plan::installed_lender_table() : lenders);
    if (!load.error.empty()) return platform::Failure{load.error};
    return std::move(load.table);
  };
  if (c.paths != 0) {
    ch.band_tables = [t] { return optimise::read_band_tables(t.band_model, t.rate_history); };
    ch.paths = c.paths;
  }
  return ch;
}

// The words follow the codes, never the English line's phrases.
const char* refusal_words(optimise::Refused why) {
  switch (why) {
    case optimise::Refused::age_leaves_no_term:
    case optimise::Refused::no_term_by_end_age:
      return "年齢で期間不足";
    case optimise::Refused::prepay_after_terms:
      return "繰上年が期間外";
    case optimise::Refused::no_fixed_candidate:
      return "固定の融資先なし";
    case optimise::Refused::no_moving_candidate:
      return "変動の融資先なし";
    case optimise::Refused::none:
    case optimise::Refused::input:
      break;
  }
  return "条件の誤り";
}

const char* nothing_words(optimise::Nothing::Why why) {
  switch (why) {
    case optimise::Nothing::Why::screening:
      return "審査で全て不可";
    case optimise::Nothing::Why::limits:
      return "負担率が上限超";
    case optimise::Nothing::Why::empty_grid:
      return "該当計画なし";
    case optimise::Nothing::Why::none:
      break;
  }
  return "条件の誤り";
}

std::string binding_words(const optimise::Binding& b) {
  switch (b.kind) {
    case optimise::Binding::Kind::screening:
      return "審査金利 " + session::decimal_text(b.value, 6) + "%";
    case optimise::Binding::Kind::burden:
      return "負担率p" + std::to_string(b.percentile) + " " + session::decimal_text(b.value, 4) + "%";
    case optimise::Binding::Kind::shortest_term:
      return "期間の下限";
    case optimise::Binding::Kind::none:
      break;
  }
  return "-";
}

std::optional<Search> run(const Conditions& c, const Tables& tables) {
  Search s;
  s.conditions = c;
  display::cls(3);
  extended_ui::put(0, 0, "最適計画", 14);
  conditions_rows(c);
  // A grid refused as loan-schedule's option refuses it (the questions take none such).
  const std::pair<const char*, optimise::GridBounds> grids[] = {{"--terms", optimise::kTermGrid},
                                                                {"--bonus-shares", optimise::kBonusGrid},
                                                                {"--fixed-shares", optimise::kFixedGrid},
                                                                {"--prepay-years", optimise::kPrepayGrid}};
  const std::string* texts[] = {&c.terms, &c.bonus_shares, &c.fixed_shares, &c.prepay_years};
  for (std::size_t g = 0; g < std::size(grids); ++g) {
    if (g == 3 && c.savings_yen == 0) break;
    if (platform::Result<std::vector<int>> read = optimise::read_grid(grids[g].first, *texts[g], grids[g].second);
        !read) {
      refuse(read.reason(), refusal_words(optimise::Refused::input));
      return std::nullopt;
    }
  }
  // The limit is held over the band's paths, as loan-schedule takes it only with them.
  if (c.burden_limit_e4 >= 0 && c.paths == 0) {
    refuse("--burden-limit is used only with --band", refusal_words(optimise::Refused::input));
    return std::nullopt;
  }
  optimise::Made made = optimise::query_of(choices_of(c, tables));
  if (!made) {
    refuse(made.failure.reason, refusal_words(made.refused));
    return std::nullopt;
  }
  s.query = std::move(made.query);
  // The progress at each part repaid, drawn when its percent moves; Esc stops the search.
  ui::guidmsg2("検索中", "ESC: 中止");
  std::atomic<bool> stop{false};
  std::int64_t drawn = -1;
  const auto progress = [&](std::int64_t done, std::int64_t most) {
    const std::int64_t percent = most > 0 ? done * 100 / most : 100;
    if (percent != drawn) {
      drawn = percent;
      extended_ui::put(0, 4,
                       "検索中  " + grouped(done) + " / 全数 " + grouped(most) + " (" + std::to_string(percent) + "%)");
    }
    if (const std::optional<platform::KeyPress> key = platform::peek_key(); key && *key == platform::kKeyEsc) {
      platform::read_key();
      stop = true;
    }
  };
  s.result = optimise::search(s.query, progress, &stop);
  ui::guidclr();
  if (s.result.cancelled) {
    ui::errmsg("検索を中止");
    return std::nullopt;
  }
  if (s.result.plans.empty()) {
    refuse(s.result.nothing, nothing_words(s.result.why_nothing.why));
    return std::nullopt;
  }
  return s;
}

void show(const Search& s) {
  display::cls(3);
  extended_ui::put(0, 0, "最適計画", 14);
  conditions_rows(s.conditions);
  heads();
  for (int k = 0; k < static_cast<int>(s.result.plans.size()); ++k) plan_rows(s, k, kFirstRow + 2 * k);
  if (s.loaded >= 0) loaded_rows(s);
}

bool load(Search& s, int k) {
  // The plan in memory is given up: a changed one is offered to be saved first.
  if (!files::save_before_leaving()) return false;
  optimise::Plan p = s.result.plans[static_cast<std::size_t>(k)].plan;
  // The record holds no prepayment: the plan's is shown beside the table.
  p.prepay_year = 0;
  p.prepay_yen = 0;
  optimise::put_loans(s.query, p);
  engine::tsm = engine::tsb = engine::tht = 0;
  for (int i = 0; i < plan::kSlots; ++i) engine::sm[i] = engine::sb[i] = engine::ht[i] = 0;
  // Level loans without a first-year payment to find: their computation does not fail.
  for (const int i : extended_ui::slots_in_use())
    static_cast<void>(session::compute_slot(static_cast<std::int16_t>(i)));
  s.loaded = k;
  return true;
}

void aoptimise(const Tables& tables) {
  const plan::LenderTableLoad lenders =
      plan::load_lender_table(tables.lenders.empty() ? plan::installed_lender_table() : tables.lenders);
  // The messages of the rate table's file, as for the tax credit's table.
  switch (lenders.problem) {
    case plan::LenderTableLoad::none:
      break;
    case plan::LenderTableLoad::missing:
      ui::errmsg("File not exist");
      return;
    case plan::LenderTableLoad::unreadable:
      ui::errmsg("File open err");
      return;
    case plan::LenderTableLoad::invalid:
      ui::errmsg("File format err");
      return;
  }
  // Asks until the conditions give plans (or "." is typed); conditions refused are offered again.
  const auto ask = [&](const Search* shown) -> std::optional<Search> {
    std::optional<Conditions> refused;
    for (;;) {
      const Conditions* last = refused ? &*refused : shown ? &shown->conditions : nullptr;
      std::optional<Conditions> c = ask_conditions(lenders.table, last);
      if (!c) {
        if (shown != nullptr) show(*shown);  // the plans shown before stay
        return std::nullopt;
      }
      if (std::optional<Search> s = run(*c, tables)) return s;
      refused = std::move(c);
    }
  };
  const auto choose = [](int key, Search& s) {
    if (key != '2') return;
    std::string keys;
    for (std::size_t k = 0; k < s.result.plans.size() && k < 9; ++k) keys += static_cast<char>('1' + k);
    const std::string range = "(1-" + std::string(1, keys.back()) + ")";
    const char pick = extended_ui::ask_key("計画Ｎｏ?", range.c_str(), keys);
    ui::guidclr();
    if (pick == '.') return;
    if (load(s, pick - '1')) show(s);
  };
  extended_ui::conditions_screen(kMenu, ask, show, choose);
}

}  // namespace optimise_screen
