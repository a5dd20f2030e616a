#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/core/async/Task.h"

using namespace Engine;

namespace ReflectSample {

class Lamp : public Component {
public:
    float intensity = 2.5f;
    std::string label = "hall";
    std::vector<int> steps{1, 2};
    ComponentRef<Lamp> twin;
    SceneCallList onLit;
    int calls = 0;
    std::string lastArg;

    void Light() { ++calls; }
    void Say(std::string text) { lastArg = text; }
    void Dim(float by) { intensity -= by; }

    // What is named here is what the registry can reach: lastArg is left out and is seen only by
    // C++ code. Former lets JSON written under the key "power" still land in intensity. State
    // entries are dumped under "state", apart from the fields.
    static void Describe(ClassBuilder<Lamp>& c) {
        c.Field("intensity", &Lamp::intensity).Former("power");
        c.Field("label", &Lamp::label);
        c.Field("steps", &Lamp::steps);
        c.Field("twin", &Lamp::twin);
        c.Field("onLit", &Lamp::onLit);
        c.State("calls", &Lamp::calls);
        c.Method("Light", &Lamp::Light);
        c.Method("Say", &Lamp::Say);
        c.Method("Dim", &Lamp::Dim);
    }
};

// Counts how often it is made and unmade, to show where the registry takes the defaults from.
class Stove : public Component {
public:
    // The counters are shared by the whole program and also count the Stove part of each Oven. The
    // prototype test expects exact totals, so a test that creates a Stove or an Oven of its own
    // would upset it.
    static inline int made = 0, unmade = 0;
    Stove() { ++made; }
    ~Stove() override { ++unmade; }
    int burners = 4;
    float heat = 0.5f;
    std::string brand = "Brev";
    bool lit = false;
    Vec3 place{1, 2, 3};
    static void Describe(ClassBuilder<Stove>& c) {
        c.Field("burners", &Stove::burners);
        c.Field("heat", &Stove::heat);
        c.Field("brand", &Stove::brand);
        c.Field("lit", &Stove::lit);
        c.State("place", &Stove::place);
    }
};

class Oven : public Stove {
public:
    // Set in the constructor body, after the base's initializer has given burners 4, so a
    // default-made Oven differs from a default-made Stove in a field it inherits.
    Oven() { burners = 6; }
    bool door = true;
    static void Describe(ClassBuilder<Oven>& c) {
        // Brings Stove's fields into Oven's own description, where their defaults are taken from
        // an Oven: burners is 6 here and 4 in Stove.
        c.Inherit<Stove>();
        c.Field("door", &Oven::door);
    }
};

// Fields two unrelated components share, described once in a plain class beside Component (it
// sits after Component in each, so reaching it moves the pointer).
struct Shade {
    float opacity = 0.5f;
    std::string colour = "grey";
    int drawn = 0;
    void Draw() { ++drawn; }
    static void Describe(ClassBuilder<Shade>& c) {
        c.Field("opacity", &Shade::opacity).Former("alpha");
        c.Field("colour", &Shade::colour);
        c.State("drawn", &Shade::drawn);
        c.Method("Draw", &Shade::Draw);
    }
};
class Blind : public Component, public Shade {
public:
    Blind() { opacity = 0.9f; }
    int slats = 12;
    static void Describe(ClassBuilder<Blind>& c) {
        c.Field("slats", &Blind::slats);
        c.Inherit<Shade>();
    }
};
class Curtain : public Lamp, public Shade {
public:
    static void Describe(ClassBuilder<Curtain>& c) {
        c.Inherit<Lamp>();
        c.Inherit<Shade>();
    }
};

// Numbered settings and work that takes time, as a dropdown and a consent dialog have.
class Dial : public Component {
public:
    // The number fields differ in width and sign so that each has its own limits to test: 255 is
    // the top of level, 4294967295 the top of count, and value ends at 2147483647.
    int value = 0;
    unsigned char level = 0;
    long long big = 0;
    unsigned count = 0;
    float gain = 1.f;
    Vec3 offset{0.f};
    SceneCallList onTurn;
    bool glowing = false;

