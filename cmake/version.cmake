# SPDX-License-Identifier: GPL-2.0-or-later
# The project version for the executables' --version: one generated header, linked as loan_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/loan_version.h @ONLY)
add_library(loan_version INTERFACE)
target_include_directories(loan_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
