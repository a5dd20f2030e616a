// The story's log read as tests/playthrough/StoryPlaythroughTests.cpp reads it, with the same
// checks: the scenes, the checkpoints, each scripted scene taking the controls and giving them
// back, every line in the player's language (none a raw text key), the final screen and a restart,
// the pause panel back to the menu, and never an error. Each check adds a failure to `failures`.
"use strict";
const fs = require("fs");

/// "<time> <level> <message>" lines; a message may go on over more lines (a stack trace).
function readLog(lines) {
  const entries = [];
  for (const line of lines) {
    const m = /^(\S+) (info|warning|error) ([\s\S]*)$/.exec(line);
    if (!m) {
      if (entries.length) entries[entries.length - 1].message += "\n" + line;
      continue;
    }
    const e = { level: m[2], message: m[3], dumpId: "", dump: null };
    if (e.message.startsWith("[Dump] ")) {
      const space = e.message.indexOf(" ", 7);
      e.dumpId = e.message.substring(7, space);
      try { e.dump = JSON.parse(e.message.substring(space + 1)); } catch (err) { e.dump = undefined; }
    }
    entries.push(e);
  }
  return entries;
}

/// A language file's texts by flat key ("checkpoints.checkpoint1.task"), as the game reads them.
function texts(file) {
  const out = {};
  const walk = (node, prefix) => {
    for (const [k, v] of Object.entries(node)) {
      if (typeof v === "string") out[prefix + k] = v;
      else if (v && typeof v === "object" && !Array.isArray(v)) walk(v, prefix + k + ".");
    }
  };
  walk(JSON.parse(fs.readFileSync(file, "utf8")), "");
  return out;
}

function component(dump, type) {
  if (!dump || !Array.isArray(dump.components)) return null;
  return dump.components.find((c) => c.type === type) || null;
}

const active = (want) => (d) => (d.activeInHierarchy === want ? "" : "active should be " + want);
const text = (want) => (d) => {
  const label = component(d, "TextLabel") || component(d, "RichTextLabel");
  if (!label) return "no text label";
  return label.text === want ? "" : `shows "${label.text}", not "${want}"`;
};
const alpha = (want) => (d) => {
  const label = component(d, "TextLabel");
  let a = -1;
  if (label) a = label.color[3];
  else if (component(d, "FadeGroup")) a = component(d, "FadeGroup").alpha;
  return Math.abs(a - want) < 1e-3 ? "" : "alpha " + a;
};
const controls = (enabled) => (d) => {
  const c = component(d, "SimpleFPSController");
  if (!c) return "no SimpleFPSController";
  return c.enabled === enabled ? "" : "controls should be " + (enabled ? "on" : "off");
};
const at = (x, z) => (d) => (Math.hypot(d.position[0] - x, d.position[2] - z) < 0.1 ? "" : "at " + JSON.stringify(d.position));
const all = (...checks) => (d) => {
  for (const c of checks) {
    const wrong = c(d);
    if (wrong) return wrong;
  }
  return "";
};

/// A text key ("final.line1") where a text should be.
function looksLikeKey(t) {
  for (const group of ["ui.", "intro.", "checkpoints.", "final.", "prompts.", "consent."])
    if (t.length > group.length && t.startsWith(group)) return /^[A-Za-z0-9.]+$/.test(t);
  return false;
}

/// The log read front to back: each expectation takes the first matching entry after the last.
class Story {
  constructor(entries, failures) { this.entries = entries; this.failures = failures; this.cursor = 0; }
  line(message) {
    for (let i = this.cursor; i < this.entries.length; ++i)
      if (this.entries[i].message === message) { this.cursor = i + 1; return true; }
    this.failures.push(`missing, or out of order: the line "${message}"`);
    return false;
  }
  dump(id, what, check) {
    for (let i = this.cursor; i < this.entries.length; ++i) {
      if (this.entries[i].dumpId !== id) continue;
      this.cursor = i + 1;
      const d = this.entries[i].dump;
      const wrong = d === undefined ? "unreadable dump" : check(d);
      if (wrong) this.failures.push(`dump of ${id} (${what}): ${wrong}`);
      return !wrong;
    }
    this.failures.push(`no further dump of ${id} (${what})`);
    return false;
  }
}

