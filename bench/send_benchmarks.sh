#!/usr/bin/env bash
# The sender's performance goals, each figure printed beside its peer's and the ratio:
#   send      mailsend against curl sending the very same message bytes to bench/smtp_sink,
#             in interleaved pairs whose order alternates, medians; and against the floor of
#             this machine measured in the same run (plain_send: a file read plus a plain
#             socket copy of the message)
#   memory    peak resident memory of a 1 MB and of the largest send, and curl's
#   slow      a receiver that takes 1 MB a second: wall and CPU time of each sender
#   verbose   mailsend printing every event to a file, against its quiet send
#   tls       one small message over TLS from the first byte, a connection each, against curl
#             (smtps:// with --cacert) on the same TLS sink, interleaved pairs, medians: mailsend
#             trusting the certificate by its fingerprint, and trusting it through a trust store
#             of the test authority alone; and the peak memory of a 100 MB TLS send, and curl's
# Run it inside a private network namespace, as scripts/bench.sh does; it talks to 127.0.0.1
# only. Usage: send_benchmarks.sh BIN_DIR [PAIRS]; SEND_BENCH_SIZES="100 1000" sets the
# attachment sizes in MB, SEND_BENCH_PARTS="send memory slow verbose tls" which figures are taken.
set -euo pipefail

bin=$1
pairs=${2:-7}
sizes=${SEND_BENCH_SIZES:-"100 1000"}
parts=" ${SEND_BENCH_PARTS:-send memory slow verbose tls} "
wants() { [[ "$parts" == *" $1 "* ]]; }
work=$(mktemp -d)
sink_pid=
shm=
cleanup() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  rm -rf "$work"
  [ -z "$shm" ] || rm -rf "$shm"
}
trap cleanup EXIT

# Milliseconds with a fraction, from the monotonic clock's nanoseconds.
now_ns() { date +%s%N; }
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

start_sink() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  : > "$work/port"
  "$bin/smtp_sink" "$@" > "$work/port" &
  sink_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  port=$(cat "$work/port")
}

# The command line of a send of the file $1 with the options after it, in the array `command`.
mailsend_command() {
  command=("$bin/mailsend" --server 127.0.0.1 --port "$port" --from bench@example.org --to sink@example.org
    --subject "benchmark" --attach "$1" "${@:2}")
}
mailsend() {
  local command
  mailsend_command "$@"
  "${command[@]}"
}

curl_send() {
  curl -s --noproxy '*' "smtp://127.0.0.1:$port" --mail-from bench@example.org --mail-rcpt sink@example.org \
    -T "$work/message.eml" > /dev/null
}

# The message that curl sends again: exactly what mailsend put on the wire.
make_message() {
  start_sink --save "$work/message.eml"
  mailsend "$1" --quiet > /dev/null
  start_sink
}

timed() {
  local t0 t1
  t0=$(now_ns); "$@" > /dev/null; t1=$(now_ns)
  elapsed_ms "$t0" "$t1"
}

