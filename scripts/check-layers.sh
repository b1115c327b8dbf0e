#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The layers, lowest first:
# engine <- content <- screens <- samples, tools, app; the screens' folders stay apart from each
# other, and nothing of the application includes the tests or their helpers (tests/support).
#
#   bash scripts/check-layers.sh [ROOT]      ROOT: the tree to check (default: this repository)
#
# Prints every include that breaks a rule as "file:line: includes X (rule)". Includes written
# relative to the file ("../x.h") are resolved first, so they cannot slip past a rule.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"

# The rules, one a line: files under FROM may not include headers under TO, except files under
# UNLESS ("-" for none). All three are path prefixes from the root. To tighten the layering, add a
# line; a rule that the tree does not keep yet waits commented out.
RULES='
# FROM              TO                        UNLESS
engine/             content/                  -
engine/             screens/                  -
engine/             samples/                  -
engine/             tools/                    -
engine/             app/                      -
content/            screens/                  -
content/            samples/                  -
content/            tools/                    -
content/            app/                      -
screens/            samples/                  -
screens/            tools/                    -
screens/            app/                      -
screens/start/      screens/learning/         -
screens/start/      screens/editors/          -
screens/learning/   screens/start/            -
screens/learning/   screens/editors/          -
screens/editors/    screens/start/            -
screens/editors/    screens/learning/         -
screens/kit/        screens/start/            -
screens/kit/        screens/learning/         -
screens/kit/        screens/editors/          -
samples/            content/                  -
samples/            screens/                  -
samples/            tools/                    -
samples/            app/                      -
tools/              screens/                  -
tools/              samples/                  -
tools/              app/                      -
engine/             tests/                    -
content/            tests/                    -
screens/            tests/                    -
samples/            tests/                    -
tools/              tests/                    -
app/                tests/                    -
'

FOLDERS=(engine content screens samples tools app)
present=()
for folder in "${FOLDERS[@]}"; do
  [[ -d $folder ]] && present+=("$folder")
done
((${#present[@]} > 0)) || exit 0

# "file:line:text" for every include line of every source file, then the rules over them.
{
  grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${present[@]}" || true
} |
  awk -v rules="$RULES" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^[[:space:]]*(#|$)/) continue
        split(lines[i], f, /[[:space:]]+/)
        count++
        from[count] = f[1]; to[count] = f[2]; unless[count] = f[3]
      }
    }
    # Folds "a/b/../c" and "./" into a plain path from the root.
    function normal(path,   parts, out, k, m, j) {
      m = split(path, parts, "/")
      k = 0
      for (j = 1; j <= m; j++) {
        if (parts[j] == "" || parts[j] == ".") continue
        if (parts[j] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[j]
      }
      path = ""
      for (j = 1; j <= k; j++) path = path (j > 1 ? "/" : "") out[j]
      return path
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      match(text, /["<][^">]+[">]/)
      if (RSTART == 0) next
      target = substr(text, RSTART + 1, RLENGTH - 2)
      if (target ~ /^\.\.?\//) {
        dir = file; sub(/\/[^\/]*$/, "", dir)
        target = normal(dir "/" target)
      }
      for (r = 1; r <= count; r++) {
        if (index(file, from[r]) != 1 || index(target, to[r]) != 1) continue
        if (unless[r] != "-" && index(file, unless[r]) == 1) continue
        printf "%s:%s: includes %s (%s may not include %s)\n", file, line, target, from[r], to[r]
        bad = 1
      }
    }
    END { exit bad ? 1 : 0 }
  '
