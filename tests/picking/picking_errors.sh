#!/bin/sh
# Runs picking_errors.ms and reads the listener: every failing pick function
# is reported once, as a handler's error, and the script ends cleanly.
winerun=$1 host=$2 script=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$winerun" "$host" "$script" >"$out" 2>&1 </dev/null
status=$?
failures=0
fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}
[ $status -eq 0 ] || fail "exit status $status"
# count <times> <fixed text>
count() {
    got=$(grep -c -F -- "$2" "$out")
    [ "$got" -eq "$1" ] || fail "wanted $1 of '$2', got $got"
}
count 8 "-- Error occurred in viewport.mouseProc()"
count 1 "-- Unable to convert: true to type: Integer"
count 1 "-- Unable to convert: undefined to type: Integer"
count 2 "picked in vain"
count 1 "after collecting x"
count 1 "-- Unable to convert: #(1, \"1\") to type: Integer"
count 1 "-- Syntax error"
count 1 "Call needs function or class, got: undefined"
count 0 "crashed"
count 1 "assertions: 19 passed, 0 failed"
if [ $failures -ne 0 ]; then
    echo "--- listener:"
    cat "$out"
    exit 1
fi
echo "ok"