    void SetValue(int v) { value = v; }
    void SetLevel(unsigned char v) { level = v; }
    void SetGain(float g) { gain = g; }
    int GetValue() const { return value; }
    std::string Caption() const { return "dial at " + std::to_string(value); }
    bool IsAbove(int v) const { return value > v; }
    // Runs up to the co_await inside the call that starts it, so glowing is already true when that
    // call returns; the rest waits for the World to be stepped past half a second.
    Task<void> GlowAsync() {
        glowing = true;
        co_await Delay(0.5f);
        glowing = false;
    }
    // The co_return is never reached, but it makes this function a coroutine. Without it the
    // exception would fly straight out to the caller instead of being kept by the task.
    Task<bool> BlowAsync() {
        throw std::runtime_error("the bulb blew");
        co_return true;
    }

    static void Describe(ClassBuilder<Dial>& c) {
        c.Field("value", &Dial::value);
        c.Field("level", &Dial::level);
        c.Field("big", &Dial::big);
        c.Field("count", &Dial::count);
        c.Field("gain", &Dial::gain);
        c.Field("offset", &Dial::offset);
        c.Field("onTurn", &Dial::onTurn);
        c.Method("SetValue", &Dial::SetValue);
        c.Method("SetLevel", &Dial::SetLevel);
        c.Method("SetGain", &Dial::SetGain);
        c.Method("GetValue", &Dial::GetValue);
        c.Method("Caption", &Dial::Caption);
        c.Method("IsAbove", &Dial::IsAbove);
        c.Method("GlowAsync", &Dial::GlowAsync);
        c.Method("BlowAsync", &Dial::BlowAsync);
    }
};

}  // namespace ReflectSample

namespace {
using ReflectSample::Dial;
using ReflectSample::Lamp;

TEST(Registry, DescribesFieldsDefaultsStateAndMethods) {
    const ClassInfo* info = Registry::Find("Lamp");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->qualifiedName, "ReflectSample::Lamp");
    ASSERT_NE(info->FindField("power"), nullptr) << "a former name finds the field";
    EXPECT_EQ(info->FindField("power")->name, "intensity");
    // Defaults are held as JSON, in the same form that reading accepts; 2.5 is exact in a float,
    // so plain equality works.
    EXPECT_EQ(info->FindField("intensity")->defaultValue, Json(2.5f));
    EXPECT_EQ(info->FindField("steps")->defaultValue, Json::array({1, 2}));
    // The argument kind is derived from the method's parameter type, as Describe passes only a
    // name and a member pointer.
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
    // The context resolves ids through this function, so the test decides which objects exist:
    // "lamp1" is found and any other id is dangling.
    ctx.findObject = [&](const std::string& id) { return id == "lamp1" ? &o : nullptr; };
    // Braces that hold only key and value pairs become a JSON object and other braces an array, so
    // steps is an array of numbers and onLit an array with one call object in it.
    Json good = {{"power", 4},
                 {"label", "attic"},
                 {"steps", {3, 4, 5}},
                 {"twin", {{"ref", "lamp1"}}},
                 {"onLit", {{{"ref", "lamp1"}, {"type", "Lamp"}, {"call", "Say"}, {"arg", "hi"}}}}};
    for (auto& [k, v] : good.items())
        info->FindField(k)->read(*lamp, v, ctx, "c." + k);
    // Deferred steps run after every field has been read. Checking errors or using the references
    // before this loop would look at an unfinished read.
    for (auto& d : ctx.deferred)
        d();
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(lamp->intensity, 4.f);
    // The JSON names an object, while the field wants a Lamp: the reference ends at the Lamp on
    // that object, which here is the very component being read.
    EXPECT_EQ(lamp->twin.get(), lamp);
    InvokeSceneCalls(lamp->onLit);
    EXPECT_EQ(lamp->lastArg, "hi");

    struct Bad {
        const char* field;
        Json value;
        std::string message;
    };
    // Each row breaks one rule and must give exactly one error. In {1, 2.5} the first element is
    // fine and only the second is reported; the last two rows name a real object and class and
    // fail on the method and on its argument.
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
        // A fresh context for each row keeps errors and deferred steps of earlier rows from being
        // counted again.
        ReadContext c2;
        c2.findObject = ctx.findObject;
        info->FindField(b.field)->read(*lamp, b.value, c2, "p");
        for (auto& d : c2.deferred)
            d();
        // An assertion that stops the test, since the next line indexes the first error and would
        // read past the end of an empty list.
        ASSERT_EQ(c2.errors.size(), 1u) << b.field << " " << b.value.dump();
        EXPECT_EQ(c2.errors[0].message, b.message);
    }
}

