#!/usr/bin/env python3
"""Falling boxes settling on a floor, here and in a general-purpose engine, in the same run.

Both get the same work (bench/physics.cpp's layout: unit boxes in four layers of a square grid
2.5 m apart, or 1.5 m with --spacing 1.5, the layers 1.5 m apart, each turned a little its own
way, over one floor), both with their defaults (bodies
sleep at rest), 600 steps of 0.02 s, one core each (taskset), one after the other, alternating.
The peer is Debian's godot3-server (installed by `scripts/install-deps --bench`, which
`make bench` runs): a generated project whose main loop builds the boxes and times 600 frames of
one physics step each (--fixed-fps 50, 50 physics steps a second). An empty project (the floor
alone) gives the peer's cost of a frame without the boxes, which is taken off its figure: ours is
the whole World::Step, so the comparison is never in our favour by the peer's frame overhead.

Usage: bench/physics_peer.py [BIN_DIR] [--runs N] [--boxes 1000,10000] [--spacing 2.5] [--core C]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

STEPS = 600
PEER = "godot3-server"

# The same layout as bench/physics.cpp (GridSide, BoxPosition, BoxEuler, Floor).
PEER_SCRIPT = """extends SceneTree

var boxes = %(boxes)d
var spacing = %(spacing)f
var steps = %(steps)d
var frames = 0
var start = 0
var bodies = []

func _init():
    var side = int(ceil(sqrt(boxes / 4.0)))
    var layer_spacing = 1.5
    var half = (side - 1) * spacing * 0.5
    var floor_body = StaticBody.new()
    var floor_shape = CollisionShape.new()
    var floor_box = BoxShape.new()
    var extent = side * spacing + 20.0
    floor_box.extents = Vector3(extent * 0.5, 0.5, extent * 0.5)
    floor_shape.shape = floor_box
    floor_body.add_child(floor_shape)
    floor_body.translation = Vector3(0, -0.5, 0)
    get_root().add_child(floor_body)
    var unit = BoxShape.new()
    unit.extents = Vector3(0.5, 0.5, 0.5)
    for i in range(boxes):
        var layer = i / (side * side)
        var cell = i %% (side * side)
        var body = RigidBody.new()
        var shape = CollisionShape.new()
        shape.shape = unit
        body.add_child(shape)
        var euler = Vector3(((i * 7) %% 5 - 2) * 10.0, (i %% 7) * 15.0, ((i * 3) %% 5 - 2) * 5.0)
        var basis = Basis(Vector3(deg2rad(euler.x), deg2rad(euler.y), deg2rad(euler.z)))
        var position = Vector3((cell %% side) * spacing - half, 1.0 + layer * layer_spacing, (cell / side) * spacing - half)
        body.transform = Transform(basis, position)
        get_root().add_child(body)
        bodies.append(body)

func _iteration(delta):
    frames += 1
    if frames == 2:
        start = OS.get_ticks_usec()
    elif frames == steps + 2:
        var took = OS.get_ticks_usec() - start
        var asleep = 0
        var height = 0.0
        for b in bodies:
            if b.sleeping:
                asleep += 1
            height += b.translation.y
        if bodies.size() > 0:
            height /= bodies.size()
        print("RESULT {\\"ms_per_step\\": %%f, \\"asleep\\": %%d, \\"mean_height_m\\": %%f}" %% [took / 1000.0 / steps, asleep, height])
        quit()
    return false
"""

PROJECT = """config_version=4

[physics]

common/physics_fps=50
"""


def run_peer(boxes, spacing, core, workdir):
    folder = os.path.join(workdir, "peer%d" % boxes)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "project.godot"), "w") as f:
        f.write(PROJECT)
    with open(os.path.join(folder, "main.gd"), "w") as f:
        f.write(PEER_SCRIPT % {"boxes": boxes, "spacing": spacing, "steps": STEPS})
    cmd = ["taskset", "-c", str(core), PEER, "--path", folder, "--fixed-fps", "50",
           "--audio-driver", "Dummy", "-s", "main.gd"]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=900)
    for line in out.stdout.splitlines():
        if line.startswith("RESULT "):
            return json.loads(line[len("RESULT "):])
    sys.exit("the peer printed no result:\n" + out.stdout[-2000:] + out.stderr[-2000:])


def run_ours(binary, boxes, spacing, core):
    name = "BM_FallingBoxesSettle/boxes:%d/spacing_dm:%d/" % (boxes, round(spacing * 10))
    cmd = ["taskset", "-c", str(core), binary, "--benchmark_filter=" + name,
           "--benchmark_format=json", "--benchmark_min_time=0"]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=900, check=True)
    b = json.loads(out.stdout)["benchmarks"][0]
    return {"ms_per_step": b["ms_per_step"], "asleep": b["asleep"], "mean_height_m": b["mean_height_m"]}


def spread(values):
    return "%.3f (%.3f-%.3f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", nargs="?", default="build/release/bin")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--boxes", default="1000,10000")
    parser.add_argument("--spacing", type=float, default=2.5, choices=[2.5, 1.5])
    parser.add_argument("--core", type=int, default=0)
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    if not shutil.which(PEER):
        subprocess.run([os.path.join(here, "..", "scripts", "install-deps"), "--bench"], check=True)
    binary = os.path.join(args.bin, "bench_physics")
    targets = {1000: 0.8, 10000: 0.6}
    status = 0
    with tempfile.TemporaryDirectory() as workdir:
        empty = [run_peer(0, args.spacing, args.core, workdir)["ms_per_step"] for _ in range(args.runs)]
        frame = statistics.median(empty)
        print("peer, floor alone: %s ms a frame (taken off its figures below)" % spread(empty))
        for boxes in [int(b) for b in args.boxes.split(",")]:
            ours, peer = [], []
            for _ in range(args.runs):
                ours.append(run_ours(binary, boxes, args.spacing, args.core))
                peer.append(run_peer(boxes, args.spacing, args.core, workdir))
            ours_ms = [r["ms_per_step"] for r in ours]
            peer_ms = [max(r["ms_per_step"] - frame, 1e-9) for r in peer]
            ratio = statistics.median(ours_ms) / statistics.median(peer_ms)
            target = targets.get(boxes) if args.spacing == 2.5 else None
            print("%d boxes %.1f m apart, ms a step, median (min-max) of %d: ours %s (asleep at the end %d), peer %s "
                  "(asleep %d); ours / peer %.2f%s" % (
                      boxes, args.spacing, args.runs, spread(ours_ms), ours[-1]["asleep"], spread(peer_ms), peer[-1]["asleep"],
                      ratio, " (target <= %.1f)" % target if target else ""))
            if target and ratio > target:
                print("physics_peer: %d boxes over the target" % boxes)
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
