#pragma once
// The scene list (assets/scenes.json) and scene loading for one World.
//
// - LoadScene(name | index) is carried out in the SceneLoad stage of the current frame, never
//   inside the caller's call; the last request of a frame wins.
// - LoadSceneAsync reads and parses the file on a worker thread, then builds objects in slices of
//   about 2 ms per frame. progress() follows the work from 0 to 0.9 and holds at 0.9 while
//   allowActivation is false; once it is true the old scenes (not the persistent one) are
//   unloaded, the new scene becomes active, and progress() reads 1 with isDone().
// - Each activation logs "[SceneManager] Scene activated: <name>".
// - A scene that is not in the list, or a file with errors, is an error result and logged errors;
//   the current scene stays.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class World;
class Scene;

/// The progress of one background load. Copies share the same load.
class AsyncLoad {
public:
    AsyncLoad() = default;
    float progress() const;
    bool isDone() const;
    /// True when the load ended without a scene (not in the list, unreadable, errors in the file).
    bool failed() const;
    const std::string& error() const;
    bool allowActivation() const;
    void SetAllowActivation(bool allow);
    bool valid() const { return state_ != nullptr; }
    const std::string& sceneName() const;
    /// Blocks until the worker has read and parsed the file (tools and tests; never in game code).
    void WaitUntilParsed() const;

    struct State;

private:
    friend class SceneManager;
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    /// Hooks into `world`'s SceneLoad stage and becomes that World's manager (kept in its slot;
    /// when this one goes, the one made before it for the World, if any, is the manager again).
    /// Must go before its World.
    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The manager of `world` (the last one made for it), or nullptr.
    static SceneManager* For(const World& world);
    /// The manager of the current World, or nullptr.
    static SceneManager* Current();

    /// Reads the scene list from the asset folder; false (with errors logged) when it is bad.
    bool LoadSceneList(const std::string& listPath = "scenes.json");
    /// Uses this list of asset paths instead (tests, tools).
    void SetSceneList(std::vector<std::string> paths);

    // --- The game's interface (static, on the current manager) ---
    /// Requests a load at the end of this frame; false (and an error logged) when the scene is not
    /// in the list.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    static AsyncLoad LoadSceneAsync(std::string_view name);
    static AsyncLoad LoadSceneAsync(int buildIndex);
    static Scene& GetActiveScene();
    /// The active scene's index in the list (-1 for a scene not in it).
    static int ActiveSceneBuildIndex();
    static int sceneCount();
    /// The asset path of a list entry ("scenes/MainMenu.json"), or "" when out of range.
    static std::string GetScenePathByBuildIndex(int buildIndex);
    /// The list index of a scene name, or -1.
    static int GetBuildIndexByName(std::string_view name);

    // --- The same on this manager ---
    bool RequestLoad(std::string_view name);
    bool RequestLoad(int buildIndex);
    AsyncLoad RequestLoadAsync(std::string_view name);
    AsyncLoad RequestLoadAsync(int buildIndex);
    const std::vector<std::string>& sceneList() const { return list_; }
    int BuildIndexOf(std::string_view name) const;

    /// Loads and activates a scene now, outside the frame (start-up, tests). False on errors.
    bool LoadNow(std::string_view name);
    bool LoadNow(int buildIndex);

    /// Main-thread budget of a background load per frame, in seconds.
    void SetSliceBudget(double seconds) { sliceBudget_ = seconds; }
    /// The clock that budget is measured on (seconds; empty: the steady wall clock). Tests set
    /// one that moves on by itself, so how much a frame builds does not depend on the machine.
    void SetSliceClock(std::function<double()> clock) { sliceClock_ = std::move(clock); }
    /// Headless runs: a background load waits for its file to be parsed and builds in a fixed
    /// number of objects a frame, so it takes the same frames on any machine.
    void SetReproducible(bool on) { reproducible_ = on; }

private:
    struct Pending;
    void OnSceneLoadStage();
    bool CarryOut(int buildIndex);
    void Activate(Scene& scene);
    static AsyncLoad FailedLoad(std::string name, std::string error);
    void AdvanceAsync();

    World& world_;
    int hook_ = 0;
    std::vector<std::string> list_;
    int requested_ = -1;
    std::vector<std::shared_ptr<AsyncLoad::State>> async_;
    double sliceBudget_ = 0.0015;  // leaves room for the rest of the frame under 2 ms
    std::function<double()> sliceClock_;
    bool reproducible_ = false;
    /// The frame after an activation, once the old scenes' memory is freed, hands it back.
    bool returnMemoryDue_ = false;
    SceneManager* previous_ = nullptr;
};

}  // namespace Engine
