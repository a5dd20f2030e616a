#!/usr/bin/env python3
"""Writes the house on the moor as three parts of the Game scene (assets/scenes/parts/):
House.json (walls, floors, ceilings, the roof, stairs, doors, windows, lamp fixtures, furniture),
HouseLights.json (the lamps' lights and the lit windows, switched on when the power comes back) and
Grounds.json (the moor, the road, the fence and gate, trees, the rain, the night's light).

A house of a few hundred primitives is easier to keep right as walls, doors and rooms with
coordinates than as hand-edited JSON; the story that plays in it is data (assets/scenes/Game.json
places these parts and wires them). Edit here, run `tools/scenes/house.py` (it writes the three
files, then checks them with `brevmoor validate` and against docs/scene.schema.json, and fails on
any error), and commit them together. `--check` exits 1 when a shipped file differs from what this
program writes. `--brevmoor PATH` names the executable to validate with (default: the default
build's).

Coordinates: metres, y up, the front door at the origin facing -z (toward the gate and the road).
Ground floor at y 0, ceilings at 3, the cellar floor at -2.7. Rooms (x, z ranges):
  hall -3..3, 0..7          kitchen -8..-3, 0..7      stair room 3..8, 0..7 (stairs down along +z)
  corridor -1.5..1.5, 7..15  study -8..-1.5, 7..15    bedroom 1.5..8, 7..15
  cellar 3..8, 1.6..15 at -2.7 (under the stair room and the bedroom)
"""
import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
PARTS = "scenes/parts"

WALL_H = 3.0       # ground-floor walls
OUTER_T = 0.24     # outer wall thickness
INNER_T = 0.14     # partitions
CELLAR_Y = -2.7    # cellar floor top

# Colours (linear RGB as the renderer takes them).
STONE = [0.52, 0.5, 0.47]
PLASTER = [0.56, 0.52, 0.45]
HALL_PAPER = [0.46, 0.38, 0.30]
CEILING = [0.52, 0.5, 0.46]
WOOD_FLOOR = [0.34, 0.23, 0.14]
DARK_WOOD = [0.2, 0.13, 0.08]
MID_WOOD = [0.32, 0.21, 0.12]
TILES = [0.42, 0.42, 0.4]
CARPET = [0.36, 0.17, 0.15]
CONCRETE = [0.3, 0.3, 0.29]
ROOF = [0.26, 0.23, 0.23]
MOOR = [0.2, 0.23, 0.13]
ROAD = [0.33, 0.3, 0.26]
GRAVEL = [0.45, 0.42, 0.37]
FENCE = [0.33, 0.25, 0.17]
GLASS = [0.05, 0.07, 0.12]
GLASS_GLOW = [0.05, 0.07, 0.13]
LIT_GLASS = [0.95, 0.75, 0.45]
METAL = [0.33, 0.34, 0.36]
CLOTH = [0.62, 0.6, 0.56]
WARM = [1.0, 0.8, 0.55]

# How far from its doorway, on either side, a door's action button shows (the player's centre
# stands up to a capsule radius further off). Every door has the same.
DOOR_REACH = 1.15

# ---------------------------------------------------------------------------------------------
# Building blocks


def r(v):
    """Rounded numbers keep the file readable and stable."""
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    if isinstance(v, float):
        v = round(v, 4)
        if v == int(v):
            return int(v)
    return v


def obj(name, id=None, pos=None, rot=None, scale=None, comps=(), children=()):
    o = {"name": name}
    if id:
        o["id"] = id
    for key, value in (("position", pos), ("rotation", rot), ("scale", scale)):
        if value is not None:
            o[key] = r(value)
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def ref(id, type):
    return {"ref": id, "type": type}


def mesh(kind, color, emission=None, texture=None):
    c = {"type": "MeshRenderer", "mesh": kind, "color": r(list(color) + [1] if len(color) == 3 else color)}
    if emission:
        c["emission"] = r(emission)
    if texture:
        c["texture"] = texture
    return c


def box_collider(size=None, center=None, trigger=False):
    c = {"type": "BoxCollider"}
    if trigger:
        c["isTrigger"] = True
    if size is not None:
        c["size"] = r(size)
    if center is not None:
        c["center"] = r(center)
    return c


def block(name, x0, x1, y0, y1, z0, z1, color, solid=True):
    """An axis-aligned box between two corners; solid ones block the player."""
    comps = [mesh("box", color)] + ([box_collider()] if solid else [])
    return obj(name, pos=[(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2], scale=[x1 - x0, y1 - y0, z1 - z0],
               comps=comps)


def prop(name, kind, pos, scale, color, rot=None, solid=False, emission=None):
    comps = [mesh(kind, color, emission)] + ([box_collider()] if solid else [])
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps)


def light(name, pos, color, intensity, rng, kind="point", rot=None, children=()):
    c = {"type": "Light", "lightType": kind, "color": r(color), "intensity": r(float(intensity)), "range": rng}
    return obj(name, pos=pos, rot=rot, comps=[c], children=children)


def wall(name, along, at, a0, a1, y0, y1, t, color, gaps=(), solid=True):
    """A wall along x (at depth z = at) or along z (at x = at) from a0 to a1, with openings
    (a, b, bottom, top) along it."""
    def piece(label, a, b, bottom, top):
        lo, hi = at - t / 2, at + t / 2
        if along == "x":
            return block(label, a, b, bottom, top, lo, hi, color, solid)
        return block(label, lo, hi, bottom, top, a, b, color, solid)
    parts = []
    cur = a0
    for i, (a, b, bottom, top) in enumerate(sorted(gaps)):
        if a > cur:
            parts.append(piece(f"{name} {len(parts) + 1}", cur, a, y0, y1))
        if top < y1:
            parts.append(piece(f"{name} Lintel {i + 1}", a, b, top, y1))
        if bottom > y0:
            parts.append(piece(f"{name} Sill {i + 1}", a, b, y0, bottom))
        cur = b
    if cur < a1:
        parts.append(piece(f"{name} {len(parts) + 1}", cur, a1, y0, y1))
    return parts