TEST(Registry, CallsByNameInvokesLaterAndDumps) {
    World world;
    auto* lamp = world.CreateObject("lamp").AddComponent<Lamp>();
    EXPECT_TRUE(Registry::Call(*lamp, "Light", {}));
    EXPECT_TRUE(Registry::Call(*lamp, "Dim", CallArg{1LL}));  // integers fit float parameters
    EXPECT_FALSE(Registry::Call(*lamp, "Fly", {}));
    {
        // A script's argument that does not fit is quoted short and escaped.
        LogCapture log;
        Log::SetEchoToStderr(false);
        // True means that the method was found, not that it ran: the unknown "Fly" gives false,
        // while a string for Dim's float gives true and an error in the log. The argument is 1004
        // characters long and starts with an escape character, to test both the shortening and the
        // escaping.
        EXPECT_TRUE(Registry::Call(*lamp, "Dim", CallArg{"\x1B[2J" + std::string(1000, 'x')}));
        Log::SetEchoToStderr(true);
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{"Call Lamp.Dim: the string \"" +
                                           Log::Excerpt("\x1B[2J" + std::string(1000, 'x')) +
                                           "\" does not fit its argument"});
        EXPECT_EQ(log.Messages(LogLevel::Error)[0].find('\x1B'), std::string::npos);
    }
    EXPECT_EQ(lamp->calls, 1);
    // 2.5 less the one accepted Dim of 1; the refused call took nothing off.
    EXPECT_FLOAT_EQ(lamp->intensity, 1.5f);

    // Queued once by name and once by member pointer. Both must still wait after 29 frames and run
    // in the next step, which takes calls from 1 to 3.
    lamp->Invoke("Light", 0.5f);
    lamp->Invoke(&Lamp::Light, 0.5f);
    world.StepFrames(29);
    EXPECT_EQ(lamp->calls, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ(lamp->calls, 3);
    lamp->Invoke(&Lamp::Light, 0.1f);
    // The call queued just above is still pending here. From this point lamp must not be read, so
    // the dump below uses a new component.
    world.Destroy(*lamp);
    world.StepFrames(10);  // a destroyed component's delayed calls never run

    auto* l2 = world.CreateObject("l2").AddComponent<Lamp>();
    // Fields sit at the top level beside type and enabled, and state values one level down. A
    // reference that points nowhere is dumped as null.
    Json d = Registry::Dump(*l2);
    EXPECT_EQ(d["type"], "Lamp");
    EXPECT_EQ(d["enabled"], true);
    EXPECT_EQ(d["label"], "hall");
    EXPECT_EQ(d["twin"], nullptr);
    EXPECT_EQ(d["state"]["calls"], 0);
}

// One default-made instance per class gives every field's default, inherited fields included, and
// it does not outlive the description.
TEST(Registry, DefaultsComeFromOnePrototypePerClass) {
    using ReflectSample::Oven;
    using ReflectSample::Stove;
    const ClassInfo* stove = Registry::Find("Stove");
    const ClassInfo* oven = Registry::Find("Oven");
    ASSERT_TRUE(stove && oven);
    // Stove's constructor runs once for its own prototype and once as the base of Oven's, which
    // makes 2. The equal count of destructor calls shows that neither prototype is still alive.
    EXPECT_EQ(Stove::made, 2) << "one Stove, and the Stove inside one Oven";
    EXPECT_EQ(Stove::unmade, 2);
    EXPECT_EQ(stove->FindField("burners")->defaultValue, 4);
    EXPECT_EQ(stove->FindField("brand")->defaultValue, "Brev");
    EXPECT_EQ(oven->FindField("burners")->defaultValue, 6)
        << "an inherited field takes the class's own default";
    EXPECT_EQ(oven->FindField("heat")->defaultValue, Json(0.5f));
    EXPECT_EQ(oven->FindField("door")->defaultValue, true);
}

