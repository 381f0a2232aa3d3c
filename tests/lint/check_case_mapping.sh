#!/usr/bin/env bash
# Fails when core/ or app/ calls Qt's case mapping (toLower, toUpper, toCaseFolded) outside the allowed
# places: on Qt 6.4 they are quadratic in the number of U+0130, so a crafted playlist, guide, ad
# reply or track name can freeze the program. Outside text is lowered with lowerCased (ICU) or
# asciiLowerCased where only ASCII matters. A new allowed call goes into case_mapping_allowed.txt
# with the reason it is safe.
#   tests/lint/check_case_mapping.sh <source root>
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
allowed="$(dirname "${BASH_SOURCE[0]}")/case_mapping_allowed.txt"
cd "$root"

# "path: trimmed line" for every call, comments left out.
found=$(grep -rnE --include='*.cpp' --include='*.h' '\.(toLower|toUpper|toCaseFolded)\(\)' core/ app/ |
  sed -E 's/^([^:]+):[0-9]+:[[:space:]]*/\1: /' | grep -vE '^[^:]+: //' || true)
allowedLines=$(grep -vE '^(#|[[:space:]]*$)' "$allowed" || true)

status=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  if ! grep -qxF -- "$line" <<<"$allowedLines"; then
    echo "case mapping on possibly outside text: $line" >&2
    status=1
  fi
done <<<"$found"
if [ "$status" -ne 0 ]; then
  echo "use lowerCased or asciiLowerCased (core/models/text_rules.h), or allow the call in $allowed" >&2
fi
exit $status
