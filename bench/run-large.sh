#!/usr/bin/env bash
# Large packs: builds Release, generates packs of 10,000, 100,000 and 1,000,000 words, runs each
# measure of the large-pack goals, in the process (the plain scan, the open with frames paced, the
# engine's list) and in the real application in a window under Xvfb (bench/large/window.py: the
# installation of a 200 MB and a 1 GB pack beside curl -o and unzip of the same archive, the open of
# the largest pack beside the plain scan, the word browser's list of one letter, then on the same
# pack the word editor's list of that letter, a click on one of its rows, the file dialog over
# 10,000 pictures and a click on one of its files), prints the figures, then one line per goal:
#   <goal> <measured> <target> met | not met | not measured yet
#
#   bash bench/run-large.sh
#
# WP_LARGE_DIR=DIR keeps the generated packs in DIR between runs (the 1,000,000-word pack takes
# about a minute to generate); without it they go to a scratch folder removed at the end.
# WP_BENCH_MAX_WORDS=100000 leaves the largest pack out (its goals are then not measured).
# WP_BENCH_WINDOW=0 leaves out the measures in the window (they need Xvfb, xdotool, curl, unzip);
# WP_BENCH_INSTALL_MB="200" installs only the 200 MB archive there. WP_BENCH_LIST_LIMIT_S (default
# 600) bounds the wait for the letter's list in the window; WP_BENCH_SHOTS=DIR keeps a screenshot of
# each step of the window there; WP_BENCH_TRACE=1 prints the frames after each timed click.
# WP_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build/release-large
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWP_BENCH=ON -DWP_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel "${WP_JOBS:-4}" --target wp_large_bench wp_packs_bench wp_editor_lists_bench \
  wordpacks wordpacks-server >/dev/null
BENCH="$BUILD/bench/large/wp_large_bench"
PACKS_BENCH="$BUILD/bench/packs/wp_packs_bench"
EDITOR_BENCH="$BUILD/bench/editors/wp_editor_lists_bench"

if [[ -n ${WP_LARGE_DIR:-} ]]; then
  DATA=$(mkdir -p "$WP_LARGE_DIR" && cd "$WP_LARGE_DIR" && pwd)
else
  DATA=$(mktemp -d)
  trap 'rm -rf "$DATA"' EXIT
fi

SIZES=(10000 100000 1000000)
MAX=${WP_BENCH_MAX_WORDS:-1000000}

declare -A FIG
# Runs the bench and keeps its "<name> <value>" lines under the given prefix, printing them too.
measure() {
  local prefix=$1
  shift
  local name value
  while read -r name value; do
    FIG["${prefix}_$name"]=$value
    echo "${prefix}_$name $value"
  done < <("$BENCH" "$@")
}

for n in "${SIZES[@]}"; do
  (( n <= MAX )) || continue
  folder="pack_Large${n}_1"
  database="$DATA/$folder/database/$folder.db"
  if [[ ! -f $database ]]; then "$BENCH" generate "$n" "$DATA" >/dev/null; fi
  cat "$database" >/dev/null  # both sides start from a warm page cache
  measure "words_$n" scan "$database"
  measure "words_$n" open "$n" "$DATA"
done
measure "list_150000" list 150000
# The word editor's list and the file dialog, offscreen with drawing, as the application runs them
# (their goals are measured in the window; these show the work of the frames alone).
while read -r name value; do
  FIG["editor_$name"]=$value
  echo "editor_$name $value"
done < <("$EDITOR_BENCH" words "$MAX" "$DATA")
while read -r name value; do
  FIG["dialog_$name"]=$value
  echo "dialog_$name $value"
done < <("$EDITOR_BENCH" files 10000)
measure "toggle_group_150000" toggles 150000

