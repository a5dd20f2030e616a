#!/usr/bin/env python3
"""Writes assets/scenes/Boot.json and assets/scenes/MainMenu.json, and builds the Game scene's pause
panel for tools/scenes/game_scene.py.

The title screen is a small scene of its own (the house at night in the rain behind the title, a
slow camera drift) under the menu's canvases; the settings dialog is the same in the menu and in
the pause panel. Edit here, run `tools/scenes/menu_scenes.py` (it writes both files), and commit
them together. `--check` exits 1 when a shipped file differs from what this program writes.

Canvas units are those of the 1920x1080 reference; every overlay canvas lays out inside the
screen's safe area except the full-screen covers (dim, loading), which ignore it and keep their
text near the middle. tests/game/UI/TextFitTests.cpp checks that every text fits at 16:9, 19.5:9
and 4:3 in every language.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "..", "assets", "scenes")
sys.path.insert(0, HERE)

def rect(amin, amax, pivot=None, pos=None, size=None):
    r = {"type": "UiRect", "anchorMin": amin, "anchorMax": amax}
    if pivot is not None: r["pivot"] = pivot
    if pos is not None: r["anchoredPosition"] = pos
    if size is not None: r["sizeDelta"] = size
    return r

ROW = 112  # the title column's row pitch
TEXT = [0.93, 0.91, 0.86, 1]
WARM = [0.98, 0.72, 0.38, 1]
BUTTON = [0.07, 0.08, 0.11, 0.84]
PANEL = [0.045, 0.05, 0.075, 1]

def label(name, id_, key, text, size, align="center", fill=None, color=TEXT, extra=None):
    comps = [fill or rect([0, 0], [1, 1], size=[-24, -8]),
             {"type": "TextLabel", "text": text, "fontSize": size, "alignment": align, "color": color, "wrap": True}]
    if key: comps.append({"type": "LocalizedText", "localizationKey": key})
    o = {"name": name, "components": comps}
    if id_: o["id"] = id_
    if extra: o.update(extra)
    return o

def call(ref, type_, method, arg=None):
    c = {"ref": ref, "type": type_, "call": method}
    if arg is not None: c["arg"] = arg
    return c

def button(name, id_, r, calls, caption=None, extra_comps=(), children=(), accent=True, color=BUTTON):
    comps = [r, {"type": "Image", "color": color}] + list(extra_comps) + [{"type": "Button", "onClick": calls}]
    kids = []
    if accent:
        kids.append({"name": "Accent", "components": [rect([0, 0], [0, 1], [0, 0.5], [0, 0], [6, 0]),
                                                       {"type": "Image", "color": WARM, "raycastTarget": False}]})
    if caption: kids.append(caption)
    kids += list(children)
    o = {"name": name, "id": id_, "components": comps}
    if kids: o["children"] = kids
    return o

def mesh(name, pos, scale, color, kind="box", rot=None, emission=None, extra=None):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color}
    if emission: m["emission"] = emission
    o = {"name": name, "position": pos, "scale": scale, "components": [m]}
    if rot: o["rotation"] = rot
    if extra: o.update(extra)
    return o

# ---------------------------------------------------------------- story singletons
def singletons():
    """The reset first (it acts before any singleton of the scene anyway), then the story's four
    singletons exactly as the Game scene has them: in a full run the menu's copies are the ones
    that live on into the game, the Game scene's own remove themselves."""
    import game_scene
    return [{"name": "Reset", "id": "reset", "components": [{"type": "GameReset"}]}] + game_scene.story_singletons()