def outer_wall(name, along, at, a0, a1, y0, y1, gaps=(), inside=+1):
    """An outer wall in two layers: stone outside, plaster on the inside (`inside` is the sign of
    the room's side across the wall)."""
    half = OUTER_T / 2
    # The lining stops where the walls it meets begin, so no two surfaces share their corner.
    return (wall(name + " Stone", along, at - inside * half / 2, a0, a1, y0, y1, half, STONE, gaps) +
            wall(name + " Plaster", along, at + inside * half / 2, a0 + half, a1 - half, max(y0, 0.0), y1, half,
                 PLASTER, gaps, solid=False))


def window(name, along, x, y, z, lit, width=1.1, height=1.2, depth=OUTER_T):
    """A closed window on a wall along x or z: frame, dark glass and glazing bars seen from both
    sides; its lit pane goes to `lit` (switched on with the house lights)."""
    def size(w, h, d):
        return [w, h, d] if along == "x" else [d, h, w]
    lit.append(prop(name + " Lit", "box", [x, y, z], size(width - 0.02, height - 0.02, depth + 0.07), LIT_GLASS,
                    emission=[0.55, 0.4, 0.22]))
    return [prop(name + " Frame", "box", [x, y, z], size(width + 0.16, height + 0.16, depth + 0.04), DARK_WOOD),
            prop(name + " Glass", "box", [x, y, z], size(width, height, depth + 0.06), GLASS, emission=GLASS_GLOW),
            prop(name + " Bar V", "box", [x, y, z], size(0.05, height, depth + 0.09), DARK_WOOD),
            prop(name + " Bar H", "box", [x, y, z], size(width, 0.05, depth + 0.085), DARK_WOOD)]


def swing_clips(open_name, close_name, closed, opened, length=0.9):
    """Two clips turning the child "Leaf" between two y angles, with the door sounds."""
    def clip(a, b, event_time, which):
        return {"length": length, "curves": [{"path": "Leaf", "property": "localRotation",
                                              "keys": [{"time": 0, "value": [0, a, 0]},
                                                       {"time": length, "value": [0, b, 0]}]}],
                "events": [{"time": event_time, "call": "AudioEvantPlay", "arg": which}]}
    return {open_name: clip(closed, opened, 0.05, 0), close_name: clip(opened, closed, length - 0.1, 1)}


def door_leaf(id, width, height, along, color):
    """The Leaf child of a door at its hinge: the panel extends `along` ("x" or "z") from the hinge.
    Its box collider blocks the doorway."""
    if along == "x":
        centre, size = [width / 2, height / 2, 0], [width, height, 0.07]
        knobs = [[width - 0.12, 1.0, 0.06], [width - 0.12, 1.0, -0.06]]
    else:
        centre, size = [0, height / 2, width / 2], [0.07, height, width]
        knobs = [[0.06, 1.0, width - 0.12], [-0.06, 1.0, width - 0.12]]
    return obj("Leaf", id=id, rot=[0, 0, 0], comps=[box_collider(size, centre)], children=[
        prop("Panel", "box", centre, size, color),
        prop("Knob", "sphere", knobs[0], [0.07, 0.07, 0.07], [0.55, 0.45, 0.25]),
        prop("Knob Back", "sphere", knobs[1], [0.07, 0.07, 0.07], [0.55, 0.45, 0.25])])


def door_sounds():
    return [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "volume": 0.9},
            {"type": "Door_sound", "AudioEvent": "sounds/door_open.ogg", "VolumeClip1": 0.9,
             "AudioEvent_2": "sounds/door_close.ogg", "VolumeClip2": 0.8}]


def door_zone(along, width):
    """The interaction zone of a door at its hinge whose leaf runs `along` from it: the doorway's
    width and a little, DOOR_REACH deep on each side."""
    if along == "x":
        return box_collider([width + 0.2, 2.4, 2 * DOOR_REACH], [width / 2, 1.2, 0], trigger=True)
    return box_collider([2 * DOOR_REACH, 2.4, width + 0.2], [0, 1.2, width / 2], trigger=True)


def interior_door(name, id, hinge, width, open_angle, prompt=None):
    """A door inside the house (action button at its zone), its leaf along z; starts closed.
    `prompt` names the text keys of what a use does ("openCellar" and "closeCellar" for "Cellar"),
    plain Open and Close when None."""
    door = {"type": "DoorOpeningInterior", "doorCollider": ref(id + "Leaf", "BoxCollider"),
            "interactionTrigger": ref(id, "BoxCollider")}
    if prompt:
        door.update(openPromptKey=f"prompts.open{prompt}", closePromptKey=f"prompts.close{prompt}")
    comps = [door_zone("z", width),
             {"type": "Animation", "playAutomatically": False,
              "clips": swing_clips("OpenInteriorDoor", "CloseInteriorDoor", 0, open_angle)}]
    return obj(name, id=id, pos=hinge, comps=comps + door_sounds() + [door],
               children=[door_leaf(id + "Leaf", width, 2.2, "z", MID_WOOD)])


# ---------------------------------------------------------------------------------------------
# The house


