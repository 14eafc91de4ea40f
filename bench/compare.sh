#!/usr/bin/env bash
# Measures every speed goal of the program in one run and prints the table of goals with the
# figures of this run: plendra-cli side by side with standard tools doing the same work on the
# same generated data, the peak memory of the streaming commands, and the benchmarks that time
# the windows' work against its floor.
#   bench/compare.sh [RUNS]          (RUNS: repetitions of each timed command, 10 by default)
# Needs hyperfine, calcurse and GNU time (Debian packages; installed when missing). Builds the
# release tools into build-bench/ and writes the data into build-bench/compare-data/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v calcurse >/dev/null || need+=(calcurse)
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get install -y "${need[@]}"
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target plendra-cli plendra-make-large-db records_benchmark \
  plendra-login-measure plendra-note-measure >/dev/null
cli="$PWD/$build/src/cli/plendra-cli"
bench="$PWD/$build/bench"

data="$PWD/$build/compare-data"
mkdir -p "$data"
# Databases of 10,000, 100,000 and 400,000 records with a cheap password check (the logins
# below are timed without it), the decoded texts for grep and base64, the calendars for
# calcurse, and an empty file for the start of a command.
make_db() {
  local records=$1 name="$data/records-$1"
  shift
  [[ -s $name.tdb ]] || "$bench/plendra-make-large-db" "$name.tdb" "$records" test \
    --iterations 1000 "$@" >/dev/null
}
make_db 10000 --plain "$data/records-10000.txt" --calcurse "$data/calcurse-10000"
make_db 100000 --plain "$data/records-100000.txt" --calcurse "$data/calcurse-100000"
make_db 400000
: >"$data/empty.tdb"
db10k="$data/records-10000.tdb"
db100k="$data/records-100000.tdb"
db400k="$data/records-400000.tdb"

query="договор"
# The query's Windows-1251 bytes go to grep from a file: a command line for the timing tool
# must be UTF-8.
printf '%s\n' "$query" | iconv -f UTF-8 -t CP1251 >"$data/query.txt"
grep_count="env LC_ALL=C grep -c -f $data/query.txt $data/records-100000.txt"

rows="$data/rows.tsv"
: >"$rows"

# timed NAME [HYPERFINE OPTIONS] -- COMMAND...: one hyperfine call that runs the commands in
# turn, so that their ratio holds when the machine's speed drifts; their medians go to
# $data/NAME.json. No shell is started: a command that needs a redirection is written with
# sh -c.
timed() {
  local name=$1
  shift
  local options=()
  while [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  hyperfine -N --style none --warmup 2 --runs "$runs" "${options[@]}" \
    --export-json "$data/$name.json" "$@" >/dev/null 2>&1
}

# median NAME INDEX: the median in seconds of the INDEX-th command of the call NAME.
median() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' \
    "$data/$1.json" "$2"
}

# row WORK OURS AGAINST RATIO GOAL: one line of the table (the goal as "≤ N"; "" for a floor).
row() {
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" >>"$rows"
}

# ms SECONDS: milliseconds with one decimal.
ms() { python3 -c 'import sys; print(f"{float(sys.argv[1]) * 1000:.1f} ms")' "$1"; }
ratio() { python3 -c 'import sys; print(f"{float(sys.argv[1]) / float(sys.argv[2]):.2f}")' "$1" "$2"; }

# pair WORK GOAL NAME AGAINST_TEXT: the row of a two-command call, plendra-cli first.
pair() {
  local ours peer
  ours=$(median "$3" 0)
  peer=$(median "$3" 1)
  row "$1" "$(ms "$ours")" "$(ms "$peer") ($4)" "$(ratio "$ours" "$peer")" "$2"
}

timed decode -- "$cli decode $db100k" "cat $db100k"
pair "decode, 100,000 records" 2 decode "cat FILE"

# grep stops at its first match when its output is /dev/null: both outputs go to a pipe.
timed search --output=pipe -- "$cli search $db100k $query" "$grep_count"
pair "search, 100,000" 1 search "grep -c, counting"
timed search-floor --output=pipe -- "sh -c 'exec $cli decode $db100k >/dev/null'" "$grep_count"
pair "floor: decode alone of the same file" "" search-floor "grep -c, counting"