# ---------------------------------------------------------------- scenery
def scenery():
    hx, hz = 6.8, 19.0       # the house's centre on the ground
    front = hz - 2.75 - 0.03  # just before its front wall
    wall = [0.035, 0.035, 0.045, 1]
    dark = [0.02, 0.02, 0.028, 1]
    wood = [0.05, 0.04, 0.035, 1]
    glow = [1.0, 0.7, 0.36, 1]
    objs = []
    objs.append({"name": "Lighting", "components": [{"type": "SceneLighting", "ambientColor": [0.07, 0.08, 0.11],
                                                     "fogColor": [0.025, 0.032, 0.05], "fogStart": 8, "fogEnd": 48}]})
    objs.append({"name": "Title Camera", "id": "titleCamera", "tag": "MainCamera", "position": [0, 1.6, 0],
                 "rotation": [-3, 1, 0],
                 "components": [
                     {"type": "Camera", "fieldOfView": 55, "nearClip": 0.1, "farClip": 90,
                      "clearColor": [0.02, 0.026, 0.045]},
                     {"type": "AudioListener"},
                     {"type": "Animation", "playAutomatically": True, "clip": "drift",
                      "clips": {"drift": {"length": 32, "loop": True, "curves": [
                          {"property": "localPosition", "keys": [
                              {"time": 0, "value": [0, 1.6, 0]}, {"time": 8, "value": [0.35, 1.68, 0.25]},
                              {"time": 16, "value": [0.55, 1.62, 0.5]}, {"time": 24, "value": [0.2, 1.55, 0.25]},
                              {"time": 32, "value": [0, 1.6, 0]}]},
                          {"property": "localRotation", "keys": [
                              {"time": 0, "value": [-3, 1, 0]}, {"time": 8, "value": [-3.6, -0.2, 0]},
                              {"time": 16, "value": [-2.8, -1.2, 0]}, {"time": 24, "value": [-2.4, 0.2, 0]},
                              {"time": 32, "value": [-3, 1, 0]}]}]}}}]})
    objs.append({"name": "Moonlight", "position": [0, 10, 0], "rotation": [38, -40, 0],
                 "components": [{"type": "Light", "lightType": "directional", "color": [0.45, 0.55, 0.85], "intensity": 0.28}]})
    objs.append(mesh("Moor", [0, 0, 20], [9, 1, 9], [0.1, 0.11, 0.09, 1], kind="plane"))
    objs.append(mesh("Moon", [1.5, 14, 34], [1.6, 1.6, 1.6], [0.6, 0.65, 0.72, 1], kind="sphere", emission=[0.85, 0.9, 1.0, 1]))
    objs.append(mesh("Far Hill", [-18, -5, 48], [40, 12, 12], [0.03, 0.04, 0.05, 1], kind="sphere"))
    objs.append(mesh("Far Hill 2", [22, -6, 52], [46, 14, 14], [0.028, 0.036, 0.048, 1], kind="sphere"))
    house = {"name": "House", "position": [hx, 0, hz], "children": [
        mesh("Walls", [0, 2.1, 0], [7, 4.2, 5.5], wall),
        mesh("Roof", [0, 4.15, 0.05], [5.4, 5.4, 5.4], [0.028, 0.026, 0.032, 1], rot=[0, 0, 45]),
        mesh("Chimney", [1.7, 6.6, 0.6], [0.6, 2.0, 0.6], wall),
        mesh("Door", [0, 1.0, -2.78], [0.95, 2.0, 0.05], wood),
        mesh("Dark Window", [1.9, 2.5, -2.78], [1.1, 1.3, 0.05], dark),
        mesh("Lit Window", [-1.9, 2.5, -2.78], [1.1, 1.3, 0.05], [0.45, 0.28, 0.12, 1], emission=[0.95, 0.58, 0.24, 1]),
        mesh("Mullion", [-1.9, 2.5, -2.82], [0.07, 1.3, 0.04], dark),
        mesh("Transom", [-1.9, 2.5, -2.82], [1.1, 0.07, 0.04], dark),
        mesh("Sill", [-1.9, 1.8, -2.86], [1.3, 0.08, 0.14], wood),
        mesh("Attic Window", [0, 5.3, -2.7], [0.42, 0.5, 0.05], [0.2, 0.12, 0.05, 1], emission=[0.5, 0.3, 0.12, 1]),
    ]}
    objs.append(house)
    objs.append({"name": "Window Glow", "position": [hx - 1.9, 2.3, front - 1.0],
                 "components": [{"type": "Light", "lightType": "point", "color": [1.0, 0.7, 0.4], "intensity": 1.8, "range": 8}]})
    fence = {"name": "Fence", "position": [0, 0, 11], "children": []}
    x = -5.0
    i = 0
    leans = [0, 3, -2, 0, 5, 0, -4, 1, 0, 2, -6, 0, 3, 0, -2]
    while x <= 12.0:
        fence["children"].append(mesh("Post %d" % (i + 1), [x, 0.55, 0], [0.12, 1.1, 0.12], wood, rot=[0, 0, leans[i % len(leans)]]))
        x += 1.25
        i += 1
    fence["children"].append(mesh("Upper Rail", [3.5, 0.82, 0], [17.5, 0.07, 0.05], wood))
    fence["children"].append(mesh("Lower Rail", [3.5, 0.38, 0], [17.5, 0.07, 0.05], wood, rot=[0, 0, 1]))
    objs.append(fence)
    tree = {"name": "Dead Tree", "position": [12, 0, 22], "children": [
        mesh("Trunk", [0, 2.4, 0], [0.4, 2.4, 0.4], wood, kind="cylinder"),
        mesh("Branch 1", [0.8, 4.6, 0], [0.16, 1.2, 0.16], wood, kind="cylinder", rot=[0, 0, -40]),
        mesh("Branch 2", [-0.7, 4.2, 0.1], [0.14, 1.0, 0.14], wood, kind="cylinder", rot=[0, 0, 48]),
        mesh("Branch 3", [0.3, 5.4, -0.1], [0.1, 0.8, 0.1], wood, kind="cylinder", rot=[12, 0, -18]),
    ]}
    objs.append(tree)
    objs.append({"name": "Rain", "position": [4, 3.2, 10], "components": [
        {"type": "RainStreaks", "count": 90, "area": [18, 8, 14], "fallSpeed": 10, "wind": [1.8, 0, 0],
         "streakLength": 0.55, "streakWidth": 0.012, "color": [0.62, 0.68, 0.8, 0.32]}]})
    objs.append({"name": "Storm Rain", "components": [
        {"type": "AudioSource", "clip": "sounds/rain.ogg", "loop": True, "volume": 0.55, "spatialBlend": 0, "playOnAwake": True}]})
    objs.append({"name": "Storm Wind", "components": [
        {"type": "AudioSource", "clip": "sounds/wind.ogg", "loop": True, "volume": 0.45, "spatialBlend": 0, "playOnAwake": True}]})
    return objs

