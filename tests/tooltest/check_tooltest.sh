#!/bin/bash
# tools/tooltest on a folder of passing tool tests and one whose tool has a
# failing handler: each test is reported, the failing one with its handler's
# error, and the command fails; on the passing folder alone it succeeds.
#   check_tooltest.sh REPO_DIR BUILD_DIR
repo=$1
export BUILD_DIR=$2 MXS_NO_BUILD=1
. "$repo/tools/wineenv"   # the build folder's display, kept for the other tests
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0
fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}
cd "$repo" || exit 1
tools/tooltest examples/tool_tests tests/tooltest/broken >"$out" 2>&1 && fail "the run with a failing handler passed"
for line in "ok   examples/tool_tests/prefix_tool_test.ms (5 assertions)" \
            "FAIL tests/tooltest/broken/broken_tool_test.ms (exit status 1)" \
            "     -- Error occurred in go.pressed()" \
            "     -- assertions: 1 passed, 0 failed" \
            "tool tests: 1 passed, 1 failed"; do
    grep -qxF -- "$line" "$out" || fail "no line '$line'"
done
tools/tooltest tests/tooltest/broken/broken_tool_test.ms >>"$out" 2>&1 && fail "the failing test given alone passed"
tools/tooltest examples/tool_tests >>"$out" 2>&1 || fail "the passing folder failed"
tools/tooltest tests/tooltest/no_such_folder >>"$out" 2>&1 && fail "a missing folder passed"
if [ $failures -ne 0 ]; then
    echo "--- output:"
    cat "$out"
    exit 1
fi
cat "$out"
