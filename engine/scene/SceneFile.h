#pragma once
// Scene files (the object tree, components, fields, references, scene-wired calls, render
// textures, instanced parts). The text is read straight into what the loader builds, with no
// JSON document in between:
//   - BuildSceneFromText (and validation) build each object as it is read, on the calling thread;
//   - a background load splits it in two: ParseSceneText records the file (any thread, touches no
//     World), then SceneBuilder creates its objects into a scene that is not live yet (no hooks
//     run), in slices of a time budget, and resolves references. Main thread only.
// A part (an object with "part": "scenes/parts/X.json") brings the part file's objects in as its
// last children, their ids prefixed with the instance's ("lamp/bulb"); "overrides" sets fields of
// the part's objects by id and component type. Part paths are asset paths.
// Every error of a file (and of its parts) is collected (file, JSON path, message, and for a part
// the instance that brought it in); a file with any error is never activated: the scene is
// unloaded before any hook ran.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class World;
class Scene;
struct ReadContext;
namespace SceneLoad {
struct SceneRecord;
}

struct SceneError {
    std::string file;
    std::string path;  // JSON path, "objects[2].components[0].mass"; "" for the whole file
    std::string message;
    /// For an error in a part: the instances that brought it in, innermost first
    /// ("instance 'lamp' at scenes/Hall.json: objects[3]"); "" in the scene's own file.
    std::string instance = {};
    /// "file: path: message" (or "file: message"), then " (in <instance>)" for a part.
    std::string ToString() const;
};

/// Reads a part's file by its path inside the asset folder; nullopt, with why, when it cannot.
using ScenePartReader = std::function<std::optional<std::string>(const std::string& path, std::string* why)>;
/// Parts from the asset folder (AssetFolder::ReadText): the reader used when none is given.
ScenePartReader AssetPartReader();

/// Reads a top-level key of scene files that another module owns ("environment" for fog...).
/// `scene` is null while validating.
using SceneSectionReader =
    std::function<void(const nlohmann::json& value, ReadContext& ctx, const std::string& path, Scene* scene)>;
void RegisterSceneSection(std::string key, SceneSectionReader reader);
/// The top-level keys registered so far.
std::vector<std::string> SceneSectionKeys();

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

/// A file recorded for a later build, its parts in it.
class SceneDocument {
public:
    SceneDocument();
    ~SceneDocument();
    const std::string& file() const;
    const std::vector<SceneError>& errors() const;
    bool parsed() const;
    size_t objectCount() const;
    /// A fingerprint of the file's text and its parts' (16 hex digits): any change to one of them
    /// changes it.
    const std::string& digest() const { return digest_; }

private:
    friend class SceneBuilder;
    friend std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file,
                                                         const ScenePartReader& parts);
    friend void PreloadSceneAssets(const SceneDocument& document);
    std::shared_ptr<const SceneLoad::SceneRecord> record_;
    std::string digest_;
};

/// Phase 1. `file` names the file in errors ("scenes/Demo.json"); parts come from `parts` (the
/// asset folder when empty).
std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file,
                                              const ScenePartReader& parts = {});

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
    Scene& scene() const { return *scene_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scene* scene_;
    std::vector<SceneError> errors_;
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
                                   std::string sceneName, int buildIndex, const ScenePartReader& parts = {});

/// Checks a scene file without running anything: every error, or none. Besides the file's
/// structure and fields, every component's ComponentCheck rules run, given `sceneList` (the
/// scene list's paths, or nullptr when unknown). A scene with parts is checked through them.
std::vector<SceneError> ValidateSceneText(std::string_view text, std::string file,
                                          const std::vector<std::string>* sceneList = nullptr,
                                          const ScenePartReader& parts = {});

/// A scene's name: its file name without folders and its one extension ("scenes/Menu.json" -> "Menu").
std::string SceneNameFromPath(std::string_view path);

}  // namespace Engine
