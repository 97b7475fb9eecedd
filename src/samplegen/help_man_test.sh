#!/usr/bin/env bash
# quelmar-samplegen --help and its manual page list the same options (but
# -h, --help, which both give their own way).
#   bash help_man_test.sh GENERATOR MAN_PAGE
set -euo pipefail
help=$("$1" --help | sed -n 's/^  \(--[a-z0-9-]*\) .*/\1/p' | sort)
man=$(sed -n 's/^\.B[IR] \(\\-\\-[a-z0-9\\-]*\).*/\1/p' "$2" | sed 's/\\//g' | sort -u)
if [ "$help" != "$man" ]; then
  echo "options of --help (<) and of $2 (>) differ:" >&2
  diff <(echo "$help") <(echo "$man") >&2
  exit 1
fi
