#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

bool OnlyKeys(const Json& j, std::initializer_list<const char*> allowed, ReadContext& ctx,
              const JsonPath& path) {
    bool ok = true;
    for (auto& item : j.items()) {
        // A named key, not a structured binding: clang 14 (the fuzz build) cannot capture one.
        const std::string& k = item.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; })) {
            ctx.Fail(path + "." + k, "unknown key '" + k + "'");
            ok = false;
        }
    }
    return ok;
}

bool ReadTime(const Json& j, float& out, ReadContext& ctx, const JsonPath& path) {
    if (!j.is_number()) {
        ctx.Fail(path, "expected a number of seconds, got " + JsonTypeName(j));
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || d < 0.0 || d > 1e6) {
        ctx.Fail(path, "time out of range: " + j.dump());
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

void ReadCurve(const Json& j, AnimationCurve& c, ReadContext& ctx, const JsonPath& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected a curve object, got " + JsonTypeName(j));
    OnlyKeys(j, {"path", "property", "keys"}, ctx, path);
    if (j.contains("path")) Codec<std::string>::Read(j["path"], c.path, ctx, path + ".path");
    if (!j.contains("property") || !j["property"].is_string() ||
        (j["property"] != "localPosition" && j["property"] != "localRotation"))
        ctx.Fail(path + ".property", "expected \"localPosition\" or \"localRotation\"");
    else
        c.property = j["property"] == "localPosition" ? AnimationCurve::Property::LocalPosition
                                                      : AnimationCurve::Property::LocalRotation;
    const JsonPath kp = path + ".keys";
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        return ctx.Fail(kp, "expected a non-empty array of keys");
    for (size_t i = 0; i < j["keys"].size(); ++i) {
        const Json& k = j["keys"][i];
        const JsonPath p = kp.Index(i);
        if (!k.is_object() || !k.contains("time") || !k.contains("value")) {
            ctx.Fail(p, "expected {\"time\": seconds, \"value\": [x, y, z]}");
            continue;
        }
        OnlyKeys(k, {"time", "value"}, ctx, p);
        AnimationKey key;
        if (!ReadTime(k["time"], key.time, ctx, p + ".time")) continue;
        Codec<Vec3>::Read(k["value"], key.value, ctx, p + ".value");
        if (!c.keys.empty() && key.time < c.keys.back().time)
            ctx.Fail(p + ".time", "keys must be in time order");
        c.keys.push_back(key);
    }
}

void ReadEvent(const Json& j, AnimationEvent& e, float length, ReadContext& ctx, const JsonPath& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an event object, got " + JsonTypeName(j));
    OnlyKeys(j, {"time", "call", "arg"}, ctx, path);
    if (!j.contains("time"))
        ctx.Fail(path + ".time", "missing");
    else if (ReadTime(j["time"], e.time, ctx, path + ".time") && e.time > length)
        ctx.Fail(path + ".time", "after the clip's end (" + j["time"].dump() + " > length)");
    if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty())
        ctx.Fail(path + ".call", "expected a method name");
    else
        e.call = j["call"].get<std::string>();
    if (!j.contains("arg")) return;
    const Json& a = j["arg"];
    if (a.is_string() || a.is_boolean() || a.is_number())
        e.arg = CallArgFromJson(a);
    else
        ctx.Fail(path + ".arg", "expected a string, integer, float or bool, got " + JsonTypeName(a));
}

}  // namespace