echo "machine: $(nproc) cores; medians of $pairs pairs, run in alternating order"
largest=${sizes##* }
wants send && for megabytes in $sizes; do
  file="$work/attachment-$megabytes.bin"
  head -c $((megabytes * 1000 * 1000)) /dev/urandom > "$file"
  make_message "$file"
  : > "$work/ours"; : > "$work/theirs"; : > "$work/floor"
  for i in $(seq "$pairs"); do
    if (( i % 2 )); then
      timed mailsend "$file" --quiet >> "$work/ours"; timed curl_send >> "$work/theirs"
    else
      timed curl_send >> "$work/theirs"; timed mailsend "$file" --quiet >> "$work/ours"
    fi
    "$bin/plain_send" "$port" "$file" "$work/message.eml" | awk '{ printf "%.1f\n", $2 + $4 }' >> "$work/floor"
  done
  ours=$(median < "$work/ours"); theirs=$(median < "$work/theirs"); floor=$(median < "$work/floor")
  echo "send ${megabytes} MB ($(stat -c %s "$work/message.eml") bytes on the wire):" \
    "mailsend ${ours} ms, curl ${theirs} ms, ratio $(ratio "$ours" "$theirs") (goal at most 0.80);" \
    "floor ${floor} ms, mailsend/floor $(ratio "$ours" "$floor") (goal at most 1.50)"
  [ "$megabytes" = "$largest" ] || rm -f "$file"
done

# Memory: the largest send against a 1 MB one, and curl's on the largest.
if wants memory; then
[ -f "$work/attachment-$largest.bin" ] || head -c $((largest * 1000 * 1000)) /dev/urandom > "$work/attachment-$largest.bin"
head -c 1000000 /dev/urandom > "$work/small.bin"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
mailsend_command "$work/small.bin" --quiet
small_peak=$(peak "${command[@]}")
mailsend_command "$work/attachment-$largest.bin" --quiet
large_peak=$(peak "${command[@]}")
make_message "$work/attachment-$largest.bin"
curl_peak=$(peak curl -s --noproxy '*' "smtp://127.0.0.1:$port" --mail-from bench@example.org \
  --mail-rcpt sink@example.org -T "$work/message.eml")
echo "memory: mailsend ${small_peak} kB for 1 MB, ${large_peak} kB for ${largest} MB" \
  "(grows $((large_peak - small_peak)) kB, goal at most 1024); curl ${curl_peak} kB for ${largest} MB" \
  "(mailsend/curl $(ratio "$large_peak" "$curl_peak"), goal below 1)"
fi
rm -f "$work/attachment-$largest.bin"

# A slow receiver: 4 MB, a little over 5 MB on the wire, at 1 MB a second.
if wants slow; then
head -c 4000000 /dev/urandom > "$work/slow.bin"
make_message "$work/slow.bin"
start_sink --rate 1000000
# Prints "WALL CPU" in seconds.
slow_times() {
  /usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}
slow_text() {
  # GNU time counts CPU time in hundredths of a second: a count of 0 is stated as below one.
  awk -v wall="$1" -v cpu="$2" -v wire="$(stat -c %s "$work/message.eml")" 'BEGIN {
    if (cpu > 0)
      printf "wall %.2f s, CPU %.3f s (%.2f%% of a core), %.0f bytes per wall second, %.0f bytes per CPU second", wall, cpu, (wall > 0 ? 100 * cpu / wall : 0), wire / wall, wire / cpu
    else
      printf "wall %.2f s, CPU below 0.010 s (below %.2f%% of a core), %.0f bytes per wall second, over %.0f bytes per CPU second", wall, (wall > 0 ? 1 / wall : 0), wire / wall, wire / 0.01
  }'
}
mailsend_command "$work/slow.bin" --quiet
read -r our_wall our_cpu < <(slow_times "${command[@]}")
read -r their_wall their_cpu < <(slow_times curl -s --noproxy '*' "smtp://127.0.0.1:$port" \
  --mail-from bench@example.org --mail-rcpt sink@example.org -T "$work/message.eml")
echo "slow receiver at 1 MB/s: mailsend $(slow_text "$our_wall" "$our_cpu") (goal under 1% of a core);" \
  "curl $(slow_text "$their_wall" "$their_cpu");" \
  "mailsend/curl wall $(ratio "$our_wall" "$their_wall"), CPU $(ratio "$our_cpu" "$their_cpu")"
fi

# Every event printed to a file, against the quiet send of the same 100 MB: a file beside the
# others (on disk here), and one on tmpfs where /dev/shm is one, which leaves out the disk's
# file system. The old file is removed before each run, so that no run pays for its truncation.
if wants verbose; then
start_sink
head -c 100000000 /dev/urandom > "$work/verbose.bin"
events_dirs=("$work")
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  shm=$(mktemp -d /dev/shm/send-bench.XXXXXX)
  events_dirs+=("$shm")
fi
: > "$work/quiet"
for dir in "${events_dirs[@]}"; do : > "$work/loud-${dir//\//_}"; done
for i in $(seq "$pairs"); do
  timed mailsend "$work/verbose.bin" --quiet >> "$work/quiet"
  for dir in "${events_dirs[@]}"; do
    rm -f "$dir/events.txt"
    t0=$(now_ns); mailsend "$work/verbose.bin" > "$dir/events.txt"; t1=$(now_ns)
    elapsed_ms "$t0" "$t1" >> "$work/loud-${dir//\//_}"
  done
