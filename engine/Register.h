#pragma once
// What each engine folder adds to a program at start: its component classes (for scene files),
// the systems every World makes, and the hooks that join it to the folders below it. Register()
// calls them in order; app/main.cpp calls it, and a test program calls the ones its tests need
// (the REGISTER list of its brevmoor_test in tests/). Call them once each, at start, before the
// first World. core, files, scene, ads and app register nothing: what they hold is made on use.
namespace Engine {

/// The input system of every World; input scripts' key, touch, mouse and click lines.
void RegisterInput();
/// Canvas, UiRect, FadeGroup, Image, RawImage, TextLabel, RichTextLabel, Button, Dropdown.
void RegisterUi();
/// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider.
void RegisterPhysics();
/// AudioSource, AudioListener; a background scene load decodes its clips on the worker.
void RegisterAudio();
/// Camera, Light, MeshRenderer, SceneLighting; scene files' render textures, scripts' screenshots.
void RegisterRender();
/// Animation.
void RegisterAnim();

/// Every folder's, in the order above.
void Register();

}  // namespace Engine
