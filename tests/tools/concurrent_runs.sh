#!/bin/bash
# tools/mxs as users run it: eight runs started at once from one checkout,
# with no display given, each print their whole output and report their own
# status; afterwards nothing of theirs runs (no host, Wine server, Wine
# service or display). A run ended by `timeout` leaves nothing either and
# does not report success.
#   concurrent_runs.sh REPO_DIR SCRATCH_DIR
set -u
repo=$1 scratch=$2
export WINEENV_DIR=$scratch/wine MXS_NO_BUILD=1  # the suite has just built
unset DISPLAY
mkdir -p "$scratch"
rm -f "$scratch"/*.out "$scratch"/*.status
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Processes that run in the scratch Wine environment (everything we start
# there inherits WINEPREFIX: the hosts, the Wine server and services, Xvfb).
left_running() {
    local p
    for p in /proc/[0-9]*; do
        tr "\0" "\n" 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEENV_DIR/wineprefix" &&
            echo "${p#/proc/} $(tr "\0" " " 2>/dev/null <"$p/cmdline")"
    done
}
nothing_left() {
    local left
    for _ in $(seq 1 50); do  # the last one out is still stopping them
        left=$(left_running)
        [ -z "$left" ] && return 0
        sleep 0.1
    done
    fail "$1 left running:"
    echo "$left" | sed 's/^/     /'
}

cat >"$scratch/passes.ms" <<'MS'
for i = 1 to 3000 do format "line %\n" i
assert_true true
MS
cat >"$scratch/fails.ms" <<'MS'
for i = 1 to 3000 do format "line %\n" i
assert_true false
MS
cat >"$scratch/never_ends.ms" <<'MS'
print "started"
rollout waiting "Waiting" (button b "B")
createDialog waiting
ConsoleCommand "console_fixture silent 60000"
while true do sleep 0.05
MS

pids=()
for i in 1 2 3 4 5 6 7 8; do
    script=passes.ms
    [ $((i % 2)) = 0 ] && script=fails.ms
    (
        "$repo/tools/mxs" "$scratch/$script" >"$scratch/$i.out" 2>/dev/null </dev/null
        echo $? >"$scratch/$i.status"
    ) &
    pids+=($!)
done
wait "${pids[@]}"
for i in 1 2 3 4 5 6 7 8; do
    want=0 summary="-- assertions: 1 passed, 0 failed"
    [ $((i % 2)) = 0 ] && want=1 summary="-- assertions: 0 passed, 1 failed"
    lines=$(grep -c '^line ' "$scratch/$i.out")
    got=$(cat "$scratch/$i.status")
    [ "$lines" = 3000 ] || fail "run $i printed $lines of its 3000 lines"
    grep -qx -- "$summary" "$scratch/$i.out" || fail "run $i did not end with '$summary'"
    [ "$got" = "$want" ] || fail "run $i exited $got, not $want"
done
nothing_left "the eight runs"

timeout 5 "$repo/tools/mxs" "$scratch/never_ends.ms" >"$scratch/timeout.out" 2>/dev/null </dev/null
status=$?
[ "$status" = 124 ] || fail "the run ended by timeout exited $status"
grep -qx '"started"' "$scratch/timeout.out" || fail "the run ended by timeout lost its output"
nothing_left "the run ended by timeout"

timeout -s INT 5 "$repo/tools/mxs" "$scratch/never_ends.ms" >/dev/null 2>&1 </dev/null
status=$?
[ "$status" != 0 ] || fail "the run ended by Ctrl-C reported success"
nothing_left "the run ended by Ctrl-C"

[ "$failures" = 0 ] && echo "concurrent runs: all as expected"
exit $((failures > 0))
