#!/usr/bin/env python3
"""Writes assets/scenes/Game.json: the house on the moor and the whole story wired through it.

The scene is data for the engine's loader; this program is where it is authored, because a house
of a few hundred primitives is easier to keep right as walls, doors and rooms with coordinates
than as hand-edited JSON. Edit here, run `tools/scenes/game_scene.py` (it writes the file), and
commit both. `--check` exits 1 when the shipped file differs from what this program writes.

Coordinates: metres, y up, the front door at the origin facing -z (toward the gate and the road).
Ground floor at y 0, ceilings at 3, the cellar floor at -2.7. Rooms (x, z ranges):
  hall -3..3, 0..7          kitchen -8..-3, 0..7      stair room 3..8, 0..7 (stairs down along +z)
  corridor -1.5..1.5, 7..15  study -8..-1.5, 7..15    bedroom 1.5..8, 7..15
  cellar 3..8, 1.6..15 at -2.7 (under the stair room and the bedroom)
"""
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")
OUT = os.path.join(ASSETS, "scenes", "Game.json")

# The checkpoints' own texts are the English ones: what shows if no language file can be read.
with open(os.path.join(ASSETS, "Localization", "en.json"), encoding="utf-8") as f:
    EN = json.load(f)["checkpoints"]


def monologue(n):
    return EN[n if isinstance(n, str) else f"checkpoint{n}"]["monologue"]


def task(n):
    return EN[n if isinstance(n, str) else f"checkpoint{n}"]["task"]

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
FIGURE = [0.05, 0.05, 0.06]

WARM = [1.0, 0.8, 0.55]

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