# ---------------------------------------------------------------- menu UI
def settings_panel(prefix, hide):
    p = prefix
    def row(name, y, key, text, controls):
        return {"name": name, "components": [rect([0, 1], [1, 1], [0.5, 1], [0, y], [-96, 100])],
                "children": [label("Label", None, key, text, 38, "middleLeft", rect([0, 0], [0.54, 1]))] + controls}
    def small(name, id_, method, glyph, x):
        return button(name, id_, rect([1, 0.5], [1, 0.5], [1, 0.5], [x, 0], [100, 84]),
                      [call(p + "Settings", "SettingsPanel", method)],
                      caption=label("Label", None, None, glyph, 52, "center", rect([0, 0], [1, 1])), accent=False)
    def value(id_, x):
        return {"name": "Value", "id": id_, "components": [rect([1, 0.5], [1, 0.5], [1, 0.5], [x, 0], [200, 84]),
                                                         {"type": "TextLabel", "text": "", "fontSize": 42, "alignment": "center", "color": WARM, "wrap": False}]}
    rows = [
        row("Sensitivity Row", -170, "settings.lookSensitivity", "Look sensitivity", [
            small("Less", p + "SensitivityDown", "DecreaseSensitivity", "-", -320),
            value(p + "SensitivityValue", -110),
            small("More", p + "SensitivityUp", "IncreaseSensitivity", "+", 0)]),
        row("Invert Row", -290, "settings.invertLook", "Invert look", [
            button("Toggle", p + "InvertToggle", rect([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [420, 84]),
                   [call(p + "Settings", "SettingsPanel", "ToggleInvertLook")], accent=False, children=[
                       label("On", None, "settings.on", "On", 40, "center", rect([0, 0], [1, 1], size=[-24, 0]),
                             extra={"id": p + "InvertOn", "active": False}),
                       label("Off", None, "settings.off", "Off", 40, "center", rect([0, 0], [1, 1], size=[-24, 0]),
                             extra={"id": p + "InvertOff"})])]),
        row("Volume Row", -410, "settings.volume", "Volume", [
            small("Less", p + "VolumeDown", "DecreaseVolume", "-", -320),
            value(p + "VolumeValue", -110),
            small("More", p + "VolumeUp", "IncreaseVolume", "+", 0)]),
        row("Language Row", -530, "settings.language", "Language", [
            {"name": "Dropdown", "id": p + "SettingsLanguage",
             "components": [rect([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [420, 84]), {"type": "Image", "color": BUTTON},
                            {"type": "Dropdown"}, {"type": "LanguageSelector"}]}]),
    ]
    panel = {"name": "Settings Panel", "id": p + "SettingsPanel", "active": False,
             "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [1120, 790]), {"type": "Image", "color": PANEL}],
             "children": [
                 label("Heading", None, "settings.title", "Settings", 60, "center", rect([0, 1], [1, 1], [0.5, 1], [0, -30], [-96, 100])),
                 {"name": "Rule", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -136], [280, 4]),
                                                 {"type": "Image", "color": WARM, "raycastTarget": False}]},
             ] + rows + [
                 button("Back", p + "SettingsBack", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 40], [380, 92]),
                        [call(p + "Settings", "SettingsPanel", "Close")],
                        caption=label("Label", None, "settings.back", "Back", 44, "center", rect([0, 0], [1, 1], size=[-40, -8]))),
             ]}
    holder = {"name": "Settings", "id": p + "Settings",
              "components": [{"type": "SettingsPanel", "panel": {"ref": p + "SettingsPanel"},
                              "sensitivityValue": {"ref": p + "SensitivityValue"},
                              "volumeValue": {"ref": p + "VolumeValue"},
                              "invertOnLabel": {"ref": p + "InvertOn"}, "invertOffLabel": {"ref": p + "InvertOff"},
                              "hideWhileOpen": [{"ref": h} for h in hide]}],
              "children": [panel]}
    return holder