def house():
    """Walls, floors, ceilings, roof, doors, windows, stairs, lamp fixtures and furniture; and the
    lamps' lights with the windows' lit panes (off until the fuse)."""
    H = WALL_H
    parts, lit = [], []

    # Floors (top at 0), each room its own surface.
    parts += [
        block("Hall Floor", -3, 3, -0.2, 0, 0, 7, WOOD_FLOOR),
        block("Kitchen Floor", -8, -3, -0.2, 0, 0, 7, TILES),
        block("Corridor Floor", -1.5, 1.5, -0.2, 0, 7, 15, WOOD_FLOOR),
        block("Study Floor", -8, -1.5, -0.2, 0, 7, 15, MID_WOOD),
        block("Bedroom Floor", 1.5, 8, -0.2, 0, 7, 15, CARPET),
        block("Landing", 3, 8, -0.2, 0, 0, 1.6, WOOD_FLOOR),
        block("Cellar Floor", 3, 8, CELLAR_Y - 0.2, CELLAR_Y, 1.6, 15, CONCRETE),
        block("Ceiling", -8, 8, H, H + 0.15, 0, 15, CEILING),
    ]

    # Outer walls. The front one has the front door and the window that opens.
    front_gaps = [(-0.7, 0.7, 0, 2.3), (1.45, 2.55, 0.95, 2.15)]
    parts += outer_wall("Front Wall", "x", 0, -8.12, 8.12, -0.2, H, front_gaps, inside=+1)
    parts += outer_wall("Back Wall", "x", 15, -8.12, 8.12, CELLAR_Y - 0.2, H, inside=-1)
    parts += outer_wall("Left Wall", "z", -8, 0, 15, -0.2, H, inside=+1)
    parts += outer_wall("Right Wall", "z", 8, 0, 15, CELLAR_Y - 0.2, H, inside=-1)

    # Partitions run between the faces of the walls they meet, never into them.
    inner = 8 - OUTER_T / 2
    parts += wall("Kitchen Wall", "z", -3, OUTER_T / 2, 7 - INNER_T / 2, 0, H, INNER_T, PLASTER, [(2.8, 4.2, 0, 2.3)])
    parts += wall("Cellar Door Wall", "z", 3, OUTER_T / 2, 7 - INNER_T / 2, 0, H, INNER_T, HALL_PAPER,
                  [(0.2, 1.5, 0, 2.3)])
    parts += wall("Middle Wall", "x", 7, -inner, inner, 0, H, INNER_T, PLASTER, [(-1.5, 1.5, 0, 2.6)])
    parts += wall("Study Wall", "z", -1.5, 7 + INNER_T / 2, 15 - OUTER_T / 2, 0, H, INNER_T, PLASTER,
                  [(11.3, 12.7, 0, 2.3)])
    parts += wall("Bedroom Wall", "z", 1.5, 7 + INNER_T / 2, 15 - OUTER_T / 2, 0, H, INNER_T, PLASTER,
                  [(8.8, 10.2, 0, 2.3)])
    # Below the ground floor: the stairwell's and cellar's inner side and the landing's riser.
    parts.append(block("Cellar Inner Wall", 2.88, 3.0, CELLAR_Y, -0.2, 1.6, 15, CONCRETE))
    parts.append(block("Landing Riser", 3, 8, CELLAR_Y, -0.2, 1.45, 1.6, CONCRETE))

    # Windows (closed ones are only frames and glass on the wall).
    for name, along, x, y, z, width in (("Hall Window L", "x", -2.0, 1.55, 0, 1.1),
                                        ("Kitchen Window", "x", -5.5, 1.55, 0, 1.1),
                                        ("Stair Window", "x", 5.5, 1.8, 0, 0.8),
                                        ("Kitchen Side Window", "z", -8, 1.55, 3.5, 1.1),
                                        ("Study Side Window", "z", -8, 1.55, 9.0, 1.1),
                                        ("Study Window", "x", -5.0, 1.55, 15, 1.1),
                                        ("Bedroom Window", "x", 5.5, 1.55, 15, 1.1),
                                        ("Bedroom Side Window", "z", 8, 1.55, 11.5, 1.1)):
        parts += window(name, along, x, y, z, lit, width=width)

    # The window that opens (E on a desktop, while standing at it).
    def casement(a, b):
        return {"length": 0.8, "curves": [{"path": "Leaf", "property": "localRotation", "keys": [
            {"time": 0, "value": [0, a, 0]}, {"time": 0.8, "value": [0, b, 0]}]}]}
    parts.append(obj("Hall Window", id="hallWindow", pos=[1.45, 0.95, 0], comps=[
        box_collider([1.6, 2.0, 2.4], [0.55, 0.6, 0.9], trigger=True),
        {"type": "Animation", "playAutomatically": False,
         "clips": {"WindowOpen": casement(0, -75), "WindowClose": casement(-75, 0)}},
        {"type": "WindowOpening"}], children=[
        prop("Frame Top", "box", [0.55, 1.23, 0], [1.26, 0.08, 0.3], DARK_WOOD),
        prop("Frame Bottom", "box", [0.55, -0.03, 0], [1.26, 0.08, 0.3], DARK_WOOD),
        prop("Frame Left", "box", [-0.03, 0.6, 0], [0.08, 1.18, 0.3], DARK_WOOD),
        prop("Frame Right", "box", [1.13, 0.6, 0], [0.08, 1.18, 0.3], DARK_WOOD),
        obj("Leaf", pos=[0, 0, 0.06], children=[
            prop("Casement", "box", [0.55, 0.6, 0], [1.1, 1.2, 0.05], DARK_WOOD),
            prop("Pane", "box", [0.55, 0.6, 0], [0.98, 1.08, 0.06], GLASS, emission=GLASS_GLOW),
            prop("Bar", "box", [0.55, 0.6, 0], [0.04, 1.06, 0.07], DARK_WOOD)])]))

    # Roof: two slopes meeting over the middle wall, gables stepped under the overhang.
    pitch = math.degrees(math.atan2(2.8, 8.0))
    slope_len = math.hypot(8.0, 2.8) + 0.6
    parts.append(prop("Roof Front", "box", [0, H + 0.15 + 1.4, 3.4], [17.4, 0.22, slope_len], ROOF, rot=[-pitch, 0, 0]))
    parts.append(prop("Roof Back", "box", [0, H + 0.15 + 1.4, 11.6], [17.36, 0.22, slope_len], ROOF, rot=[pitch, 0, 0]))
    for side, x in (("L", -8.0), ("R", 8.0)):
        for i in range(7):
            y0 = H + 0.15 + i * 0.4
            half = 7.5 * (1 - (i + 0.5) * 0.4 / 2.8)
            parts.append(prop(f"Gable {side} {i + 1}", "box", [x, y0 + 0.2, 7.5], [OUTER_T, 0.4, 2 * half], STONE))
    parts.append(prop("Chimney", "box", [-5.0, 5.6, 9.5], [0.9, 2.6, 0.9], [0.3, 0.24, 0.21]))
    parts.append(prop("Porch Roof", "box", [0, 2.75, -0.6], [2.4, 0.12, 1.2], ROOF, rot=[-8, 0, 0]))
    parts.append(prop("Doorstep", "box", [0, 0.01, -0.5], [2.0, 0.04, 1.0], GRAVEL))

    # Doors. The front door is shut when the player arrives, as the intro says. The front and cellar
    # doors, side by side in the hall, say which of them a tap opens or closes.
    parts.append(obj("Front Door", id="frontDoor", pos=[-0.7, 0, 0], comps=[
        door_zone("x", 1.4),
        {"type": "Animation", "playAutomatically": False,
         "clips": swing_clips("Open", "Close", 0, -100, length=1.0)}] + door_sounds() + [
        {"type": "DoorOpening", "_isOpened": False, "_doorCollider": ref("frontDoorLeaf", "BoxCollider"),
         "_interactionTrigger": ref("frontDoor", "BoxCollider"), "openPromptKey": "prompts.openFront",
         "closePromptKey": "prompts.closeFront"}],
        children=[door_leaf("frontDoorLeaf", 1.4, 2.3, "x", [0.28, 0.12, 0.08])]))
    parts.append(interior_door("Cellar Door", "cellarDoor", [3, 0, 0.2], 1.3, 95, prompt="Cellar"))
    parts.append(interior_door("Bedroom Door", "bedroomDoor", [1.5, 0, 8.8], 1.4, 95))
    parts.append(interior_door("Study Door", "studyDoor", [-1.5, 0, 11.3], 1.4, -95))
    # The kitchen door swings on its own hinge when the player pushes it (through the interactor).
    parts.append(obj("Kitchen Door", id="kitchenDoor", pos=[-3, 0, 2.8], comps=[
        box_collider([0.1, 0.4, 0.4], [0, 1.2, 0.7], trigger=True),
        {"type": "Door", "doorPivot": {"ref": "kitchenDoorLeaf"}, "openAngle": -100, "duration": 0.6}],
        children=[door_leaf("kitchenDoorLeaf", 1.4, 2.2, "z", [0.3, 0.22, 0.14])]))

    # Stairs: one slope carries the player, the steps are drawn over it. (The treads' creaks are
    # the story's sound triggers: assets/scenes/Game.json.)
    run_z0, run_z1 = 1.6, 7.0
    drop = -CELLAR_Y
    length = math.hypot(run_z1 - run_z0, drop)
    angle = math.degrees(math.atan2(drop, run_z1 - run_z0))
    mid_z, mid_y = (run_z0 + run_z1) / 2, -drop / 2
    a = math.radians(angle)
    parts.append(obj("Stair Slope", pos=[5.5, mid_y - 0.1 * math.cos(a), mid_z - 0.1 * math.sin(a)],
                     rot=[angle, 0, 0], scale=[4.76, 0.2, length + 0.3], comps=[box_collider()]))
    steps = 12
    for i in range(steps):
        z0 = run_z0 + (run_z1 - run_z0) * i / steps
        z1 = run_z0 + (run_z1 - run_z0) * (i + 1) / steps
        top = -drop * (i + 0.5) / steps
        parts.append(block(f"Step {i + 1}", 3.0, 8.0, max(CELLAR_Y, top - 0.45), top, z0, z1,
                           [0.33, 0.23, 0.14] if i % 2 else [0.26, 0.18, 0.11], solid=False))
        parts.append(prop(f"Step {i + 1} Nosing", "box", [5.5, top + 0.015, z0 + 0.035], [4.9, 0.03, 0.07],
                          [0.5, 0.4, 0.27]))
    parts.append(prop("Handrail", "box", [7.8, -0.95, 4.25], [0.06, 0.06, 6.1], DARK_WOOD, rot=[angle, 0, 0]))

    # Lamps: fixtures always there; the light and the glowing bulb only with the power.
    lamps = []
    for name, x, y, z, rng, inten in (("Hall", 0, 2.55, 3.5, 8.5, 2.6), ("Kitchen", -5.5, 2.55, 3.5, 8, 2.4),
                                      ("Corridor", 0, 2.55, 11, 7, 2.0), ("Study", -4.8, 2.55, 11, 8, 2.4),
                                      ("Bedroom", 4.8, 2.55, 11, 8, 2.4), ("Cellar", 5.5, -0.7, 9.5, 10, 2.6),
                                      ("Stairs", 5.5, 2.55, 3.2, 7, 2.2)):
        parts.append(prop(f"{name} Lamp Cord", "box", [x, y + 0.22, z], [0.02, 0.45 if name != "Cellar" else 0.5, 0.02],
                          [0.1, 0.1, 0.1]))
        parts.append(prop(f"{name} Lamp Shade", "cylinder", [x, y + 0.02, z], [0.45, 0.08, 0.45], [0.42, 0.33, 0.2]))
        lamps.append(light(f"{name} Light", [x, y - 0.12, z], WARM, inten, rng, children=[
            prop("Bulb", "sphere", [0, 0.04, 0], [0.14, 0.14, 0.14], [1, 0.9, 0.7], emission=[1.0, 0.82, 0.55])]))

    parts.append(obj("Furniture", children=furniture()))
    return parts, lamps + lit


