#!/bin/sh
# The export table of the module: exactly LibDescription, LibInit and
# LibVersion, undecorated, in a PE32 (i386) library.
objdump=$1 dlx=$2
"$objdump" -f "$dlx" | grep -q "file format pei-i386" || { echo "not a PE32 i386 file: $dlx"; exit 1; }
names=$("$objdump" -p "$dlx" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
echo "exports: $names"
[ "$names" = "LibDescription LibInit LibVersion " ]