def menu_canvas():
    col_buttons = []
    # Continue shares the second row: it shows only with a saved checkpoint, and then the rows
    # below it move down one (SavedGameMenu).
    entries = [("New Game", "newGameButton", "ui.newGame", "New Game", [call("savedGame", "SavedGameMenu", "NewGame")], [], 0),
               ("Continue", "continueButton", "settings.continue", "Continue", [call("savedGame", "SavedGameMenu", "Continue")], [], 1),
               ("Settings", "settingsButton", "settings.title", "Settings", [call("menuSettings", "SettingsPanel", "Open")], [], 1),
               ("Privacy", "privacyButton", "settings.privacy", "Privacy", [call("consent", "ConsentPopup", "ShowAndWaitAsync")], [], 2),
               ("Quit", "quitButton", "settings.quit", "Quit", [call("quitButton", "QuitButton", "Quit")], [{"type": "QuitButton"}], 3)]
    for name, id_, key, text, calls, extra, row in entries:
        b = button(name, id_, rect([0, 1], [0, 1], [0, 1], [0, -262 - row * ROW], [640, 94]), calls,
                   caption=label("Label", None, key, text, 44, "middleLeft",
                                 rect([0, 0], [1, 1], [0.5, 0.5], [16, 0], [-72, -10])),
                   extra_comps=extra)
        if id_ == "continueButton": b["active"] = False
        col_buttons.append(b)
    col_buttons.append({"name": "Saved Game", "id": "savedGame", "components": [
        {"type": "SavedGameMenu", "continueButton": {"ref": "continueButton"}, "loadingScreen": {"ref": "loading"},
         "rowsBelow": [{"ref": i} for i in ("settingsButton", "privacyButton", "quitButton")], "rowShift": -ROW}]})
    column = {"name": "Title Column", "id": "titleColumn",
              "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [120, 0], [700, 800])],
              "children": [
                  {"name": "Title", "id": "title", "components": [rect([0, 1], [1, 1], [0, 1], [0, 0], [0, 170]),
                                                                  {"type": "TextLabel", "text": "Brevmoor", "fontSize": 128,
                                                                   "alignment": "middleLeft", "color": [0.95, 0.92, 0.85, 1], "wrap": False}]},
                  {"name": "Title Rule", "components": [rect([0, 1], [0, 1], [0, 1], [6, -182], [300, 5]),
                                                        {"type": "Image", "color": WARM, "raycastTarget": False}]},
              ] + col_buttons}
    dropdown = {"name": "Language Dropdown", "id": "languageDropdown",
                "components": [rect([1, 1], [1, 1], [1, 1], [-48, -44], [360, 84]), {"type": "Image", "color": BUTTON},
                               {"type": "Dropdown"}, {"type": "LanguageSelector"}]}
    shade = {"name": "Shade", "components": [rect([0, 0], [0.62, 1]),
                                             {"type": "Image", "sprite": "ui/shade_left.png", "color": [1, 1, 1, 0.85], "raycastTarget": False}]}
    return {"name": "Menu Canvas", "id": "menuCanvas",
            "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 0}],
            "children": [shade, column, dropdown, settings_panel("menu", ["titleColumn", "languageDropdown"])]}

