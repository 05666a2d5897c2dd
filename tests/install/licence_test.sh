#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every source file of the tree states its licence in an SPDX line near its top: the program's
# GPL-2.0-or-later, or MIT for the power routine that keeps its origin's licence.
#   licence_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=$(find src tests bench fuzz tools scripts web cmake .ci \
             -path tests/web/node_modules -prune -o -type f \
             \( -name '*.cpp' -o -name '*.h' -o -name '*.js' -o -name '*.css' -o -name '*.html' -o -name '*.py' \
                -o -name '*.sh' -o -name '*.cmake' -o -name 'CMakeLists.txt' -o -name '*.in' \) -print |
          while read -r f; do
            head -3 "$f" | grep -Eq 'SPDX-License-Identifier: (GPL-2\.0-or-later|MIT)( |$)' || echo "$f"
          done)
[ -z "$missing" ] || { echo "FAIL: no SPDX licence line in:"$'\n'"$missing" >&2; exit 1; }
