/*
 * Each lifecycle hook passes through Note, which appends "label.hook" to one process-wide journal,
 * so tests can compare hook order across objects; entries outlive a World, so a test clears the
 * journal first.
 */
#pragma once
// A component that records the hooks it receives, for comparing sequences.
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace EngineTest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Engine::Component {
public:
    std::string label;
    std::function<void(Recorder&, const std::string&)> onHook;

    void Note(const std::string& hook) {
        Journal().push_back(label + "." + hook);
        if (onHook) onHook(*this, hook);
    }
    void onCreated() override { Note("created"); }
    void onEnabled() override { Note("enabled"); }
    void onFirstFrame() override { Note("first"); }
    void onFrame() override { Note("frame"); }
    void onDisabled() override { Note("disabled"); }
    void onDestroyed() override { Note("destroyed"); }
};

// The label is set once AddComponent has returned, so a hook that runs inside it, as created does
// on an active object, is journaled without one.
inline Recorder* AddRecorder(Engine::SceneObject& o, std::string label) {
    auto* r = o.AddComponent<Recorder>();
    r->label = std::move(label);
    return r;
}

}  // namespace EngineTest
