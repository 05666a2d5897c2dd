// loan-schedule --help: what the tool does, every option, its environment and exit statuses.
#include "engine/schedule_csv.h"

namespace engine {

const char* schedule_help() {
  return R"(Usage: loan-schedule [OPTION]... PLAN.LON...
       loan-schedule --summary [--income MAN] [OPTION]... PLAN.LON...
       loan-schedule --borrowable INCOME_MAN --ratio PCT --rate PCT --years N
                     [--bonus-share PCT]
       loan-schedule --help | --version

Prints the repayment schedules of loan plan files (.LON) as CSV (UTF-8, one
header row), compares plans side by side, tries out prepayments, and works out
the largest loan an income allows. Amounts are in yen; instalments and interest
are truncated to the yen as the planner computes them, and the last instalment
of a loan settles its balance.

Plans
  PLAN.LON...       The rows of every plan, in order. With two or more files
                    every row starts with a plan column, the path as given (in
                    CSV quotes when it holds a comma, a quote or a line end). A
                    file that cannot be read or checked is reported on standard
                    error with its name and the reason; the others are still
                    printed.
  --slot N          Only slot N (1-5), which must be in use; a summary's all
                    row then sums that slot alone. Default: every slot in use.
  --monthly YEAR    The months of loan year YEAR: 12 month rows, 2 bonus rows
                    and the year.
  --first-year interest|level|YEN
                    First-year monthly payment of graduated loans: the first
                    month's interest, the level instalment (the default), or an
                    amount in yen between the two.
  Yearly rows       slot,year,payment,principal,interest,balance,
                    cumulative_interest
  Monthly rows      slot,year,part,index,number,payment,principal,interest,
                    balance,cumulative_interest (part: month or bonus; index:
                    1-12 or 1-2 within the year; number: counted from the
                    loan's first instalment)

Summary
  --summary         One row per slot and one "all" row per plan, always with
                    the plan column:
                    plan,slot,method,amount,months,first_monthly,first_bonus,
                    first_year_total,total_paid,total_interest
                    method: level, level_step, level_yutori, equal_principal or
                    graduated. amount: the principal (monthly part + bonus
                    part). months: monthly instalments paid (0 without a monthly
                    part). first_year_total: the instalments of year 1, the
                    lender table's yearly total (with the settlement for a
                    1-year loan; prepayments not counted). total_paid: every
                    instalment and prepayment. The all row adds up its slots,
                    except months: that of the slot that pays monthly longest.
  --income MAN      With --summary: annual income in 万 (up to 4 decimals).
                    Adds burden_pct (返済負担率): first_year_total / income
                    x 100, two decimals, rounded to the nearest 0.01 with
                    halves away from zero.

Prepayment (一部繰上返済)
  --prepay YEAR.MONTH=AMOUNT[:shorten|:reduce]
                    Repeatable. A one-off repayment made with the regular
                    instalment of month MONTH (1-12) of loan year YEAR (within
                    the term), wholly on the principal of the slot's monthly
                    part; of its bonus part when it has no monthly part, then
                    with bonus instalment 1 for months 1-6 and 2 for months 7-12
                    (one prepayment per instalment). AMOUNT is in yen, or in 万
                    with the suffix 万 or man (100万, 12.5man). An amount above
                    the balance repays the rest and no more; once the part is
                    repaid a prepayment repays nothing. Needs --slot when more
                    than one slot is in use.
                    shorten (期間短縮型, the default): the instalment stays
                    (graduated instalments keep growing); the part ends in the
                    month in which that instalment, at the rate in force, repays
                    the balance, settling it. A later rate stage keeps its years
                    and computes its instalment over the months left to the new
                    end. In the first stage of a step option (an instalment of a
                    50- or 75-year loan) that instalment stays to the stage's
                    end; the next stage pays the plan's own instalment, and the
                    end moves to the month in which that repays the balance.
                    reduce (返済額軽減型): the end stays. From the next
                    instalment a level loan pays the level instalment of the
                    balance over the instalments left (in the first stage of a
                    step option: those left of its 50 or 75 years), an
                    equal-principal loan repays balance / instalments left
                    (truncated), and every later instalment of a graduated loan
                    is scaled by balance after / balance before.
                    With --prepay, month, bonus and year rows end with a prepaid
                    column (paid on top of payment; balance is after both),
                    yearly rows end with the last year in which anything is
                    paid, and summary rows end with interest_saved,months_saved:
                    the total interest and the months of the same plan without
                    prepayments, less those with them.

Borrowable amount (借入可能額)
  --borrowable INCOME_MAN
                    Annual income in 万 (above 0, up to 4 decimals). Prints
                    one row income,ratio,rate,years,annual_limit,
                    monthly_instalment,bonus_instalment,amount: the largest
                    loan in whole 万 (printed in yen) whose level instalments
                    keep 12 x monthly + 2 x bonus within annual_limit = income
                    x ratio, truncated to the yen, less --debts (not below 0).
  --ratio PCT|auto  Burden limit in percent: above 0, at most 100; auto is
                    30 for an income under 400万 and 35 from 400万, as the
                    public fixed-rate lenders screen.
  --rate PCT        Screening rate in percent a year, 0 to below 100:
                    PCT / 1200 a month for monthly instalments, PCT / 200 a
                    half-year for bonus instalments.
  --years N         Term: 1 to 50 years.
  --bonus-share PCT Share of the loan repaid by half-yearly bonus instalments
                    (2 a year), 0 to 100, default 0; that share of the loan is
                    truncated to the yen, the rest is repaid monthly.
  --debts AMOUNT    Other loans' annual repayments, inside the same limit:
                    yen, or 万 with the suffix 万 or man; default 0.

  --help            This text.
  --version         The version.

Environment:
  loan-schedule reads no environment variables.

Exit status:
  0  success.
  2  a bad argument (a message on standard error, nothing on standard
     output); a plan file that cannot be read, checked or computed (reported;
     the other plans are still printed); or output that cannot be written.
)";
}

}  // namespace engine
