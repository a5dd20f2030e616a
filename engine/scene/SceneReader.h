#pragma once
// The scene format read straight from JSON events into what the loader builds (inside engine/scene;
// SceneFile.h is the public face). A file's objects go to a SceneSink as they are read, parents
// before their children: the builder makes them at once (a load on the main thread), or a record
// keeps them (a part, used by every instance; a background load, built later in slices). Nothing
// holds the JSON document: a component keeps only its fields' values.
//
// Errors keep the order and the words of the loader that read a whole document: a file's errors
// sorted as its keys are (an object's "children" after its other keys), then the builder's. The
// JSON path of an error is worked out only for the error.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "engine/scene/SceneFile.h"

namespace Engine {

struct ClassInfo;
struct FieldInfo;

namespace SceneLoad {

/// The most objects the parts of one scene may place (the parts of parts included): nesting can
/// multiply a small file into more than any device holds.
constexpr std::size_t kMaxPlacedObjects = 1000000;
/// How deep parts may nest in parts.
constexpr int kMaxPartDepth = 16;

/// A file as read into a scene: the scene's own (scope 0), or one instance of a part.
struct Scope {
    std::string file;
    /// What the ids of its objects begin with in the scene ("lamp/"); "" for the scene's own.
    std::string prefix;
    /// The instances that brought it in, innermost first; "" for the file itself.
    std::string instance;
    /// The outermost of those instances, by object index; -1 for the file itself.
    std::int32_t anchor = -1;
};
using Scopes = std::vector<Scope>;
/// Ids of a scene and its parts' objects (prefixed), each to the first object with it in the
/// order objects begin.
using IdTable = std::unordered_map<std::string, std::int32_t>;

struct FieldValue {
    const FieldInfo* field = nullptr;
    std::string_view key;  // as written: the field's name or a former name (the registry's text)
    Json value;
    std::uint32_t scope = 0;   // the file that wrote it: its component's, or an instance's override
    std::string overridePath;  // where an override wrote it; "" for the component's own key
};

struct ComponentRecord {
    const ClassInfo* info = nullptr;
    bool enabled = true;
    std::uint32_t index = 0;         // in its object's "components"
    std::vector<FieldValue> fields;  // in key order
};

/// Where an object is written: enough to spell its path when an error needs it.
struct ObjectSite {
    std::int32_t pathParent = -1;  // the object it is a child of in its file; -1 in "objects"
    std::uint32_t index = 0;       // in that list
    std::uint32_t scope = 0;
};

struct ObjectProps {
    std::string name = "Object", id, tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.f}, rotation{0.f}, scale{1.f};
};

struct ObjectRecord {
    std::int32_t parent = -1;  // in the hierarchy; -1 for a root
    ObjectSite site;
    ObjectProps props;
    std::vector<ComponentRecord> components;
    bool duplicateId = false;  // its id was reported as taken
};

struct RenderTextureDecl {
    std::string name;
    int width = 0, height = 0;
};

/// A file read whole: a part, used by every instance, or a scene for a background load. Its
/// parts are in it already, under their instances.
struct SceneRecord {
    std::string file;
    bool parsed = false;  // false: the text is not JSON (`errors` says why)
    std::vector<ObjectRecord> objects;
    std::vector<RenderTextureDecl> renderTextures;
    std::vector<std::pair<std::string, Json>> sections;
    Scopes scopes;
    std::vector<SceneError> errors;                     // the instance of each relative to this file
    std::unordered_map<std::string, std::int32_t> ids;  // id in this file -> object
};

/// Where a file's objects go, in the order they begin: a parent before its children, the
/// components and the object's own keys once they are read (which may be after its children).
class SceneSink {
public:
    virtual ~SceneSink() = default;
    /// A new object under `parent` (-1: a root); its index, counting from 0 in this order.
    virtual std::int32_t Begin(std::int32_t parent, const ObjectSite& site) = 0;
    virtual void Add(std::int32_t object, const ComponentRecord& component) = 0;
    virtual void End(std::int32_t object, ObjectProps&& props) = 0;
    virtual void DeclareRenderTexture(const RenderTextureDecl& texture) = 0;
    virtual void Section(const std::string& key, Json&& value) = 0;
    /// Builds while reading: a render texture declared once objects exist makes the read start
    /// again in two phases (record, then build), so that every field sees every texture.
    virtual bool builds() const { return false; }
};

class RecordSink final : public SceneSink {
public:
    explicit RecordSink(SceneRecord& record) : record_(record) {}
    std::int32_t Begin(std::int32_t parent, const ObjectSite& site) override;
    void Add(std::int32_t object, const ComponentRecord& component) override;
    void End(std::int32_t object, ObjectProps&& props) override;
    void DeclareRenderTexture(const RenderTextureDecl& texture) override;
    void Section(const std::string& key, Json&& value) override;

private:
    SceneRecord& record_;
};

/// The parts of one load: each part file read once, whichever instance comes first; the files
/// being read, so that a part that instances itself is refused. One thread at a time.
/// A fingerprint of a scene's text and of the texts of the parts it places (16 hex digits): any
/// change to one of them changes it. 64-bit FNV-1a: cheap and stable across runs and platforms; a
/// fingerprint, not a defence.
class TextFingerprint {
public:
    void Add(std::string_view text);
    std::string Hex() const;

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

class PartLibrary {
public:
    PartLibrary(ScenePartReader read, const std::string& sceneFile);
    /// Each part read from now on is added to `fingerprint` (its path, then its text).
    void FingerprintInto(TextFingerprint* fingerprint) { fingerprint_ = fingerprint; }
    struct Found {
        std::shared_ptr<const SceneRecord> record;
        std::string error;  // why there is none
    };
    Found Get(const std::string& path);
    /// Counts `objects` more placed by parts; false once that makes more than kMaxPlacedObjects.
    bool Place(std::size_t objects);

private:
    ScenePartReader read_;
    std::map<std::string, std::shared_ptr<const SceneRecord>> cache_;
    std::vector<std::string> reading_;  // the scene's file first
    std::size_t placed_ = 0;
    TextFingerprint* fingerprint_ = nullptr;
};

enum class ReadResult {
    Done,
    NotJson,  // this JSON reader refused the text; nothing it did counts
    Restart,  // the sink builds and must start again in two phases
};

struct ReadSetup {
    const std::string& file;
    SceneSink& sink;
    Scopes& scopes;  // [0] is the file's own; instances add theirs
    PartLibrary& parts;
    bool isPart = false;
    bool exact = false;              // the JSON library's reader instead of the fast one
    std::set<std::string> sections;  // top-level keys other modules read
    IdTable* ids = nullptr;  // where the ids go (the builder's, to resolve references); else the reader's own
};

/// Reads a scene or part file's text into `setup.sink`; on Done, `errors` holds what reading
/// found (not what building may find).
ReadResult ReadSceneText(std::string_view text, const ReadSetup& setup, std::vector<SceneError>& errors);

/// Reads a file whole into a record (a part, or a scene to build later), trying the fast JSON
/// reader first and the exact one when it refuses.
std::shared_ptr<SceneRecord> RecordSceneText(std::string_view text, const std::string& file,
                                             PartLibrary& parts, bool isPart,
                                             const std::set<std::string>& sections);

/// An error with its path and message cut to a bounded size.
SceneError BoundedError(std::string file, const std::string& path, const std::string& message,
                        const std::string& instance = "");
/// "objects[2].children[0]" of an object from its site, within its own file.
std::string SitePath(const std::vector<ObjectSite>& sites, std::int32_t object);

}  // namespace SceneLoad
}  // namespace Engine