def furniture():
    f = []
    # Hall: a console table (the flashlight's), a coat rack, a rug, a clock.
    f += [
        prop("Hall Rug", "box", [0, 0.005, 3.5], [2.2, 0.01, 4.0], [0.3, 0.12, 0.1]),
        block("Console Table", -2.9, -2.4, 0, 0.82, 5.0, 6.4, DARK_WOOD),
        prop("Clock", "box", [2.7, 1.0, 5.8], [0.45, 2.0, 0.4], DARK_WOOD, solid=True),
        prop("Clock Face", "cylinder", [2.47, 1.6, 5.8], [0.3, 0.01, 0.3], [0.8, 0.76, 0.65], rot=[0, 0, 90]),
        prop("Coat Rack", "cylinder", [-2.6, 0.9, 0.6], [0.06, 0.9, 0.06], DARK_WOOD),
        prop("Coat", "capsule", [-2.55, 1.3, 0.6], [0.4, 0.45, 0.25], [0.15, 0.17, 0.2]),
        prop("Picture Hall", "box", [-2.92, 1.7, 1.9], [0.03, 0.6, 0.8], [0.35, 0.3, 0.22]),
    ]
    # Kitchen: counters along the left wall, a stove, a table with chairs.
    f += [
        block("Counter", -8, -7.35, 0, 0.9, 0.3, 6.7, [0.44, 0.4, 0.34]),
        prop("Counter Top", "box", [-7.66, 0.92, 3.5], [0.7, 0.05, 6.46], [0.55, 0.53, 0.5]),
        block("Stove", -8, -7.3, 0, 0.92, 5.4, 6.3, [0.12, 0.12, 0.13]),
        prop("Sink", "box", [-7.62, 0.93, 2.0], [0.45, 0.04, 0.7], METAL),
        prop("Cupboard", "box", [-7.8, 2.1, 3.5], [0.35, 0.8, 4.0], [0.4, 0.36, 0.3]),
        block("Kitchen Table", -5.7, -4.1, 0, 0.78, 5.0, 6.4, MID_WOOD),
        block("Chair A", -6.3, -5.9, 0, 0.5, 5.5, 5.9, DARK_WOOD),
        block("Chair B", -4.9, -4.5, 0, 0.5, 4.35, 4.75, DARK_WOOD),
        prop("Kettle", "sphere", [-7.6, 1.02, 5.8], [0.22, 0.2, 0.22], [0.25, 0.25, 0.27]),
    ]
    # Cellar: shelves, barrels, crates, pipes.
    y = CELLAR_Y
    shelf = [0.3, 0.23, 0.15]
    f += [
        prop("Cellar Ceiling", "box", [5.5, -0.225, 11.0], [5.0, 0.05, 8.0], [0.27, 0.22, 0.17]),
        block("Shelf Post A", 3.0, 3.5, y, y + 2.0, 8.5, 8.56, [0.28, 0.22, 0.15]),
        block("Shelf Post B", 3.0, 3.5, y, y + 2.0, 12.44, 12.5, [0.28, 0.22, 0.15]),
        prop("Shelf Board 1", "box", [3.25, y + 0.5, 10.5], [0.46, 0.04, 3.96], shelf, solid=True),
        prop("Shelf Board 2", "box", [3.25, y + 1.1, 10.5], [0.46, 0.04, 3.96], shelf),
        prop("Shelf Board 3", "box", [3.25, y + 1.7, 10.5], [0.46, 0.04, 3.96], shelf),
        prop("Jar A", "cylinder", [3.25, y + 0.64, 9.2], [0.16, 0.12, 0.16], [0.35, 0.42, 0.3]),
        prop("Jar B", "cylinder", [3.25, y + 0.64, 9.6], [0.16, 0.12, 0.16], [0.45, 0.32, 0.2]),
        prop("Jar C", "cylinder", [3.25, y + 1.24, 11.1], [0.16, 0.12, 0.16], [0.4, 0.38, 0.3]),
        prop("Box On Shelf", "box", [3.25, y + 1.3, 10.0], [0.4, 0.35, 0.6], [0.36, 0.3, 0.2]),
        prop("Paint Tins", "cylinder", [3.25, y + 1.84, 12.0], [0.22, 0.1, 0.22], [0.4, 0.4, 0.42]),
        prop("Barrel A", "cylinder", [4.0, y + 0.45, 14.0], [0.7, 0.45, 0.7], [0.28, 0.18, 0.1], solid=True),
        prop("Barrel B", "cylinder", [7.3, y + 0.45, 13.8], [0.7, 0.45, 0.7], [0.28, 0.18, 0.1], solid=True),
        block("Crate A", 6.9, 7.8, y, y + 0.8, 10.5, 11.5, [0.36, 0.28, 0.16]),
        block("Crate B", 7.0, 7.7, y + 0.8, y + 1.4, 10.7, 11.3, [0.33, 0.26, 0.15], solid=False),
        prop("Pipe", "cylinder", [7.8, -0.45, 10.0], [0.08, 5.0, 0.08], [0.3, 0.3, 0.3], rot=[90, 0, 0]),
        block("Fuse Box", 7.75, 7.88, y + 1.0, y + 1.7, 7.75, 8.25, [0.24, 0.25, 0.26], solid=False),
        prop("Fuse Box Door", "box", [7.73, y + 1.35, 8.0], [0.02, 0.62, 0.42], [0.17, 0.18, 0.19]),
        prop("Fuse Socket", "cylinder", [7.71, y + 1.35, 8.0], [0.08, 0.02, 0.08], [0.1, 0.1, 0.1], rot=[0, 0, 90]),
    ]
    # Corridor: a runner and pictures.
    f += [
        prop("Runner", "box", [0, 0.005, 11], [1.2, 0.01, 7.4], [0.28, 0.1, 0.1]),
        prop("Picture Corridor A", "box", [-1.42, 1.7, 8.4], [0.03, 0.7, 0.9], [0.3, 0.26, 0.18]),
        prop("Picture Corridor B", "box", [1.42, 1.7, 13.5], [0.03, 0.7, 0.9], [0.24, 0.27, 0.22]),
        block("Corridor Table", 0.95, 1.43, 0, 0.8, 12.0, 12.8, DARK_WOOD),
    ]
    # Bedroom: bed, nightstand, wardrobe (hollow: the player hides inside).
    f += [
        block("Bed Frame", 6.0, 7.95, 0, 0.45, 8.7, 10.3, DARK_WOOD),
        prop("Mattress", "box", [6.98, 0.55, 9.5], [1.9, 0.2, 1.5], CLOTH),
        prop("Blanket", "box", [6.7, 0.67, 9.5], [1.35, 0.06, 1.56], [0.3, 0.22, 0.35]),
        prop("Pillow", "box", [7.6, 0.72, 9.5], [0.4, 0.14, 1.1], [0.85, 0.84, 0.8]),
        prop("Headboard", "box", [7.93, 0.9, 9.5], [0.08, 1.0, 1.6], DARK_WOOD),
        block("Nightstand", 7.4, 7.95, 0, 0.6, 10.5, 11.0, MID_WOOD),
        prop("Candle", "cylinder", [7.65, 0.7, 10.75], [0.06, 0.1, 0.06], [0.9, 0.88, 0.8]),
        prop("Bedroom Rug", "box", [4.5, 0.005, 11.5], [2.6, 0.01, 2.0], [0.2, 0.25, 0.3]),
    ]
    wx0, wx1, wz0, wz1 = 2.9, 4.5, 13.95, 14.88
    f += [
        # Back and sides under the top, the sides in front of the back, the door between the sides.
        block("Wardrobe Back", wx0, wx1, 0, 2.24, wz1 - 0.06, wz1, DARK_WOOD),
        block("Wardrobe Side L", wx0, wx0 + 0.06, 0, 2.24, wz0, wz1 - 0.06, DARK_WOOD),
        block("Wardrobe Side R", wx1 - 0.06, wx1, 0, 2.24, wz0, wz1 - 0.06, DARK_WOOD),
        block("Wardrobe Top", wx0, wx1, 2.24, 2.3, wz0, wz1, DARK_WOOD),
        block("Wardrobe Door L", wx0 + 0.06, 3.38, 0.05, 2.22, wz0, wz0 + 0.04, MID_WOOD),
        obj("Wardrobe Door R", pos=[wx1 - 0.04, 0, wz0 + 0.02], rot=[0, 28, 0], children=[
            prop("Panel", "box", [-0.37, 1.135, 0], [0.74, 2.17, 0.04], MID_WOOD)]),
        prop("Wardrobe Coat", "capsule", [3.3, 1.35, 14.5], [0.35, 0.5, 0.25], [0.22, 0.2, 0.18]),
    ]
    # Study: desk with three monitors (the middle one shows the last camera picture), shelves, chair.
    monitor, screen, glow = [0.08, 0.08, 0.09], [0.02, 0.05, 0.04], [0.02, 0.07, 0.05]
    f += [
        block("Desk", -8, -7.0, 0, 0.78, 10.6, 13.4, MID_WOOD),
        prop("Monitor A", "box", [-7.55, 1.0, 11.2], [0.08, 0.42, 0.62], monitor),
        prop("Screen A", "quad", [-7.5, 1.0, 11.2], [0.56, 0.36, 1], screen, rot=[0, -90, 0], emission=glow),
        prop("Monitor B", "box", [-7.55, 1.02, 12.0], [0.08, 0.46, 0.7], monitor),
        obj("Screen B", pos=[-7.5, 1.02, 12.0], rot=[0, -90, 0], scale=[0.64, 0.38, 1],
            comps=[mesh("quad", [1, 1, 1], texture="securityFeed")]),
        prop("Monitor C", "box", [-7.55, 1.0, 12.8], [0.08, 0.42, 0.62], monitor),
        prop("Screen C", "quad", [-7.5, 1.0, 12.8], [0.56, 0.36, 1], screen, rot=[0, -90, 0], emission=glow),
        block("Study Chair", -6.8, -6.3, 0, 0.5, 11.7, 12.3, DARK_WOOD),
        block("Bookshelf", -5.5, -2.2, 0, 2.2, 14.5, 14.86, [0.26, 0.18, 0.1]),
        prop("Books", "box", [-3.85, 1.2, 14.45], [3.0, 1.6, 0.1], [0.35, 0.15, 0.12]),
        prop("Study Rug", "box", [-4.8, 0.005, 11], [2.8, 0.01, 3.0], [0.25, 0.18, 0.1]),
    ]
    return f


