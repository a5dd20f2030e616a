#pragma once
// Scene files (the object tree, components, fields, references, scene-wired calls, render
// textures). Loading is two-phase so a background load can split it:
//   1. ParseSceneText: JSON and the file's structure. Touches no World; safe on a worker thread.
//   2. SceneBuilder: creates the objects into a scene that is not live yet (no hooks run), in
//      slices of a time budget, then resolves references. Main thread only.
// Every error of a file is collected (file, JSON path, message); a file with any error is never
// activated: the builder's scene is unloaded before any hook ran.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class World;
class Scene;
class Component;
struct ReadContext;

struct SceneError {
    std::string file;
    std::string path;  // JSON path, "objects[2].components[0].mass"; "" for the whole file
    std::string message;
    /// "file: path: message" (or "file: message").
    std::string ToString() const;
};

/// Reads a top-level key of scene files that another module owns ("environment" for fog...).
/// `scene` is null while validating.
using SceneSectionReader =
    std::function<void(const nlohmann::json& value, ReadContext& ctx, const std::string& path, Scene* scene)>;
void RegisterSceneSection(std::string key, SceneSectionReader reader);

/// Declares a render texture of a loaded scene file (set by the render module).
using RenderTextureDeclarer = std::function<void(const std::string& name, int width, int height)>;
void SetRenderTextureDeclarer(RenderTextureDeclarer declarer);

/// Warms a module's asset cache from a parsed scene, on the worker thread that parsed it, so that
/// a background load's build does not decode on the main thread: called with every string value
/// of the scene's component fields (the module picks out its own assets, e.g. clip paths). Errors
/// are the build's to report. Must be safe on any thread.
using ScenePreloader = std::function<void(const std::string& value)>;
void AddScenePreloader(std::string name, ScenePreloader preloader);
class SceneDocument;
void PreloadSceneAssets(const SceneDocument& document);

/// The parsed, structurally checked file.
class SceneDocument {
public:
    ~SceneDocument();
    const std::string& file() const { return file_; }
    const std::vector<SceneError>& errors() const { return errors_; }
    bool parsed() const { return root_ != nullptr; }
    size_t objectCount() const { return flat_.size(); }
    /// A fingerprint of the file's text (16 hex digits): any change to the file changes it.
    const std::string& digest() const { return digest_; }

    // What the checker extracted, for the builder.
    struct FlatComponent {
        const nlohmann::json* node;
        std::string type;  // registered, checked
        std::string path;
    };
    struct FlatObject {
        int parent = -1;  // index in flat_, -1 for roots
        std::string path;
        std::string name = "Object", id, tag = "Untagged";
        int layer = 0;
        bool active = true;
        Vec3 position{0.f}, rotation{0.f}, scale{1.f};
        std::vector<FlatComponent> components;
    };
    struct RenderTextureDecl {
        std::string name;
        int width, height;
    };

private:
    friend class SceneBuilder;
    friend std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file);
    friend void PreloadSceneAssets(const SceneDocument& document);
    std::string file_;
    std::string digest_;
    std::unique_ptr<nlohmann::json> root_;
    std::vector<FlatObject> flat_;
    std::vector<RenderTextureDecl> renderTextures_;
    std::vector<std::pair<std::string, const nlohmann::json*>> sections_;
    std::vector<SceneError> errors_;
};

/// Phase 1. `file` names the file in errors ("scenes/Demo.json").
std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file);

/// Phase 2: builds a parsed document into `scene`, which must not be live.
class SceneBuilder {
public:
    SceneBuilder(World& world, Scene& scene, std::shared_ptr<const SceneDocument> document,
                 bool loadAssets = true);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /// A clock in seconds for the budget (empty: the steady wall clock).
    using Clock = std::function<double()>;
    /// Creates objects until `budgetSeconds` of `clock` time are used (at least one object per
    /// call); returns true once everything is built and references are resolved.
    bool Step(double budgetSeconds, const Clock& clock = {});
    /// Runs to the end now.
    void Finish() { Step(1e30); }
    bool done() const { return done_; }
    /// Objects created so far / all objects, 0..1.
    float progress() const;
    /// The document's errors and those found while building; complete once done().
    const std::vector<SceneError>& errors() const { return errors_; }
    /// Every component built so far with its JSON path (valid while the scene is loaded).
    const std::vector<std::pair<Component*, std::string>>& components() const { return components_; }
    Scene& scene() const { return *scene_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    World* world_;
    Scene* scene_;
    std::shared_ptr<const SceneDocument> doc_;
    std::vector<SceneError> errors_;
    std::vector<std::pair<Component*, std::string>> components_;
    size_t next_ = 0;
    size_t nextDeferred_ = 0;
    bool done_ = false;
};

/// Parses and builds a whole file into a new scene that is not live yet; on any error the scene
/// is unloaded, `scene` is null and `errors` lists every problem.
struct SceneLoadResult {
    Scene* scene = nullptr;
    std::vector<SceneError> errors;
    bool ok() const { return scene != nullptr; }
};
SceneLoadResult BuildSceneFromText(World& world, std::string_view text, std::string file,
                                   std::string sceneName, int buildIndex);

/// Checks a scene file without running anything: every error, or none. Besides the file's
/// structure and fields, every component's ComponentCheck rules run, given `sceneList` (the
/// scene list's paths, or nullptr when unknown).
std::vector<SceneError> ValidateSceneText(std::string_view text, std::string file,
                                          const std::vector<std::string>* sceneList = nullptr);

/// A scene's name: its file name without folders and its one extension ("scenes/Menu.json" -> "Menu").
std::string SceneNameFromPath(std::string_view path);

}  // namespace Engine
