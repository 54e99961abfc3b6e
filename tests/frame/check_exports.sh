#!/bin/sh
# The export table of the module: exactly LibDescription, LibInit and
# LibVersion, undecorated, in a library of the build's word size: PE32
# (i386) for 32 bits, PE32+ (x86-64) for 64.
#   check_exports.sh OBJDUMP MODULE WORD_SIZE
objdump=$1 dlx=$2 word_size=$3
case $word_size in
    32) format=pei-i386 magic="010b	(PE32)" ;;
    64) format=pei-x86-64 magic="020b	(PE32+)" ;;
    *) echo "no word size $word_size"; exit 1 ;;
esac
headers=$("$objdump" -p "$dlx") || exit 1
echo "$headers" | grep -q "file format $format\$" || { echo "not a $format file: $dlx"; exit 1; }
echo "$headers" | grep -q "^Magic[[:space:]]*$magic\$" || { echo "not $magic: $dlx"; exit 1; }
names=$(echo "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
echo "$format exports: $names"
[ "$names" = "LibDescription LibInit LibVersion " ]