# ---------------------------------------------------------------------------------------------
# The grounds


def fence_run(name, x0, z0, x1, z1, skip=None, corners=True):
    """Posts every 2 m from (x0, z0) to (x1, z1), two rails, and one collider for the whole run
    (the gate's gap, `skip` along x, left open)."""
    out = []
    n = int(round(max(abs(x1 - x0), abs(z1 - z0)) / 2.0))
    for i in range(0 if corners else 1, n + 1 if corners else n):
        x = x0 + (x1 - x0) * i / n
        z = z0 + (z1 - z0) * i / n
        if skip and skip[0] <= x <= skip[1] and abs(z - z0) < 1e-6:
            continue
        out.append(prop(f"{name} Post {i}", "box", [x, 0.6, z], [0.12, 1.2, 0.12], FENCE))
    along_x = abs(z1 - z0) < 1e-6
    spans = ((x0, skip[0]), (skip[1], x1)) if skip else ((x0, x1),)
    for h in (0.45, 0.95):
        for a, b in spans:
            if along_x:
                out.append(prop(f"{name} Rail", "box", [(a + b) / 2, h, z0], [abs(b - a), 0.08, 0.05], FENCE))
            else:
                out.append(prop(f"{name} Rail", "box", [x0, h, (z0 + z1) / 2], [0.05, 0.08, abs(z1 - z0)], FENCE))
    for a, b in spans:
        if along_x:
            out.append(obj(f"{name} Block", pos=[(a + b) / 2, 0.75, z0], comps=[box_collider([abs(b - a), 1.5, 0.2])]))
        else:
            out.append(obj(f"{name} Block", pos=[x0, 0.75, (z0 + z1) / 2], comps=[box_collider([0.2, 1.5, abs(z1 - z0)])]))
    return out


