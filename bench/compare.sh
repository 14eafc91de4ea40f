#!/usr/bin/env bash
# Times plendra-cli side by side with standard tools doing the same work on the same generated
# data, in one run, and prints each pair with the ratio and the goal it is held to:
#   bench/compare.sh [RUNS]          (RUNS: repetitions of each command, 5 by default)
# Needs hyperfine and calcurse (Debian packages); they are installed when missing. Builds the
# release tools into build-bench/ and writes the data into build-bench/compare-data/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v calcurse >/dev/null || need+=(calcurse)
if ((${#need[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get install -y "${need[@]}"
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target plendra-cli plendra-make-large-db records_benchmark \
  lists_benchmark >/dev/null
cli="$PWD/$build/src/cli/plendra-cli"
make_db="$PWD/$build/bench/plendra-make-large-db"

data="$PWD/$build/compare-data"
mkdir -p "$data"
# 100,000 records for the agenda and the search; about 100 MB of file for decode and encode.
[[ -s $data/db100k.tdb ]] ||
  "$make_db" "$data/db100k.tdb" 100000 --plain "$data/db100k.txt" --calcurse "$data/calcurse"
[[ -s $data/big.tdb ]] || "$make_db" "$data/big.tdb" 260000 --plain "$data/big.txt"

query="договор"
# The query's Windows-1251 bytes go to grep from a file: a command line for the timing tool
# must be UTF-8.
printf '%s\n' "$query" | iconv -f UTF-8 -t CP1251 >"$data/query.txt"

results="$data/results.md"
: >"$results"
# pair NAME GOAL PLENDRA_COMMAND PEER_COMMAND: both timed in one hyperfine run; GOAL "-" for a
# row that only shows a floor.
pair() {
  local name=$1 goal=$2 ours=$3 peer=$4 json="$data/$1.json"
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$json" \
    -n plendra "$ours" -n peer "$peer" >/dev/null
  python3 - "$json" "$name" "$goal" "$results" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["results"]
ours, peer = data[0]["median"], data[1]["median"]
ratio = ours / peer
if sys.argv[3] == "-":
    # A measure of what the other rows cannot go below, held to no goal.
    goalText, verdict = "", "floor"
else:
    goal = float(sys.argv[3])
    goalText = f"≤ {goal:g}"
    verdict = "met" if ratio <= goal else "not met"
line = (f"| {sys.argv[2]} | {ours * 1000:.1f} ms | {peer * 1000:.1f} ms | {ratio:.2f} "
        f"| {goalText} | {verdict} |")
print(line)
open(sys.argv[4], "a").write(line + "\n")
PY
}

echo "| work | plendra-cli (median) | peer (median) | ratio | goal | |"
echo "| --- | --- | --- | --- | --- | --- |"
pair decode 0.5 "$cli decode $data/big.tdb >/dev/null" "base64 -d -i $data/big.tdb >/dev/null"
pair encode 1.0 "$cli encode $data/big.txt >/dev/null" "base64 -w 60 $data/big.txt >/dev/null"
pair agenda 0.5 "$cli agenda $data/db100k.tdb >/dev/null" \
  "env TZ=UTC calcurse -D $data/calcurse -a >/dev/null"
pair search 3.0 "$cli search $data/db100k.tdb $query >/dev/null" \
  "env LC_ALL=C grep -c -f $data/query.txt $data/db100k.txt"
# Every agenda and search reads the user database file whole first: its decoding alone, against
# the same two peers, is the floor of both rows above.
pair decode-100k-vs-calcurse - "$cli decode $data/db100k.tdb >/dev/null" \
  "env TZ=UTC calcurse -D $data/calcurse -a >/dev/null"
pair decode-100k-vs-grep - "$cli decode $data/db100k.tdb >/dev/null" \
  "env LC_ALL=C grep -c -f $data/query.txt $data/db100k.txt"