done
quiet=$(median < "$work/quiet")
for dir in "${events_dirs[@]}"; do
  loud=$(median < "$work/loud-${dir//\//_}")
  # What writing those bytes alone costs there, in writes of 64 KiB: the file system's share.
  size=$(stat -c %s "$dir/events.txt")
  rm -f "$dir/events.txt"
  t0=$(now_ns); dd if=/dev/zero of="$dir/events.txt" bs=64K count=$(( (size + 65535) / 65536 )) status=none; t1=$(now_ns)
  write=$(elapsed_ms "$t0" "$t1")
  rm -f "$dir/events.txt"
  echo "verbose 100 MB, events to a file on $(stat -f -c %T "$dir") ($size bytes):" \
    "${loud} ms, quiet ${quiet} ms, ratio $(ratio "$loud" "$quiet") (goal at most 1.50);" \
    "writing ${size} bytes alone there ${write} ms"
done
fi

# TLS: a test authority and a certificate for 127.0.0.1 that it signs, made here.
wants tls || exit 0
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" \
  -subj "/CN=Benchmark CA" -days 2 -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/server.key" -out "$work/server.csr" \
  -subj /CN=localhost 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -out "$work/server.crt" -days 2 -extfile "$work/server.ext" 2>/dev/null
cat "$work/server.crt" "$work/server.key" > "$work/server.pem"
fingerprint=$(openssl x509 -in "$work/server.crt" -noout -fingerprint -sha256 | cut -d= -f2)

printf 'A short note.\n' > "$work/note.txt"
tls_mailsend() {
  "$bin/mailsend" --server 127.0.0.1 --port "$port" --security tls --from bench@example.org --to sink@example.org \
    --subject "benchmark" "$@"
}
tls_curl() {
  curl -s --noproxy '*' "smtps://127.0.0.1:$port" --cacert "$work/ca.pem" --mail-from bench@example.org \
    --mail-rcpt sink@example.org -T "$1" > /dev/null
}
start_sink --tls "$work/server.pem" --save "$work/note.eml"
tls_mailsend --trust-fingerprint "$fingerprint" --body "$work/note.txt" --quiet > /dev/null
start_sink --tls "$work/server.pem"
: > "$work/pinned"; : > "$work/stored"; : > "$work/curl"
for i in $(seq "$pairs"); do
  if (( i % 2 )); then
    timed tls_mailsend --trust-fingerprint "$fingerprint" --body "$work/note.txt" --quiet >> "$work/pinned"
    SSL_CERT_FILE="$work/ca.pem" timed tls_mailsend --body "$work/note.txt" --quiet >> "$work/stored"
    timed tls_curl "$work/note.eml" >> "$work/curl"
  else
    timed tls_curl "$work/note.eml" >> "$work/curl"
    SSL_CERT_FILE="$work/ca.pem" timed tls_mailsend --body "$work/note.txt" --quiet >> "$work/stored"
    timed tls_mailsend --trust-fingerprint "$fingerprint" --body "$work/note.txt" --quiet >> "$work/pinned"
  fi
done
pinned=$(median < "$work/pinned"); stored=$(median < "$work/stored"); theirs=$(median < "$work/curl")
echo "tls small message ($(stat -c %s "$work/note.eml") bytes): mailsend ${pinned} ms trusting the fingerprint," \
  "${stored} ms through the trust store; curl ${theirs} ms; ratios $(ratio "$pinned" "$theirs")" \
  "and $(ratio "$stored" "$theirs") (goal at most 0.80)"

head -c 100000000 /dev/urandom > "$work/tls.bin"
start_sink --tls "$work/server.pem" --save "$work/tls.eml"
tls_mailsend --trust-fingerprint "$fingerprint" --attach "$work/tls.bin" --quiet > /dev/null
start_sink --tls "$work/server.pem"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
: > "$work/our-peaks"; : > "$work/their-peaks"
for i in 1 2 3; do
  peak "$bin/mailsend" --server 127.0.0.1 --port "$port" --security tls --trust-fingerprint "$fingerprint" \
    --from bench@example.org --to sink@example.org --subject "benchmark" --attach "$work/tls.bin" --quiet >> "$work/our-peaks"
  peak curl -s --noproxy '*' "smtps://127.0.0.1:$port" --cacert "$work/ca.pem" --mail-from bench@example.org \
    --mail-rcpt sink@example.org -T "$work/tls.eml" >> "$work/their-peaks"
done
ours=$(median < "$work/our-peaks"); theirs=$(median < "$work/their-peaks")
echo "tls memory, 100 MB ($(stat -c %s "$work/tls.eml") bytes on the wire): mailsend ${ours} kB, curl ${theirs} kB" \
  "(mailsend/curl $(ratio "$ours" "$theirs"), goal below 1)"