def grounds():
    g = []
    # The moor: the ground around the house (the house floors fill the middle), colliders to match.
    for name, x0, x1, z0, z1 in (("Front", -80, 80, -60, 0), ("Back", -80, 80, 15, 80),
                                 ("Left", -80, -8, 0, 15), ("Right", 8, 80, 0, 15)):
        g.append(obj(f"Moor {name}", pos=[(x0 + x1) / 2, -0.01, (z0 + z1) / 2],
                     scale=[(x1 - x0) / 10, 1, (z1 - z0) / 10], comps=[mesh("plane", MOOR)]))
        g.append(obj(f"Ground {name}", pos=[(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
                     comps=[box_collider([x1 - x0, 1, z1 - z0])]))
    # The road runs from the far wall's foot to the verge under the garden fence.
    g.append(prop("Road", "box", [0, 0.01, -13.6], [120, 0.02, 4.4], ROAD))
    g.append(prop("Path", "box", [0, 0.012, -5], [1.8, 0.02, 9.6], GRAVEL))
    # Fence round the garden with the gate at the front, and low stone walls that end the road.
    fence = (fence_run("Fence Front", -14, -10, 14, -10, skip=(-1.1, 1.1)) +
             fence_run("Fence Left", -14, -10, -14, 22, corners=False) +
             fence_run("Fence Right", 14, -10, 14, 22, corners=False) +
             fence_run("Fence Back", -14, 22, 14, 22))
    fence += [
        prop("Gate Post L", "box", [-1.15, 0.75, -10], [0.2, 1.5, 0.2], FENCE),
        prop("Gate Post R", "box", [1.15, 0.75, -10], [0.2, 1.5, 0.2], FENCE),
        obj("Gate", pos=[1.05, 0, -10], rot=[0, -112, 0], children=[
            prop("Gate Bar Top", "box", [-1.0, 1.0, 0], [2.0, 0.08, 0.05], FENCE),
            prop("Gate Bar Low", "box", [-1.0, 0.4, 0], [2.0, 0.08, 0.05], FENCE),
            prop("Gate Brace", "box", [-1.0, 0.7, 0], [2.1, 0.06, 0.04], FENCE, rot=[0, 0, 17]),
            prop("Gate Stile", "box", [-1.95, 0.7, 0], [0.08, 0.7, 0.07], FENCE)]),
    ]
    g.append(obj("Fence", children=fence))
    # The grounds end at what a player sees: a dry-stone wall along the far side of the road, walls
    # from the garden's corners to the road's ends, and a field gate shut across the road at each
    # end, with the moor rising behind.
    stone = [0.26, 0.25, 0.23]
    g += [block("Road Wall Far", -30.6, 30.6, 0, 0.9, -16.4, -15.8, stone),
          block("Road Wall North West", -30.6, -14.06, 0, 0.9, -10.3, -9.7, stone),
          block("Road Wall North East", 14.06, 30.6, 0, 0.9, -10.3, -9.7, stone),
          block("Road Wall West", -30.6, -30, 0, 0.9, -11.4, -10.3, stone),
          block("Road Wall East", 30, 30.6, 0, 0.9, -11.4, -10.3, stone)]
    for side, x in (("West", -30.3), ("East", 30.3)):
        bars = [prop(f"Bar {i + 1}", "box", [0, 0.3 + 0.22 * i, 0], [0.06, 0.09, 4.2], FENCE) for i in range(5)]
        bars.append(prop("Brace", "box", [0, 0.74, 0], [0.05, 0.08, 4.45], FENCE, rot=[-16, 0, 0]))
        g.append(obj(f"Road Gate {side}", pos=[x, 0, -13.6], comps=[box_collider([0.3, 1.6, 4.4], [0, 0.8, 0])],
                     children=[prop("Post Near", "box", [0, 0.65, 2.0], [0.3, 1.3, 0.3], [0.3, 0.28, 0.26]),
                               prop("Post Far", "box", [0, 0.65, -2.0], [0.3, 1.3, 0.3], [0.3, 0.28, 0.26])] + bars))
    # Bare trees and gorse on the moor.
    trees = []
    bark = [0.14, 0.11, 0.09]
    for i, (x, z, h, lean) in enumerate(((-10, -4, 5.5, 4), (10.5, -6, 6.2, -6), (-11, 14, 6.8, 3), (11, 18, 5.8, -2),
                                         (-20, -20, 7, 5), (18, -22, 6, -4), (-26, 8, 7.5, 2), (25, 5, 6.5, -5))):
        trees.append(obj(f"Tree {i + 1}", pos=[x, 0, z], rot=[0, i * 47 % 360, lean], children=[
            prop("Trunk", "cylinder", [0, h / 2, 0], [0.34, h / 2, 0.34], bark),
            prop("Branch A", "box", [0.5, h * 0.7, 0], [1.4, 0.1, 0.1], bark, rot=[0, 0, 35]),
            prop("Branch B", "box", [-0.45, h * 0.8, 0.2], [1.2, 0.09, 0.09], bark, rot=[0, 30, -40]),
            prop("Branch C", "box", [0.1, h * 0.9, -0.4], [1.0, 0.08, 0.08], bark, rot=[0, 80, 30]),
            obj("Trunk Block", pos=[0, 1, 0], comps=[box_collider([0.5, 2, 0.5])])]))
    for i, (x, z, s) in enumerate(((-5, -8.5, 1.0), (6, -8, 1.3), (-12, 3, 1.2), (12.5, 9, 1.1),
                                   (-7, 19, 1.4), (4, 20, 1.0), (-18, -13, 1.6), (15, -14, 1.3))):
        trees.append(prop(f"Gorse {i + 1}", "sphere", [x, 0.3 * s, z], [1.3 * s, 0.8 * s, 1.1 * s], [0.1, 0.12, 0.06]))
    # The moor rises behind the walls, beyond the road's gates and its far side.
    for i, (x, z, sx, sy) in enumerate(((-60, 40, 40, 9), (10, 60, 60, 12), (70, 10, 40, 8), (-70, -30, 40, 7),
                                        (-48, -14, 30, 7), (48, -13, 30, 7), (-8, -34, 46, 8), (26, -36, 40, 7))):
        trees.append(prop(f"Hill {i + 1}", "sphere", [x, -sy * 0.3, z], [sx, sy, sx * 0.6], [0.09, 0.1, 0.07]))
    g.append(obj("Trees", children=trees))
    # Rain over the front garden and the road, where the player is outdoors. The drops repeat
    # every 6 m up the sheet, which falls 6 m a loop, so the loop has no seam; drops under the
    # ground are hidden by it. The ending's dawn stops it (the story switches "rain" off).
    rng = random.Random(7)
    drops = []
    for i in range(110):
        x, z, y = rng.uniform(-13, 13), rng.uniform(-16, -0.8), rng.uniform(0, 6)
        for k in (0, 1):
            drops.append(prop(f"Drop {i + 1}{'ab'[k]}", "box", [x, y + 6 * k, z], [0.014, 0.6, 0.014],
                              [0.62, 0.68, 0.8, 0.4], emission=[0.06, 0.07, 0.09]))
    g.append(obj("Rain", id="rain", comps=[
        {"type": "Animation", "playAutomatically": True, "clip": "Fall", "clips": {
            "Fall": {"length": 0.75, "loop": True, "curves": [{"path": "Sheet", "property": "localPosition", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 0.75, "value": [0, -6, 0]}]}]}}}],
        children=[obj("Sheet", children=drops)]))
    # Night light over the garden (no shadows: kept outside the house's reach).
    g.append(light("Moonlight", [0, 20, 0], [0.34, 0.42, 0.62], 0.5, 10, kind="directional", rot=[50, 30, 0]))
    g.append(light("Yard Glow", [0, 9, -9], [0.35, 0.42, 0.6], 6.0, 26))
    return g