template <>
struct Codec<AnimationClip> {
    static void Read(const Json& j, AnimationClip& c, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_object()) return ctx.Fail(path, "expected a clip object, got " + JsonTypeName(j));
        OnlyKeys(j, {"length", "loop", "curves", "events"}, ctx, path);
        c = AnimationClip{};
        if (!j.contains("length"))
            ctx.Fail(path + ".length", "missing");
        else
            ReadTime(j["length"], c.length, ctx, path + ".length");
        if (j.contains("loop")) Codec<bool>::Read(j["loop"], c.loop, ctx, path + ".loop");
        if (j.contains("curves")) {
            if (!j["curves"].is_array()) return ctx.Fail(path + ".curves", "expected an array");
            c.curves.resize(j["curves"].size());
            for (size_t i = 0; i < c.curves.size(); ++i)
                ReadCurve(j["curves"][i], c.curves[i], ctx, (path + ".curves").Index(i));
        }
        if (j.contains("events")) {
            if (!j["events"].is_array()) return ctx.Fail(path + ".events", "expected an array");
            c.events.resize(j["events"].size());
            for (size_t i = 0; i < c.events.size(); ++i)
                ReadEvent(j["events"][i], c.events[i], c.length, ctx, (path + ".events").Index(i));
            std::stable_sort(
                c.events.begin(), c.events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
    }
    static Json Schema() {
        const Json time = {{"type", "number"}, {"minimum", 0}, {"maximum", 1e6}};
        const Json key = {{"type", "object"},
                          {"properties", {{"time", time}, {"value", Codec<Vec3>::Schema()}}},
                          {"required", {"time", "value"}},
                          {"additionalProperties", false}};
        const Json curve = {{"type", "object"},
                            {"properties",
                             {{"path",
                               {{"type", "string"},
                                {"description", "a child by \"Child/Grandchild\" names; \"\" the object"}}},
                              {"property", {{"enum", {"localPosition", "localRotation"}}}},
                              {"keys", {{"type", "array"}, {"items", key}, {"minItems", 1}}}}},
                            {"required", {"property", "keys"}},
                            {"additionalProperties", false}};
        const Json event = {{"type", "object"},
                            {"properties",
                             {{"time", time},
                              {"call",
                               {{"type", "string"},
                                {"minLength", 1},
                                {"description", "a method of the object's components"}}},
                              {"arg", {{"type", {"string", "number", "boolean"}}}}}},
                            {"required", {"time", "call"}},
                            {"additionalProperties", false}};
        return {{"type", "object"},
                {"properties",
                 {{"length", time},
                  {"loop", {{"type", "boolean"}}},
                  {"curves", {{"type", "array"}, {"items", curve}}},
                  {"events", {{"type", "array"}, {"items", event}}}}},
                {"required", {"length"}},
                {"additionalProperties", false}};
    }
    static Json Write(const AnimationClip& c) {
        Json curves = Json::array(), events = Json::array();
        for (auto& cv : c.curves) {
            Json keys = Json::array();
            for (auto& k : cv.keys)
                keys.push_back({{"time", k.time}, {"value", Codec<Vec3>::Write(k.value)}});
            curves.push_back(
                {{"path", cv.path},
                 {"property",
                  cv.property == AnimationCurve::Property::LocalPosition ? "localPosition" : "localRotation"},
                 {"keys", keys}});
        }
        for (auto& e : c.events) {
            Json ev = {{"time", e.time}, {"call", e.call}};
            std::visit(
                [&](auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) ev["arg"] = v;
                },
                e.arg);
            events.push_back(ev);
        }
        return {{"length", c.length}, {"loop", c.loop}, {"curves", curves}, {"events", events}};
    }
};

// An unknown name returns false and leaves the current clip running. A known one restarts from 0,
// even if it is already playing; the first pose comes with the next Advance.
bool Animation::Play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return false;
    playing_ = name;
    time_ = 0.f;
    // FireEvents leaves out its lower bound, so starting below zero lets events at time 0 fire.
    firedUpTo_ = -1.f;
    warnedMissing_ = false;
    ++serial_;
    return true;
}

bool Animation::Play() {
    return !clip.empty() && Play(clip);
}

// Leaves the time and the pose as they are; nothing is put back to the start.
void Animation::Stop() {
    playing_.clear();
    ++serial_;
}

bool Animation::ShowEnd(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return false;
    Stop();
    Pose(it->second, it->second.length);
    return true;
}

void Animation::onEnabled() {
    if (playAutomatically) Play();
}