def consent():
    btn = lambda name, id_, x, calls, text: button(name, id_, rect([0.5, 0], [0.5, 0], [0.5, 0], [x, 36], [430, 90]), calls,
                                                    caption=label("Label", None, None, text, 38, "center", rect([0, 0], [1, 1], size=[-30, -8])))
    dialog = {"name": "Consent Dialog", "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 21}],
              "children": [{"name": "Dialog Panel", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [1520, 880]),
                                                                   {"type": "Image", "color": PANEL}],
                            "children": [
                                {"name": "Title", "id": "consentTitle", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -28], [-100, 80]),
                                                                                     {"type": "TextLabel", "text": "", "fontSize": 50, "alignment": "center", "color": TEXT}]},
                                {"name": "Body", "id": "consentBody", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -124], [-110, 540]),
                                                                                   {"type": "TextLabel", "text": "", "fontSize": 25, "alignment": "upperLeft", "color": [0.82, 0.82, 0.8, 1], "wrap": True}]},
                                {"name": "Footer", "id": "consentFooter", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 142], [-110, 64]),
                                                                                       {"type": "TextLabel", "text": "", "fontSize": 28, "alignment": "center", "color": TEXT, "wrap": True}]},
                                btn("Agree", "consentAgree", -460, [call("consent", "ConsentPopup", "OnChoice", 1)], "Agree"),
                                btn("Decline", "consentDecline", 0, [call("consent", "ConsentPopup", "OnChoice", 0)], "Decline"),
                                btn("Privacy Policy", "consentPrivacy", 460, [], "Privacy Policy"),
                            ]}]}
    dim = {"name": "Consent Dim", "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 20, "ignoreSafeArea": True}],
           "children": [{"name": "Dim", "components": [rect([0, 0], [1, 1]), {"type": "Image", "color": [0, 0, 0, 0.72]}]}]}
    root = {"name": "Consent Root", "id": "consentRoot", "components": [{"type": "FadeGroup", "alpha": 0, "interactable": False, "blocksInput": False}],
            "children": [dim, dialog]}
    return {"name": "Consent", "id": "consent",
            "components": [{"type": "ConsentPopup", "_root": {"ref": "consentRoot"}, "_fadeGroup": {"ref": "consentRoot"},
                            "_titleText": {"ref": "consentTitle"}, "_bodyText": {"ref": "consentBody"},
                            "_footerText": {"ref": "consentFooter"}, "_acceptButton": {"ref": "consentAgree"},
                            "_declineButton": {"ref": "consentDecline"}, "_privacyButton": {"ref": "consentPrivacy"}}],
            "children": [root]}

def loading():
    return {"name": "Loading Canvas", "id": "loading",
            "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 30, "ignoreSafeArea": True},
                           {"type": "LoadingScreen", "loadingPanel": {"ref": "loadingPanel"}, "loadingText": {"ref": "loadingWord"},
                            "dotsText": {"ref": "loadingDots"}, "localizedLoadingText": {"ref": "loadingWord"}, "dotBlinkSpeed": 0.5}],
            "children": [{"name": "Panel", "id": "loadingPanel",
                          "components": [rect([0, 0], [1, 1]), {"type": "Image", "color": [0, 0, 0, 1]},
                                         {"type": "FadeGroup", "alpha": 0, "interactable": True, "blocksInput": True}],
                          "children": [
                              {"name": "Word", "id": "loadingWord", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 20], [900, 110]),
                                                                               {"type": "TextLabel", "text": "", "fontSize": 64, "alignment": "center", "color": TEXT},
                                                                               {"type": "LocalizedText", "localizationKey": "ui.loading"}]},
                              {"name": "Dots", "id": "loadingDots", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -70], [300, 110]),
                                                                               {"type": "TextLabel", "text": "", "fontSize": 64, "alignment": "center", "color": WARM}]}]}]}

