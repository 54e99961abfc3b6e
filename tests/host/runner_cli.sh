#!/bin/sh
# The runner's command line: every bad input gives one line naming what is
# wrong and a non-zero exit; a wrong LibVersion is refused while the other
# modules still load.
winerun=$1 bin=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect <name> <wanted status: 0|nonzero> <pattern in output> -- command...
expect() {
    name=$1 wanted=$2 pattern=$3
    shift 4
    "$@" >"$work/out" 2>&1 </dev/null
    status=$?
    ok=1
    if [ "$wanted" = 0 ] && [ $status -ne 0 ]; then ok=0; fi
    if [ "$wanted" = nonzero ] && [ $status -eq 0 ]; then ok=0; fi
    grep -q -- "$pattern" "$work/out" || ok=0
    if [ $ok = 1 ]; then
        echo "ok   $name"
    else
        echo "FAIL $name (status $status, wanted $wanted, pattern '$pattern'):"
        sed 's/^/     /' "$work/out"
        failures=$((failures + 1))
    fi
}

host="$bin/mxshost.exe"
printf 'not a library' >"$work/broken.dlx"

expect "lists the module" 0 "^module .*rivuvovi.dlx: KELDO MAXScript Extension" -- "$winerun" "$host" --list
expect "unknown option" nonzero "unknown option --frobnicate" -- "$winerun" "$host" --frobnicate
expect "missing folder" nonzero "plugin folder .*no-such-folder does not exist" -- \
    "$winerun" "$host" --plugins 'Z:\no-such-folder'
expect "missing module" nonzero "cannot load .*missing.dlx" -- "$winerun" "$host" --load 'Z:\missing.dlx'
expect "broken module" nonzero "cannot load .*broken.dlx" -- "$winerun" "$host" --load "Z:$work/broken.dlx"
expect "wrong version refused" nonzero \
    "refused .*bad_version.dlx: LibVersion 0x17700C00 is not the host's 0x17700D00" -- \
    "$winerun" "$host" --plugins "$(dirname "$host")/testplugins" --plugins "$(dirname "$host")/plugins" --list
expect "others still load" nonzero "^struct_global rivuvovi.version" -- \
    "$winerun" "$host" --plugins "$(dirname "$host")/testplugins" --plugins "$(dirname "$host")/plugins" --list
if grep -q staleFunction "$work/out"; then
    echo "FAIL the refused module's primitive is still registered"
    failures=$((failures + 1))
else
    echo "ok   refused module leaves no registration"
fi

failing="Z:$(dirname "$host")/testmodules/failing_init.dlx"
expect "a failing LibInit is refused" nonzero "refused .*failing_init.dlx: LibInit failed: -- Runtime error: cannot finish starting" -- \
    "$winerun" "$host" --load "$failing" --list
expect "its struct global is withdrawn" nonzero '^-- Unknown property: "[Vv]alue" in #Struct:leftover' -- \
    "$winerun" "$host" --load "$failing" -e "leftover.value"
printf 'rollout r "R" (leftoverControl c "C")\n' >"$work/keyword.ms"
expect "its rollout keyword is withdrawn" nonzero "Unknown rollout control type: leftoverControl" -- \
    "$winerun" "$host" --load "$failing" "Z:$work/keyword.ms"

# Scripts: files, -e, the listener on standard input, and every bad input
# giving one listener-style message and a non-zero exit.
printf 'x = 1\nassert_equal 2 x\nassert_equal 1 x\n' >"$work/fails.ms"
printf 'a = 1\nb = (1 +\n\n  ]\n' >"$work/syntax.ms"
printf 'print "ran"\n' >"$work/good.ms"
expect "script file runs" 0 '^"ran"' -- "$winerun" "$host" "Z:$work/good.ms"
expect "failing assertion names file, line and values" nonzero \
    "Assertion failed: assert_equal in line 2 of Z:$work/fails.ms: expected 2, got 1" -- \
    "$winerun" "$host" "Z:$work/fails.ms"
expect "assertion summary" nonzero "^-- assertions: 1 passed, 1 failed" -- "$winerun" "$host" "Z:$work/fails.ms"
expect "syntax error names the line" nonzero "^-- Syntax error: at \], expected an expression, line 4 of" -- \
    "$winerun" "$host" "Z:$work/syntax.ms"
