#!/usr/bin/env python3
"""Scene load, whole process to the first frame, against a general-purpose engine: the same
generated scene of N objects loaded by `brevmoor` and by Debian's `godot3-server`, each process
timed from its start to the line it prints in its first frame, and its peak memory (the child's
ru_maxrss), several runs each, the two engines alternating, every run pinned to the same core.

usage: bench/scene_load_peer.py [path/to/brevmoor] [runs] [sizes] [kinds]
       (defaults: build/release/bin/brevmoor, 7, 2000,20000,200000, plain)

The scene: N objects, each with a name, a position and a rotation about y; every tenth object is
a child of the one before it. For brevmoor a compact scene file (`{"name", "position",
"rotation"}`), loaded by `--scene Bench --until-scene Bench --headless`; for the peer a text
scene (`.tscn`) of Spatial nodes, whose root's script prints and quits in its first `_process`.
The kind "mesh" gives every object a box mesh of one of five colours as well (a MeshRenderer;
for the peer MeshInstance nodes sharing one CubeMesh and five SpatialMaterials). Without
godot3-server (scripts/install-deps installs it) only brevmoor runs.
"""
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PEER = "godot3-server"
RATIO_TARGET = 0.1  # brevmoor over the peer, at most, at every size
TARGETS = {200000: (0.150, 120.0)}  # seconds to the first frame, peak MB
COLOURS = [(0.5, 0.4, 0.3), (0.8, 0.1, 0.1), (0.2, 0.6, 0.3), (0.1, 0.3, 0.8), (0.9, 0.9, 0.8)]