# ---------------------------------------------------------------------------------------------
# Writing and checking


def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def format_object(o, pad):
    """One scene object: its own keys on the first line, a component a line, children below."""
    head = {k: v for k, v in o.items() if k not in ("components", "children")}
    text = pad + compact(head)[:-1]
    if "components" in o:
        text += ', "components": [\n' + ",\n".join(pad + "    " + compact(c) for c in o["components"]) + "]"
    if "children" in o:
        text += ', "children": [\n' + ",\n".join(format_object(c, pad + "  ") for c in o["children"]) + "]"
    return text + "}"


def format_part(objects):
    return '{"objects": [\n' + ",\n".join(format_object(o, " ") for o in objects) + "]}\n"


def parts():
    """The part files this program writes, by asset path, with their text."""
    building, lights = house()
    return {f"{PARTS}/House.json": format_part(building),
            f"{PARTS}/HouseLights.json": format_part(lights),
            f"{PARTS}/Grounds.json": format_part(grounds())}


def default_brevmoor():
    return os.path.join(ROOT, "build", "default", "bin", "brevmoor")


def validate(brevmoor, source, written):
    """`brevmoor validate` on the written parts and the scene that places them, over a copy of
    the source asset folder with the build's generated sounds and font; then the schema check.
    Prints every error; false on any."""
    brevmoor = os.path.abspath(brevmoor)
    if not os.access(brevmoor, os.X_OK):
        print(f"house.py: no brevmoor executable at {brevmoor} to check the parts with: build it "
              "(cmake --build --preset default) or name one with --brevmoor", file=sys.stderr)
        return False
    built = os.path.join(os.path.dirname(os.path.abspath(brevmoor)), "..", "assets")
    ok = True
    with tempfile.TemporaryDirectory(prefix="brevmoor-house-") as tmp:
        assets = os.path.join(tmp, "assets")
        shutil.copytree(source, assets, ignore=shutil.ignore_patterns("CMakeLists.txt"))
        for generated in ("sounds", "fonts"):
            if os.path.isdir(os.path.join(built, generated)):
                shutil.copytree(os.path.join(built, generated), os.path.join(assets, generated), dirs_exist_ok=True)
        run = subprocess.run([brevmoor, "validate", "--assets", assets] + list(written) + ["scenes/Game.json"],
                             cwd=assets, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout, end="", file=sys.stderr)
            ok = False
    schema = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "scenes", "check-schema.py"),
                             os.path.join(ROOT, "docs", "scene.schema.json")] +
                            [os.path.join(source, f) for f in written],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if schema.returncode != 0:
        print(schema.stdout, end="", file=sys.stderr)
        if "No module named 'jsonschema'" in schema.stdout:
            print("house.py: the schema check needs python3-jsonschema (scripts/install-deps)", file=sys.stderr)
        ok = False
    return ok


