#!/bin/sh
# The hardening of the built programs, read from their ELF headers: a
# position independent executable, relocations read-only from the start
# (RELRO and BIND_NOW), a stack that cannot be executed, the stack
# protector, and, where FORTIFIED is 1 (an optimized build), the fortified
# C library calls.
# Usage: check_hardening.sh PROGRAM...
status=0
broken() {
  echo "$1: $2" >&2
  status=1
}
for program in "$@"; do
  header=$(readelf -hW "$program") || { broken "$program" "readelf cannot read it"; continue; }
  dynamic=$(readelf -dW "$program")
  segments=$(readelf -lW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  echo "$header" | grep -q 'Type: *DYN' || broken "$program" "not a position independent executable"
  echo "$dynamic" | grep -q 'BIND_NOW' || broken "$program" "no BIND_NOW (-z now)"
  echo "$segments" | grep -q 'GNU_RELRO' || broken "$program" "no RELRO segment (-z relro)"
  echo "$segments" | grep 'GNU_STACK' | grep -q 'RWE' && broken "$program" "an executable stack"
  echo "$symbols" | grep -q '__stack_chk_fail' || broken "$program" "no stack protector"
  if [ "${FORTIFIED:-0}" = 1 ]; then
    echo "$symbols" | grep -qE ' __[a-z]+_chk(@|$)' || broken "$program" "no fortified call (_FORTIFY_SOURCE)"
  fi
done
[ $status = 0 ] && echo "hardened: $*"
exit $status
