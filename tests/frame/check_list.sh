#!/bin/sh
# What `mxshost --list` prints for the module: exactly the expected table,
# in order, after the line naming the module and its description.
winerun=$1 host=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$winerun" "$host" --list </dev/null | tr -d '\r' >"$out" || { echo "mxshost --list failed"; exit 1; }
head -n 1 "$out" | grep -q 'rivuvovi.dlx: KELDO MAXScript Extension$' || { echo "first line: $(head -n 1 "$out")"; exit 1; }
tail -n +2 "$out" | diff -u "$expected" - && echo "the module registers exactly the table, in order"