expect "missing script" nonzero "^-- Runtime error: Cannot open script file: Z:$work/none.ms" -- \
    "$winerun" "$host" "Z:$work/none.ms"
expect "-e prints the value" 0 '^#(1, "a", #b)$' -- "$winerun" "$host" -e '#(1, "a", #b)'
expect "unknown call" nonzero "^-- Type error: Call needs function or class, got: undefined" -- \
    "$winerun" "$host" -e 'nothing_here 1'
expect "argument count" nonzero "^-- Argument count error: f wanted 2, got 1" -- \
    "$winerun" "$host" -e 'fn f a b = a; f 1'
expect "runaway recursion" nonzero "^-- Runtime error: stack overflow" -- \
    "$winerun" "$host" -e 'fn r n = r (n + 1); r 0'
expect "conversion" nonzero "^-- Unable to convert: 1 to type: String" -- "$winerun" "$host" -e '"a" + 1'
expect "an array holding itself prints" 0 '^#(#(#(' -- "$winerun" "$host" -e 'a = #(); append a a; a'
expect "an array holding itself twice prints in bounded time" 0 '^#(#(#(' -- \
    "$winerun" "$host" -e 'a = #(); append a a; append a #(a); a'
{ printf 'x = '; yes '(' | head -n 100000 | tr -d '\n'; } >"$work/deep.ms"
expect "text nested too deeply" nonzero "^-- Runtime error: stack overflow" -- "$winerun" "$host" "Z:$work/deep.ms"
# Hostile arithmetic and literals: script errors or wrapped values, never a crash.
expect "most negative integer divided by -1" 0 '^-2147483648$' -- "$winerun" "$host" -e '(2147483647 + 1) / -1'
expect "the most negative literal" 0 '^-2147483648$' -- "$winerun" "$host" -e '-2147483648'
# Literals beyond 32 bits read as 64-bit integers, as the platform's later
# versions read them; beyond 64 bits, as floats.
expect "a literal beyond 32 bits" 0 '^99999999999L$' -- "$winerun" "$host" -e '99999999999'
expect "2147483648 without a minus" 0 '^2147483648L$' -- "$winerun" "$host" -e '2147483648'
expect "a literal beyond 64 bits" 0 '^1e+20$' -- "$winerun" "$host" -e '100000000000000000000'
# The process default stack is small (each thread reserves it); only the
# interpreter's own thread is deep, as the recursion tests above show.
if objdump -p "$host" 2>/dev/null | grep -q "SizeOfStackReserve.*00100000"; then
    echo "ok   the process default stack is 1 MB"
else
    echo "FAIL the process default stack is not 1 MB:"
    objdump -p "$host" | grep SizeOfStack
    failures=$((failures + 1))
fi

# A handler's error (from a window message, or a timer that sleep runs) is
# written to the listener and fails the run, from a file, -e and the
# listener alike, and through tools/mxs; one the script takes back does not.
printf 'rollout r "R" (button b "B"; on b pressed do undefined.nothing)\ncreateDialog r\nuitest.click r.b\n' \
    >"$work/handler.ms"
printf 'rollout t "T" (timer tick interval:20; on tick tick do (tick.active = false; 1 + "a"))\ncreateDialog t\nsleep 0.3\n' \
    >"$work/timer.ms"
{ cat "$work/handler.ms"; printf 'assert_equal 1 (uitest.takeHandlerErrors())\n'; } >"$work/taken.ms"
expect "a handler's error fails the run" nonzero "^-- Error occurred in b.pressed()" -- \
    "$winerun" "$host" "Z:$work/handler.ms"
expect "a timer handler's error fails the run" nonzero "^-- Error occurred in tick.tick()" -- \
    "$winerun" "$host" "Z:$work/timer.ms"
expect "a handler's error fails -e" nonzero "^-- Error occurred in b.pressed()" -- \
    "$winerun" "$host" -e "$(cat "$work/handler.ms")"
expect "a handler's error taken back does not" 0 "^-- assertions: 1 passed, 0 failed" -- \
    "$winerun" "$host" "Z:$work/taken.ms"
mxs="$(dirname "$0")/../../tools/mxs"
expect "tools/mxs fails on a handler's error" nonzero "^-- Error occurred in b.pressed()" -- \
    env MXS_NO_BUILD=1 BUILD_DIR="$(dirname "$bin")" "$mxs" "$work/handler.ms"
