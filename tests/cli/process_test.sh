#!/usr/bin/env bash
# What only a real zvxenc process shows: its standard streams, its file names, and writes that the system refuses.
#   process_test.sh [EMULATOR...] ZVXENC
set -u
zvxenc=("$@" --size 64x64 --usage 7 --qp 10)
export LC_ALL=C.UTF-8
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit

fail() {
  echo "FAILED: $1" && cat log
  exit 1
}

# expect STATUS MESSAGE ARGUMENT...
expect() {
  "${zvxenc[@]}" "${@:3}" 2>log
  [[ $? == "$1" ]] && grep -q "$2" log || fail "${*:3}: expected status $1 and '$2'" >&2
}

# Four frames, with the bytes that a stream in text mode would change or stop at.
seq -f $'%g\r\x1a' 9999 | head -c $((4 * 64 * 64 * 3 / 2)) >'вход 😀.yuv'
expect 0 '4 frames' -i 'вход 😀.yuv' -o '出力.hevc' --recon 'é 😀.yuv'
[[ -s 出力.hevc && -s 'é 😀.yuv' ]] || fail 'names beyond ASCII'
mv 'вход 😀.yuv' in

expect 0 '4 frames' -i - -o - < <(cat in) >piped
cmp 出力.hevc piped || fail 'the standard streams are not binary'

# The pipe has no reader from the start.
mkfifo pipe
exec 3<>pipe 4>pipe 3<&-
expect 1 'cannot write standard output' -i in -o - >&4
expect 1 'cannot write standard output' -i in -o - >/dev/full

if [[ ${*: -1} != *.exe ]]; then
  expect 2 'the output is the input' -i - -o in <in
  # The file that is opened next would take the closed stream's number.
  expect 2 'standard output is closed' -i in -o - >&-
  expect 2 'standard input is closed' -i - -o out <&-
  expect 0 '4 frames' -i in -o out >&-
  expect 1 'No space left' -i in -o /dev/full
  expect 1 'cannot write /dev/full' -i in -o out --recon /dev/full
  # The disk fills up in the last reconstructed frame.
  ulimit -f 20
  expect 1 'cannot write recon' -i in -o /dev/null --recon recon
fi