def obj(name, id=None, pos=None, rot=None, scale=None, comps=(), children=(), active=True, tag=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = r(pos)
    if rot is not None:
        o["rotation"] = r(rot)
    if scale is not None:
        o["scale"] = r(scale)
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def ref(id, type=None):
    d = {"ref": id}
    if type:
        d["type"] = type
    return d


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


def block(name, x0, x1, y0, y1, z0, z1, color, solid=True, id=None, emission=None):
    """An axis-aligned box between two corners; solid ones block the player."""
    comps = [mesh("box", color, emission)]
    if solid:
        comps.append(box_collider())
    return obj(name, id=id, pos=[(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
               scale=[x1 - x0, y1 - y0, z1 - z0], comps=comps)


def prop(name, kind, pos, scale, color, rot=None, solid=False, emission=None, id=None):
    comps = [mesh(kind, color, emission)]
    if solid:
        comps.append(box_collider())
    return obj(name, id=id, pos=pos, rot=rot, scale=scale, comps=comps)


def group(name, children, id=None, active=True, pos=None, rot=None):
    return obj(name, id=id, pos=pos, rot=rot, children=children, active=active)


def wall_x(name, z, x0, x1, y0, y1, t, color, gaps=(), solid=True):
    """A wall along x at depth z, with openings (a, b, bottom, top) along x."""
    parts = []
    cur = x0
    for i, (a, b, bottom, top) in enumerate(sorted(gaps)):
        if a > cur:
            parts.append(block(f"{name} {len(parts) + 1}", cur, a, y0, y1, z - t / 2, z + t / 2, color, solid))
        if top < y1:
            parts.append(block(f"{name} Lintel {i + 1}", a, b, top, y1, z - t / 2, z + t / 2, color, solid))
        if bottom > y0:
            parts.append(block(f"{name} Sill {i + 1}", a, b, y0, bottom, z - t / 2, z + t / 2, color, solid))
        cur = b
    if cur < x1:
        parts.append(block(f"{name} {len(parts) + 1}", cur, x1, y0, y1, z - t / 2, z + t / 2, color, solid))
    return parts


def wall_z(name, x, z0, z1, y0, y1, t, color, gaps=(), solid=True):
    """A wall along z at x, with openings (a, b, bottom, top) along z."""
    parts = []
    cur = z0
    for i, (a, b, bottom, top) in enumerate(sorted(gaps)):
        if a > cur:
            parts.append(block(f"{name} {len(parts) + 1}", x - t / 2, x + t / 2, y0, y1, cur, a, color, solid))
        if top < y1:
            parts.append(block(f"{name} Lintel {i + 1}", x - t / 2, x + t / 2, top, y1, a, b, color, solid))
        if bottom > y0:
            parts.append(block(f"{name} Sill {i + 1}", x - t / 2, x + t / 2, y0, bottom, a, b, color, solid))
        cur = b
    if cur < z1:
        parts.append(block(f"{name} {len(parts) + 1}", x - t / 2, x + t / 2, y0, y1, cur, z1, color, solid))
    return parts


def outer_wall_x(name, z, x0, x1, y0, y1, gaps=(), inside=+1, lining=PLASTER):
    """An outer wall in two layers: stone outside, plaster on the inside (`inside` is the sign of
    the room side along z)."""
    half = OUTER_T / 2
    out_z = z - inside * half / 2
    in_z = z + inside * half / 2
    # The lining stops where the walls it meets begin, so no two surfaces share their corner.
    return (wall_x(name + " Stone", out_z, x0, x1, y0, y1, half, STONE, gaps) +
            wall_x(name + " Plaster", in_z, x0 + half, x1 - half, max(y0, 0.0), y1, half, lining, gaps, solid=False))


def outer_wall_z(name, x, z0, z1, y0, y1, gaps=(), inside=+1, lining=PLASTER):
    half = OUTER_T / 2
    out_x = x - inside * half / 2
    in_x = x + inside * half / 2
    return (wall_z(name + " Stone", out_x, z0, z1, y0, y1, half, STONE, gaps) +
            wall_z(name + " Plaster", in_x, z0 + half, z1 - half, max(y0, 0.0), y1, half, lining, gaps, solid=False))


def window_on_x_wall(name, x, y, z, width=1.1, height=1.2, depth=OUTER_T, lit_list=None):
    """A closed window on a wall running along x: frame, dark glass and glazing bars seen from
    both sides; its lit pane goes to `lit_list` (switched on with the house lights)."""
    parts = [
        prop(name + " Frame", "box", [x, y, z], [width + 0.16, height + 0.16, depth + 0.04], DARK_WOOD),
        prop(name + " Glass", "box", [x, y, z], [width, height, depth + 0.06], GLASS, emission=GLASS_GLOW),
        prop(name + " Bar V", "box", [x, y, z], [0.05, height, depth + 0.09], DARK_WOOD),
        prop(name + " Bar H", "box", [x, y, z], [width, 0.05, depth + 0.085], DARK_WOOD),
    ]
    if lit_list is not None:
        lit_list.append(prop(name + " Lit", "box", [x, y, z], [width - 0.02, height - 0.02, depth + 0.07],
                             LIT_GLASS, emission=[0.55, 0.4, 0.22]))
    return parts


def window_on_z_wall(name, x, y, z, width=1.1, height=1.2, depth=OUTER_T, lit_list=None):
    parts = [
        prop(name + " Frame", "box", [x, y, z], [depth + 0.04, height + 0.16, width + 0.16], DARK_WOOD),
        prop(name + " Glass", "box", [x, y, z], [depth + 0.06, height, width], GLASS, emission=GLASS_GLOW),
        prop(name + " Bar V", "box", [x, y, z], [depth + 0.09, height, 0.05], DARK_WOOD),
        prop(name + " Bar H", "box", [x, y, z], [depth + 0.085, 0.05, width], DARK_WOOD),
    ]
    if lit_list is not None:
        lit_list.append(prop(name + " Lit", "box", [x, y, z], [depth + 0.07, height - 0.02, width - 0.02],
                             LIT_GLASS, emission=[0.55, 0.4, 0.22]))
    return parts


def swing_clips(open_name, close_name, closed, opened, length=0.9, sound=True):
    """Two clips turning the child "Leaf" between two y angles, with the door sounds."""
    def clip(a, b, event_time, which):
        c = {"length": length, "curves": [{"path": "Leaf", "property": "localRotation",
                                           "keys": [{"time": 0, "value": [0, a, 0]},
                                                    {"time": length, "value": [0, b, 0]}]}]}
        if sound:
            c["events"] = [{"time": event_time, "call": "AudioEvantPlay", "arg": which}]
        return c
    return {open_name: clip(closed, opened, 0.05, 0), close_name: clip(opened, closed, length - 0.1, 1)}


def door_leaf(width, height, along, color, knob_side=1):
    """The Leaf child of a door at its hinge: the panel extends `along` ("x" or "z") from the hinge.
    Its box collider blocks the doorway."""
    if along == "x":
        centre = [width / 2, height / 2, 0]
        size = [width, height, 0.07]
        knob = [width - 0.12, 1.0, 0.06 * knob_side]
        knob2 = [width - 0.12, 1.0, -0.06 * knob_side]
    else:
        centre = [0, height / 2, width / 2]
        size = [0.07, height, width]
        knob = [0.06 * knob_side, 1.0, width - 0.12]
        knob2 = [-0.06 * knob_side, 1.0, width - 0.12]
    return obj("Leaf", rot=[0, 0, 0], comps=[box_collider(size, centre)], children=[
        prop("Panel", "box", centre, size, color),
        prop("Knob", "sphere", knob, [0.07, 0.07, 0.07], [0.55, 0.45, 0.25]),
        prop("Knob Back", "sphere", knob2, [0.07, 0.07, 0.07], [0.55, 0.45, 0.25]),
    ])


def door_sounds():
    return [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "volume": 0.9},
            {"type": "Door_sound", "AudioEvent": "sounds/door_open.ogg", "VolumeClip1": 0.9,
             "AudioEvent_2": "sounds/door_close.ogg", "VolumeClip2": 0.8}]


# How far from its doorway, on either side, a door's action button shows (the player's centre
# stands up to a capsule radius further off). Every door has the same.
DOOR_REACH = 1.15


def door_zone(along, width):
    """The interaction zone of a door at its hinge whose leaf runs `along` from it: the doorway's
    width and a little, DOOR_REACH deep on each side."""
    if along == "x":
        return box_collider([width + 0.2, 2.4, 2 * DOOR_REACH], [width / 2, 1.2, 0], trigger=True)
    return box_collider([2 * DOOR_REACH, 2.4, width + 0.2], [0, 1.2, width / 2], trigger=True)


def interior_door(name, id, hinge, along, width, open_angle, prompt=None):
    """A door inside the house (action button at its zone); starts closed. `prompt` names the
    text keys of what a use does ("openCellar" and "closeCellar" for "Cellar"), plain Open and
    Close when None."""
    leaf = door_leaf(width, 2.2, along, MID_WOOD)
    comps = [door_zone(along, width),
             {"type": "Animation", "playAutomatically": False,
              "clips": swing_clips("OpenInteriorDoor", "CloseInteriorDoor", 0, open_angle)}]
    comps += door_sounds()
    door = {"type": "DoorOpeningInterior", "doorCollider": ref(id + "Leaf", "BoxCollider"),
            "interactionTrigger": ref(id, "BoxCollider")}
    if prompt:
        door.update(openPromptKey=f"prompts.open{prompt}", closePromptKey=f"prompts.close{prompt}")
    comps.append(door)
    leaf["id"] = id + "Leaf"
    return obj(name, id=id, pos=hinge, comps=comps, children=[leaf])


def oil_lamp(name, pos, intensity=1.8, reach=4.5):
    """A small oil lamp standing on the floor, lit: a warm glow of short reach."""
    return obj(name, pos=pos, children=[
        prop("Base", "cylinder", [0, 0.03, 0], [0.16, 0.03, 0.16], [0.22, 0.2, 0.18]),
        prop("Chimney", "cylinder", [0, 0.15, 0], [0.1, 0.09, 0.1], [1.0, 0.85, 0.6], emission=[1.0, 0.7, 0.35]),
        prop("Cap", "cylinder", [0, 0.255, 0], [0.12, 0.015, 0.12], [0.22, 0.2, 0.18]),
        light("Flame", [0, 0.18, 0], [1.0, 0.72, 0.42], intensity, reach)])


def light(name, pos, color, intensity, rng, kind="point", rot=None, id=None, active=True, children=(), spot=None):
    c = {"type": "Light", "lightType": kind, "color": r(color), "intensity": r(float(intensity)), "range": rng}
    if spot:
        c["spotAngle"] = spot
    return obj(name, id=id, pos=pos, rot=rot, active=active, comps=[c], children=children)


def figure(name, id, pos, yaw, active=True):
    """The stranger: a dark shape with two pale eyes."""
    return obj(name, id=id, pos=pos, rot=[0, yaw, 0], active=active, children=[
        prop("Body", "capsule", [0, 0.92, 0], [0.55, 0.92, 0.42], FIGURE),
        prop("Head", "sphere", [0, 1.72, 0], [0.36, 0.4, 0.36], FIGURE),
        prop("Eye L", "sphere", [-0.07, 1.75, 0.16], [0.05, 0.03, 0.03], [0.9, 0.85, 0.7],
             emission=[0.9, 0.8, 0.55]),
        prop("Eye R", "sphere", [0.07, 1.75, 0.16], [0.05, 0.03, 0.03], [0.9, 0.85, 0.7],
             emission=[0.9, 0.8, 0.55]),
    ])


def activator(name, on=(), off=(), on_delay=0.0, off_delay=0.0):
    """Runs once as soon as its object is switched on."""
    c = {"type": "AdvancedObjectActivator", "activateOnStart": True}
    if on:
        c["objectsToActivate"] = [ref(i) for i in on]
        c["activateDelay"] = on_delay
    if off:
        c["objectsToDeactivate"] = [ref(i) for i in off]
        c["deactivateDelay"] = off_delay
    return obj(name, comps=[c])


# UI ------------------------------------------------------------------------------------------


def rect(anchor_min, anchor_max=None, size=None, pos=None, pivot=None):
    c = {"type": "UiRect", "anchorMin": r(anchor_min), "anchorMax": r(anchor_max or anchor_min)}
    if pivot is not None:
        c["pivot"] = r(pivot)
    if pos is not None:
        c["anchoredPosition"] = r(pos)
    if size is not None:
        c["sizeDelta"] = r(size)
    return c


FULL = ([0, 0], [1, 1])


def label(text, size, color=(0.93, 0.91, 0.87, 1), align="center", **extra):
    c = {"type": "TextLabel", "text": text, "fontSize": size, "color": r(list(color)), "alignment": align}
    c.update(extra)
    return c


def image(color, **extra):
    c = {"type": "Image", "color": r(list(color))}
    c.update(extra)
    return c


def line_label(id, key=None, y=0.5):
    # Stretched with the screen's width, so a 4:3 screen narrows the lines rather than cutting them.
    comps = [rect([0.04, y], [0.96, y], size=[0, 220]),
             label("", 56, (0.92, 0.9, 0.86, 1), wrap=True),
             {"type": "LocalizedText"} if key is None else {"type": "LocalizedText", "localizationKey": key}]
    return obj(id, id=id, comps=comps)


def text_button(name, id, anchor, size, key, fallback, calls):
    """A button with its caption and, hidden, the accent bar a KeyMenu shows on it (id + "Mark")."""
    return obj(name, id=id, comps=[rect(anchor, size=size), image([0.17, 0.16, 0.2, 0.95]),
                                   {"type": "Button", "onClick": calls}],
               children=[obj("Label", id=id + "Label", comps=[
                   rect(*FULL), label(fallback, 50), {"type": "LocalizedText", "localizationKey": key}]),
                   obj("Mark", id=id + "Mark", active=False, comps=[
                       rect([0, 0], [0, 1], size=[12, 0], pivot=[0, 0.5]),
                       image([0.98, 0.72, 0.38, 1], raycastTarget=False)])])


# ---------------------------------------------------------------------------------------------
# The scene


def story_singletons():
    """The four persistent singletons. The main menu holds the same four (tools/scenes/menu_scenes.py
    takes them from here): in a full run the menu's copies live on into this scene, whose own remove
    themselves, so both must be configured alike."""
    roots = []
    roots.append(obj("Localization", comps=[{"type": "LocalizationManager"}]))
    roots.append(obj("Task Line", comps=[
        {"type": "Canvas", "renderMode": "overlay", "sortOrder": 0, "referenceResolution": [1920, 1080]},
        {"type": "FadeGroup", "alpha": 0, "blocksInput": False, "interactable": False},
        {"type": "TaskSystem", "taskText": ref("taskLabel")}], children=[
        obj("Task Band", id="taskBand", comps=[rect([0.25, 1], [0.75, 1], size=[0, 84], pos=[0, -70]),
                                image([0, 0, 0, 0.35], raycastTarget=False)]),
        obj("Task Label", id="taskLabel", comps=[
            rect([0.5, 1], size=[1500, 80], pos=[0, -70]),
            {"type": "RichTextLabel", "fontSize": 42, "color": [1, 0.93, 0.72, 1], "alignment": "center"}])]))
    roots.append(obj("Ambient Sound", comps=[
        {"type": "AmbientSoundController", "windClip": "sounds/wind.ogg", "rainClip": "sounds/rain.ogg",
         "outdoorWindVolume": 0.6, "outdoorRainVolume": 0.55, "indoorWindVolume": 0.18,
         "indoorRainVolume": 0.12}]))
    roots.append(obj("Layered Sound", comps=[
        {"type": "LayeredSoundController",
         "creakClips": ["sounds/creak1.ogg", "sounds/creak2.ogg", "sounds/creak3.ogg"],
         "noiseClips": ["sounds/noise1.ogg", "sounds/noise2.ogg", "sounds/noise3.ogg"],
         "otherClips": ["sounds/eerie1.ogg", "sounds/eerie2.ogg"],
         "creakIntervalMin": 8, "creakIntervalMax": 20, "noiseIntervalMin": 12, "noiseIntervalMax": 30,
         "otherIntervalMin": 25, "otherIntervalMax": 50}]))
    return roots


def build():
    roots = []
    lit_windows = []  # lit panes, switched on with the house lights

    # Lighting. The first enabled SceneLighting wins, so dawn (switched on by the ending) and the
    # restored power come before the night in the list.
    roots.append(obj("Dawn", id="dawn", active=False, comps=[
        {"type": "SceneLighting", "ambientColor": [0.3, 0.31, 0.36], "fogColor": [0.42, 0.44, 0.5],
         "fogStart": 6, "fogEnd": 70}], children=[
        light("Low Sun", [0, 10, 0], [1.0, 0.78, 0.6], 0.55, 10, kind="directional", rot=[14, -35, 0]),
        # Far enough for the fog to paint them: the sky takes the dawn's fog colour (flat pieces,
        # which are drawn from both sides).
        prop("Dawn Sky Far", "quad", [0, 30, 85], [260, 90, 1], [0.5, 0.52, 0.58]),
        prop("Dawn Sky Left", "quad", [-85, 30, 0], [260, 90, 1], [0.5, 0.52, 0.58], rot=[0, -90, 0]),
        prop("Dawn Sky Right", "quad", [85, 30, 0], [260, 90, 1], [0.5, 0.52, 0.58], rot=[0, 90, 0]),
        prop("Dawn Sky Top", "plane", [0, 60, 0], [26, 1, 26], [0.5, 0.52, 0.58])]))

    # --- Singletons: persistent objects in a full run, here for a run from this scene alone. ---
    roots.extend(story_singletons())

    roots.append(obj("Ads Runner", comps=[
        {"type": "AdsRunner", "_countdownPanel": ref("countdownPanel"), "_countdownText": ref("countdownText")}]))

    house_lights = house(roots, lit_windows)
    grounds(roots)
    story(roots)
    roots.append(dream_set())
    player(roots)
    roots.append(ui())
    roots.extend(screens())
    # The pause: its button, the panel with Resume, the settings and the way back to the menu.
    import menu_scenes
    roots.extend(menu_scenes.pause_objects())

    # The restored power: every lamp, the lit windows and a warmer ambient. Placed before the night
    # lighting so that its SceneLighting is found first while it is on.
    power = obj("House Lights", id="houseLights", active=False, comps=[
        {"type": "SceneLighting", "ambientColor": [0.13, 0.12, 0.11], "fogColor": [0.035, 0.04, 0.06],
         "fogStart": 6, "fogEnd": 40}], children=house_lights + lit_windows)
    roots.insert(1, power)
    roots.insert(2, obj("Night", comps=[
        {"type": "SceneLighting", "ambientColor": [0.15, 0.16, 0.23], "fogColor": [0.06, 0.07, 0.105],
         "fogStart": 4, "fogEnd": 38}]))

    return {"renderTextures": {"securityFeed": {"width": 640, "height": 360}, "dreamFeed": {"width": 512, "height": 288}},
            "objects": roots}


def house(roots, lit_windows):
    """Walls, floors, ceilings, roof, doors and windows. Returns the lamps (off until the fuse)."""
    H = WALL_H
    parts = []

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
    parts += outer_wall_x("Front Wall", 0, -8.12, 8.12, -0.2, H, front_gaps, inside=+1)
    parts += outer_wall_x("Back Wall", 15, -8.12, 8.12, CELLAR_Y - 0.2, H, inside=-1)
    parts += outer_wall_z("Left Wall", -8, 0, 15, -0.2, H, inside=+1)
    parts += outer_wall_z("Right Wall", 8, 0, 15, CELLAR_Y - 0.2, H, inside=-1)

    # Partitions.
    # Partitions run between the faces of the walls they meet, never into them.
    inner = 8 - OUTER_T / 2
    parts += wall_z("Kitchen Wall", -3, OUTER_T / 2, 7 - INNER_T / 2, 0, H, INNER_T, PLASTER, [(2.8, 4.2, 0, 2.3)])
    parts += wall_z("Cellar Door Wall", 3, OUTER_T / 2, 7 - INNER_T / 2, 0, H, INNER_T, HALL_PAPER,
                    [(0.2, 1.5, 0, 2.3)])
    parts += wall_x("Middle Wall", 7, -inner, inner, 0, H, INNER_T, PLASTER, [(-1.5, 1.5, 0, 2.6)])
    parts += wall_z("Study Wall", -1.5, 7 + INNER_T / 2, 15 - OUTER_T / 2, 0, H, INNER_T, PLASTER,
                    [(11.3, 12.7, 0, 2.3)])
    parts += wall_z("Bedroom Wall", 1.5, 7 + INNER_T / 2, 15 - OUTER_T / 2, 0, H, INNER_T, PLASTER,
                    [(8.8, 10.2, 0, 2.3)])
    # Below the ground floor: the stairwell's and cellar's inner side and the landing's riser.
    parts.append(block("Cellar Inner Wall", 2.88, 3.0, CELLAR_Y, -0.2, 1.6, 15, CONCRETE))
    parts.append(block("Landing Riser", 3, 8, CELLAR_Y, -0.2, 1.45, 1.6, CONCRETE))

    # Windows (closed ones are only frames and glass on the wall).
    parts += window_on_x_wall("Hall Window L", -2.0, 1.55, 0, lit_list=lit_windows)
    parts += window_on_x_wall("Kitchen Window", -5.5, 1.55, 0, lit_list=lit_windows)
    parts += window_on_x_wall("Stair Window", 5.5, 1.8, 0, width=0.8, lit_list=lit_windows)
    parts += window_on_z_wall("Kitchen Side Window", -8, 1.55, 3.5, lit_list=lit_windows)
    parts += window_on_z_wall("Study Side Window", -8, 1.55, 9.0, lit_list=lit_windows)
    parts += window_on_x_wall("Study Window", -5.0, 1.55, 15, lit_list=lit_windows)
    parts += window_on_x_wall("Bedroom Window", 5.5, 1.55, 15, lit_list=lit_windows)
    parts += window_on_z_wall("Bedroom Side Window", 8, 1.55, 11.5, lit_list=lit_windows)

    # The window that opens (E on a desktop, while standing at it).
    parts.append(obj("Hall Window", id="hallWindow", pos=[1.45, 0.95, 0], comps=[
        box_collider([1.6, 2.0, 2.4], [0.55, 0.6, 0.9], trigger=True),
        {"type": "Animation", "playAutomatically": False, "clips": {
            "WindowOpen": {"length": 0.8, "curves": [{"path": "Leaf", "property": "localRotation", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 0.8, "value": [0, -75, 0]}]}]},
            "WindowClose": {"length": 0.8, "curves": [{"path": "Leaf", "property": "localRotation", "keys": [
                {"time": 0, "value": [0, -75, 0]}, {"time": 0.8, "value": [0, 0, 0]}]}]}}},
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
        children=[dict(door_leaf(1.4, 2.3, "x", [0.28, 0.12, 0.08]), id="frontDoorLeaf")]))
    parts.append(interior_door("Cellar Door", "cellarDoor", [3, 0, 0.2], "z", 1.3, 95, prompt="Cellar"))
    parts.append(interior_door("Bedroom Door", "bedroomDoor", [1.5, 0, 8.8], "z", 1.4, 95))
    parts.append(interior_door("Study Door", "studyDoor", [-1.5, 0, 11.3], "z", 1.4, -95))
    # The kitchen door swings on its own hinge when the player pushes it (through the interactor).
    kitchen_leaf = door_leaf(1.4, 2.2, "z", [0.3, 0.22, 0.14])
    kitchen_leaf["id"] = "kitchenDoorLeaf"
    parts.append(obj("Kitchen Door", id="kitchenDoor", pos=[-3, 0, 2.8], comps=[
        box_collider([0.1, 0.4, 0.4], [0, 1.2, 0.7], trigger=True),
        {"type": "Door", "doorPivot": ref("kitchenDoorLeaf"), "openAngle": -100, "duration": 0.6}],
        children=[kitchen_leaf]))

    # Stairs: one slope carries the player, the steps are drawn over it.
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
    # The treads creak under the player, every time, on the way down and up.
    for name, id, z in (("Stair Creak Top", "stairCreakTop", 2.3), ("Stair Creak Low", "stairCreakLow", 5.6)):
        y = -drop * (z - run_z0) / (run_z1 - run_z0) + 1.0
        parts.append(obj(name, id=id, pos=[5.5, y, z], comps=[
            box_collider([4.6, 2.4, 0.7], trigger=True),
            {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
            {"type": "SoundTrigger", "triggerOnce": False, "playCreak": z > 3, "customAudioSource": ref(id),
             "customClip": "sounds/creak2.ogg" if z < 3 else "sounds/creak3.ogg", "customVolume": 0.8}]))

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

    parts.append(furniture())
    roots.append(group("House", parts))
    roots.append(obj("Indoors", id="indoors", comps=[box_collider([16, 6.2, 15], [0, 0.1, 7.5], trigger=True),
                                       {"type": "IndoorZone"}], pos=[0, 0, 0]))
    return lamps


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
    f += [
        prop("Cellar Ceiling", "box", [5.5, -0.225, 11.0], [5.0, 0.05, 8.0], [0.27, 0.22, 0.17]),
        block("Shelf Post A", 3.0, 3.5, y, y + 2.0, 8.5, 8.56, [0.28, 0.22, 0.15]),
        block("Shelf Post B", 3.0, 3.5, y, y + 2.0, 12.44, 12.5, [0.28, 0.22, 0.15]),
        prop("Shelf Board 1", "box", [3.25, y + 0.5, 10.5], [0.46, 0.04, 3.96], [0.3, 0.23, 0.15], solid=True),
        prop("Shelf Board 2", "box", [3.25, y + 1.1, 10.5], [0.46, 0.04, 3.96], [0.3, 0.23, 0.15]),
        prop("Shelf Board 3", "box", [3.25, y + 1.7, 10.5], [0.46, 0.04, 3.96], [0.3, 0.23, 0.15]),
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
    f += [
        block("Desk", -8, -7.0, 0, 0.78, 10.6, 13.4, MID_WOOD),
        prop("Monitor A", "box", [-7.55, 1.0, 11.2], [0.08, 0.42, 0.62], [0.08, 0.08, 0.09]),
        prop("Screen A", "quad", [-7.5, 1.0, 11.2], [0.56, 0.36, 1], [0.02, 0.05, 0.04], rot=[0, -90, 0],
             emission=[0.02, 0.07, 0.05]),
        prop("Monitor B", "box", [-7.55, 1.02, 12.0], [0.08, 0.46, 0.7], [0.08, 0.08, 0.09]),
        obj("Screen B", pos=[-7.5, 1.02, 12.0], rot=[0, -90, 0], scale=[0.64, 0.38, 1],
            comps=[mesh("quad", [1, 1, 1], texture="securityFeed")]),
        prop("Monitor C", "box", [-7.55, 1.0, 12.8], [0.08, 0.42, 0.62], [0.08, 0.08, 0.09]),
        prop("Screen C", "quad", [-7.5, 1.0, 12.8], [0.56, 0.36, 1], [0.02, 0.05, 0.04], rot=[0, -90, 0],
             emission=[0.02, 0.07, 0.05]),
        block("Study Chair", -6.8, -6.3, 0, 0.5, 11.7, 12.3, DARK_WOOD),
        block("Bookshelf", -5.5, -2.2, 0, 2.2, 14.5, 14.86, [0.26, 0.18, 0.1]),
        prop("Books", "box", [-3.85, 1.2, 14.45], [3.0, 1.6, 0.1], [0.35, 0.15, 0.12]),
        prop("Study Rug", "box", [-4.8, 0.005, 11], [2.8, 0.01, 3.0], [0.25, 0.18, 0.1]),
    ]
    return group("Furniture", f)


def grounds(roots):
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
    fence = []
    def fence_run(name, x0, z0, x1, z1, skip=None, corners=True):
        n = int(round(max(abs(x1 - x0), abs(z1 - z0)) / 2.0))
        for i in range(0 if corners else 1, n + 1 if corners else n):
            x = x0 + (x1 - x0) * i / n
            z = z0 + (z1 - z0) * i / n
            if skip and skip[0] <= x <= skip[1] and abs(z - z0) < 1e-6:
                continue
            fence.append(prop(f"{name} Post {i}", "box", [x, 0.6, z], [0.12, 1.2, 0.12], FENCE))
        along_x = abs(z1 - z0) < 1e-6
        for h in (0.45, 0.95):
            if skip:
                for a, b in ((x0, skip[0]), (skip[1], x1)):
                    fence.append(prop(f"{name} Rail", "box", [(a + b) / 2, h, z0], [b - a, 0.08, 0.05], FENCE))
            elif along_x:
                fence.append(prop(f"{name} Rail", "box", [(x0 + x1) / 2, h, z0], [abs(x1 - x0), 0.08, 0.05], FENCE))
            else:
                fence.append(prop(f"{name} Rail", "box", [x0, h, (z0 + z1) / 2], [0.05, 0.08, abs(z1 - z0)], FENCE))
        # One collider for the whole run (the gate's gap left open).
        if skip:
            for a, b in ((x0, skip[0]), (skip[1], x1)):
                fence.append(obj(f"{name} Block", pos=[(a + b) / 2, 0.75, z0], comps=[box_collider([b - a, 1.5, 0.2])]))
        elif along_x:
            fence.append(obj(f"{name} Block", pos=[(x0 + x1) / 2, 0.75, z0], comps=[box_collider([abs(x1 - x0), 1.5, 0.2])]))
        else:
            fence.append(obj(f"{name} Block", pos=[x0, 0.75, (z0 + z1) / 2], comps=[box_collider([0.2, 1.5, abs(z1 - z0)])]))
    fence_run("Fence Front", -14, -10, 14, -10, skip=(-1.1, 1.1))
    fence_run("Fence Left", -14, -10, -14, 22, corners=False)
    fence_run("Fence Right", 14, -10, 14, 22, corners=False)
    fence_run("Fence Back", -14, 22, 14, 22)
    fence += [
        prop("Gate Post L", "box", [-1.15, 0.75, -10], [0.2, 1.5, 0.2], FENCE),
        prop("Gate Post R", "box", [1.15, 0.75, -10], [0.2, 1.5, 0.2], FENCE),
        obj("Gate", pos=[1.05, 0, -10], rot=[0, -112, 0], children=[
            prop("Gate Bar Top", "box", [-1.0, 1.0, 0], [2.0, 0.08, 0.05], FENCE),
            prop("Gate Bar Low", "box", [-1.0, 0.4, 0], [2.0, 0.08, 0.05], FENCE),
            prop("Gate Brace", "box", [-1.0, 0.7, 0], [2.1, 0.06, 0.04], FENCE, rot=[0, 0, 17]),
            prop("Gate Stile", "box", [-1.95, 0.7, 0], [0.08, 0.7, 0.07], FENCE)]),
    ]
    g.append(group("Fence", fence))
    # The grounds end at what a player sees: a dry-stone wall along the far side of the road, walls
    # from the garden's corners to the road's ends, and a field gate shut across the road at each
    # end, with the moor rising behind.
    wall = [0.26, 0.25, 0.23]
    g += [block("Road Wall Far", -30.6, 30.6, 0, 0.9, -16.4, -15.8, wall),
          block("Road Wall North West", -30.6, -14.06, 0, 0.9, -10.3, -9.7, wall),
          block("Road Wall North East", 14.06, 30.6, 0, 0.9, -10.3, -9.7, wall),
          block("Road Wall West", -30.6, -30, 0, 0.9, -11.4, -10.3, wall),
          block("Road Wall East", 30, 30.6, 0, 0.9, -11.4, -10.3, wall)]
    for side, x in (("West", -30.3), ("East", 30.3)):
        bars = [prop(f"Bar {i + 1}", "box", [0, 0.3 + 0.22 * i, 0], [0.06, 0.09, 4.2], FENCE) for i in range(5)]
        bars.append(prop("Brace", "box", [0, 0.74, 0], [0.05, 0.08, 4.45], FENCE, rot=[-16, 0, 0]))
        g.append(obj(f"Road Gate {side}", pos=[x, 0, -13.6], comps=[box_collider([0.3, 1.6, 4.4], [0, 0.8, 0])],
                     children=[prop("Post Near", "box", [0, 0.65, 2.0], [0.3, 1.3, 0.3], [0.3, 0.28, 0.26]),
                               prop("Post Far", "box", [0, 0.65, -2.0], [0.3, 1.3, 0.3], [0.3, 0.28, 0.26])] + bars))
    # Bare trees and gorse on the moor.
    trees = []
    for i, (x, z, h, lean) in enumerate(((-10, -4, 5.5, 4), (10.5, -6, 6.2, -6), (-11, 14, 6.8, 3), (11, 18, 5.8, -2),
                                         (-20, -20, 7, 5), (18, -22, 6, -4), (-26, 8, 7.5, 2), (25, 5, 6.5, -5))):
        trees.append(obj(f"Tree {i + 1}", pos=[x, 0, z], rot=[0, i * 47 % 360, lean], children=[
            prop("Trunk", "cylinder", [0, h / 2, 0], [0.34, h / 2, 0.34], [0.14, 0.11, 0.09]),
            prop("Branch A", "box", [0.5, h * 0.7, 0], [1.4, 0.1, 0.1], [0.14, 0.11, 0.09], rot=[0, 0, 35]),
            prop("Branch B", "box", [-0.45, h * 0.8, 0.2], [1.2, 0.09, 0.09], [0.14, 0.11, 0.09], rot=[0, 30, -40]),
            prop("Branch C", "box", [0.1, h * 0.9, -0.4], [1.0, 0.08, 0.08], [0.14, 0.11, 0.09], rot=[0, 80, 30]),
            obj("Trunk Block", pos=[0, 1, 0], comps=[box_collider([0.5, 2, 0.5])])]))
    for i, (x, z, s) in enumerate(((-5, -8.5, 1.0), (6, -8, 1.3), (-12, 3, 1.2), (12.5, 9, 1.1),
                                   (-7, 19, 1.4), (4, 20, 1.0), (-18, -13, 1.6), (15, -14, 1.3))):
        trees.append(prop(f"Gorse {i + 1}", "sphere", [x, 0.3 * s, z], [1.3 * s, 0.8 * s, 1.1 * s], [0.1, 0.12, 0.06]))
    # The moor rises behind the walls, beyond the road's gates and its far side.
    for i, (x, z, sx, sy) in enumerate(((-60, 40, 40, 9), (10, 60, 60, 12), (70, 10, 40, 8), (-70, -30, 40, 7),
                                        (-48, -14, 30, 7), (48, -13, 30, 7), (-8, -34, 46, 8), (26, -36, 40, 7))):
        trees.append(prop(f"Hill {i + 1}", "sphere", [x, -sy * 0.3, z], [sx, sy, sx * 0.6], [0.09, 0.1, 0.07]))
    g.append(group("Trees", trees))
    # Rain over the front garden and the road, where the player is outdoors. The drops repeat
    # every 6 m up the sheet, which falls 6 m a loop, so the loop has no seam; drops under the
    # ground are hidden by it. The ending's dawn stops it.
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
    roots.append(group("Grounds", g))


def story(roots):
    """Checkpoints, the items and spots they switch on, and the scripted scenes."""
    s = []
    cp = lambda n, **kw: obj(f"Checkpoint {n}", id=f"checkpoint{n}", comps=[dict(
        {"type": "Checkpoint", "checkpointId": f"checkpoint{n}", "hasTask": True}, **kw)])
    # 1, from the intro: at the gate, go inside. The controls come on with it.
    s.append(cp(1, monologueText=monologue(1), taskText=task(1),
                nextCheckpoint=ref("checkpoint2"), objectToActivate=ref("controlEnabler")))
    # 2, armed by the first and started by walking into the hall.
    s.append(obj("Checkpoint 2", id="checkpoint2", pos=[0, 1.2, 2.6], comps=[
        box_collider([5.6, 2.4, 2.6], trigger=True),
        {"type": "Checkpoint", "checkpointId": "checkpoint2", "hasTask": True, "showMonologueOnTriggerOnly": True,
         "monologueText": monologue(2), "taskText": task(2),
         "objectToActivate": ref("flashlightItem")}]))
    # 3, from the flashlight: the fuse. Taking it starts the stretch to the fuse box, whose lamps
    # show the way down. 4 to 6 come on after the scenes before them.
    s.append(cp(3, monologueText=monologue(3), taskText=task(3),
                objectToActivate=ref("fuseItem")))
    s.append(obj("Checkpoint Fuse Box", id="checkpointFuseBox", comps=[
        {"type": "Checkpoint", "checkpointId": "fuseBox", "hasTask": True, "monologueText": monologue("fuseBox"),
         "taskText": task("fuseBox"), "objectToActivate": ref("cellarLamps")}]))
    s.append(obj("Checkpoint 4", id="checkpoint4", active=False, comps=[
        {"type": "Checkpoint", "checkpointId": "checkpoint4", "hasTask": True, "autoActivateOnStart": True,
         "monologueText": monologue(4), "taskText": task(4),
         "objectToActivate": ref("bedSpot")}]))
    s.append(obj("Checkpoint 5", id="checkpoint5", active=False, comps=[
        {"type": "Checkpoint", "checkpointId": "checkpoint5", "hasTask": True, "autoActivateOnStart": True,
         "monologueText": monologue(5), "taskText": task(5),
         "objectToActivate": ref("studyStage")}]))
    s.append(obj("Checkpoint 6", id="checkpoint6", active=False, comps=[
        {"type": "Checkpoint", "checkpointId": "checkpoint6", "hasTask": True, "autoActivateOnStart": True,
         "monologueText": monologue(6), "taskText": task(6),
         "objectToActivate": ref("wardrobeSpot")}]))
    s.append(obj("Story", comps=[{"type": "CheckpointManager", "checkpoints": [
        ref(i) for i in ("checkpoint1", "checkpoint2", "checkpoint3", "checkpointFuseBox", "checkpoint4",
                         "checkpoint5", "checkpoint6")]}]))
    s.append(obj("Control Enabler", id="controlEnabler", active=False, comps=[{"type": "ControlEnabler"}]))

    controls = {"playerController": ref("player", "SimpleFPSController"), "moveJoystick": ref("stickZone"),
                "lookController": ref("lookZone")}

    # The flashlight on the hall's console table.
    s.append(obj("Flashlight Item", id="flashlightItem", active=False, pos=[-2.62, 0.87, 5.7], rot=[0, 70, 0],
                 comps=[box_collider([0.7, 0.7, 0.7], trigger=True),
                        {"type": "AudioSource", "playOnAwake": False},
                        {"type": "PickupItem", "promptText": "Take the flashlight", "promptKey": "prompts.takeFlashlight",
                         "pickupSound": "sounds/pickup.ogg",
                         "volume": 0.8, "objectToActivate": ref("flashlight"), "checkpointToActivate": ref("checkpoint3")}],
                 children=[prop("Body", "cylinder", [0, 0, 0], [0.07, 0.11, 0.07], [0.2, 0.2, 0.22], rot=[0, 0, 90]),
                           prop("Lens", "cylinder", [0.12, 0, 0], [0.1, 0.02, 0.1], [0.8, 0.8, 0.7], rot=[0, 0, 90],
                                emission=[0.12, 0.12, 0.1]),
                           prop("Switch", "box", [0, 0.04, 0], [0.03, 0.02, 0.02], [0.6, 0.1, 0.05],
                                emission=[0.5, 0.06, 0.02])]))
    # The spare fuse on the kitchen counter; taking it shows the fuse box's spot and sets its task.
    s.append(obj("Fuse Item", id="fuseItem", active=False, pos=[-7.6, 0.978, 3.4],
                 comps=[box_collider([0.7, 0.7, 0.7], trigger=True),
                        {"type": "AudioSource", "playOnAwake": False},
                        {"type": "PickupItem", "promptText": "Take the fuse", "promptKey": "prompts.takeFuse",
                         "pickupSound": "sounds/pickup.ogg", "volume": 0.8, "objectToActivate": ref("fuseBoxSpot"),
                         "checkpointToActivate": ref("checkpointFuseBox")}],
                 children=[prop("Fuse", "cylinder", [0, 0, 0], [0.06, 0.08, 0.06], [0.75, 0.72, 0.62], rot=[90, 0, 0],
                                emission=[0.06, 0.05, 0.03]),
                           prop("Cap A", "cylinder", [0, 0, 0.09], [0.065, 0.015, 0.065], METAL, rot=[90, 0, 0]),
                           prop("Cap B", "cylinder", [0, 0, -0.09], [0.065, 0.015, 0.065], METAL, rot=[90, 0, 0])]))
    # The fuse box: the fuse goes in, the dark meeting, then the lights (and the figure is gone).
    s.append(obj("Fuse Box Spot", id="fuseBoxSpot", active=False, pos=[7.5, CELLAR_Y + 1.35, 8.0],
                 comps=[box_collider([0.8, 1.2, 1.0], trigger=True),
                        {"type": "PlaceSpot", "promptText": "Put the fuse in", "promptKey": "prompts.putFuseIn",
                         "placeSound": "sounds/place.ogg",
                         "volume": 0.9, "itemToActivateOnPlace": ref("powerRestored")}]))
    # The fuse in its socket is an object of its own, so a saved story can show it without the
    # meeting that comes with it.
    s.append(dict(prop("Fuse In Box", "cylinder", [7.665, CELLAR_Y + 1.35, 8.0], [0.06, 0.06, 0.06],
                       [0.75, 0.72, 0.62], rot=[0, 0, 90], id="fuseInBox"), active=False))
    s.append(obj("Power Restored", id="powerRestored", active=False, children=[
        activator("Fuse In Place", on=["fuseInBox"]),
        obj("Meet", id="meet", comps=[dict({"type": "MeetSequence", "lookTarget": ref("cellarFigure"),
                                            "blackScreen": ref("blackScreen"), "playerCamera": ref("playerCamera")},
                                           **controls)]),
        activator("Lights On", on=["houseLights", "checkpoint4"], off=["cellarFigure", "cellarLamps"], on_delay=8.0,
                  off_delay=8.0)]))
    s.append(figure("Cellar Figure", "cellarFigure", [6.8, CELLAR_Y, 14.2], 180))
    # While the power is out, someone has lit two lamps: one by the cellar door in the hall, one at
    # the foot of the cellar stairs, which lights the way under the wall at the stairs' end (from
    # the landing the stairwell seems to end in it) and the fuse box. They go out with the figure
    # when the lights come on.
    s.append(group("Cellar Lamps", [oil_lamp("By The Cellar Door", [2.62, 0, 1.85]),
                                    oil_lamp("At The Foot Of The Stairs", [5.0, CELLAR_Y, 7.7], 2.6, 5.5)],
                   id="cellarLamps", active=False))
    # The bed: the dream, then the monitors.
    s.append(obj("Bed Spot", id="bedSpot", active=False, pos=[6.9, 0.8, 9.5],
                 comps=[box_collider([2.0, 1.2, 1.6], trigger=True),
                        {"type": "PlaceSpot", "promptText": "Lie down", "promptKey": "prompts.lieDown",
                         "itemToActivateOnPlace": ref("dreamStage")}]))
    # The dream fades in its own screen, which shows the dream while it is dark (dream_set): the
    # window of the intro in the rain and, halfway through, someone standing in it.
    s.append(obj("Dream Stage", id="dreamStage", active=False, children=[
        obj("Dream", id="dream", comps=[{"type": "AudioSource", "playOnAwake": False},
                                        dict({"type": "DreamSequence", "fadeGroup": ref("dreamScreen"),
                                              "dreamSound": "sounds/dream.ogg", "dreamDuration": 5}, **controls)]),
        activator("Dream Vision", on=["dreamVision"], off=["dreamVision"], off_delay=9.5),
        activator("Someone In The Window", on=["dreamFigure"], off=["dreamFigure"], on_delay=4.2, off_delay=6.6),
        activator("After The Dream", on=["checkpoint5"], on_delay=9.6)]))
    # The study: the monitors and, on the third camera, the figure in the kitchen.
    s.append(obj("Study Stage", id="studyStage", active=False, children=[
        obj("Monitors Spot", id="monitorsSpot", pos=[-7.3, 1.1, 12.0],
            comps=[box_collider([1.0, 1.0, 2.0], trigger=True),
                   {"type": "PlaceSpot", "promptText": "Check the cameras", "promptKey": "prompts.checkCameras",
                    "itemToActivateOnPlace": ref("montageStage")}]),
        figure("Kitchen Figure", "kitchenFigure", [-5.2, 0, 1.6], -30)]))
    cams = [("Camera Gate", [2.3, 2.8, -0.35], [20, 188, 0]),
            ("Camera Hall", [2.75, 2.75, 6.75], [24, 215, 0]),
            ("Camera Kitchen", [-3.3, 2.75, 6.7], [28, 210, 0])]
    for i, (name, pos, rot) in enumerate(cams):
        s.append(obj(name, id=f"securityCam{i + 1}", pos=pos, rot=rot, comps=[
            {"type": "Camera", "enabled": False, "fieldOfView": 72, "nearClip": 0.1, "farClip": 40,
             "clearColor": [0, 0, 0]}], children=[
            prop("Housing", "box", [0, 0, -0.16], [0.16, 0.13, 0.3], [0.15, 0.15, 0.16]),
            prop("Diode", "sphere", [0.05, 0.05, 0.0], [0.025, 0.025, 0.025], [0.8, 0.1, 0.1],
                 emission=[0.7, 0.05, 0.05])]))
    s.append(obj("Montage Stage", id="montageStage", active=False, children=[
        obj("Security Cameras", id="securityCameras", comps=[dict({
            "type": "SecurityCameraSystem",
            "securityCameras": [ref("securityCam1"), ref("securityCam2"), ref("securityCam3")],
            "cameraDisplayTimes": [3, 3, 3.5], "renderTexture": "securityFeed", "cameraUI": ref("cameraUI"),
            "cameraDisplay": ref("cameraFeed"), "recIndicator": ref("recMark"), "dateTimeText": ref("cameraStamp"),
            "displayDate": "1998-11-02", "displayTime": "03:12:40", "recBlinkSpeed": 0.6}, **controls)]),
        activator("After The Cameras", on=["checkpoint6"], off=["kitchenFigure"], on_delay=10.7, off_delay=10.7)]))
    # The wardrobe, with the footsteps coming along the corridor.
    s.append(obj("Wardrobe Spot", id="wardrobeSpot", active=False, pos=[3.7, 1.1, 14.3],
                 comps=[box_collider([1.6, 1.6, 0.9], trigger=True),
                        {"type": "PlaceSpot", "promptText": "Hide", "promptKey": "prompts.hide",
                         "itemToActivateOnPlace": ref("hide")}],
                 children=[obj("Footsteps", pos=[-3.7, 0.2, -10.3], comps=[
                     {"type": "AudioSource", "clip": "sounds/footsteps.ogg", "loop": True, "volume": 0.7,
                      "spatialBlend": 0.6, "playOnAwake": True}])]))
    s.append(obj("Hiding Spot", id="hidingSpot", pos=[3.7, 0.95, 14.45]))
    s.append(obj("Wardrobe Gap", id="wardrobeGap", pos=[2.9, 1.6, 11.5]))
    s.append(obj("Hide", id="hide", active=False, comps=[
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
        dict({"type": "HideSequence", "finalSequenceObject": ref("ending"), "targetPosition": ref("hidingSpot"),
              "lookTarget": ref("wardrobeGap"), "blackScreen": ref("blackScreen"),
              "footstepsSound": "sounds/footsteps.ogg", "volume": 0.9, "playerTransform": ref("player"),
              "playerCamera": ref("playerCamera")}, **controls)], children=[
        activator("Stranger In The Doorway", on=["doorwayFigure"], off=["doorwayFigure"], on_delay=7.0,
                  off_delay=12.6)]))
    s.append(figure("Doorway Figure", "doorwayFigure", [2.6, 0, 10.4], 15, active=False))
    # The ending: at the gate at dawn, looking back at the house.
    s.append(obj("Final Spot", id="finalSpot", pos=[-0.6, 0.95, -12.6]))
    s.append(obj("House Front", id="houseFront", pos=[0, 1.5, 0]))
    # Each checkpoint reached is saved with what the story has switched on and off for good, and
    # Continue puts it back. A new item, spot, lamp or figure the story switches belongs in this
    # list; the object of a scripted scene never does (switched on again, it would play again).
    s.append(obj("Story Save", id="storySave", comps=[{
        "type": "StorySave",
        "trackedObjects": [ref(i) for i in (
            "controlEnabler", "flashlightItem", "flashlight", "fuseItem", "fuseBoxSpot", "fuseInBox", "cellarLamps", "houseLights",
            "cellarFigure", "bedSpot", "studyStage", "monitorsSpot", "kitchenFigure", "wardrobeSpot")],
        "doors": [ref("frontDoor", "DoorOpening"), ref("cellarDoor", "DoorOpeningInterior"),
                  ref("bedroomDoor", "DoorOpeningInterior"), ref("studyDoor", "DoorOpeningInterior"),
                  ref("kitchenDoor", "Door"), ref("hallWindow", "WindowOpening")],
        "player": ref("player"), "playerController": ref("player", "SimpleFPSController"),
        "playerCamera": ref("playerCamera"), "flashlight": ref("flashlight"),
        "skipOnContinue": [ref("intro"), ref("introBlack")]}]))
    roots.append(group("Story", s))


def player(roots):
    roots.append(obj("Player", id="player", tag="Player", pos=[0, 0.95, -13], comps=[
        {"type": "Rigidbody", "mass": 70, "freezeRotation": True, "drag": 6},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
        {"type": "SimpleFPSController", "enabled": False, "moveSpeed": 3, "lookSpeed": 2, "lookXLimit": 65,
         "playerCamera": ref("playerCamera"), "flashlight": ref("flashlight"), "jumpForce": 0,
         "moveJoystick": ref("stickZone"), "lookController": ref("lookZone")},
        {"type": "PlayerInteractor", "playerCamera": ref("playerCamera"), "detectionCollector": ref("detector")}],
        children=[obj("Player Camera", id="playerCamera", tag="MainCamera", pos=[0, 0.7, 0], comps=[
            {"type": "Camera", "fieldOfView": 64, "nearClip": 0.05, "farClip": 130, "clearColor": [0.03, 0.035, 0.055]},
            {"type": "AudioListener"}], children=[
            light("Flashlight", [0.15, -0.1, 0.1], [1.0, 0.95, 0.84], 3.0, 17, kind="spot", id="flashlight",
                  active=False, spot=46),
            obj("Detector", id="detector", comps=[
                box_collider([1.8, 1.8, 2.2], [0, 0, 1.1], trigger=True),
                {"type": "DetectionCollector", "requireLineOfSight": True, "maxAngle": 55}])])]))


# The action button's centre above the foot of the screen, in canvas units.
ACTION_Y = 324


def ui():
    c = []
    # Subtitles on a soft band at the foot of the screen, so a bright wall behind does not swallow
    # them; the action button stands clear above the band, whatever the screen's shape.
    c.append(obj("Monologue", id="monologue", comps=[
        rect([0, 0], [1, 0], size=[0, 190], pos=[0, 20], pivot=[0.5, 0]), image([0, 0, 0, 0.4], raycastTarget=False),
        {"type": "FadeGroup", "alpha": 0}, {"type": "MonologueUI", "textField": ref("monologueText")}], children=[
        obj("Monologue Text", id="monologueText", comps=[
            rect([0.5, 0.5], size=[1640, 190]),
            {"type": "RichTextLabel", "fontSize": 46, "color": [0.96, 0.95, 0.92, 1], "alignment": "center"}])]))
    c.append(obj("Crosshair", comps=[rect([0.5, 0.5], size=[10, 10]),
                                     image([1, 1, 1, 0.5], sprite="ui/disc.png", raycastTarget=False)]))
    c.append(obj("Prompt", id="prompt", comps=[
        rect([0.5, 0.36], size=[620, 76]), image([0.03, 0.03, 0.05, 0.55], raycastTarget=False),
        {"type": "FadeGroup", "alpha": 0, "interactable": False, "blocksInput": False},
        {"type": "InteractPromptUI", "fadeGroup": ref("prompt"), "promptText": ref("promptLabel")}], children=[
        obj("Prompt Label", id="promptLabel", comps=[rect(*FULL), label("", 38, (1, 1, 1, 0.95))])]))
    c.append(obj("Look Zone", id="lookZone", comps=[
        rect([0.5, 0], [1, 0.88]), image([0, 0, 0, 0]), {"type": "SwipeLookController", "sensitivity": 150}]))
    c.append(obj("Stick Zone", id="stickZone", comps=[
        rect([0, 0], [0.5, 0.88]), image([0, 0, 0, 0]),
        {"type": "VirtualJoystick", "enabled": False, "inputZone": ref("stickZone"), "background": ref("stickBase"),
         "handle": ref("stickHandle"), "backgroundGroup": ref("stickBase"), "backgroundSpace": ref("stickZone")}],
        children=[obj("Stick Base", id="stickBase", comps=[
            rect([0.5, 0.5], size=[300, 300]), image([1, 1, 1, 0.18], sprite="ui/disc.png", raycastTarget=False),
            {"type": "FadeGroup"}], children=[
            obj("Stick Handle", id="stickHandle", comps=[
                rect([0.5, 0.5], size=[130, 130]), image([1, 1, 1, 0.45], sprite="ui/disc.png", raycastTarget=False)])])]))
    # The golden button on a dark rim, which keeps it apart from a bright window behind. Its centre
    # stands ACTION_Y above the foot of the screen (at 16:9, three tenths of the height).
    c.append(obj("Action Button", id="actionButton", comps=[
        rect([0.85, 0], size=[210, 210], pos=[0, ACTION_Y]), image([0.04, 0.03, 0.02, 0.8], sprite="ui/disc.png"),
        {"type": "Button"}, {"type": "FadeGroup", "alpha": 0, "interactable": False, "blocksInput": False},
        {"type": "ActionButton", "playerInteractor": ref("player", "PlayerInteractor"),
         "keyHint": ref("actionKeyHint")}], children=[
        obj("Face", comps=[rect([0.5, 0.5], size=[188, 188]),
                           image([0.95, 0.78, 0.38, 0.92], sprite="ui/disc.png", raycastTarget=False)]),
        obj("Ring", comps=[rect([0.5, 0.5], size=[150, 150]),
                           image([0.3, 0.2, 0.08, 0.55], sprite="ui/disc.png", raycastTarget=False)]),
        obj("Dot", comps=[rect([0.5, 0.5], size=[110, 110]),
                          image([0.98, 0.86, 0.5, 1], sprite="ui/disc.png", raycastTarget=False)]),
        # On a desktop: what acts besides a click on the button (the button shows it only there).
        obj("Key Hint", id="actionKeyHint", comps=[
            rect([0.5, 1], size=[300, 52], pos=[0, 10], pivot=[0.5, 0]),
            image([0.03, 0.03, 0.05, 0.6], raycastTarget=False)], children=[
            obj("Key Hint Label", id="actionKeyHintLabel", comps=[rect(*FULL), label("Click / Enter", 32, (1, 0.95, 0.82, 1)),
                                         {"type": "LocalizedText", "localizationKey": "ui.actionHint"}])])]))
    return overlay("Canvas", 1, id="canvas", children=c)


def overlay(name, sort, children, id=None, ignore_safe=False, comps=(), active=True):
    canvas = {"type": "Canvas", "renderMode": "overlay", "sortOrder": sort, "referenceResolution": [1920, 1080]}
    if ignore_safe:
        canvas["ignoreSafeArea"] = True
    return obj(name, id=id, active=active, comps=[canvas, *comps], children=children)


def dream_screen():
    """The dream's screen, faded in and out by the dream: what the dream camera sees (dream_set),
    soft and dark."""
    return overlay("Dream Screen", 3, id="dreamScreen", ignore_safe=True, comps=[
        {"type": "FadeGroup", "alpha": 0, "blocksInput": False, "interactable": False}], children=[
        obj("Dark", comps=[rect(*FULL), image([0.01, 0.012, 0.03, 1])]),
        obj("Dream Feed", comps=[rect(*FULL), {"type": "RawImage", "texture": "dreamFeed", "color": [0.8, 0.85, 1, 1],
                                                "raycastTarget": False}])])


def dream_set():
    """What the dream shows, far out on the moor where nothing else is: the house's lit window of
    the intro in the rain, drawn slowly nearer, with the stranger standing in it for a while
    (switched on and off from the Dream Stage). Its camera renders only while the set is on."""
    x0 = 200.0
    window = [
        prop("Wall", "box", [0, 2.5, 9.15], [9, 5, 0.3], [0.2, 0.19, 0.18]),
        prop("Frame", "box", [0, 1.8, 8.97], [1.5, 1.9, 0.06], DARK_WOOD),
    ] + [prop(f"Pane {i + 1}", "box", [x, y, 8.93], [0.6, 0.75, 0.02], LIT_GLASS, emission=[0.9, 0.62, 0.32])
         for i, (x, y) in enumerate(((-0.33, 2.22), (0.33, 2.22), (-0.33, 1.38), (0.33, 1.38)))]
    drift = {"length": 9.5, "curves": [
        {"path": "Dream Camera", "property": "localPosition",
         "keys": [{"time": 0, "value": [-0.3, 1.5, 1.2]}, {"time": 9.5, "value": [0.2, 1.7, 4.4]}]},
        {"path": "Dream Camera", "property": "localRotation",
         "keys": [{"time": 0, "value": [-4, 3, -4]}, {"time": 9.5, "value": [-1, -2, 3]}]}]}
    return obj("Dream Vision", id="dreamVision", active=False, pos=[x0, 0, 0], comps=[
        {"type": "Animation", "playAutomatically": True, "clip": "Drift", "clips": {"Drift": drift}}], children=[
        obj("Dream Camera", pos=[-0.3, 1.5, 1.2], comps=[
            {"type": "Camera", "fieldOfView": 58, "nearClip": 0.1, "farClip": 30, "clearColor": [0.015, 0.02, 0.05],
             "targetTexture": "dreamFeed"}]),
        obj("Dream Ground", pos=[0, -0.01, 5], scale=[2, 1, 2], comps=[mesh("plane", MOOR)]),
        obj("Dream House", children=window),
        light("Dream Moon", [0, 6, 4], [0.45, 0.5, 0.75], 0.9, 12),
        obj("Dream Rain", pos=[0, 3, 4.5], comps=[
            {"type": "RainStreaks", "count": 70, "area": [8, 6, 8], "fallSpeed": 7, "wind": [0.8, 0, 0],
             "color": [0.6, 0.66, 0.85, 0.45]}]),
        figure("Dream Figure", "dreamFigure", [0.1, 0, 8.55], 180, active=False)])


def screens():
    """The canvases over the HUD, in drawing order. What covers the screen (the montage's feed, the
    fades, the intro's black, the final dim) spans the whole of it, notch included; what is read or
    pressed keeps to the safe area, or near the middle."""
    roots = []
    # The montage's screen; its marks sit well in from the edges.
    roots.append(overlay("Camera UI", 2, id="cameraUI", active=False, ignore_safe=True, children=[
        obj("Camera Feed", id="cameraFeed", comps=[rect(*FULL), {"type": "RawImage", "texture": "securityFeed"}]),
        obj("Rec Mark", id="recMark", comps=[rect([0, 1], pos=[230, -91], size=[34, 34]), image([0.9, 0.08, 0.08, 1])]),
        obj("Rec Label", comps=[rect([0, 1], pos=[330, -91], size=[140, 60]),
                                label("REC", 44, (0.95, 0.95, 0.95, 1), "middleLeft")]),
        obj("Camera Stamp", id="cameraStamp", comps=[rect([1, 0], pos=[-470, 70], size=[620, 70]),
                                                     label("", 44, (0.95, 0.95, 0.95, 1), "middleRight", wrap=False)])]))
    roots.append(overlay("Black Screen", 3, id="blackScreen", ignore_safe=True, comps=[
        {"type": "FadeGroup", "alpha": 0, "blocksInput": False, "interactable": False}], children=[
        obj("Black", comps=[rect(*FULL), image([0, 0, 0, 1])])]))
    roots.append(dream_screen())
    # The intro over its own black screen; it switches both off at its end.
    roots.append(overlay("Intro Black", 4, id="introBlack", ignore_safe=True, comps=[
        {"type": "FadeGroup", "alpha": 1, "blocksInput": True, "interactable": True}], children=[
        obj("Black", comps=[rect(*FULL), image([0, 0, 0, 1])])]))
    roots.append(overlay("Intro", 5, id="intro", comps=[
        {"type": "IntroSequence", "textLines": [ref("introLine1"), ref("introLine2"), ref("introLine3")],
         "localizedTextLines": [ref("introLine1"), ref("introLine2"), ref("introLine3")],
         "blackScreen": ref("introBlack"), "childObjectsToDeactivate": [ref("intro"), ref("introBlack")]}], children=[
        line_label("introLine1"), line_label("introLine2"), line_label("introLine3")]))
    # The ending's lines (the final sequence keys them final.line1..4).
    roots.append(overlay("Story Text", 6, children=[
        obj("Ending", id="ending", active=False, comps=[
            rect(*FULL), {"type": "FinalSequence",
                          "textLines": [ref(f"finalLine{i}") for i in range(1, 5)],
                          "localizedTextLines": [ref(f"finalLine{i}") for i in range(1, 5)],
                          "blackScreen": ref("blackScreen"), "playerTransform": ref("player"),
                          "targetPosition": ref("finalSpot"), "playerCamera": ref("playerCamera"),
                          "lookTarget": ref("houseFront"), "finalScreen": ref("finalScreen"),
                          "playerController": ref("player", "SimpleFPSController"), "moveJoystick": ref("stickZone"),
                          "lookController": ref("lookZone"), "pausePanel": ref("pause")}], children=[
            obj("Ending Band", id="endingBand", comps=[rect([0, 0.22], [1, 0.22], size=[0, 240]),
                                                       image([0, 0, 0, 0.35], raycastTarget=False)])] + [
            line_label(f"finalLine{i}", y=0.22) for i in range(1, 5)] +
            [activator("Dawn Breaks", on=["dawn"], off=["rain"])]),
        # The ad countdown at the right, under the task line's band (which ends 112 below the top).
        obj("Countdown Panel", id="countdownPanel", comps=[
            rect([1, 1], pos=[-40, -136], size=[520, 110], pivot=[1, 1]), image([0, 0, 0, 0.6], raycastTarget=False)],
            children=[
            obj("Countdown Text", id="countdownText", comps=[rect(*FULL), label("", 48)])])]))
    # The final screen: its dim spans the screen, its title and buttons stand in the middle. Up and
    # Down move the accent between the buttons, Return clicks the one it marks.
    roots.append(overlay("Final Screen", 7, id="finalScreen", active=False, ignore_safe=True, comps=[
        {"type": "KeyMenu", "buttons": [ref("restartButton"), ref("menuButton")],
         "highlights": [ref("restartButtonMark"), ref("menuButtonMark")]}], children=[
        obj("Final Dim", comps=[rect(*FULL), image([0, 0, 0, 0.55])]),
        # The play screen (stick, action button, task line) goes with the ending: the dim is not opaque.
        activator("Lines Done", off=["endingBand", "canvas"]),
        obj("Title", comps=[rect([0.5, 0.66], size=[1700, 200]), label("Brevmoor", 130)]),
        text_button("Restart Button", "restartButton", [0.5, 0.42], [560, 120], "final.restart", "Restart",
                    [{"ref": "ending", "type": "FinalSequence", "call": "RestartGame"}]),
        obj("Main Menu", id="finalMenu", comps=[{"type": "MainMenuButton"}]),
        text_button("Menu Button", "menuButton", [0.5, 0.27], [560, 120], "final.mainMenu", "Main menu",
                    [{"ref": "finalMenu", "type": "MainMenuButton", "call": "LoadMainMenu"}])]))
    return roots


def clean(o):
    """Drops the placeholders the builders leave."""
    if isinstance(o, dict):
        return {k: clean(v) for k, v in o.items() if v is not None}
    if isinstance(o, list):
        return [clean(v) for v in o]
    return o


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


def format_scene(scene):
    head = {k: v for k, v in scene.items() if k != "objects"}
    return ("{" + compact(head)[1:-1] + ', "objects": [\n' +
            ",\n".join(format_object(o, " ") for o in scene["objects"]) + "]}\n")


def preview(scene, args):
    """A variant for looking around while building: no intro, the player standing at x y z facing
    yaw (pitch down), the controls on; `lights` and `flash` switch the lamps and the flashlight on,
    `dawn` the ending's light, `dream` starts the dream, `on:ID` switches that object on."""
    x, y, z, yaw, pitch = (float(a) for a in args[:5])
    flags = set(args[5:])

    def visit(o):
        if o.get("id") in ("intro", "introBlack"):
            o["active"] = False
        if o.get("id") == "player":
            o["position"] = [x, y, z]
            o["rotation"] = [0, yaw, 0]
            for c in o["components"]:
                c.pop("enabled", None)
        if o.get("id") == "playerCamera":
            o["rotation"] = [pitch, 0, 0]
        if o.get("id") == "stickZone":
            o["components"][2].pop("enabled", None)
        if o.get("id") == "houseLights" and "lights" in flags:
            o["active"] = True
        if o.get("id") == "flashlight" and "flash" in flags:
            o["active"] = True
        if o.get("id") == "dawn" and "dawn" in flags:
            o["active"] = True
        if o.get("id") == "dreamStage" and "dream" in flags:
            o["active"] = True
        if "on:" + str(o.get("id")) in flags:
            o["active"] = True
        for k in ("objects", "children"):
            for c in o.get(k, []):
                visit(c)
    visit(scene)
    return scene


def main():
    scene = clean(build())
    if "--preview" in sys.argv:
        i = sys.argv.index("--preview")
        out = sys.argv[sys.argv.index("--out") + 1]
        rest = [a for a in sys.argv[i + 1:] if not a.startswith("--") and a != out]
        with open(out, "w", encoding="utf-8") as f:
            f.write(format_scene(preview(scene, rest)))
        return 0
    text = format_scene(scene)
    if "--check" in sys.argv:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                print("assets/scenes/Game.json is out of date: run tools/scenes/game_scene.py", file=sys.stderr)
                return 1
        return 0
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
