#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz, seeds them with
# members of the generated data set and runs each for a bounded time (in
# parallel). Fails on any crash, leak or sanitizer report.
# FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-20}
NORMAL=${BUILD:-build}
OUT=build-fuzz

# Seeds come from the generator of the normal build.
if [ ! -f "$NORMAL/build.ninja" ]; then
  cmake -S . -B "$NORMAL" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$NORMAL" --target mkdata >/dev/null

cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$OUT" --target fuzz_pack fuzz_bmp fuzz_ini fuzz_o3d fuzz_map fuzz_mp3 fuzz_wav fuzz_replay fuzz_race_replay fuzz_save_slot fuzz_net >/dev/null

SEEDS="$OUT/seeds"
rm -rf "$SEEDS" "$OUT/corpus" "$OUT/artifacts"
mkdir -p "$SEEDS" "$OUT/corpus/pack" "$OUT/corpus/bmp" "$OUT/corpus/ini" "$OUT/corpus/o3d" "$OUT/corpus/map" "$OUT/corpus/mp3" "$OUT/corpus/wav" "$OUT/corpus/replay" "$OUT/corpus/race_replay" "$OUT/corpus/save_slot" "$OUT/corpus/net" "$OUT/artifacts" "$OUT/data"
"$NORMAL/tools/mkdata" "$OUT/data" --seeds "$SEEDS"
shopt -s nullglob nocaseglob
for f in "$SEEDS"/*__; do cp "$f" "$OUT/corpus/pack/"; done
for f in "$SEEDS"/*.bmp; do cp "$f" "$OUT/corpus/bmp/"; done
for f in "$SEEDS"/*.ini; do cp "$f" "$OUT/corpus/ini/"; done
for f in "$SEEDS"/*.o3d; do cp "$f" "$OUT/corpus/o3d/"; done
for f in "$SEEDS"/*.map; do cp "$f" "$OUT/corpus/map/"; done
for f in "$SEEDS"/*.mp3; do cp "$f" "$OUT/corpus/mp3/"; done
for f in "$SEEDS"/*.wav; do cp "$f" "$OUT/corpus/wav/"; done
shopt -u nullglob nocaseglob
# MP3 seeds: a second of tone and clicks by lame, MPEG-1 joint stereo and
# MPEG-2 mono, each cut to a few frames.
python3 -c "
import math, struct, sys
sys.stdout.buffer.write(b''.join(struct.pack('<hh', int(6000*math.sin(i*0.06)+(20000 if i%5000==0 else 0)),
    int(4000*math.sin(i*0.11))) for i in range(22050)))" >"$OUT/seed.raw"
lame --quiet -r -s 44.1 --bitwidth 16 -b 128 "$OUT/seed.raw" "$OUT/seed44.mp3" 2>/dev/null
lame --quiet -r -s 22.05 --resample 22.05 -m m --bitwidth 16 -b 32 "$OUT/seed.raw" "$OUT/seed22.mp3" 2>/dev/null
head -c 6000 "$OUT/seed44.mp3" >"$OUT/corpus/mp3/seed44.mp3"
head -c 3000 "$OUT/seed22.mp3" >"$OUT/corpus/mp3/seed22.mp3"
# A replay seed: a header, a competition block whose teams carry the data
# set's athlete texts, and two frame records.
python3 -c "
import struct, sys
name = b'J. Garrido'.ljust(64, b'\\0'); model = b'models\\\\hombre1.dat'.ljust(32, b'\\0'); skin = b'h01_1.bmp'.ljust(35, b'\\0')
athlete = bytes([1]) + name + b'ESP\\0' + model + skin + struct.pack('<13f', *([40.0] * 13))
team = struct.pack('<5i5f', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0) + b'ESPA\\xd1A'.ljust(32, b'\\0') + b'ESP\\0' + athlete * 14
block = struct.pack('<3i', 0, 0, 0) + bytes(1240) + team * 10
header = b'SALTO/J. Garrido/8.10'.ljust(52, b'\\0') + struct.pack('<3i', 5, 2, 3)
sys.stdout.buffer.write(header + block + bytes(72))" >"$OUT/corpus/replay/seed.sav"
# A 100 m replay seed: the same block, two frame records of eight runners.
python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
rec = struct.pack('<8h8h', *([2] * 8 + list(range(8)))) + struct.pack('<24f', *([-7755.0] * 8 + [-4400.0] * 8 + [1.57] * 8))
sys.stdout.buffer.write(d[:52] + struct.pack('<3i', 0, 2, 4) + d[64:28396] + rec * 2)" "$OUT/corpus/replay/seed.sav" >"$OUT/corpus/race_replay/seed.sav"
# A pool replay seed: event 19 in the pool (venue 10), two 1408-byte records
# of eight swimmers with their five splash films (frame, shown, position,
# angles).
python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
base = struct.pack('<8h8h', *([3] * 8 + list(range(8)))) + struct.pack('<24f', *([-1200.0] * 8 + [-925.0 + 250 * i for i in range(8)] + [4.71] * 8))
films = struct.pack('<40f', *([2.0] * 40)) + struct.pack('<40i', *([1, 0] * 20)) + struct.pack('<120f', *([270.0] * 120)) + struct.pack('<120f', *([0.5] * 120))
sys.stdout.buffer.write(d[:52] + struct.pack('<3i', 19, 2, 10) + d[64:28396] + (base + films) * 2)" "$OUT/corpus/replay/seed.sav" >"$OUT/corpus/race_replay/pool.sav"
# A 4x100 relay replay seed: the same block, two 672-byte records (rows,
# frames, x, z, headings, visibility of four legs a slot, the current legs).
python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
rec = (struct.pack('<32h', *([2] * 8 + [9] * 24)) + struct.pack('<32h', *range(32)) + struct.pack('<32f', *([-7755.0] * 32))
       + struct.pack('<32f', *([-4400.0] * 32)) + struct.pack('<32f', *([1.57] * 32)) + struct.pack('<32i', *([1] * 32))
       + struct.pack('<8i', *[0, 1, 2, 3, 0, 1, 2, 3]))
sys.stdout.buffer.write(d[:52] + struct.pack('<3i', 17, 2, 4) + d[64:28396] + rec * 2)" "$OUT/corpus/replay/seed.sav" >"$OUT/corpus/race_replay/relay.sav"
# A save slot seed: the replay seed's competition block.
python3 -c "
import sys
d = open(sys.argv[1], 'rb').read()
sys.stdout.buffer.write(d[64:28396])" "$OUT/corpus/replay/seed.sav" >"$OUT/corpus/save_slot/seed.sav"

# Network seeds: a selector byte, then an arrival and a 51 code from a client.
python3 -c "
import struct, sys
sys.stdout.buffer.write(bytes([0]) + struct.pack('<hhi', 5, 1, 0) + struct.pack('<i', 51) + bytes(4))" >"$OUT/corpus/net/event"
python3 -c "
import struct, sys
sys.stdout.buffer.write(bytes([1]) + struct.pack('<hhi', 6, 1, 0))" >"$OUT/corpus/net/arrived"

# The save slot target checks loaded careers against the data set's values.
export VELMORA_FUZZ_DATA="$PWD/$OUT/data"
pids=()
for t in pack bmp ini o3d map mp3 wav replay race_replay save_slot net; do
  "$OUT/fuzz/fuzz_$t" "$OUT/corpus/$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
    -artifact_prefix="$OUT/artifacts/$t-" -print_final_stats=1 >"$OUT/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for t in pack bmp ini o3d map mp3 wav replay race_replay save_slot net; do
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/fuzz_$t.log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz_$t FAILED; see $OUT/fuzz_$t.log and $OUT/artifacts/"
    tail -40 "$OUT/fuzz_$t.log"
    status=1
  fi
  i=$((i + 1))
done
exit $status
