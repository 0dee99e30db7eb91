#!/usr/bin/env bash
# scripts/check-layers over a scratch tree with the project's folder list: every form of an include that reaches up
# fails it once, and includes that keep to the layers pass.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/scripts"
cp "$root/scripts/check-layers" "$tree/scripts"
cp "$root/CMakeLists.txt" "$tree"
cd "$tree" && git init -q || exit

failed=0
fail() {
  echo "FAILED: $1" >&2
  failed=1
}

# write FILE LINE...
write() {
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "${@:2}" >"$1"
}

# Over the files of the tree as they stand, into log.
check() {
  git add -A && scripts/check-layers >log 2>&1
}

write include/zvx/types.h '#pragma once' '#include <cstdint>'
write include/zvx/frame.h '#pragma once' '#include "zvx/types.h"' '#include "include/zvx/types.h"'
write primitives/memory.h '#pragma once' '#include "zvx/frame.h"' '// #include "h265/src/rate/rate_control.h"'
write h265/src/rate/rate_control.h '#pragma once' '#include <vector>' '#  include "primitives/memory.h"'
write h265/src/rate/rate_control.cpp '#include "rate_control.h"' '#include <primitives/memory.h>'
write h265/src/picture/frame.h '#pragma once' '#include "../../../primitives/memory.h"'
write tests/support/fault.h '#pragma once' '#include "h265/src/rate/rate_control.h"'
check || fail "includes that keep to the layers: $(cat log)"

# FILE, the include that reaches up, and what it reaches.
cases=(
  'primitives/copy.cpp|#include "h265/src/rate/rate_control.h"|h265/src/rate/rate_control.h'
  'primitives/copy.cpp|#  include "h265/src/rate/rate_control.h"|h265/src/rate/rate_control.h'
  $'primitives/copy.cpp|\t #\tinclude\t"h265/src/rate/rate_control.h"|h265/src/rate/rate_control.h'
  'primitives/copy.cpp|#include <h265/src/rate/rate_control.h>|h265/src/rate/rate_control.h'
  'primitives/copy.cpp|#include "tests/support/fault.h"|tests/support/fault.h'
  'h265/src/picture/list.cpp|#include "../rate/rate_control.h"|h265/src/rate/rate_control.h'
  'include/zvx/plugin.h|#include "primitives/memory.h"|primitives/memory.h'
  'include/zvx/plugin.h|#include <h265/src/picture/frame.h>|h265/src/picture/frame.h'
)
for case in "${cases[@]}"; do
  IFS='|' read -r file include reached <<<"$case"
  write "$file" '#pragma once' "$include"
  check
  status=$?
  [[ $status == 1 ]] && grep -qF "$file:2: " log && grep -qF "reaches up to $reached" log ||
    fail "$file with '$include': status $status, $(cat log)"
  rm "$file"
done
exit $failed
