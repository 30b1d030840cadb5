#!/bin/bash
# Our engine side by side with a general-purpose one (Debian's godot3-server), measured in one session
# so the ratios stand in one table. Our half is bench_peer_ours; its counters give the sizes and frame
# counts, and the peer's scenes written below are run with exactly those, warmed the same way.
#
#   bench/peer/run.sh                  BUILD_DIR (default build/) must hold a release-type build
#   REPS=5 bench/peer/run.sh           rounds; medians are shown
#   KEEP_SCRATCH=1 bench/peer/run.sh   leaves the results and the peer's project in the temp dir
#
# A round runs our program once and then each of the peer's rows once, so a change in the machine's
# load over the session falls on both sides alike.
#
# Not part of CI: without the peer on PATH it says so and exits 0.
set -euo pipefail

if ! command -v godot3-server >/dev/null 2>&1; then
  echo "peer comparison skipped: godot3-server is not on PATH"
  exit 0
fi

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
reps=${REPS:-5}
ours=$build/bench/bench_peer_ours

for tool in jq awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "run.sh: $tool is needed to read the results" >&2; exit 1; }
done
if [[ -d $build && ! -x $ours ]]; then cmake --build "$build" --target bench_peer_ours >/dev/null; fi
[[ -x $ours ]] || { echo "run.sh: $ours not found; configure and build $build first" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/scrapyard-peer.XXXXXX")
[[ -n ${KEEP_SCRATCH:-} ]] || trap 'rm -rf "$scratch"' EXIT

# key <TAB> median wall us <TAB> n warm frames zones takers side <TAB> work per frame, over every round.
ours_table() {
  jq -rs '[.[].benchmarks[]] | group_by(.run_name)[]
    | (sort_by(.real_time)) as $r | $r[($r | length) / 2 | floor]
    | [(.run_name | split("/")[0] | ltrimstr("BM_Peer")) + (if .zones then "_\(.n)" else "" end),
       .real_time, .n, .warm, .frames, (.zones // 0), (.takers // 0), (.side // 0), (.work_per_frame // "")]
    | @tsv' "$scratch"/ours-*.json
}
field() { awk -F'\t' -v k="$1" -v c="$2" '$1 == k { print $c }' "$scratch/ours.tsv"; }
run_ours() {
  "$ours" --benchmark_format=json --benchmark_out="$scratch/ours-$1.json" --benchmark_out_format=json >/dev/null
}

# --- The peer's side: one project, the row picked by arguments after "--". ---
proj=$scratch/peer
mkdir -p "$proj"
cat >"$proj/project.godot" <<'GODOT'
config_version=4

[application]
config/name="peer-bench"
run/main_scene="res://main.tscn"

[physics]
common/physics_fps=50
common/physics_jitter_fix=0.0
GODOT
cat >"$proj/main.tscn" <<'GODOT'
[gd_scene load_steps=2 format=2]

[ext_resource path="res://main.gd" type="Script" id=1]

[node name="Main" type="Node"]
script = ExtResource( 1 )
GODOT
cat >"$proj/spin.gd" <<'GODOT'
extends Node
var angle = 0.0

func _process(delta):
    angle += delta
GODOT
cat >"$proj/walk.gd" <<'GODOT'
extends Area
var centre = Vector3()
var radius = 5.0
var phase = 0.0
var speed = 0.3

func _physics_process(delta):
    phase += speed * delta
    translation = centre + Vector3(radius * cos(phase), 0.5, radius * sin(phase))
GODOT
cat >"$proj/main.gd" <<'GODOT'
# Builds one workload, lets it run `warm` frames, then times `frames` whole frames between two
# _process calls of this node and prints "peer_row <row> <us per frame> <work per frame>".
extends Node

var opts = {}
var frame = 0
var t0 = 0
var work = 0
var work0 = 0

func _ready():
    for a in OS.get_cmdline_args():
        var kv = a.split("=")
        if kv.size() == 2:
            opts[kv[0]] = kv[1]
    var row = opts["row"]
    if row == "update":
        for i in range(int(opts["n"])):
            var s = Node.new()
            s.set_script(preload("res://spin.gd"))
            add_child(s)
    elif row == "timers":
        for i in range(int(opts["n"])):
            var t = Timer.new()
            t.wait_time = 0.5 + (i % 25) * 0.02
            t.autostart = true
            t.connect("timeout", self, "_on_fire")
            add_child(t)
    elif row == "triggers":
        _build_triggers(int(opts["zones"]), int(opts["takers"]), float(opts["side"]))

func jitter(i, k):
    return float((i * 7919 + k * 104729) % 1000) / 1000.0

func _build_triggers(zones, takers, side):
    var per_row = int(ceil(sqrt(zones)))
    var spacing = side / per_row
    var box = BoxShape.new()
    box.extents = Vector3(0.75, 0.5, 0.75)
    var ball = SphereShape.new()
    ball.radius = 0.4
    for i in range(zones):
        var a = Area.new()
        var cs = CollisionShape.new()
        cs.shape = box
        a.add_child(cs)
        a.translation = Vector3((i % per_row + 0.2 + 0.6 * jitter(i, 0)) * spacing - side / 2, 0.5,
                (i / per_row + 0.2 + 0.6 * jitter(i, 1)) * spacing - side / 2)
        _listen(a)
        add_child(a)
    for i in range(takers):
        var a = Area.new()
        a.set_script(preload("res://walk.gd"))
        var cs = CollisionShape.new()
        cs.shape = ball
        a.add_child(cs)
        a.centre = Vector3((jitter(i, 2) - 0.5) * side * 0.8, 0, (jitter(i, 3) - 0.5) * side * 0.8)
        a.radius = 3 + 8 * jitter(i, 4)
        a.phase = 6.2831853 * jitter(i, 5)
        a.speed = 1.5 / a.radius
        a.translation = a.centre + Vector3(a.radius * cos(a.phase), 0.5, a.radius * sin(a.phase))
        _listen(a)
        add_child(a)

func _listen(a):
    a.connect("area_entered", self, "_on_area")
    a.connect("area_exited", self, "_on_area")

func _on_area(_other):
    work += 1

func _on_fire():
    work += 1

func _process(_delta):
    frame += 1
    var warm = int(opts["warm"])
    var frames = int(opts["frames"])
    if frame == warm:
        t0 = OS.get_ticks_usec()
        work0 = work
    elif frame == warm + frames:
        var us = float(OS.get_ticks_usec() - t0) / frames
        print("peer_row %s %.4f %.3f" % [opts["row"], us, float(work - work0) / frames])
        get_tree().quit()
GODOT

# The same project on the peer's other 3D physics engine (the default one is Bullet).
cp -r "$proj" "$proj-gp"
echo '3d/physics_engine="GodotPhysics"' >>"$proj-gp/project.godot"

# One peer run per row of ours it has a counterpart for, with that row's sizes, warm and frame counts;
# appends "<key> <us> <work>" to peer.txt. Triggers run on both of the peer's physics engines.
run_peer() {
  local key n warm frames zones takers side args
  while IFS=$'\t' read -r key _ n warm frames zones takers side _; do
    case $key in
      Update) args=(row=update "n=$n") ;;
      Timers) args=(row=timers "n=$n") ;;
      Triggers_*) args=(row=triggers "zones=$zones" "takers=$takers" "side=$side") ;;
      EmptyFrame) args=(row=empty) ;;
      *) continue ;;
    esac
    peer_once "$proj" "$key" "${args[@]}" "warm=$warm" "frames=$frames"
    [[ $key != Triggers_* ]] || peer_once "$proj-gp" "$key-gp" "${args[@]}" "warm=$warm" "frames=$frames"
  done <"$scratch/ours.tsv"
}
peer_once() {  # project dir, key, row arguments
  local dir=$1 key=$2 line
  shift 2
  line=$(godot3-server --path "$dir" --fixed-fps 50 -- "$@" 2>/dev/null | awk '$1 == "peer_row" { print $3, $4 }') || true
  [[ -n $line ]] || { echo "run.sh: the peer printed no result for $key" >&2; exit 1; }
  echo "$key $line" >>"$scratch/peer.txt"
}