def layout(n):
    """(index, parent index or None, position, yaw degrees, colour index) for every object."""
    for i in range(n):
        child = i % 10 == 9
        pos = (0.0, 0.5, 0.0) if child else (float(i % 100) * 2.0, 0.0, float(i // 100) * 2.0)
        yield i, (i - 1 if child else None), pos, float((i * 7) % 360), i % len(COLOURS)


def num(x):
    return repr(int(x)) if float(x).is_integer() else repr(x)


def write_brevmoor(folder, n, mesh):
    os.makedirs(os.path.join(folder, "scenes"))
    with open(os.path.join(folder, "scenes.json"), "w") as f:
        json.dump(["scenes/Bench.json"], f)
    objects = []
    for i, parent, pos, yaw, colour in layout(n):
        o = {"name": f"Object {i}", "position": [float(v) for v in pos], "rotation": [0, yaw, 0]}
        if mesh:
            o["components"] = [{"type": "MeshRenderer", "mesh": "box", "color": list(COLOURS[colour])}]
        if parent is None:
            objects.append(o)
        else:
            objects[-1]["children"] = [o]
    with open(os.path.join(folder, "scenes", "Bench.json"), "w") as f:
        json.dump({"objects": objects}, f, separators=(",", ":"))


def write_peer(folder, n, mesh):
    os.makedirs(folder)
    with open(os.path.join(folder, "project.godot"), "w") as f:
        f.write('config_version=4\n\n[application]\nrun/main_scene="res://Main.tscn"\n')
    with open(os.path.join(folder, "FirstFrame.gd"), "w") as f:
        f.write('extends Spatial\n\nfunc _process(_delta):\n'
                '\tprint("first frame")\n\tget_tree().quit()\n\tset_process(false)\n')
    lines = [f"[gd_scene load_steps={len(COLOURS) + 3 if mesh else 2} format=2]", "",
             '[ext_resource path="res://FirstFrame.gd" type="Script" id=1]', ""]
    if mesh:
        lines += ['[sub_resource type="CubeMesh" id=1]', ""]
        for k, (r, g, b) in enumerate(COLOURS):
            lines += [f'[sub_resource type="SpatialMaterial" id={k + 2}]',
                      f"albedo_color = Color( {num(r)}, {num(g)}, {num(b)}, 1 )", ""]
    lines += ['[node name="Main" type="Spatial"]', "script = ExtResource( 1 )", ""]
    for i, parent, pos, yaw, colour in layout(n):
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        basis = [c, 0, s, 0, 1, 0, -s, 0, c]
        transform = ", ".join(num(round(v, 6)) for v in basis + list(pos))
        where = "." if parent is None else f"Object {parent}"
        if mesh:
            lines += [f'[node name="Object {i}" type="MeshInstance" parent="{where}"]',
                      f"transform = Transform( {transform} )", "mesh = SubResource( 1 )",
                      f"material_override = SubResource( {colour + 2} )", ""]
        else:
            lines += [f'[node name="Object {i}" type="Spatial" parent="{where}"]',
                      f"transform = Transform( {transform} )", ""]
    with open(os.path.join(folder, "Main.tscn"), "w") as f:
        f.write("\n".join(lines))


def run(args, marker, core):
    """Seconds from the start to the first output line holding `marker`, and the peak MB."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    seen = None
    tail = []
    for line in child.stdout:
        if seen is None and marker.encode() in line:
            seen = time.perf_counter() - start
        tail = (tail + [line])[-5:]
    _, status, usage = os.wait4(child.pid, 0)
    child.stdout.close()
    if seen is None or status != 0:
        sys.exit(f"{args[0]} did not reach its first frame (status {status}):\n"
                 + b"".join(tail).decode(errors="replace"))
    return seen, usage.ru_maxrss / 1024.0


def spread(values):
    return f"{statistics.median(values) * 1000:.1f} ms ({min(values) * 1000:.1f}-{max(values) * 1000:.1f})"


def main():
    brevmoor = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/brevmoor")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    sizes = [int(s) for s in (sys.argv[3] if len(sys.argv) > 3 else "2000,20000,200000").split(",")]
    kinds = (sys.argv[4] if len(sys.argv) > 4 else "plain").split(",")
    peer = shutil.which(PEER)
    if not peer:
        print(f"{PEER} not found: brevmoor alone (scripts/install-deps installs the peer)")
    core = min(os.sched_getaffinity(0))
    status = 0
    with tempfile.TemporaryDirectory(prefix="brevmoor-bench-scene-") as tmp:
        for kind, n in ((k, n) for k in kinds for n in sizes):
            mesh = kind == "mesh"
            ours_dir, peer_dir = os.path.join(tmp, f"ours-{kind}{n}"), os.path.join(tmp, f"peer-{kind}{n}")
            write_brevmoor(ours_dir, n, mesh)
            ours_args = [brevmoor, "--headless", "--assets", ours_dir, "--scene", "Bench",
                         "--until-scene", "Bench", "--ads", "off", "--prefs",
                         os.path.join(tmp, "prefs.json")]
            engines = {"brevmoor": (ours_args, "[Runner] Scene shown: Bench")}
            if peer:
                write_peer(peer_dir, n, mesh)
                engines[PEER] = ([peer, "--path", peer_dir], "first frame")
            times = {k: [] for k in engines}
            peaks = {k: [] for k in engines}
            for k, (args, marker) in engines.items():
                run(args, marker, core)  # the binary, its libraries and the scene in the file cache
            for _ in range(runs):
                for k, (args, marker) in engines.items():
                    seconds, peak = run(args, marker, core)
                    times[k].append(seconds)
                    peaks[k].append(peak)
            line = f"{n} objects ({kind}), median of {runs} (min-max), peak memory:"
            for k in engines:
                line += f"  {k} {spread(times[k])}, {max(peaks[k]):.1f} MB;"
            print(line.rstrip(";"))
            ours = statistics.median(times["brevmoor"])
            if peer:
                ratio = ours / statistics.median(times[PEER])
                print(f"  ratio brevmoor / {PEER}: {ratio:.3f} (target <= {RATIO_TARGET})")
                if ratio > RATIO_TARGET and not mesh:
                    status = 1
            if n in TARGETS and not mesh:
                seconds, megabytes = TARGETS[n]
                ok = ours <= seconds and max(peaks["brevmoor"]) <= megabytes
                print(f"  brevmoor target: <= {seconds * 1000:.0f} ms and <= {megabytes:.0f} MB: "
                      f"{'met' if ok else 'missed'}")
                if not ok:
                    status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