def pause_objects():
    """The Game scene's pause: a button at the top left, the panel with Resume, Settings and
    Main menu, and the settings dialog, on canvases of their own above the HUD: the dim covers the
    whole screen (it ignores the safe area), the dialog keeps inside the safe area. Both sit under
    one holder that the pause panel switches on and off."""
    col = []
    entries = [("Resume", "pauseResume", "settings.resume", "Resume", [call("pause", "PausePanel", "Resume")]),
               ("Settings", "pauseSettingsButton", "settings.title", "Settings", [call("pauseSettings", "SettingsPanel", "Open")]),
               ("Main Menu", "pauseMainMenu", "settings.mainMenu", "Main menu", [call("pause", "PausePanel", "ReturnToMainMenu")])]
    for i, (name, id_, key, text, calls) in enumerate(entries):
        col.append(button(name, id_, rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -190 - i * 116], [600, 96]), calls,
                          caption=label("Label", None, key, text, 46, "center", rect([0, 0], [1, 1], size=[-60, -10]))))
    pause_menu = {"name": "Pause Menu", "id": "pauseMenu",
                  "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [760, 560]), {"type": "Image", "color": PANEL}],
                  "children": [label("Heading", None, "settings.paused", "Paused", 64, "center",
                                     rect([0, 1], [1, 1], [0.5, 1], [0, -40], [-80, 100]))] + col}
    dim = {"name": "Pause Dim",
           "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 40, "ignoreSafeArea": True}],
           "children": [{"name": "Dim", "components": [rect([0, 0], [1, 1]), {"type": "Image", "color": [0, 0, 0, 0.6]}]}]}
    dialog = {"name": "Pause Dialog", "id": "pauseDialog",
              "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 41}],
              "children": [pause_menu, settings_panel("pause", ["pauseMenu"])]}
    # Top left: the ad countdown has the top right.
    button_canvas = {"name": "Pause Button Canvas", "components": [{"type": "Canvas", "renderMode": "overlay", "sortOrder": 10}],
                     "children": [button("Pause Button", "pauseButton", rect([0, 1], [0, 1], [0, 1], [36, -36], [112, 112]),
                                         [call("pause", "PausePanel", "Pause")], accent=False, color=[0.06, 0.07, 0.1, 0.7],
                                         children=[{"name": "Bar 1", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-15, 0], [14, 48]),
                                                                                   {"type": "Image", "color": TEXT, "raycastTarget": False}]},
                                                   {"name": "Bar 2", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [15, 0], [14, 48]),
                                                                                   {"type": "Image", "color": TEXT, "raycastTarget": False}]}])]}
    holder = {"name": "Pause", "id": "pause",
              "components": [{"type": "PausePanel", "panel": {"ref": "pauseRoot"}, "pauseButton": {"ref": "pauseButton"},
                              "settings": {"ref": "pauseSettings"}, "mainMenuButton": {"ref": "pause"}},
                             {"type": "MainMenuButton"}],
              "children": [button_canvas, {"name": "Pause Root", "id": "pauseRoot", "active": False, "children": [dim, dialog]}]}
    return [holder]


def boot():
    return {"objects": [
        {"name": "Bootstrapper", "id": "bootstrapper",
         "components": [{"type": "Bootstrapper", "_mediationAdsService": {"ref": "ads"}, "_sceneBuildIndexToLoad": 1}]},
        {"name": "MediationAdsService", "id": "ads",
         "components": [{"type": "MediationAdsService", "_androidAppKey": "5b0e9d3c7a1f4e2b8c6d0a9f3e7b1c4d2a8f6e0b9c3d7a15",
                         "_enableTesting": True, "_enableVerboseLog": False, "_loadTimeoutSec": 10}]},
        # Lives from here on: it reads the language files while the ads start, and the boot opens
        # the menu only once they are in, so no label ever shows a key.
        {"name": "Localization", "id": "localization", "components": [{"type": "LocalizationManager"}]},
        {"name": "Boot Camera", "components": [{"type": "Camera", "clearColor": [0, 0, 0]}]},
    ]}


def main_menu():
    return {"objects": singletons() + scenery() + [menu_canvas(), consent(), loading()]}


def main():
    import game_scene
    files = {"Boot.json": boot(), "MainMenu.json": main_menu()}
    stale = False
    for name, scene in files.items():
        # The Game scene's layout: a component a line, children below their object.
        objects = game_scene.clean(scene)["objects"]
        text = '{"objects": [\n' + ",\n".join(game_scene.format_object(o, " ") for o in objects) + "]}\n"
        path = os.path.join(SCENES, name)
        if "--check" in sys.argv:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    print(f"assets/scenes/{name} is out of date: run tools/scenes/menu_scenes.py", file=sys.stderr)
                    stale = True
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
