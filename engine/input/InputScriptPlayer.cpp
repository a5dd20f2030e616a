#include "engine/input/InputScriptPlayer.h"

#include <mutex>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;

std::mutex gConnectMutex;
std::map<InputEventKind, InputScriptPlayer::Handler>& Connected() {
    static std::map<InputEventKind, InputScriptPlayer::Handler> m;  // connected at start
    return m;
}

const char* KindName(InputEventKind k) {
    switch (k) {
        case InputEventKind::Key:
            return "key";
        case InputEventKind::Touch:
            return "touch";
        case InputEventKind::MouseMove:
            return "mouse";
        case InputEventKind::Click:
            return "click";
        case InputEventKind::Screenshot:
            return "screenshot";
        case InputEventKind::Quit:
            return "quit";
        case InputEventKind::Call:
            return "call";
        case InputEventKind::Dump:
            return "dump";
    }
    return "?";
}

Json Vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
}  // namespace

std::string DumpObject(const SceneObject& o) {
    Json out = Json::object();
    out["name"] = o.name();
    out["activeSelf"] = o.activeSelf();
    out["activeInHierarchy"] = o.activeInHierarchy();
    out["position"] = Vec(o.transform().position());
    out["rotation"] = Vec(o.transform().eulerAngles());
    Json components = Json::array();
    for (auto& c : o.components())
        if (!c->destroyed()) components.push_back(Registry::Dump(*c));
    out["components"] = components;
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void InputScriptPlayer::Connect(InputEventKind kind, Handler handler) {
    std::lock_guard lock(gConnectMutex);
    Connected()[kind] = std::move(handler);
}

InputScriptPlayer::InputScriptPlayer(World& world, InputScript script)
    : world_(world), script_(std::move(script)) {
    hook_ = world_.AddStageHook(
        FrameStage::Input, [this] { Update(); }, StageOrder::kInputScript, true);
}

InputScriptPlayer::~InputScriptPlayer() {
    world_.RemoveStageHook(hook_);
}

void InputScriptPlayer::Update() {
    double now = world_.unscaledTime();  // the run clock: it goes on behind a pause
    while (next_ < script_.events.size() && script_.events[next_].time <= now + kTimeEpsilon)
        Dispatch(script_.events[next_++]);
}

void InputScriptPlayer::Dispatch(const InputEvent& e) {
    std::string where = fmt::format("{}:{}", script_.file, e.line);
    switch (e.kind) {
        case InputEventKind::Quit:
            world_.RequestQuit();
            return;
        case InputEventKind::Call: {
            Component* c = world_.FindFirstByName(e.type, Include::ActiveOnly);
            if (!c) c = world_.FindFirstByName(e.type, Include::Inactive);
            if (!c) {
                Log::Error(fmt::format("[Input] {}: no component {} to call {}", where, Log::Excerpt(e.type),
                                       Log::Excerpt(e.method)));
                return;
            }
            const MethodInfo* m = c->classInfo() ? c->classInfo()->FindMethod(e.method) : nullptr;
            if (!m) {
                Log::Error(fmt::format("[Input] {}: {} has no callable method '{}'", where,
                                       Log::Excerpt(e.type), Log::Excerpt(e.method)));
                return;
            }
            // A getter's value is what the developer asked for: show it.
            std::optional<Json> result = Registry::Call(*c, *m, e.arg);
            if (result && m->returnsValue)
                Log::Info(fmt::format("[Call] {}.{} {}", e.type, e.method,
                                      result->dump(-1, ' ', false, Json::error_handler_t::replace)));
            return;
        }
        case InputEventKind::Dump: {
            SceneObject* o = world_.FindByIdOrPath(e.target);
            if (!o) {
                Log::Error(fmt::format("[Dump] {} not found", Log::Excerpt(e.target)));
                return;
            }
            Log::Info(fmt::format("[Dump] {} {}", Log::Excerpt(e.target), DumpObject(*o)));
            return;
        }
        default:
            break;
    }
    Handler handler;
    if (auto it = handlers_.find(e.kind); it != handlers_.end()) {
        handler = it->second;
    } else {
        std::lock_guard lock(gConnectMutex);
        if (auto g = Connected().find(e.kind); g != Connected().end()) handler = g->second;
    }
    if (handler) {
        handler(e);
    } else if (!warned_[e.kind]) {
        warned_[e.kind] = true;
        Log::Warning(fmt::format("[Input] {}: nothing handles {} events in this build; they are skipped",
                                 where, KindName(e.kind)));
    }
}

}  // namespace Engine