calcurse_day() { echo "env TZ=UTC calcurse -D $data/calcurse-$1 -a"; }
timed agenda-100k -- "$cli agenda $db100k" "$(calcurse_day 100000)"
pair "agenda, 100,000" 0.3 agenda-100k "TZ=UTC calcurse -a"
timed agenda-10k -- "$cli agenda $db10k" "$(calcurse_day 10000)"
pair "agenda, 10,000" 0.5 agenda-10k "TZ=UTC calcurse -a"
timed agenda-floor -- "$cli decode $db10k" "$(calcurse_day 10000)"
pair "floor: decode alone of the 10,000 file" "" agenda-floor "TZ=UTC calcurse -a"

timed encode -- "$cli encode $data/records-10000.txt" "base64 -w 60 $data/records-10000.txt"
pair "encode, 10,000" 1 encode "base64 -w 60"

# A start takes a millisecond: many runs make its median.
runs_before=$runs
runs=$((runs * 20))
timed start -- "$cli decode $data/empty.tdb" "base64 $data/empty.tdb"
runs=$runs_before
pair "CLI start with an empty file" 1.5 start "base64"

timed check -- "$cli check $db100k" "$cli decode $db100k"
pair "check, 100,000" 2 check "decode"

# peak COMMAND...: the largest resident set of the command, in MB.
peak() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | python3 -c 'import sys; print(f"{int(sys.stdin.read()) / 1024:.1f}")'
}
check_peak=$(peak "$cli" check "$db100k")
row "check, 100,000, peak memory" "$check_peak MB" "" "" "16 MB"
ics_peak=$(peak "$cli" export-ics "$db400k" -o "$data/export.ics")
row "export-ics, 400,000, peak memory" "$ics_peak MB" "" "" "64 MB"

# The export of every note and link of 100,000 records, into empty folders and again over
# its own files (wall time, median of three).
PLENDRA_BENCH_RECORDS=100000 "$bench/records_benchmark" \
  --benchmark_filter='BM_ExportNotesAndLinks(Again)?/' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$data/export.json" 2>/dev/null
read -r first again < <(python3 - "$data/export.json" <<'PY'
import json, sys
times = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("aggregate_name") == "median"}
print(times["BM_ExportNotesAndLinks"] / 1000, times["BM_ExportNotesAndLinksAgain"] / 1000)
PY
)
row "repeated export of all notes and links, 100,000" "$(ms "$again")" \
  "$(ms "$first") (the first export)" "$(ratio "$again" "$first")" 1

# The whole login in the window, with a password check of 1,000 rounds that costs nothing
# beside it, against the decode of the same file measured above.
login=$(for ((i = 0; i < 5; i++)); do
  "$bench/plendra-login-measure" "$db100k" test 2>/dev/null | sed -n 's/^login \([0-9.]*\) ms.*/\1/p'
done | sort -n | sed -n 3p)
login=$(python3 -c 'import sys; print(float(sys.argv[1]) / 1000)' "$login")
decode=$(median check 1)
row "login, 100,000, without the password check" "$(ms "$login")" "$(ms "$decode") (decode)" \
  "$(ratio "$login" "$decode")" 8

read -r add floor < <("$bench/plendra-note-measure" "$db400k" test 5 2>/dev/null |
  sed -n 's/^add a note until listed \([0-9.]*\) ms; the file written and synced once \([0-9.]*\) ms.*/\1 \2/p')
row "add a note until it is listed, 400,000" "$add ms" \
  "$floor ms (its file written and synced once)" "$(ratio "$add" "$floor")" 1.5

python3 - "$rows" <<'PY'
import os, platform, sys
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
memory = next(int(l.split()[1]) for l in open("/proc/meminfo") if l.startswith("MemTotal")) / 1024 ** 2
print(f"{cpu}, {os.cpu_count()} cores, {memory:.0f} GiB, Linux {platform.release()}, "
      f"load average {os.getloadavg()[0]:.1f}")
print()
print("| work | plendra | measured against | ratio | goal | |")
print("| --- | --- | --- | --- | --- | --- |")
for line in open(sys.argv[1]):
    work, ours, against, ratio, goal = line.rstrip("\n").split("\t")
    if not goal:
        verdict, goalText = "floor", ""
    elif goal.endswith(" MB"):
        verdict = "met" if float(ours.split()[0]) <= float(goal.split()[0]) else "not met"
        goalText = f"≤ {goal}"
    else:
        verdict = "met" if float(ratio) <= float(goal) else "not met"
        goalText = f"≤ {goal} ×"
    print(f"| {work} | {ours} | {against} | {ratio} | {goalText} | {verdict} |")
PY
