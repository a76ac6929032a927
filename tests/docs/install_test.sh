#!/bin/sh
# install_test.sh CMAKE BUILD_DIR: installs BUILD_DIR into a fresh prefix and
# checks that bin/morvanti and the manual page are there and that the page
# renders without warnings. Exits 77 (skipped) for the rendering when man is
# not installed.
set -eu
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" > "$prefix/install.log" || { cat "$prefix/install.log"; exit 1; }
[ -x "$prefix/bin/morvanti" ] || { echo "bin/morvanti was not installed"; exit 1; }
page=$prefix/share/man/man1/morvanti.1
[ -f "$page" ] || { echo "share/man/man1/morvanti.1 was not installed"; exit 1; }
"$prefix/bin/morvanti" > "$prefix/usage.txt" && { echo "a run without argument must fail"; exit 1; }
grep -q '^Usage: MORVANTI <datafile.csv>$' "$prefix/usage.txt" || { cat "$prefix/usage.txt"; exit 1; }

[ -x "$prefix/bin/morvanti-report" ] || { echo "bin/morvanti-report was not installed"; exit 1; }
report_page=$prefix/share/man/man1/morvanti-report.1
[ -f "$report_page" ] || { echo "share/man/man1/morvanti-report.1 was not installed"; exit 1; }
"$prefix/bin/morvanti-report" --version | grep -q '^morvanti-report 3.01$' || { echo "morvanti-report --version"; exit 1; }

command -v man > /dev/null || { echo "man is not installed: rendering not checked"; exit 77; }
MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" > "$prefix/page.txt" 2> "$prefix/warnings.txt" || true
if [ -s "$prefix/warnings.txt" ]; then
  echo "man reports:"
  cat "$prefix/warnings.txt"
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION FILES 'EXIT STATUS' EXAMPLES; do
  grep -q "^$section\$" "$prefix/page.txt" || { echo "the page has no section $section"; exit 1; }
done
MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$report_page" > "$prefix/report_page.txt" 2> "$prefix/report_warnings.txt" || true
if [ -s "$prefix/report_warnings.txt" ]; then
  echo "man reports on morvanti-report.1:"
  cat "$prefix/report_warnings.txt"
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLES; do
  grep -q "^$section\$" "$prefix/report_page.txt" || { echo "morvanti-report.1 has no section $section"; exit 1; }
done
