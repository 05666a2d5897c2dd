// SPDX-License-Identifier: GPL-2.0-or-later
// The strict JSON reader and the writer: what it takes, what it refuses and where it says so, and
// values written back; the JSON plan read into a .LON's text and its settings, and written again.
#include "plan/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/plan_json.h"

namespace {

struct Taken {
  std::string text, written;  // the text, and the value written back compactly
};

TEST(Json, TakesEveryFormOfValueAndWritesItBack) {
  const Taken cases[] = {
      {" {\"a\" : [1, -0.5, 2e3, 1E-2, true, false, null]}\n", "{\"a\":[1,-0.5,2e3,1E-2,true,false,null]}"},
      {"\"\\u00e9\\ud83d\\ude00\\n\\t\\\"\\\\\\/\"", "\"é😀\\n\\t\\\"\\\\/\""},
      {"\"ソニー銀行\"", "\"ソニー銀行\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"0", "0"},
      {"\"\\u0001\"", "\"\\u0001\""},
  };
  for (const Taken& c : cases) {
    const platform::Result<plan::Json> v = plan::parse_json(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.reason();
    EXPECT_EQ(plan::json_text(*v), c.written) << c.text;
  }
}

struct Refused {
  std::string text, why;
};

TEST(Json, RefusesWhatIsNoJsonSayingWhere) {
  const Refused cases[] = {
      {"", "line 1, column 1: expected a value, found end of text"},
      {"{\"a\":1,}", "line 1, column 8: expected a member's name in quotes, found '}'"},
      {"[1,]", "line 1, column 4: expected a value, found ']'"},
      {"{\"a\":1\n \"b\":2}", "line 2, column 2: expected ',' or '}' after a member, found '\"'"},
      {"{\"a\":1,\"a\":2}", "line 1, column 8: the member \"a\" is given twice"},
      {"01", "line 1, column 2: a number does not start with 0"},
      {"1.", "line 1, column 3: a number needs a digit after '.'"},
      {"-", "line 1, column 2: a number needs a digit after '-'"},
      {"1e", "line 1, column 3: a number needs a digit in its exponent"},
      {"+1", "line 1, column 1: expected a value, found '+'"},
      {"NaN", "line 1, column 1: expected a value, found 'N'"},
      {"\"a", "line 1, column 3: a string is not closed"},
      {"\"a\nb\"", "line 1, column 3: a control byte (byte 0x0a) in a string; write it as an escape"},
      {"\"\\x\"", "line 1, column 3: unknown escape \\x"},
      {"\"\\ud800\"", "line 1, column 8: a \\u escape holds a high surrogate without its low one"},
      {"\"\\udc00\"", "line 1, column 8: a \\u escape holds a lone low surrogate"},
      {"\"\\u12g4\"", "line 1, column 6: a \\u escape needs four hex digits"},
      {"\"\xc3\x28\"", "line 1, column 2: a string holds byte 0xc3, which is not UTF-8"},
      {"\"\xed\xa0\x80\"", "line 1, column 2: a string holds byte 0xed, which is not UTF-8"},  // a surrogate
      {"\"\xc0\xaf\"", "line 1, column 2: a string holds byte 0xc0, which is not UTF-8"},      // overlong
      {"\xef\xbb\xbf{}", "line 1, column 1: expected a value, found byte 0xef"},               // a byte-order mark
      {"{} {}", "line 1, column 4: unexpected '{' after the value"},
      {"[1] // note", "line 1, column 5: unexpected '/' after the value"},
      {"tru", "line 1, column 1: expected a value, found 't'"},
      {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: arrays and objects nested deeper than 64"},
  };
  for (const Refused& c : cases) {
    const platform::Result<plan::Json> v = plan::parse_json(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.reason(), c.why) << c.text;
  }
  // Sixty-four deep is taken.
  EXPECT_TRUE(plan::parse_json(std::string(64, '[') + std::string(64, ']')));
}

TEST(Json, StringsAreWrittenAsUtf8WithTheirControlsEscaped) {
  EXPECT_EQ(plan::json_string("a\"b\\c\r\x7f"), "\"a\\\"b\\\\c\\r\\u007f\"");
  EXPECT_EQ(plan::json_string("円"), "\"円\"");
  // Bytes that are no UTF-8 become U+FFFD: the document stays JSON.
  EXPECT_EQ(plan::json_string("a\xff"
                              "b\xe5\x86"),
            "\"a\xef\xbf\xbd"
            "b\xef\xbf\xbd\xef\xbf\xbd\"");
}

TEST(PlanJson, LoansBecomeTheTextOfALonAndSettingsTheirOptions) {
  const plan::PlanJsonRead read = plan::read_plan_json(R"({
    "format": "loan-plan", "version": 1, "name": "ours",
    "loans": [null, {"category": 4, "amount": 3000.5, "monthly": 2400.5, "bonus": 600, "term": 35,
                     "method": "equal_principal", "step": "none",
                     "stages": [{"years": 10, "rate": 1.25}, {"years": 25, "rate": 2.000001}],
                     "product": "variable", "review": "5y"}],
    "start": "2027.04", "income": 600, "prepayments": ["3.1=100万", "5.1=1000000:reduce"], "variable": true,
    "tax": {"existing": false, "price": "4500"}, "optimise": {"terms": "20-35", "candidate": ["A", "B"], "jobs": 2}
  })");
  ASSERT_TRUE(read.plan) << read.error.message;
  EXPECT_EQ(read.plan->lon_text,
            "0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n"
            "1 4 3000.5 2400.5 600 35\r\n2 1 10 25 0\r\n1.25 2.000001 0\r\n"
            "0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n"
            "0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n");
  std::vector<std::string> got;
  for (const plan::PlanSetting& s : read.plan->settings) {
    got.push_back(s.field + " " + s.option + (s.has_value ? "=" + s.value : ""));
  }
  const std::vector<std::string> want = {
      "loans[1].product --product=2=variable",
      "loans[1].review --review=2=5y",
      "start --start=2027.04",
      "income --income=600",
      "prepayments[0] --prepay=3.1=100万",
      "prepayments[1] --prepay=5.1=1000000:reduce",
      "variable --variable",
      "tax.price --price=4500",  // tax.existing false: not given
      "optimise.terms --terms=20-35",
      "optimise.candidate[0] --candidate=A",
      "optimise.candidate[1] --candidate=B",
      "optimise.jobs --jobs=2",
  };
  EXPECT_EQ(got, want);
}

TEST(PlanJson, WrittenFromThePlanAndItsSettingsItReadsBackTheSame) {
  plan::reset();
  plan::iexist[0] = 1, plan::nam[0] = 4, plan::rentl[0] = 3000.123456, plan::rentm[0] = 2400.123456;
  plan::rentb[0] = 600, plan::kterm[0] = 35, plan::mthod1[0] = 3, plan::mthod2[0] = 1;
  plan::ktrm[0][0] = 10, plan::ritu[0][0] = 1.5, plan::ktrm[1][0] = 25, plan::ritu[1][0] = 2.375;
  plan::iexist[2] = 1, plan::nam[2] = 1, plan::rentl[2] = 500, plan::rentm[2] = 500, plan::kterm[2] = 10;
  plan::mthod1[2] = 1, plan::mthod2[2] = 2, plan::ktrm[0][2] = 10, plan::ritu[0][2] = 3;
  const std::string lon = plan::write_plan();
  const std::vector<plan::PlanSetting> settings = {
      {"loans[2].lender", "--lender", "3=ソニー銀行:variable"},
      {"start", "--start", "2027.04"},
      {"scenarios[0]", "--scenario", "flat"},
      {"scenarios[1]", "--scenario", "history"},
      {"tax.existing", "--existing", "", false},
      {"band.paths", "--paths", "100"},
      {"optimise.need", "--need", "3000"},
      {"loans[1].product", "--product", "2=fixed"},  // a slot not in use: no place for it
  };
  std::vector<std::string> left_out;
  const std::string text = plan::write_plan_json(settings, &left_out);
  EXPECT_EQ(left_out, std::vector<std::string>{"loans[1].product"});
  // Given in another order (a list's items in theirs), the same plan is written the same.
  const std::vector<plan::PlanSetting> shuffled = {settings[6], settings[4], settings[0], settings[2],
                                                   settings[3], settings[1], settings[5], settings[7]};
  EXPECT_EQ(plan::write_plan_json(shuffled), text);
  const plan::PlanJsonRead read = plan::read_plan_json(text);
  ASSERT_TRUE(read.plan) << read.error.message << "\n" << text;
  plan::reset();
  ASSERT_EQ(plan::read_plan(read.plan->lon_text), plan::kPlanNumbers);
  EXPECT_EQ(plan::write_plan(), lon);
  ASSERT_EQ(read.plan->settings.size(), settings.size() - 1);
  // Read back in the plan's order: the loans', the plan's, then each section's.
  const size_t order[] = {0, 1, 2, 3, 4, 5, 6};
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(read.plan->settings[i].field, settings[order[i]].field);
    EXPECT_EQ(read.plan->settings[i].value, settings[order[i]].value);
  }
  EXPECT_NE(text.find("\"method\": \"graduated\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"stages\": [{\"years\": 10, \"rate\": 1.5}, {\"years\": 25, \"rate\": 2.375}]"),
            std::string::npos)
      << text;
}

TEST(PlanJson, ALoansPrepaymentsAreThePrepayOptionNamingItsSlot) {
  const std::string stage = R"("stages":[{"years":20,"rate":1.5}])";
  const plan::PlanJsonRead read = plan::read_plan_json(
      R"({"format":"loan-plan","version":1,"loans":[{"category":4,"amount":3000,"term":20,)" + stage +
      R"(,"prepayments":["4.1=50万","6.7=1万:reduce"]},null,{"category":4,"amount":500,"term":20,)" + stage +
      R"(,"prepayments":["2.1=1"]}]})");
  ASSERT_TRUE(read.plan) << read.error.message;
  std::vector<std::string> got;
  for (const plan::PlanSetting& s : read.plan->settings) got.push_back(s.field + " " + s.option + "=" + s.value);
  EXPECT_EQ(got, (std::vector<std::string>{"loans[0].prepayments[0] --prepay=1:4.1=50万",
                                           "loans[0].prepayments[1] --prepay=1:6.7=1万:reduce",
                                           "loans[2].prepayments[0] --prepay=3:2.1=1"}));
  // The option's value gives the field back: the slot's list, or the plan's without a slot.
  EXPECT_EQ(plan::plan_field_for("--prepay", "3:2.1=1", 0), "loans[2].prepayments[0]");
  EXPECT_EQ(plan::plan_field_for("--prepay", "1:6.7=1万:reduce", 1), "loans[0].prepayments[1]");
  EXPECT_EQ(plan::plan_field_for("--prepay", "6.7=1万:reduce", 1), "prepayments[1]");
  // Written on their loans without the slot, and read back the same.
  plan::reset();
  ASSERT_EQ(plan::read_plan(read.plan->lon_text), plan::kPlanNumbers);
  const std::string text = plan::write_plan_json(read.plan->settings);
  EXPECT_NE(text.find("\"prepayments\": [\"4.1=50万\", \"6.7=1万:reduce\"]\n    },\n    null"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"prepayments\": [\"2.1=1\"]\n    }\n  ]\n}"), std::string::npos) << text;
  const plan::PlanJsonRead again = plan::read_plan_json(text);
  ASSERT_TRUE(again.plan) << again.error.message;
  ASSERT_EQ(again.plan->settings.size(), read.plan->settings.size());
  for (size_t i = 0; i < read.plan->settings.size(); ++i) {
    EXPECT_EQ(again.plan->settings[i].value, read.plan->settings[i].value);
  }
}

TEST(PlanJson, RefusesAFieldByItsName) {
  const auto plan_with = [](const std::string& loan, const std::string& rest = "") {
    return R"({"format":"loan-plan","version":1,"loans":[)" + loan + "]" + rest + "}";
  };
  const std::string good = R"({"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]})";
  const Refused cases[] = {
      {R"({"version":1,"loans":[]})", "format: is missing (\"format\": \"loan-plan\")"},
      {R"({"format":"loan-plan","version":"1","loans":[]})", "version: \"1\" is not 1, the version this program reads"},
      {plan_with(good, R"(,"colour":1)"), "colour: is no field of a plan"},
      {plan_with(R"({"category":4,"amount":3000,"term":35})"), "loans[0].stages: is missing"},
      {plan_with(R"({"category":4.0,"amount":3000,"term":35,"stages":[]})"),
       "loans[0].category: 4.0 is not a whole number"},
      {plan_with(R"({"category":4,"amount":3e3,"term":35,"stages":[]})"),
       "loans[0].amount: 3e3 has an exponent; write it out"},
      {plan_with(R"({"category":4,"amount":1.0000001,"term":35,"stages":[]})"),
       "loans[0].amount: 1.0000001 has more than 6 decimals"},
      {plan_with(R"({"category":4,"amount":3000,"bonus":600,"term":35,"stages":[]})"),
       "loans[0].monthly: is missing (a loan with a bonus part gives its monthly part too)"},
      {plan_with(R"({"category":4,"amount":3000,"term":35,"method":"flat","stages":[]})"),
       "loans[0].method: 'flat' is not level, equal_principal or graduated"},
      {plan_with(R"({"category":4,"amount":3000,"term":35,"stages":[]})"), "loans[0].stages: holds 1 to 3 stages"},
      {plan_with(R"({"category":4,"amount":3000,"term":35,"stages":[{"years":35}]})"),
       "loans[0].stages[0].rate: is missing"},
      {plan_with(good + "," + good + "," + good + "," + good + "," + good + "," + good),
       "loans: holds 6 loans, not 1 to 5"},
      {plan_with(good, R"(,"prepayments":"3.1=1")"), "prepayments: is a string, not an array"},
      {plan_with(good, R"(,"income":true)"), "income: is true or false, not a string or a number"},
      {plan_with(good, R"(,"tax":{"prise":1})"), "tax.prise: is no field of tax"},
      {plan_with(good, R"(,"optimise":{"Need":1})"),
       "optimise.\"Need\": is no option's name (lower-case letters, digits and _)"},
      {plan_with(good, R"(,"":1)"), "\"\": is no field of a plan"},
  };
  for (const Refused& c : cases) {
    const plan::PlanJsonRead read = plan::read_plan_json(c.text);
    EXPECT_FALSE(read.plan) << c.text;
    EXPECT_EQ(read.error.message, c.why) << c.text;
    EXPECT_EQ(read.error.field, c.why.substr(0, c.why.find(':'))) << c.text;
  }
  // A text that is no plan at all, or no JSON, names no field.
  const plan::PlanJsonRead array = plan::read_plan_json("[]");
  EXPECT_EQ(array.error.message, "the plan is an array, not an object");
  EXPECT_EQ(array.error.field, "");
  const plan::PlanJsonRead broken = plan::read_plan_json("{\"format\":");
  EXPECT_EQ(broken.error.message, "line 1, column 11: expected a value, found end of text");
  EXPECT_EQ(broken.error.field, "");
}

TEST(PlanJson, NamesTheFieldOfALoadersReason) {
  EXPECT_EQ(plan::plan_field_of("slot 2: term 40 is not 1 to 35"), "loans[1].term");
  EXPECT_EQ(plan::plan_field_of("slot 1: loan amount 0 is not above 0 and at most 999999"), "loans[0].amount");
  EXPECT_EQ(plan::plan_field_of("slot 5: stage 3 rate 101 is not 0 to 100"), "loans[4].stages[2].rate");
  EXPECT_EQ(plan::plan_field_of("slot 3: stage 1 length 36 is not -35 to 35"), "loans[2].stages[0].years");
  EXPECT_EQ(plan::plan_field_of("holds no plan (no slot is in use)"), "");
}

}  // namespace
