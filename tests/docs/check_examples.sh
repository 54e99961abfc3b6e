#!/bin/bash
# Runs the documentation's examples as their reader would and checks them.
#   check_examples.sh WINERUN MXSHOST.EXE DOC.md|SCRIPT.ms...
# An example of a document is a ```maxscript block: listener input, fed to
# the host's listener on standard input (as `tools/mxs < example.ms` does).
# Its lines starting with "-- " are what the listener prints, in order (the
# listener's own "-- " before an error line counts as that prefix); the
# example fails when the output differs. A script file runs as
# `tools/mxs SCRIPT.ms` runs it and fails on a non-zero exit status (an
# error, a handler's error, a failed assertion). Each runs in an empty
# folder of its own and fails when it leaves a file there: examples write
# only to the temporary folder.
set -u
winerun=$(realpath "$1") host=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
examples=0 failures=0

# run_in_folder NAME COMMAND...: runs it in $work/run; complains of what is left there.
run_in_folder() {
    local name=$1 dir="$work/run" status left
    shift
    examples=$((examples + 1))
    rm -rf "$dir" && mkdir "$dir"
    (cd "$dir" && "$@" >"$work/stdout" 2>"$work/stderr")
    status=$?
    left=$(ls -A "$dir")
    [ -z "$left" ] || echo "left in its folder: $left" >>"$work/problems"
    return $status
}

report() {  # NAME: ok, or FAIL with the problems found
    if [ ! -s "$work/problems" ]; then
        echo "ok   $1"
    else
        failures=$((failures + 1))
        echo "FAIL $1"
        sed 's/^/     /' "$work/problems"
        sed 's/^/     stderr: /' "$work/stderr"
    fi
    : >"$work/problems"
}

check_listener_example() {  # NAME: the block's text is in $work/input.ms
    sed -n 's/^-- //p; s/^--$//p' "$work/input.ms" >"$work/expected"
    run_in_folder "$1" "$winerun" "$host" <"$work/input.ms"
    sed -e 's/\r$//' -e 's/^-- //' "$work/stdout" >"$work/actual"
    diff -u "$work/expected" "$work/actual" | sed -n '3,$p' >>"$work/problems"
    report "$1"
}

check_document() {  # DOC.md
    local doc=$1 lineno=0 start=0 text
    while IFS= read -r text || [ -n "$text" ]; do
        lineno=$((lineno + 1))
        if [ $start = 0 ]; then
            [ "$text" = '```maxscript' ] && { start=$lineno; : >"$work/input.ms"; }
        elif [ "$text" = '```' ]; then
            check_listener_example "$(basename "$doc"):$start"
            start=0
        else
            printf '%s\n' "$text" >>"$work/input.ms"
        fi
    done <"$doc"
}

check_script() {  # SCRIPT.ms
    run_in_folder "$1" "$winerun" "$host" "Z:$1" </dev/null ||
        { echo "exit status $?; it printed:"; cat "$work/stdout"; } >>"$work/problems"
    report "$(basename "$1")"
}

: >"$work/problems"
for file in "$@"; do
    file=$(realpath "$file")
    case "$file" in
        *.md) check_document "$file" ;;
        *) check_script "$file" ;;
    esac
done
echo "examples: $((examples - failures)) passed, $failures failed"
[ $examples -gt 0 ] && [ $failures -eq 0 ]