TEST(Registry, APlainBaseGivesItsFieldsStateAndMethodsToEachComponent) {
    using ReflectSample::Blind;
    using ReflectSample::Curtain;
    World world;
    auto* blind = world.CreateObject("blind").AddComponent<Blind>();
    auto* curtain = world.CreateObject("curtain").AddComponent<Curtain>();
    const ClassInfo* b = blind->classInfo();
    const ClassInfo* c = curtain->classInfo();
    ASSERT_TRUE(b && c);
    EXPECT_EQ(b->FindField("opacity")->defaultValue, Json(0.9f)) << "the class's own default";
    EXPECT_EQ(c->FindField("opacity")->defaultValue, Json(0.5f));
    EXPECT_EQ(c->FindField("label")->defaultValue, "hall");

    ReadContext ctx;
    b->FindField("alpha")->read(*blind, 0.25, ctx, "c.alpha");
    c->FindField("colour")->read(*curtain, "red", ctx, "c.colour");
    c->FindField("label")->read(*curtain, "porch", ctx, "c.label");
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(blind->opacity, 0.25f);
    EXPECT_EQ(blind->slats, 12);
    EXPECT_EQ(curtain->colour, "red");
    EXPECT_EQ(curtain->label, "porch");

    EXPECT_TRUE(Registry::Call(*blind, "Draw", {}));
    EXPECT_TRUE(Registry::Call(*curtain, "Draw", {}));
    EXPECT_TRUE(Registry::Call(*curtain, "Draw", {}));
    Json bd = Registry::Dump(*blind), cd = Registry::Dump(*curtain);
    EXPECT_EQ(bd["opacity"], Json(0.25f));
    EXPECT_EQ(bd["colour"], "grey");
    EXPECT_EQ(bd["slats"], 12);
    EXPECT_EQ(bd["state"]["drawn"], 1);
    EXPECT_EQ(cd["colour"], "red");
    EXPECT_EQ(cd["label"], "porch");
    EXPECT_EQ(cd["state"]["drawn"], 2);
}

TEST(Registry, ShortNameClashesNameEveryClassInvolved) {
    // Only the part after the last "::" is compared, so Attic::Roof::Kettle clashes with the other
    // Kettles. Names inside a clash keep the order they were given in, and Door, which occurs
    // once, gives no entry.
    auto clashes = Registry::FindNameClashes(
        {"Kitchen::Kettle", "Shed::Lamp", "Garden::Kettle", "Lamp", "Door", "Attic::Roof::Kettle"});
    ASSERT_EQ(clashes.size(), 2u);
    EXPECT_EQ(clashes[0].name, "Kettle");
    EXPECT_EQ(clashes[0].qualifiedNames,
              (std::vector<std::string>{"Kitchen::Kettle", "Garden::Kettle", "Attic::Roof::Kettle"}));
    EXPECT_EQ(clashes[1].name, "Lamp");
    EXPECT_EQ(clashes[1].qualifiedNames, (std::vector<std::string>{"Shed::Lamp", "Lamp"}));
    // Sharing a namespace is no clash: A::Lamp and A::Door differ in their last part.
    EXPECT_TRUE(Registry::FindNameClashes({"A::Lamp", "A::Door", "Roof"}).empty());
    EXPECT_TRUE(Registry::FindNameClashes({}).empty());
}