for ((round = 1; round <= reps; ++round)); do
  run_ours "$round"
  ours_table >"$scratch/ours.tsv"
  run_peer
done

# The peer's medians, by key.
declare -A p_us p_work
while read -r key us w; do
  p_us[$key]=$us
  p_work[$key]=$w
done < <(sort -k1,1 -k2,2g "$scratch/peer.txt" | awk '
  $1 != k { flush(); k = $1; n = 0 } { l[++n] = $0 } END { flush() }
  function flush() { if (n) print l[int(n / 2) + 1] }')

# --- One table. Ratio: how many times the peer's frame costs ours. ---
row() {  # label, ours key, peer us, peer work
  local us w
  us=$(field "$2" 2)
  w=$(field "$2" 9)
  awk -v l="$1" -v o="$us" -v p="$3" -v wo="${w:--}" -v wp="${4:--}" \
    'BEGIN { printf "%-62s %10.3f %10.2f %8.1fx   %s | %s\n", l, o, p, p / o, wo, wp }'
}
echo "frames: $(field Update 5) timed after $(field Update 4) warm, medians of $reps rounds; peer: $(godot3-server --version 2>/dev/null)"
printf "%-62s %10s %10s %9s   %s\n" "row" "ours (us)" "peer (us)" "ratio" "work/frame ours | peer"
row "update, $(field Update 3) objects (ours: Update; peer: _process)" Update "${p_us[Update]}" -
row "timers, $(field Timers 3) (ours: WaitSeconds routines; peer: Timer)" Timers "${p_us[Timers]}" "${p_work[Timers]}"
row "update (ours) vs Timer nodes (peer), $(field Timers 3)" Update "${p_us[Timers]}" "${p_work[Timers]}"
for key in $(awk -F'\t' '$1 ~ /^Triggers_/ { print $3, $1 }' "$scratch/ours.tsv" | sort -g | cut -d' ' -f2); do
  row "triggers, $(field "$key" 3) colliders (peer: Area, Bullet)" "$key" "${p_us[$key]}" "${p_work[$key]}"
  row "triggers, $(field "$key" 3) colliders (peer: Area, GodotPhysics)" "$key" "${p_us[$key-gp]}" "${p_work[$key-gp]}"
done
row "empty frame" EmptyFrame "${p_us[EmptyFrame]}" -
row "idle game frame (ours) vs empty frame (peer)" IdleGameFrame "${p_us[EmptyFrame]}" -
