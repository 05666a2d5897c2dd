// SPDX-License-Identifier: GPL-2.0-or-later
// The table of standard rates: built-in defaults and the file ｷﾝﾘﾋｮｳ.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "plan/plan.h"

namespace plan {

inline constexpr int kOptions = 4;
inline constexpr int kCategories = 8;

// Rate in percent and length in years of stage s of option k of category c;
// years -1 = until the end of the loan's term, 0 = the stage is absent.
extern double ritut[kStages][kOptions][kCategories];
extern std::int16_t ktrmt[kStages][kOptions][kCategories];

// The file name, relative to the current directory.
extern const char* const kinnam;

// What became of a read or a write of the file; the screens show the message.
enum class [[nodiscard]] TableFile{read, missing, unreadable, written, open_failed, write_failed};

// Reads the file into the table: read, or missing / unreadable with the table kept.
TableFile read_table_file();
// Writes the table to the file through a temporary file, so a failed write
// keeps the old file: written, open_failed or write_failed. opened, when
// given, is called once the new file has been created.
TableFile write_table_file(const std::function<void()>& opened = {});

// The table as the file holds it (96 lines, CR LF).
std::string format_table();
// Reads entries from text in file order until one is missing, not a number, or
// outside what the editor gives (rates 0-100, years -1-10); returns how many
// entries were read.
int parse_table(const std::string& text);

// Back to the built-in defaults (program start).
void reset_rate_table();

}  // namespace plan
