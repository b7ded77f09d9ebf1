#!/usr/bin/env bash
# Screenshots of every listed level, headless: one at the level's start and one
# three seconds later, for looking at what the player sees (nothing of the
# puzzle covered, no two HUD items on top of each other, no text cut).
#
#   scripts/level_shots.sh OUT_DIR [GAME_BINARY] [LEVEL...]
#
# The levels default to the built-in list (resources/Config/data.json). Each
# run starts from a data folder in which the age gate was already answered.
# Runs go three at a time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: level_shots.sh OUT_DIR [GAME_BINARY] [LEVEL...]}"
game="${2:-$root/build/release/lumafox-game}"
shift $(( $# >= 2 ? 2 : $# ))
mkdir -p "$out"
if [ $# -gt 0 ]; then
  levels=("$@")
else
  mapfile -t levels < <(python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["levelsData"]))' \
    "$root/resources/Config/data.json")
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A data folder past the age gate: the test driver answers it.
seed="$work/seed"
"$game" --headless --autoplay --level "${levels[0]}" --data-dir "$seed" --frames 600 >/dev/null 2>&1 || true
# The level begins some frames after start-up (a headless run is deterministic):
# the first frame count, in steps of 20, whose run logged the level's start,
# and a few frames more for levels that load longer.
boot=""
for ((n = 200; n <= 1200; n += 20)); do
  cp -r "$seed" "$work/probe"
  "$game" --headless --level "${levels[0]}" --data-dir "$work/probe" --frames "$n" >"$work/probe.log" 2>&1 || true
  if grep -q "Start Level" "$work/probe.log"; then
    boot=$((n + 20))
    rm -rf "$work/probe"
    break
  fi
  rm -rf "$work/probe"
done
[ -n "$boot" ] || { echo "no level start within 1200 frames" >&2; exit 1; }
echo "levels start by frame $boot"
shoot() {
  local level="$1" frame="$2" tag="$3" dir="$work/run-$1-$3"
  cp -r "$seed" "$dir"
  "$game" --headless --level "$level" --data-dir "$dir" --frames "$frame" \
    --screenshot "$out/$level.$tag.png" >"$out/$level.$tag.log" 2>&1 || echo "$level $tag: exit $?"
  rm -rf "$dir"
}
export -f shoot
export game seed work out
for level in "${levels[@]}"; do
  printf '%s %s start\n%s %s later\n' "$level" "$boot" "$level" $((boot + 180))
done | xargs -P 3 -n 3 bash -c 'shoot "$0" "$1" "$2"'
echo "$(ls "$out"/*.png | wc -l) screenshots in $out"