# The installation in this process (no window): the pack web service on 127.0.0.1 against
# curl -o and unzip of the same archive, for 200 MB and 1 GB archives.
for mb in 200 1024; do
  while read -r name value; do
    FIG["install_${mb}mb_$name"]=$value
    echo "install_${mb}mb_$name $value"
  done < <(WP_BENCH_PACK_MB=$mb "$PACKS_BENCH" --benchmark_filter=Install --benchmark_format=json 2>/dev/null |
           python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    names = {"Install/service": "service_ms", "Install/resumed": "resumed_ms", "Install/curl+unzip": "curl_unzip_ms"}
    name = next((v for k, v in names.items() if b["name"].startswith(k)), None)
    if name:
        print(name, round(b["real_time"], 1))')
  echo "install_${mb}mb_in_process_vs_curl_unzip $(awk -v a="${FIG[install_${mb}mb_service_ms]:-0}" \
        -v b="${FIG[install_${mb}mb_curl_unzip_ms]:-0}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
done

# ---- in the window ----
# Runs window.py and keeps its "<name> <value>" lines under the given prefix, printing them too.
window() {
  local prefix=$1
  shift
  local name value
  while read -r name value; do
    FIG["${prefix}_$name"]=$value
    echo "${prefix}_$name $value"
  done < <(python3 bench/large/window.py "$@" || true)
}
if [[ ${WP_BENCH_WINDOW:-1} != 0 ]]; then
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v curl >/dev/null &&
     command -v unzip >/dev/null; then
    for mb in ${WP_BENCH_INSTALL_MB:-200 1024}; do
      window "window_install_${mb}mb" install "$BUILD" "$mb"
    done
    window "window_open_$MAX" open "$BUILD" "$MAX" "$DATA"
  else
    echo "# the window's measures need Xvfb, xdotool, curl and unzip"
  fi
fi

# ---- goals ----
# ratio A B: A / B with two decimals; "-" when either is missing.
ratio() { awk -v a="${1:--}" -v b="${2:--}" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
goal() {  # name measured target comparison(le|lt)
  local name=$1 measured=$2 target=$3 how=$4
  if [[ $measured == "-" ]]; then
    echo "$name - $target not measured yet"
    return
  fi
  if awk -v m="$measured" -v t="$target" -v how="$how" 'BEGIN { exit !(how == "le" ? m <= t : m < t) }'; then
    echo "$name $measured $target met"
  else
    echo "$name $measured $target not met"
  fi
}

M=words_1000000
W=window_open_1000000
minus() { awk -v a="${1:--}" -v b="${2:--}" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.1f", a - b }'; }
larger() { awk -v a="${1:--}" -v b="${2:--}" 'BEGIN { if (a == "-") print b; else if (b == "-") print a; else print (a > b ? a : b) }'; }
echo
echo "# offscreen, drawing included (not goals; there a frame with nothing changing costs" \
  "${FIG[editor_frame_ms]:--} ms with the word editor, ${FIG[dialog_frame_ms]:--} ms with the dialog, mostly drawing)"
echo "offscreen_word_editor_list_show_ms ${FIG[editor_show_ms]:--}"
echo "offscreen_word_editor_list_click_ms ${FIG[editor_click_ms]:--}"
echo "offscreen_file_dialog_10k_files_open_ms ${FIG[dialog_open_ms]:--}"
echo "offscreen_file_dialog_10k_files_click_ms ${FIG[dialog_click_ms]:--}"
echo
echo "# goals (the window's figures come from the real application under Xvfb, a click timed from the"
echo "# moment it is sent to the end of the last frame that drew for it)"
goal word_browser_letter_list_1m_click_to_drawn_ms_beyond_search \
  "$(minus "${FIG[${W}_letter_click_to_drawn_ms]:-}" "${FIG[${M}_search_a_ms]:-}")" 50 le
goal word_browser_list_frame_ms "${FIG[${W}_list_frame_ms]:--}" 16 le
goal word_browser_list_idle_cpu_pct "${FIG[${W}_list_idle_cpu_pct]:--}" 2 lt
# The word editor's list of the same letter, beyond the same search; then the clicks in the window.
goal word_editor_list_show_ms \
  "$(minus "${FIG[${W}_editor_letter_click_to_drawn_ms]:-}" "${FIG[${M}_search_a_ms]:-}")" 50 le
goal word_editor_list_click_ms "${FIG[${W}_editor_row_click_ms]:--}" 16 le
goal file_dialog_10k_files_open_ms "${FIG[${W}_file_dialog_open_ms]:--}" 50 le
goal file_dialog_10k_files_click_ms "${FIG[${W}_file_dialog_click_ms]:--}" 16 le
echo "# of which the clicks waited for the loop to begin their frame (median): word row" \
  "${FIG[${W}_editor_row_click_wait_ms]:--} ms, file row ${FIG[${W}_file_dialog_click_wait_ms]:--} ms"
goal install_200mb_window_vs_curl_unzip \
  "$(ratio "${FIG[window_install_200mb_window_ms]:-}" "${FIG[window_install_200mb_curl_unzip_ms]:-}")" 1.2 le
goal install_1gb_window_vs_curl_unzip \
  "$(ratio "${FIG[window_install_1024mb_window_ms]:-}" "${FIG[window_install_1024mb_curl_unzip_ms]:-}")" 1.2 le
goal install_longest_frame_ms "$(larger "${FIG[window_install_200mb_longest_frame_ms]:--}" \
  "${FIG[window_install_1024mb_longest_frame_ms]:--}")" 50 le
goal open_1m_words_window_vs_plain_scan "$(ratio "${FIG[${W}_open_ms]:-}" "${FIG[${M}_scan_ms]:-}")" 1.5 le
goal open_1m_words_window_rss_vs_database_size \
  "$(ratio "${FIG[${W}_rss_own_mb]:-}" "${FIG[${W}_database_mb]:-}")" 1.5 le
goal open_1m_words_window_longest_frame_ms "${FIG[${W}_open_longest_frame_ms]:--}" 100 le
# The same three in this process, frames paced at 60 per second, without a window.
goal open_1m_words_in_process_vs_plain_scan "$(ratio "${FIG[${M}_first_open_ms]:-}" "${FIG[${M}_scan_ms]:-}")" 1.5 le
goal open_1m_words_in_process_rss_vs_database_size \
  "$(ratio "${FIG[${M}_first_rss_mb]:-}" "${FIG[${M}_database_mb]:-}")" 1.5 le
goal open_1m_words_in_process_longest_frame_ms "${FIG[${M}_first_longest_frame_ms]:--}" 100 le
