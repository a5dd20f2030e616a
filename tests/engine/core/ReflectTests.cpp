#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace Engine;

namespace ReflectSample {

class Lamp : public Component {
public:
    float intensity = 2.5f;
    std::string label = "hall";
    std::vector<int> steps{1, 2};
    ComponentRef<Lamp> twin;
    SceneCallList onLit;
    long long serial = 0;
    int calls = 0;
    int stepped = 0;
    std::string lastArg;

    void Light() { ++calls; }
    void Say(std::string text) { lastArg = text; }
    void Dim(float by) { intensity -= by; }
    void Step(int n) { stepped = n; }

    static void Describe(ClassBuilder<Lamp>& c) {
        c.Field("intensity", &Lamp::intensity).Former("power");
        c.Field("label", &Lamp::label);
        c.Field("steps", &Lamp::steps);
        c.Field("twin", &Lamp::twin);
        c.Field("onLit", &Lamp::onLit);
        c.Field("serial", &Lamp::serial);
        c.State("calls", &Lamp::calls);
        c.Method("Light", &Lamp::Light);
        c.Method("Say", &Lamp::Say);
        c.Method("Dim", &Lamp::Dim);
        c.Method("Step", &Lamp::Step);
    }
};
BREVMOOR_COMPONENT(ReflectSample::Lamp);

}  // namespace ReflectSample

namespace {
using ReflectSample::Lamp;

TEST(Registry, DescribesFieldsDefaultsStateAndMethods) {
    const ClassInfo* info = Registry::Find("Lamp");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->qualifiedName, "ReflectSample::Lamp");
    ASSERT_NE(info->FindField("power"), nullptr) << "a former name finds the field";
    EXPECT_EQ(info->FindField("power")->name, "intensity");
    EXPECT_EQ(info->FindField("intensity")->defaultValue, Json(2.5f));
    EXPECT_EQ(info->FindField("steps")->defaultValue, Json::array({1, 2}));
    EXPECT_EQ(info->FindMethod("Say")->arg, ArgKind::String);
    EXPECT_EQ(Registry::Find("Nope"), nullptr);
}

TEST(Registry, ReadsFieldsAndReportsEveryErrorWithItsPath) {
    World world;
    auto& o = world.CreateObject("lamp");
    o.SetId("lamp1");
    auto* lamp = o.AddComponent<Lamp>();
    EXPECT_EQ(lamp->ClassName(), "Lamp");
    const ClassInfo* info = lamp->classInfo();
    ReadContext ctx;
    ctx.findObject = [&](const std::string& id) { return id == "lamp1" ? &o : nullptr; };
    Json good = {{"power", 4},
                 {"label", "attic"},
                 {"steps", {3, 4, 5}},
                 {"twin", {{"ref", "lamp1"}}},
                 {"onLit", {{{"ref", "lamp1"}, {"type", "Lamp"}, {"call", "Say"}, {"arg", "hi"}}}}};
    for (auto& [k, v] : good.items())
        info->FindField(k)->read(*lamp, v, ctx, "c." + k);
    for (auto& d : ctx.deferred)
        d();
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(lamp->intensity, 4.f);
    EXPECT_EQ(lamp->twin.get(), lamp);
    InvokeSceneCalls(lamp->onLit);
    EXPECT_EQ(lamp->lastArg, "hi");

    struct Bad {
        const char* field;
        Json value;
        std::string message;
    };
    const Bad bad[] = {
        {"intensity", "bright", "expected a number, got a string"},
        {"label", 3, "expected a string, got a number"},
        {"steps", {1, 2.5}, "expected an integer, got 2.5"},
        {"steps", {1e30}, "integer out of range: 1e+30"},
        {"twin", {{"ref", "ghost"}}, "dangling reference: no object with id 'ghost'"},
        {"twin", "lamp1", "expected a reference {\"ref\": \"id\"}, got \"lamp1\""},
        {"onLit",
         {{{"ref", "lamp1"}, {"type", "Lamp"}, {"call", "Fly"}}},
         "Lamp has no callable method 'Fly'"},
        {"onLit",
         {{{"ref", "lamp1"}, {"type", "Lamp"}, {"call", "Say"}, {"arg", 3}}},
         "Lamp.Say does not take the number 3"},
    };
    for (auto& b : bad) {
        ReadContext c2;
        c2.findObject = ctx.findObject;
        info->FindField(b.field)->read(*lamp, b.value, c2, "p");
        for (auto& d : c2.deferred)
            d();
        ASSERT_EQ(c2.errors.size(), 1u) << b.field << " " << b.value.dump();
        EXPECT_EQ(c2.errors[0].message, b.message);
    }
}

