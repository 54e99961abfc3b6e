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

[ $failures -eq 0 ]