expect "tools/mxs passes a clean run" 0 '^"ran"' -- \
    env MXS_NO_BUILD=1 BUILD_DIR="$(dirname "$bin")" "$mxs" "$work/good.ms"
"$winerun" "$host" <"$work/handler.ms" >"$work/out" 2>&1
status=$?
if [ $status -ne 0 ] && grep -q '^-- Error occurred in b.pressed()' "$work/out"; then
    echo "ok   a handler's error fails the listener"
else
    echo "FAIL listener with a handler's error (status $status):"
    sed 's/^/     /' "$work/out"
    failures=$((failures + 1))
fi
# A handler's error names the line it was raised on, and the next error its
# own; what the host cannot offer fails the run from a handler too, and not
# when the script catches it.
printf 'rollout r "R" (\n  button b "B"\n  on r open do r.missing\n)\n(createDialog r; destroyDialog r; undefined + 1)\n' \
    >"$work/lines.ms"
expect "a handler's error names its line" nonzero "^-- Error occurred in line 3 of Z:$work/lines.ms" -- \
    "$winerun" "$host" "Z:$work/lines.ms"
expect "the next error names its own line" nonzero "^-- Error occurred in line 5 of Z:$work/lines.ms" -- \
    "$winerun" "$host" "Z:$work/lines.ms"
# A control's bad layout parameter, read by a later control while the
# rollout is defined: the error of the line that read it.
printf 'x = 1\nrollout r "R" (\n  button a "A" width:"wide"\n  button b pos:(a.pos)\n)\n' >"$work/flow.ms"
expect "a bad layout parameter read while defined names the line" nonzero \
    "^-- Error occurred in line 4 of Z:$work/flow.ms" -- "$winerun" "$host" "Z:$work/flow.ms"
printf 'rollout r "R" (\n  on r open do dotNetObject "System.Timers.Timer"\n)\ncreateDialog r\ndestroyDialog r\n' \
    >"$work/limit.ms"
expect "what the host cannot offer, in a handler, fails the run" nonzero \
    "^-- Runtime error: dotNetObject: .NET is not available in this host" -- "$winerun" "$host" "Z:$work/limit.ms"
expect "what the host cannot offer, caught, does not" 0 '^"caught"' -- \
    "$winerun" "$host" -e 'try (shellLaunch "notepad.exe" "") catch ("caught")'
expect "a node event callback says it never runs" 0 \
    "^-- NodeEventCallback: this host's scene sends no node events; its functions are never called" -- \
    "$winerun" "$host" -e 'fn on_sel ev nodes = (); NodeEventCallback selectionChanged:on_sel'

# What curveControl keeps without applying says so once per control, and
# getValue's straight segments once per curve; neither fails the run.
printf 'rollout r "R" (\n  curveControl cc "C" zoomValues:[2,2]\n)\ncreateDialog r\nr.cc.scrollValues = [1,1]\nc = r.cc.curves[1]\nsetPoint c 1 (ccPoint [0,0] [0,0] [0,0] bezier:true)\ngetValue c 0 0.5\ngetValue c 0 0.5\ndestroyDialog r\n' \
    >"$work/curve.ms"
"$winerun" "$host" "Z:$work/curve.ms" >"$work/out" 2>&1
status=$?
views=$(grep -c '^-- curveControl cc: zoomValues and scrollValues are kept; this host always shows x_range by y_range$' "$work/out")
beziers=$(grep -c '^-- curveControl cc: getValue follows straight segments; this host does not follow bezier tangents$' "$work/out")
if [ $status -eq 0 ] && [ "$views" = 1 ] && [ "$beziers" = 1 ]; then
    echo "ok   curveControl names what it keeps without applying, once each"
else
    echo "FAIL curveControl notes (status $status, $views view notes, $beziers bezier notes):"
    sed 's/^/     /' "$work/out"
    failures=$((failures + 1))
fi

printf 'fn sq x = (\n  x * x\n)\nsq 7\n' >"$work/listener.in"
"$winerun" "$host" <"$work/listener.in" >"$work/out" 2>&1
if grep -qx '49' "$work/out" && grep -qx 'sq()' "$work/out"; then
    echo "ok   listener evaluates complete expressions from standard input"
else
    echo "FAIL listener:"
    sed 's/^/     /' "$work/out"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ]