// Converting a double outside an integer type's range is undefined, and a wrapped integer is a
// wrong value: both are refused where a file or a script gives them.
TEST(Registry, IntegersBeyondTheirTypeAreRefusedNotWrapped) {
    World world;
    auto& o = world.CreateObject("lamp");
    o.SetId("lamp1");
    auto* lamp = o.AddComponent<Lamp>();
    const ClassInfo* info = lamp->classInfo();
    struct FieldCase {
        const char* field;
        Json value;
        std::string error;  // "" when it reads
    };
    const FieldCase fields[] = {
        {"serial", Json(9223372036854775807LL), ""},
        {"serial", Json(-9223372036854775807LL - 1), ""},
        {"serial", Json(9223372036854775808.0), "integer out of range: 9.223372036854776e+18"},
        {"serial", Json(18446744073709551615ULL), "integer out of range: 18446744073709551615"},
        {"steps", Json::array({2147483647}), ""},
        {"steps", Json::array({2147483648.0}), "integer out of range: 2147483648.0"},
        {"onLit", Json::array({{{"ref", "lamp1"}, {"type", "Lamp"}, {"call", "Step"}, {"arg", 1e300}}}),
         "Lamp.Step does not take the number 1e+300"},
    };
    for (const auto& f : fields) {
        ReadContext ctx;
        info->FindField(f.field)->read(*lamp, f.value, ctx, "p");
        std::string got = ctx.errors.empty() ? "" : ctx.errors[0].message;
        EXPECT_EQ(got, f.error) << f.field << " " << f.value.dump();
        if (f.error.empty() && f.value.is_number()) {
            EXPECT_EQ(Json(lamp->serial), f.value);
        }
    }

    LogCapture log;
    const CallArg refused[] = {CallArg{1e300}, CallArg{3e9}, CallArg{1LL << 40}, CallArg{2.5}};
    for (const auto& arg : refused) {
        lamp->stepped = -1;
        EXPECT_TRUE(Registry::Call(*lamp, "Step", arg));
        EXPECT_EQ(lamp->stepped, -1) << detail::DescribeArg(arg);
    }
    EXPECT_EQ(log.Count("Call Step: argument the number "), 4);
    EXPECT_TRUE(Registry::Call(*lamp, "Step", CallArg{-2147483648.0}));
    EXPECT_EQ(lamp->stepped, -2147483647 - 1);
}

TEST(Registry, CallsByNameInvokesLaterAndDumps) {
    World world;
    auto* lamp = world.CreateObject("lamp").AddComponent<Lamp>();
    EXPECT_TRUE(Registry::Call(*lamp, "Light", {}));
    EXPECT_TRUE(Registry::Call(*lamp, "Dim", CallArg{1LL}));  // integers fit float parameters
    EXPECT_FALSE(Registry::Call(*lamp, "Fly", {}));
    EXPECT_EQ(lamp->calls, 1);
    EXPECT_FLOAT_EQ(lamp->intensity, 1.5f);

    lamp->Invoke("Light", 0.5f);
    lamp->Invoke(&Lamp::Light, 0.5f);
    world.StepFrames(29);
    EXPECT_EQ(lamp->calls, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ(lamp->calls, 3);
    lamp->Invoke(&Lamp::Light, 0.1f);
    world.Destroy(*lamp);
    world.StepFrames(10);  // a destroyed component's delayed calls never run

    auto* l2 = world.CreateObject("l2").AddComponent<Lamp>();
    Json d = Registry::Dump(*l2);
    EXPECT_EQ(d["type"], "Lamp");
    EXPECT_EQ(d["enabled"], true);
    EXPECT_EQ(d["label"], "hall");
    EXPECT_EQ(d["twin"], nullptr);
    EXPECT_EQ(d["state"]["calls"], 0);
}

}  // namespace
