// Render components as scene data and as the main camera, without a GL context.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/SceneFile.h"

namespace Engine {
namespace {

// Builds scenes from JSON text or by hand in a fresh World and checks what the render components
// hold and compute from them. Load returns the scene activated and set as the active one, or null
// when the build fails; it copies the error list out before that check, so a test of bad input can
// still read it. The camera tests build their objects directly, because Camera::Main and the
// screen conversions depend only on tags, enabled flags, transforms and the size given to Screen.
Scene* Load(World& world, const std::string& text, std::vector<SceneError>* errors = nullptr) {
    SceneLoadResult r = BuildSceneFromText(world, text, "test.json", "Test", 0);
    if (errors) *errors = r.errors;
    if (!r.ok()) return nullptr;
    world.ActivateScene(*r.scene);
    world.SetActiveScene(*r.scene);
    return r.scene;
}

TEST(RenderComponents, SceneFieldsReachTheComponents) {
    World world;
    Scene* scene = Load(world, R"({
      "renderTextures": {"monitor": {"width": 320, "height": 180}},
      "objects": [
        {"name": "Cam", "id": "cam", "components": [{"type": "Camera", "fieldOfView": 70, "nearClip": 0.1,
          "farClip": 50, "clearColor": [0.1, 0.2, 0.3], "depth": 2, "targetTexture": "monitor"}]},
        {"name": "Torch", "components": [{"type": "Light", "lightType": "spot", "color": [1, 0.5, 0],
          "intensity": 2, "range": 12, "spotAngle": 40}]},
        {"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": "capsule", "color": [1, 0, 0, 0.5],
          "emission": [0, 1, 0], "texture": "monitor"}]},
        {"name": "Night", "components": [{"type": "SceneLighting", "ambientColor": [0.1, 0.1, 0.2],
          "fogColor": [0, 0, 0.1], "fogStart": 5, "fogEnd": 20}]}
      ]})");
    // Load gives null on a build error, and everything below reads components that would then not
    // exist, so the test stops here.
    ASSERT_TRUE(scene);
    Camera* cam = world.FindFirst<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 70.f);
    EXPECT_FLOAT_EQ(cam->depth, 2.f);
    // The scene gives three numbers for the colour; the missing alpha is filled in as 1.
    EXPECT_EQ(cam->clearColor, Color(0.1f, 0.2f, 0.3f, 1.f));
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(cam->targetTexture->name(), "monitor");
    EXPECT_EQ(cam->targetTexture->width(), 320);

    Light* torch = world.FindFirst<Light>();
    EXPECT_EQ(torch->type, LightType::Spot);
    EXPECT_FLOAT_EQ(torch->Item().intensity, 2.f);
    // Torch has no rotation in the scene, so its light points along the unrotated forward axis,
    // +z.
    EXPECT_EQ(torch->Item().direction, Vec3(0, 0, 1));

    DrawItem d = world.FindFirst<MeshRenderer>()->Item();
    EXPECT_EQ(d.mesh, MeshKind::Capsule);
    EXPECT_EQ(d.renderTexture, cam->targetTexture);  // a render texture by name makes a screen
    EXPECT_EQ(d.emission, Vec3(0, 1, 0));

    SceneLook look = SceneLighting::Current();
    EXPECT_EQ(look.ambient, Vec3(0.1f, 0.1f, 0.2f));
    EXPECT_FLOAT_EQ(look.fogEnd, 20.f);
}

TEST(RenderComponents, BadValuesAreErrorsWithTheirPath) {
    struct Case {
        const char* component;
        const char* path;
    };
    const Case cases[] = {
        {R"({"type": "Camera", "targetTexture": "nowhere"})", "objects[0].components[0].targetTexture"},
        {R"({"type": "Light", "lightType": "laser"})", "objects[0].components[0].lightType"},
        {R"({"type": "MeshRenderer", "mesh": "teapot"})", "objects[0].components[0].mesh"},
        {R"({"type": "MeshRenderer", "color": "red"})", "objects[0].components[0].color"},
    };
    // A new world and error list for each case keep one case's errors out of the next one's count.
    for (const Case& c : cases) {
        World world;
        std::vector<SceneError> errors;
        // The component text is spliced in as the only component of the only object, which is why
        // each expected path begins with objects[0].components[0].
        EXPECT_FALSE(Load(world,
                          std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}",
                          &errors));
        // The count is asserted before errors[0] is read, since indexing an empty vector is
        // undefined.
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_EQ(errors[0].path, c.path);
    }
}

TEST(RenderComponents, MainCameraIsTheFirstEnabledOnAnActiveTaggedObject) {
    World world;
    auto makeCamera = [&](const char* name, const char* tag) {
        SceneObject& o = world.CreateObject(name);
        o.SetTag(tag);
        return o.AddComponent<Camera>();
    };
    EXPECT_EQ(Camera::Main(), nullptr);
    // The first three cameras are each ruled out by a different condition: the wrong tag, a
    // disabled component, an inactive object. They are created before Main, so dropping any of
    // these conditions from the search would return one of them instead.
    Camera* untagged = makeCamera("Untagged", "Untagged");
    Camera* disabled = makeCamera("Disabled", "MainCamera");
    disabled->SetEnabled(false);
    Camera* inactive = makeCamera("Inactive", "MainCamera");
    inactive->object().SetActive(false);
    Camera* main = makeCamera("Main", "MainCamera");
    Camera* second = makeCamera("Second", "MainCamera");
    EXPECT_EQ(Camera::Main(), main);
    // Enabling it again gives it back its earlier place: it was created before Main, so it wins
    // although it was switched on later.
    disabled->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), disabled);
    // After this the pointer in disabled must not be used; the next query already has to skip the
    // destroyed object.
    world.Destroy(disabled->object());
    EXPECT_EQ(Camera::Main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    (void)untagged;
}

TEST(RenderComponents, ScreenPointsRoundTripThroughTheCamera) {
    World world;
    // The conversions work in pixels of this size, so the middle of the view is (640, 360).
    Screen::SetSize(1280, 720);
    SceneObject& o = world.CreateObject("Cam");
    o.transform().SetPosition({1, 2, -3});
    o.transform().SetEulerAngles({20, 30, 0});
    Camera* cam = o.AddComponent<Camera>();
    // A point 5 units straight ahead must land in the middle of the screen whatever the rotation,
    // and its z comes back as that distance, 5.
    const Vec3 ahead = o.transform().position() + o.transform().forward() * 5.f;
    Vec3 centre = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 640, 0.01);
    EXPECT_NEAR(centre.y, 360, 0.01);
    EXPECT_NEAR(centre.z, 5, 1e-4);
    // Up and right in the world are up and right on the screen (origin bottom-left).
    EXPECT_GT(cam->WorldToScreenPoint(ahead + o.transform().up()).y, 360);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + o.transform().right()).x, 640);
    // Two opposite corners and an inner point, each at its own depth in z. Depth is held to a
    // tighter tolerance than x and y, which are in pixels.
    for (Vec3 s : {Vec3(0, 0, 1), Vec3(1280, 720, 7), Vec3(100, 600, 0.5f)}) {
        Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
        EXPECT_NEAR(back.x, s.x, 1e-2);
        EXPECT_NEAR(back.y, s.y, 1e-2);
        EXPECT_NEAR(back.z, s.z, 1e-4);
    }
}

}  // namespace
}  // namespace Engine