void Animation::onFrame() {
    Advance(Time::deltaTime());
}

void Animation::Advance(float dt) {
    auto it = clips.find(playing_);
    if (it == clips.end()) {
        playing_.clear();
        return;
    }
    const AnimationClip& c = it->second;
    int serial = serial_;
    // Negative steps count as zero, so playback does not run backwards.
    float end = time_ + std::max(dt, 0.f);
    // Frame times summed in floats fall a hair short of the end: 60 frames of 1/60 s end a 1 s clip.
    constexpr float kEndSlack = 1e-4f;
    // A loop of zero length goes this way too and ends at once, as wrapping it would divide by
    // zero in fmod.
    if (!c.loop || c.length <= 0.f) {
        // Landing exactly on the length gives the final pose and includes events placed at the
        // very end.
        time_ = end >= c.length - kEndSlack ? c.length : end;
        Pose(c, time_);
        // On false, the members may already belong to a newly started clip, or the component is
        // destroyed, so nothing more is written.
        if (!FireEvents(c, firedUpTo_, time_)) return;
        firedUpTo_ = time_;
        if (time_ >= c.length && serial == serial_) playing_.clear();
        return;
    }
    // A loop may wrap more than once in a long frame; each pass fires its events once.
    for (int wraps = 0; end >= c.length - kEndSlack && wraps < 8; ++wraps) {
        if (!FireEvents(c, firedUpTo_, c.length)) return;
        end = std::max(end - c.length, 0.f);
        firedUpTo_ = -1.f;
    }
    end = std::fmod(end, c.length);
    time_ = end;
    Pose(c, time_);
    // Moved only on success: a Play called by an event has set the mark back to -1, and
    // overwriting it would lose the new clip's events at time 0.
    if (FireEvents(c, firedUpTo_, time_)) firedUpTo_ = time_;
}

void Animation::Pose(const AnimationClip& c, float t) {
    for (const AnimationCurve& curve : c.curves) {
        Transform* target = curve.path.empty() ? &transform() : transform().Find(curve.path);
        if (!target) {
            if (!warnedMissing_)
                Log::Warning(
                    fmt::format("[Animation] Clip '{}' on '{}' animates '{}', which is not a child of it",
                                playing_, object().name(), curve.path));
            warnedMissing_ = true;
            continue;
        }
        Vec3 v = curve.Evaluate(t);
        if (curve.property == AnimationCurve::Property::LocalPosition)
            target->SetLocalPosition(v);
        else
            target->SetLocalEulerAngles(v);
    }
}

bool Animation::FireEvents(const AnimationClip& c, float from, float to) {
    int serial = serial_;
    for (const AnimationEvent& e : c.events) {
        if (e.time <= from || e.time > to) continue;
        bool received = false;
        for (Component* comp : object().GetComponents<Component>()) {
            const ClassInfo* info = comp->classInfo();
            if (!info || !info->FindMethod(e.call) || !comp->isActiveAndEnabled()) continue;
            received = true;
            Registry::Call(*comp, e.call, e.arg);
            if (destroyed()) return false;
        }
        if (!received)
            Log::Error(fmt::format("[Animation] Event '{}' of clip '{}' on '{}' has no receiver", e.call,
                                   playing_, object().name()));
        if (serial != serial_ || destroyed()) return false;
    }
    return true;
}

void Animation::Describe(ClassBuilder<Animation>& c) {
    c.Field("clips", &Animation::clips);
    c.Field("playAutomatically", &Animation::playAutomatically);
    c.Field("clip", &Animation::clip);
    c.State("playing", &Animation::playing_);
    c.State("time", &Animation::time_);
    // The cast picks the overload that takes a name; without it the address of Play would be
    // ambiguous.
    c.Method("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play));
    c.Method("Stop", &Animation::Stop);
    c.Method("isPlaying", &Animation::isPlaying);
    c.Method("IsPlaying", &Animation::IsPlaying);
    c.Method("HasClip", &Animation::HasClip);
}

}  // namespace Engine
