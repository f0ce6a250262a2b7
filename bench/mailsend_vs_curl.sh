#!/usr/bin/env bash
# Times tools/mailsend sending a file as an attachment against curl sending the very same
# message bytes, both to bench/smtp_sink on 127.0.0.1, and shows the peak memory of each for
# two file sizes (it should not grow with the file). Run it inside a private network
# namespace, as scripts/bench.sh does. Usage: mailsend_vs_curl.sh BIN_DIR [RUNS]
set -euo pipefail

bin=$1
runs=${2:-5}
work=$(mktemp -d)
sink_pid=
cleanup() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

milliseconds() { echo $(( $(date +%s%N) / 1000000 )); }

# One sink per size: it keeps the first message it takes, which curl then sends again.
start_sink() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  "$bin/smtp_sink" --save "$work/message.eml" > "$work/port" &
  sink_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  port=$(cat "$work/port")
}

mailsend() {
  "$bin/mailsend" --server 127.0.0.1 --port "$port" --from bench@example.org --to sink@example.org \
    --subject "benchmark" --attach "$1" --quiet > /dev/null
}

curl_send() {
  curl -s "smtp://127.0.0.1:$port" --mail-from bench@example.org --mail-rcpt sink@example.org \
    -T "$work/message.eml" > /dev/null
}

for megabytes in 10 100; do
  file="$work/attachment-$megabytes.bin"
  head -c $((megabytes * 1000 * 1000)) /dev/urandom > "$file"
  : > "$work/port"
  start_sink
  mailsend "$file" # the message that curl will send
  ours=0
  theirs=0
  for _ in $(seq "$runs"); do
    t0=$(milliseconds); mailsend "$file"; t1=$(milliseconds); curl_send; t2=$(milliseconds)
    ours=$((ours + t1 - t0))
    theirs=$((theirs + t2 - t1))
  done
  rss_ours=$(/usr/bin/time -f %M "$bin/mailsend" --server 127.0.0.1 --port "$port" --from bench@example.org \
    --to sink@example.org --subject benchmark --attach "$file" --quiet 2>&1 >/dev/null | tail -1)
  rss_theirs=$( { /usr/bin/time -f %M curl -s "smtp://127.0.0.1:$port" --mail-from bench@example.org \
    --mail-rcpt sink@example.org -T "$work/message.eml" > /dev/null; } 2>&1 | tail -1)
  echo "${megabytes} MB attachment ($(stat -c %s "$work/message.eml") bytes on the wire):" \
    "mailsend $((ours / runs)) ms, curl $((theirs / runs)) ms," \
    "ratio $(awk "BEGIN { printf \"%.2f\", $ours / ($theirs > 0 ? $theirs : 1) }");" \
    "peak memory mailsend ${rss_ours} kB, curl ${rss_theirs} kB"
done