// A number a field's type cannot hold is an error at its path; nothing is cast out of range.
TEST(Registry, FieldNumbersOutOfTheirTypesRangeAreErrors) {
    World world;
    auto* dial = world.CreateObject("dial").AddComponent<Dial>();
    const ClassInfo* info = dial->classInfo();
    struct Case {
        const char* field;
        Json value;
        std::string error;  // "" when it reads
    };
    // Most types are tried at a limit and just past it. 4294967297 is 2^32 + 1, which a plain cast
    // to 32 bits would turn into 1, and -1 would become 255 in level. The ends of the 64-bit range
    // are parsed from text because -9223372036854775808 can't be written as a single C++ literal.
    // The largest unsigned 64-bit number is accepted by gain, since a float holds it rounded to
    // 2^64.
    const Case cases[] = {
        {"value", 2147483647, ""},
        {"value", -2147483648LL, ""},
        {"value", 4294967297LL, "integer out of range: 4294967297"},
        {"value", -2147483649LL, "integer out of range: -2147483649"},
        {"value", 3e9, "integer out of range: 3000000000.0"},
        {"level", 255, ""},
        {"level", 256, "integer out of range: 256"},
        {"level", -1, "integer out of range: -1"},
        {"count", 4294967295ULL, ""},
        {"count", -1, "integer out of range: -1"},
        {"big", Json::parse("-9223372036854775808"), ""},
        {"big", Json::parse("9223372036854775808"), "integer out of range: 9223372036854775808"},
        {"big", 9.3e18, "integer out of range: 9.3e+18"},
        {"gain", 1e300, "number out of range: 1e+300"},
        {"gain", 18446744073709551615ULL, ""},
        {"offset", {0, 1e300, 0}, "number out of range: 1e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        ReadContext ctx;
        // The rows share one dial, so this is whatever the last accepted row left: 4294967297 must
        // leave value at -2147483648, set by the row before it.
        Json before = info->FindField(c.field)->write(*dial);
        info->FindField(c.field)->read(*dial, c.value, ctx, "p");
        if (c.error.empty()) {
            // The streamed message is evaluated only when the expectation fails, so errors[0]
            // isn't touched while the list is empty.
            EXPECT_TRUE(ctx.errors.empty()) << ctx.errors[0].message;
            if (c.value.is_number_integer()) {
                EXPECT_EQ(info->FindField(c.field)->write(*dial), c.value);
            }
            continue;
        }
        ASSERT_EQ(ctx.errors.size(), 1u);
        EXPECT_EQ(ctx.errors[0].message, c.error);
        // An error inside a vector carries the element's index: the second number of offset is the
        // bad one, hence p[1].
        EXPECT_EQ(ctx.errors[0].path, std::string(c.field) == "offset" ? "p[1]" : "p");
        // For offset this covers the whole vector: the good first number must not be stored when
        // the second one fails.
        EXPECT_EQ(info->FindField(c.field)->write(*dial), before) << "the field keeps its value";
    }
}

// The same for calls, from code, scripts and scene files: a call whose argument its parameter
// cannot hold is not made, and the error names the class, the method and the argument.
TEST(Registry, CallArgumentsOutOfTheirParametersRangeAreErrors) {
    World world;
    auto& o = world.CreateObject("dial");
    o.SetId("dial1");
    auto* dial = o.AddComponent<Dial>();
    struct Case {
        const char* method;
        CallArg arg;
        std::string error;  // "" when the call is made
    };
    // A double is accepted for an int when it is whole, so 8.0 passes. 2.5 has no int value at all
    // and "does not fit", while 1e30 is whole but too large and gets the message with the limits.
    const Case cases[] = {
        {"SetValue", 7LL, ""},
        {"SetValue", 8.0, ""},
        {"SetValue", 4294967297LL,
         "Call Dial.SetValue: the number 4294967297 is out of range for its argument (-2147483648 to "
         "2147483647)"},
        {"SetValue", 1e30,
         "Call Dial.SetValue: the number 1e+30 is out of range for its argument (-2147483648 to 2147483647)"},
        {"SetValue", 2.5, "Call Dial.SetValue: the number 2.5 does not fit its argument"},
        {"SetValue", std::string("four"),
         "Call Dial.SetValue: the string \"four\" does not fit its argument"},
        {"SetLevel", 255LL, ""},
        {"SetLevel", 256LL, "Call Dial.SetLevel: the number 256 is out of range for its argument (0 to 255)"},
        {"SetGain", 1e300,
         "Call Dial.SetGain: the number 1e+300 is out of range for its argument "
         "(-3.4028234663852886e+38 to 3.4028234663852886e+38)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + detail::DescribeArg(c.arg));
        // Reset to values that no accepted row sets, so a difference afterwards proves that the
        // method ran, and no difference proves that it was not called.
        dial->value = -1;
        dial->level = 0;
        dial->gain = 1.f;
        // Made anew for each row, so that the log holds the messages of this call alone.
        LogCapture log;
        // True for the refused rows as well; the log is the only place where the refusal shows.
        EXPECT_TRUE(Registry::Call(*dial, c.method, c.arg));
        bool changed = dial->value != -1 || dial->level != 0 || dial->gain != 1.f;
        EXPECT_EQ(changed, c.error.empty());
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }

    const ClassInfo* info = dial->classInfo();
    ReadContext ctx;
    ctx.findObject = [&](const std::string& id) { return id == "dial1" ? &o : nullptr; };
    // The second argument is too large for a signed 64-bit integer, which is why its error quotes
    // it as the double 1.8446744073709552e+19.
    info->FindField("onTurn")->read(
        *dial, Json::parse(R"([ { "ref": "dial1", "type": "Dial", "call": "SetValue", "arg": 4294967297 },
                         { "ref": "dial1", "type": "Dial", "call": "SetValue", "arg": 18446744073709551615 },
                         { "ref": "dial1", "type": "Dial", "call": "SetValue", "arg": 12 } ])"),
        ctx, "c.onTurn");
    for (auto& d : ctx.deferred)
        d();
    ASSERT_EQ(ctx.errors.size(), 2u);
    EXPECT_EQ(ctx.errors[0].path, "c.onTurn[0].arg");
    EXPECT_EQ(ctx.errors[0].message,
              "Dial.SetValue does not take the number 4294967297: out of range (-2147483648 to 2147483647)");
    EXPECT_EQ(ctx.errors[1].message,
              "Dial.SetValue does not take the number 1.8446744073709552e+19: out of range (-2147483648 to "
              "2147483647)");
    // A refused call keeps its place in the list, so the good one is still at index 2. It is run
    // alone, which leaves the two refused entries out of this check.
    InvokeSceneCalls({dial->onTurn[2]});
    EXPECT_EQ(dial->value, 12);
}

// Getters give their value back; a method that starts a Task runs it fire-and-forget, and an
// exception escaping it is reported as any forgotten task's.
TEST(Registry, GettersGiveTheirValueAndTaskMethodsStartFireAndForget) {
    World world;
    auto* dial = world.CreateObject("dial").AddComponent<Dial>();
    dial->value = 5;
    const ClassInfo* info = dial->classInfo();
    struct Getter {
        const char* method;
        CallArg arg;
        Json result;
    };
    // With value at 5, IsAbove(4) is true and IsAbove(5) false, which shows both that the argument
    // arrives and that the result is the method's own.
    const Getter getters[] = {
        {"GetValue", {}, 5}, {"Caption", {}, "dial at 5"}, {"IsAbove", 4LL, true}, {"IsAbove", 5LL, false}};
    for (const Getter& g : getters) {
        const MethodInfo* m = info->FindMethod(g.method);
        ASSERT_TRUE(m) << g.method;
        EXPECT_TRUE(m->returnsValue);
        // This form of Call takes the method's description and gives back the result as JSON, or
        // nullopt when the argument doesn't fit, as the string for IsAbove below.
        EXPECT_EQ(Registry::Call(*dial, *m, g.arg), std::optional<Json>(g.result)) << g.method;
    }
    EXPECT_FALSE(info->FindMethod("SetValue")->returnsValue);
    EXPECT_FALSE(info->FindMethod("GlowAsync")->returnsValue);
    EXPECT_EQ(Registry::Call(*dial, *info->FindMethod("IsAbove"), std::string("x")), std::nullopt);

    // Opened only after the refused IsAbove call, so that the final comparison sees nothing but
    // the task's error.
    LogCapture log;
    EXPECT_TRUE(Registry::Call(*dial, "GlowAsync", {}));
    EXPECT_TRUE(dial->glowing) << "started inside the call";
    // Two steps of 0.3 s lie on either side of the 0.5 s delay: still glowing at 0.3, finished by
    // 0.6.
    world.StepSeconds(0.3);
    EXPECT_TRUE(dial->glowing);
    world.StepSeconds(0.3);
    EXPECT_FALSE(dial->glowing) << "and it went on by itself";
    // The task throws before it first waits, so its error is in the log without the World being
    // stepped. Call returns true all the same.
    EXPECT_TRUE(Registry::Call(*dial, "BlowAsync", {}));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"Unobserved task exception: the bulb blew"}));
}

}  // namespace

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterReflectSamples() {
    Engine::Registry::Add<ReflectSample::Lamp>();
    Engine::Registry::Add<ReflectSample::Stove>();
    Engine::Registry::Add<ReflectSample::Oven>();
    Engine::Registry::Add<ReflectSample::Dial>();
    Engine::Registry::Add<ReflectSample::Blind>();
    Engine::Registry::Add<ReflectSample::Curtain>();
}
}  // namespace Tests