/// Every check of the native playthrough test on `lines`, in the language of `languageFile`.
function checkStory(lines, languageFile) {
  const failures = [];
  const tx = texts(languageFile);
  const T = (key) => {
    if (!(key in tx)) failures.push("no text " + key);
    return tx[key];
  };
  const entries = readLog(lines);
  if (!entries.length) return ["the log is empty"];
  for (const e of entries) {
    if (e.level === "error") failures.push("error: " + e.message);
    if (!e.dumpId || !e.dump) continue;
    for (const type of ["TextLabel", "RichTextLabel"]) {
      const label = component(e.dump, type);
      if (label && looksLikeKey(label.text || "")) failures.push(`${e.dumpId} shows ${label.text}`);
    }
  }

  const story = new Story(entries, failures);
  for (const scene of ["Boot", "MainMenu", "Game"]) story.line("[SceneManager] Scene activated: " + scene);

  story.dump("intro", "playing", active(true));
  for (let i = 1; i <= 3; ++i)
    story.dump("introLine" + i, "on screen", all(text(T("intro.line" + i)), alpha(1)));
  const activating = "[Checkpoint] Активируется: checkpoint";
  story.line(activating + "1");
  story.dump("intro", "over", active(false));
  story.dump("hud/monologueText", "checkpoint 1", text(T("checkpoints.checkpoint1.monologue")));
  const inside = (players) => (d) => {
    const zone = component(d, "IndoorZone");
    return zone && zone.state && zone.state.playersInside === players ? "" : "wrong side of the walls";
  };
  story.dump("indoors", "at the gate, outdoors", inside(0));

  story.line(activating + "2");
  story.dump("persistent/taskLabel", "checkpoint 1", text(T("checkpoints.checkpoint1.task")));
  story.dump("hud/promptLabel", "at the front door: what a tap does", text(T("prompts.openFront")));
  story.dump("house/frontDoor", "opened by the action button", (d) => {
    const door = component(d, "DoorOpening");
    return door && door._isOpened ? "" : "still closed";
  });
  story.dump("hud/monologueText", "checkpoint 2", text(T("checkpoints.checkpoint2.monologue")));
  story.dump("indoors", "in the hall, indoors (the weather softer)", inside(1));
  story.dump("persistent/taskLabel", "checkpoint 2", text(T("checkpoints.checkpoint2.task")));

  story.dump("hud/promptLabel", "aimed at the flashlight", text(T("prompts.takeFlashlight")));
  story.line(activating + "3");
  story.dump("flashlight", "switched on by the pickup", active(true));
  story.dump("hud/monologueText", "checkpoint 3", text(T("checkpoints.checkpoint3.monologue")));
  story.dump("persistent/taskLabel", "checkpoint 3", text(T("checkpoints.checkpoint3.task")));
  story.line("[Checkpoint] Активируется: fuseBox");
  story.dump("fuseBoxSpot", "shown once the fuse is taken", active(true));
  story.dump("hud/monologueText", "the fuse taken", text(T("checkpoints.fuseBox.monologue")));
  story.dump("persistent/taskLabel", "the fuse box", text(T("checkpoints.fuseBox.task")));
  story.dump("hud/promptLabel", "at the cellar door", text(T("prompts.openCellar")));
  story.dump("cellarLamps", "lit by the cellar door", active(true));
  for (const stair of ["stairCreakTop", "stairCreakLow"])
    story.dump(stair, "creaked on the way down", (d) => {
      const t = component(d, "SoundTrigger");
      return t && t.state && t.state.hasTriggered ? "" : "never creaked";
    });

  story.dump("player", "meeting: controls taken", controls(false));
  story.dump("blackScreen", "meeting: dark", alpha(1));
  story.dump("cellarFigure", "meeting: standing there", active(true));
  story.line(activating + "4");
  story.dump("player", "meeting over: controls back", controls(true));
  story.dump("blackScreen", "meeting over: clear", alpha(0));
  story.dump("houseLights", "the power is back", active(true));
  story.dump("cellarFigure", "gone with the light", active(false));
  story.dump("cellarLamps", "gone with it", active(false));
  story.dump("hud/monologueText", "checkpoint 4", text(T("checkpoints.checkpoint4.monologue")));
  story.dump("persistent/taskLabel", "checkpoint 4", text(T("checkpoints.checkpoint4.task")));

  story.dump("player", "dream: controls taken", controls(false));
  story.dump("dreamScreen", "dream: the dream on screen", alpha(1));
  story.line(activating + "5");
  story.dump("player", "dream over: controls back", controls(true));
  story.dump("dreamScreen", "dream over: clear", alpha(0));
  story.dump("hud/monologueText", "checkpoint 5, after the dream", text(T("checkpoints.checkpoint5.monologue")));
  story.dump("persistent/taskLabel", "checkpoint 5", text(T("checkpoints.checkpoint5.task")));

  const montage = (running) => (d) => {
    const c = component(d, "SecurityCameraSystem");
    return c && c.state && c.state.isActive === running ? "" : "isActive is wrong";
  };
  story.dump("player", "montage: controls taken", controls(false));
  story.dump("cameraUI", "montage: on screen", active(true));
  story.dump("securityCameras", "montage: running", montage(true));
  story.line(activating + "6");
  story.dump("player", "montage over: controls back", controls(true));
  story.dump("cameraUI", "montage over: hidden", active(false));
  story.dump("securityCameras", "montage over: idle", montage(false));
  story.dump("kitchenFigure", "gone after the montage", active(false));
  story.dump("hud/monologueText", "checkpoint 6", text(T("checkpoints.checkpoint6.monologue")));
  story.dump("persistent/taskLabel", "checkpoint 6", text(T("checkpoints.checkpoint6.task")));

  story.dump("player", "hide: in the wardrobe, controls taken", all(controls(false), at(3.7, 14.45)));
  story.dump("blackScreen", "hide: dark", alpha(1));
  story.dump("ending", "started by the hide", active(true));
  story.dump("player", "ending: at the gate", all(controls(false), at(-0.6, -12.6)));
  for (let i = 1; i <= 4; ++i)
    story.dump("finalLine" + i, "on screen", all(text(T("final.line" + i)), alpha(1)));

  story.dump("finalScreen", "shown", active(true));
  story.dump("restartButtonLabel", "Restart", text(T("final.restart")));
  story.dump("menuButtonLabel", "Main menu", text(T("final.mainMenu")));
  story.dump("player", "the controls stay locked", controls(false));
  story.line("[SceneManager] Scene activated: Game");
  story.dump("intro", "the story starts over", active(true));
  story.line("[MainMenuButton] Загружаю сцену: MainMenu");
  story.line("[SceneManager] Scene activated: MainMenu");
  return failures;
}

module.exports = { readLog, texts, checkStory, component };
