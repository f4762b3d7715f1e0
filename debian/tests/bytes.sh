# Shell helpers of the tests: the bytes of a data file written and read at
# the offsets of its layout, little-endian, as the game keeps them.

# zeros FILE SIZE: a file of SIZE zero bytes.
zeros() {
  head -c "$2" /dev/zero >"$1"
}

# put FILE OFFSET WIDTH VALUE: the integer VALUE in WIDTH bytes at OFFSET
# (a negative one in two's complement).
put() {
  local file=$1 offset=$2 width=$3 value=$4 bytes="" i
  for ((i = 0; i < width; i++)); do
    bytes+=$(printf '\\%03o' $(((value >> (8 * i)) & 255)))
  done
  printf "$bytes" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# put_text FILE OFFSET TEXT: TEXT and its zero byte at OFFSET.
put_text() {
  printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# get FILE OFFSET WIDTH: the signed integer of WIDTH bytes at OFFSET.
get() {
  od -An --endian=little -t "d$3" -j "$2" -N "$3" "$1" | tr -d ' '
}

# fail MESSAGE: says what went wrong on standard error, which autopkgtest
# shows with the test's outcome, and ends the test with status 1.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
