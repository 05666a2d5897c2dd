// SPDX-License-Identifier: GPL-2.0-or-later
// Declarations the WebAssembly build's C library lacks, given to every source of that build
// (cmake/web.cmake includes this file first); web_files.cpp defines them.
#pragma once

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

#ifdef __cplusplus
extern "C" {
#endif
int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned flags);
#ifdef __cplusplus
}
#endif