def main():
    args = argparse.ArgumentParser(description="Writes the house's parts of the Game scene.")
    args.add_argument("--check", action="store_true", help="exit 1 when a shipped part differs from what this writes")
    args.add_argument("--brevmoor", default=default_brevmoor(), help="the executable that validates the parts")
    args.add_argument("--assets", default=ASSETS, help="the source asset folder to write into (default: the project's)")
    opts = args.parse_args()
    texts = parts()
    if opts.check:
        stale = False
        for path, text in texts.items():
            try:
                with open(os.path.join(opts.assets, path), encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print(f"assets/{path} is out of date: run tools/scenes/house.py", file=sys.stderr)
                stale = True
        return 1 if stale else 0
    for path, text in texts.items():
        with open(os.path.join(opts.assets, path), "w", encoding="utf-8") as f:
            f.write(text)
    written = ", ".join(f"{os.path.basename(p)} ({t.count(chr(10))} lines)" for p, t in texts.items())
    print(f"house.py: wrote {written}")
    if not validate(opts.brevmoor, opts.assets, texts):
        print("house.py: the parts were written but do not check out (above)", file=sys.stderr)
        return 1
    print("house.py: brevmoor validate and the schema check found no error")
    return 0


if __name__ == "__main__":
    sys.exit(main())
