// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser's screen of the extended mode: the needs and limits asked, the cheapest plans listed, one loaded into
// the lender table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "optimise/optimise.h"
#include "optimise/query.h"
#include "plan/lender_table.h"

namespace optimise_screen {

// The tables the search reads; empty: the installed ones, as loan-schedule finds them.
struct Tables {
  std::string lenders, rate_history, band_model;
};

// A candidate: a row of the lenders' table and its rate today.
struct Choice {
  std::string row;            // "LENDER:PRODUCT"
  std::int64_t rate_e6 = -1;  // -1: the row's own (a base rate less a discount for the whole term)
};

// What the user asked for. The grids are text as loan-schedule's options take it ("20-35/5", "0,10,20").
struct Conditions {
  std::int64_t need_yen = 0;
  std::int64_t income_yen = 0;
  int age = -1;                       // -1: none (no term cut by the end age)
  std::int64_t savings_yen = 0;       // cash for a prepayment; 0: none
  std::int64_t burden_limit_e4 = -1;  // 10^-4 %; -1: the lenders' rows' bands
  std::vector<Choice> candidates;
  std::string terms = "20-35/5", bonus_shares = "0", fixed_shares = "0";
  std::string prepay_years = "5-20";  // asked only with savings
  int paths = 1000;                   // the band's rate paths; 0: today's rates only
};

// "6: 最適計画": asks for the conditions, searches (Esc stops it), lists the cheapest plans, and
// offers its menu until END; "2" loads a plan into the lender table.
void aoptimise(const Tables& tables = {});

// Asks on the guide line: the need, the income, the age, the savings, the burden limit, the
// candidates (the numbers of the lenders' rows, listed on the work area, then each one's rate),
// the terms, bonus and fixed shares, the prepayment years (with savings) and the paths; nothing
// after ".". Asked again, each question offers the last answer (`last`).
std::optional<Conditions> ask_conditions(const plan::LenderTable& lenders, const Conditions* last);

// loan-schedule's options for the same search.
std::vector<std::string> options_of(const Conditions& c, const Tables& tables);

// The search's choices of the conditions: the tables read as loan-schedule reads them.
optimise::Choices choices_of(const Conditions& c, const Tables& tables);

// The guide line's words for a refusal of the choices, for why a search found nothing, and the list's
// for the constraint that stops a cheaper plan ("-": none).
const char* refusal_words(optimise::Refused why);
const char* nothing_words(optimise::Nothing::Why why);
std::string binding_words(const optimise::Binding& b);

// What a search gave: the conditions and query it was made of, its result, the plan loaded from it.
struct Search {
  Conditions conditions;
  optimise::Query query;
  optimise::Result result;
  int loaded = -1;  // the index of the plan loaded into the lender table; -1: none
};

// The search of the conditions, its progress shown, Esc stopping it; nothing after a refusal
// (said on the guide line and beside the conditions) or a stop.
std::optional<Search> run(const Conditions& c, const Tables& tables);

// Draws the screen of a search: the conditions, the plans, and the plan loaded with what its record does not hold.
void show(const Search& s);

// Plan k of the search put into the lender table (slot 1 the part whose rate moves, slot 2 the
// fixed one), each slot computed; the product, the lender's row and the prepayment stay outside
// the record. False when the plan in memory was kept (the save question left with ".").
bool load(Search& s, int k);

}  // namespace optimise_screen
