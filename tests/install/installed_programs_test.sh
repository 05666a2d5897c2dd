#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a temporary DESTDIR and runs the installed programs there, with the build
# and source trees out of reach: hidden under empty mounts where user namespaces allow it, and never
# named in the environment.
#   installed_programs_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 source=$3 version=$4

stage=$(mktemp -d /tmp/loan-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$stage/root
# Under a strict umask: what is installed is still readable by everyone.
(umask 077; DESTDIR=$root "$cmake" --install "$build" --prefix /usr) >"$stage/install.log" ||
  { cat "$stage/install.log"; fail "cmake --install"; }
cp "$build/install_manifest.txt" "$stage/manifest.txt"

# Exactly these files, nothing else.
expected="usr/bin/loan
usr/bin/loan-print
usr/bin/loan-schedule
usr/share/applications/loan.desktop
usr/share/doc/loan/README.md
usr/share/doc/loan/band_model.md
usr/share/doc/loan/band_model.png
usr/share/doc/loan/behaviour.md
usr/share/doc/loan/changelog.Debian.gz
usr/share/doc/loan/copyright
usr/share/doc/loan/lenders.md
usr/share/doc/loan/plan-json.md
usr/share/doc/loan/plan.schema.json
usr/share/doc/loan/rate_history.md
usr/share/icons/hicolor/128x128/apps/loan.png
usr/share/icons/hicolor/16x16/apps/loan.png
usr/share/icons/hicolor/22x22/apps/loan.png
usr/share/icons/hicolor/24x24/apps/loan.png
usr/share/icons/hicolor/256x256/apps/loan.png
usr/share/icons/hicolor/32x32/apps/loan.png
usr/share/icons/hicolor/48x48/apps/loan.png
usr/share/icons/hicolor/64x64/apps/loan.png
usr/share/icons/hicolor/scalable/apps/loan.svg
usr/share/lintian/overrides/loan
usr/share/loan/band_model.csv
usr/share/loan/lenders.csv
usr/share/loan/rate_history.csv
usr/share/loan/tax_credit.csv
usr/share/man/man1/loan-print.1.gz
usr/share/man/man1/loan-schedule.1.gz
usr/share/man/man1/loan.1.gz
usr/share/mime/packages/loan.xml"
# With the pages built (make web): they and the planner page's menu entry.
web=$build/web
if [ -f "$web/pages.txt" ]; then
  expected=$( (echo "$expected"; echo usr/share/applications/loan-planner.desktop; sed 's|^|usr/share/loan/web/|' "$web/pages.txt") |
             LC_ALL=C sort)
fi
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
# Folders 0755, programs 0755, the rest 0644.
modes=$(cd "$root" && find usr -printf '%y %m %p\n' | LC_ALL=C sort -k3)
bad=$(awk '($1 == "d" && $2 != 755) || ($1 == "f" && $3 ~ /^usr\/bin\// && $2 != 755) ||
           ($1 == "f" && $3 !~ /^usr\/bin\// && $2 != 644)' <<<"$modes")
[ -z "$bad" ] || fail "modes under umask 077:"$'\n'"$bad"
for exe in loan loan-print loan-schedule; do
  [ -x "$root/usr/bin/$exe" ] || fail "$exe is not executable"
  # No run path into the build tree (nor any other).
  if readelf -d "$root/usr/bin/$exe" | grep -E 'RPATH|RUNPATH'; then fail "$exe has a run path"; fi
done
# The data files name neither tree.
for f in usr/share/applications/loan.desktop usr/share/doc/loan/README.md usr/share/doc/loan/behaviour.md \
         usr/share/icons/hicolor/scalable/apps/loan.svg usr/share/loan/tax_credit.csv usr/share/loan/lenders.csv usr/share/loan/rate_history.csv \
         usr/share/loan/band_model.csv usr/share/doc/loan/band_model.md usr/share/man/man1/*.gz; do
  text=$(cd "$root" && zcat -f $f)
  for tree in "$build" "$source"; do
    case $text in *"$tree"*) fail "$f names $tree" ;; esac
  done
done

if [ -f "$web/pages.txt" ]; then
  for f in usr/share/applications/loan-planner.desktop $(sed 's|^|usr/share/loan/web/|' "$web/pages.txt"); do
    for tree in "$build" "$source"; do
      if grep -qF "$tree" "$root/$f"; then fail "$f names $tree"; fi
    done
  done
  # The planner page's entry opens the installed index.html in the default browser, no server.
  planner=$root/usr/share/applications/loan-planner.desktop
  desktop-file-validate "$planner" || fail "desktop-file-validate loan-planner.desktop"
  [ "$(grep ^Exec= "$planner")" = 'Exec=sh -c "xdg-open /usr/share/loan/web/index.html"' ] || fail "planner Exec: $(grep ^Exec= "$planner")"
  while read -r f; do
    cmp -s "$web/$f" "$root/usr/share/loan/web/$f" || fail "usr/share/loan/web/$f is not build/web/$f"
  done <"$web/pages.txt"
fi

# The menu entry and the manual pages as the desktop and man see them.
desktop=$root/usr/share/applications/loan.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# The menu entry starts the program in the user's folder and hands it the plan a file manager opens.
# The menu entry starts the extended mode; its second action starts the program as specified.
[ "$(grep ^Exec= "$desktop" | head -1)" = "Exec=loan -x --desktop %f" ] || fail "Exec: $(grep ^Exec= "$desktop" | head -1)"
grep -qx 'Actions=specified;' "$desktop" || fail "no desktop action for the specified mode"
[ "$(sed -n '/^\[Desktop Action specified\]/,$p' "$desktop" | grep ^Exec=)" = "Exec=loan --desktop %f" ] || fail "specified action: wrong Exec"
grep -qx 'Icon=loan' "$desktop" || fail "Icon is not loan"
grep -qx 'MimeType=application/x-loan-plan;' "$desktop" || fail "no MimeType for plans"
grep -q '<mime-type type="application/x-loan-plan">' "$root/usr/share/mime/packages/loan.xml" &&
  grep -q '<glob pattern="\*.lon"/>' "$root/usr/share/mime/packages/loan.xml" || fail "the MIME type of *.LON"
for size in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/loan.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x$size icon"
done
# The licence: the machine-readable copyright names the project and GNU Unifont, both GPL-2+.
copyright=$root/usr/share/doc/loan/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
grep -qx 'Upstream-Name: loan' "$copyright" || fail "copyright does not name the project"
grep -q 'GNU Unifont' "$copyright" || fail "copyright does not name GNU Unifont"
[ "$(grep -c '^License: GPL-2+$' "$copyright")" = 3 ] || fail "copyright: the licences"
changelog=$(zcat "$root/usr/share/doc/loan/changelog.Debian.gz")
grep -q "^loan ($version-[0-9]*) " <<<"${changelog%%$'\n'*}" || fail "changelog.Debian.gz: ${changelog%%$'\n'*}"
grep -q 'GPL-2.0-or-later' "$root/usr/share/doc/loan/README.md" || fail "the README states no licence"
for page in loan loan-schedule loan-print; do
  gz=$root/usr/share/man/man1/$page.1.gz
  lint=$(mandoc -Tlint -W warning "$gz" 2>&1) || fail "mandoc -Tlint $page.1: $lint"
  mandoc -Tutf8 "$gz" | sed "s/.\x08//g" | grep "^NAME" >/dev/null || fail "$page.1 has no NAME section"
  zcat "$gz" | grep "loan $version" >/dev/null || fail "$page.1 does not carry the version $version"
done

# The help texts and manual pages name what the README names: every variable of its table, the
# 9-pin sink form and loan-print's synopsis.
readme=$root/usr/share/doc/loan/README.md
loan_help=$(env -i "$root/usr/bin/loan" --help) || fail "loan --help: status $?"
print_help=$(env -i "$root/usr/bin/loan-print" --help) || fail "loan-print --help: status $?"
page() { mandoc -Tutf8 "$root/usr/share/man/man1/$1.1.gz" | sed "s/.\x08//g"; }
vars=$(grep -o '^| `LOAN_[A-Z]*' "$readme" | sed 's/^| `//')
[ "$(echo "$vars" | wc -w)" -ge 6 ] || fail "the README's table of variables: $vars"
for v in $vars; do
  grep -q "^  $v[= ]" <<<"$loan_help" || fail "loan --help does not list $v"
  grep -q "^       $v" <<<"$(page loan)" || fail "loan(1) does not list $v"
done
grep -q 'pdf,pins=9:PATH' "$readme" || fail "the README has no pdf,pins=9:PATH"
grep -q 'pdf,pins=9:PATH' <<<"$loan_help" || fail "loan --help has no pdf,pins=9:PATH"
grep -q 'pdf,pins=9:PATH' <<<"$(page loan)" || fail "loan(1) has no pdf,pins=9:PATH"
synopsis=$(grep -o 'loan-print \[--pins [^]]*\] FILE.PRN OUT.pdf' "$readme" | head -1)
[ -n "$synopsis" ] || fail "the README has no loan-print synopsis"
[ "$(head -1 <<<"$print_help")" = "Usage: $synopsis" ] || fail "loan-print --help: $(head -1 <<<"$print_help")"
grep -qF "$synopsis" <<<"$(page loan-print)" || fail "loan-print(1) synopsis is not $synopsis"
# loan(1) lists the keys of every menu; loan-schedule(1) every column of the monthly rows.
keys=$(page loan | sed -n '/^KEYS/,/^FILES/p')
for entry in デ－タ入力 一覧表出力 グラフ 金利表更新 再開始 ﾊｰﾄﾞｺﾋﾟｰ 終了 クリア デ－タ保存 デ－タ読込 ﾌｧｲﾙ削除 \
             元利逓増 ゆとり利用 その他 印書 開始年度 出力単位 次頁 前頁 全て表示 利率変更 ﾄﾞﾗｲﾌﾞ Next Before Keyin \
             拡張機能 繰上返済 計画比較 借入可能額 条件入力; do
  grep -qF "$entry" <<<"$keys" || fail "loan(1) KEYS does not name $entry"
done
schedule_page=$(page loan-schedule)  # whole, not piped into grep -q, which would end the pipe early
for column in slot year part index number payment principal interest balance cumulative_interest; do
  grep -Eq "^       $column\$|^       $column " <<<"$schedule_page" || fail "loan-schedule(1) does not describe the column $column"
done
# Help texts fit an 80-column terminal (a kanji takes two columns).
for exe in loan loan-schedule loan-print; do
  width=$(env -i LANG=C.UTF-8 "$root/usr/bin/$exe" --help | LANG=C.UTF-8 wc -L)
  [ "$width" -le 80 ] || fail "$exe --help is $width columns wide"
done

# A plan (one loan, 3000万 of which 600万 by bonus, 30 years, level payments, rates 4.1/4.1/4.5 %).
work=$stage/work
mkdir -p "$work" "$stage/home" "$stage/tmp"
{
  printf '1 1 3000.000000 2400.000000 600.000000 30\r\n1 2 5 5 20\r\n4.100000 4.100000 4.500000\r\n'
  for _ in 1 2 3 4; do printf '0 0 0.000000 0.000000 0.000000 0\r\n0 0 0 0 0\r\n0.000000 0.000000 0.000000\r\n'; done
} >"$work/PLAN.LON"
# Load it, list it, print the listing into a file sink, end.
printf '1L2.2{Shot list}P.E' >"$work/keys.txt"

cat >"$stage/run.sh" <<'EOF'
set -euo pipefail
version=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

# --version and --help: status 0, stdout only; loan's --help without any display.
for exe in loan loan-schedule loan-print; do
  out=$($exe --version 2>err.txt) || fail "$exe --version: status $?"
  [ "$out" = "$exe $version" ] || fail "$exe --version printed '$out'"
  [ ! -s err.txt ] || fail "$exe --version wrote to stderr: $(cat err.txt)"
done
for exe in loan loan-schedule loan-print; do
  $exe -h >"$exe-h.txt" 2>err.txt || fail "$exe -h: status $?"
  $exe --help >"$exe-help.txt" 2>err.txt || fail "$exe --help: status $?"
  cmp -s "$exe-h.txt" "$exe-help.txt" || fail "$exe -h is not $exe --help"
  head -1 "$exe-help.txt" | grep -q "^Usage: $exe " || fail "$exe --help: $(head -1 "$exe-help.txt")"
  grep -q "^Exit status:" "$exe-help.txt" || fail "$exe --help has no exit statuses"
  [ ! -s err.txt ] || fail "$exe --help wrote to stderr: $(cat err.txt)"
done
grep -q "^  LOAN_VIDEO=headless" loan-help.txt || fail "loan --help does not list LOAN_VIDEO"
# Unknown options: the program ignores them (so it tries for a display here), the tools refuse them.
status=0; loan --no-such-switch >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] && grep -qx "ERROR : no display" err.txt || fail "loan --no-such-switch: status $status, $(cat err.txt)"
for exe in loan-schedule loan-print; do
  status=0; $exe --no-such-option x y >out.txt 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "$exe --no-such-option: status $status"
  [ ! -s out.txt ] || fail "$exe --no-such-option wrote to stdout"
done

# A headless run of the installed program from a directory of its own.
status=0; LOAN_VIDEO=headless LOAN_KEYS=keys.txt LOAN_PRINTER="$work/out.prn" loan >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "headless loan: status $status, $(cat err.txt)"
grep -q '^   1  1,413,192    186,357  1,226,835  29,813,643   1,226,835 ' list.txt ||
  fail "the listing's first year: $(sed -n 6p list.txt)"
[ -s out.prn ] || fail "nothing was printed"

# A plan opened by its file name, as a file manager opens it: the lender table shows its figures.
printf '{Shot opened}E' >open.txt
status=0; LOAN_VIDEO=headless LOAN_KEYS=open.txt loan "$work/PLAN.LON" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "loan PLAN.LON: status $status, $(cat err.txt)"
grep -q '年間返済計   1,413,192' opened.txt || fail "loan PLAN.LON: $(cat opened.txt)"
# Started as the menu entry starts it: the user's folder, made with the default rate table.
status=0; LOAN_VIDEO=headless LOAN_KEYS="$work/open.txt" LOAN_SHOTS="$work" loan --desktop >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "loan --desktop: status $status, $(cat err.txt)"
[ "$(wc -l <"$HOME/.local/share/loan/ｷﾝﾘﾋｮｳ")" = 96 ] || fail "no rate table in ~/.local/share/loan"

# The same figures from loan-schedule, and the printed listing as a PDF.
loan-schedule PLAN.LON >schedule.csv || fail "loan-schedule: status $?"
[ "$(sed -n 2p schedule.csv)" = "1,1,1413192,186357,1226835,29813643,1226835" ] ||
  fail "loan-schedule's first year: $(sed -n 2p schedule.csv)"
[ "$(wc -l <schedule.csv)" = 31 ] || fail "loan-schedule: $(wc -l <schedule.csv) lines for 30 years"
# The tax credit finds the cap table installed beside the program.
loan-schedule PLAN.LON --tax-credit --start 2025.01 --house certified >credit.csv || fail "--tax-credit: status $?"
[ "$(wc -l <credit.csv)" = 14 ] || fail "--tax-credit: $(wc -l <credit.csv) lines for 13 years"
loan-print out.prn out.pdf || fail "loan-print: status $?"
[ "$(head -c 5 out.pdf)" = "%PDF-" ] || fail "loan-print wrote no PDF"
pdfinfo out.pdf | grep -Eq '^Pages: +[1-9]' || fail "the PDF has no pages"
EOF

env_run=(env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$stage/home" TMPDIR="$stage/tmp" LANG=C.UTF-8
         XDG_RUNTIME_DIR="$stage/tmp")
mkdir "$stage/probe"
if unshare -rm mount -t tmpfs none "$stage/probe" 2>/dev/null; then
  # Empty file systems over both trees: the installed programs cannot reach them at all.
  "${env_run[@]}" unshare -rm bash -c '
    mount -t tmpfs none "$1" && mount -t tmpfs none "$2" || exit 1
    [ ! -e "$1/CMakeCache.txt" ] && [ -z "$(ls -A "$2")" ] || { echo "FAIL: trees still visible" >&2; exit 1; }
    shift 2; exec bash "$@"' hide "$build" "$source" "$stage/run.sh" "$version" "$work"
else
  echo "note: no mounts in a user namespace here; the trees stay on disk, unnamed in the environment"
  "${env_run[@]}" bash "$stage/run.sh" "$version" "$work"
fi
# make uninstall: every installed file goes, and the program's documentation folder.
DESTDIR=$root "$cmake" -DLOAN_MANIFEST="$stage/manifest.txt" -P "$build/cmake_uninstall.cmake" >"$stage/uninstall.log" || { cat "$stage/uninstall.log"; fail "uninstall"; }
left=$(cd "$root" && find . -type f -o -type l)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$root/usr/share/doc/loan" ] || fail "usr/share/doc/loan is left"
echo "installed programs: ok"
