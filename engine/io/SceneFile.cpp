#include "engine/io/SceneFile.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/io/ComponentCheck.h"
#include "engine/io/JsonText.h"

namespace Engine {

namespace {
// The mutex covers the tables only. Users copy what they need under it and call the functions
// after letting go, so a hook may itself register another without deadlock.
struct Hooks {
    std::mutex mutex;
    std::map<std::string, SceneSectionReader> sections;
    RenderTextureDeclarer declarer;
    std::map<std::string, ScenePreloader> preloaders;
};
Hooks& TheHooks() {
    // Never deleted, so registrations from static initialisers and late calls at exit find it
    // alive.
    static Hooks* h = new Hooks;
    return *h;
}

// Keys come from the file: a path quotes a short excerpt of each.
std::string Join(const std::string& path, const std::string& key) {
    std::string k = Log::Excerpt(key);
    // Keys at the root get no leading dot: "" and "objects" give "objects", while "objects[0]" and
    // "name" give "objects[0].name".
    return path.empty() ? k : path + "." + k;
}

std::string Quote(const std::string& text) {
    return "'" + Log::Excerpt(text) + "'";
}

// Every message quotes its data through an excerpt; this bound also covers readers elsewhere
// (codecs, sections) that quote a value whole, so no error can flood the output.
constexpr size_t kMaxPathBytes = 256;
constexpr size_t kMaxMessageBytes = 1024;
SceneError Bounded(const std::string& file, const std::string& path, const std::string& message) {
    return {file, Log::Excerpt(path, kMaxPathBytes), Log::Excerpt(message, kMaxMessageBytes)};
}

// Structural checks of one file; values are copied into the flat object list.
class Checker {
public:
    // Both arguments are kept as references, so the error list and the file name must outlive the
    // checker.
    Checker(std::vector<SceneError>& errors, const std::string& file) : errors_(errors), file_(file) {}

    void Fail(const std::string& path, const std::string& message) {
        errors_.push_back(Bounded(file_, path, message));
    }

    // Decodes with a throwaway context that loads no assets and copies its errors into the list.
    // out changes only on success, so a bad value leaves the default in place and checking can
    // continue.
    template <class T>
    bool Read(const Json& j, T& out, const std::string& path) {
        ReadContext ctx;
        ctx.loadAssets = false;
        T value = out;
        Codec<T>::Read(j, value, ctx, path);
        for (auto& e : ctx.errors)
            Fail(e.path, e.message);
        if (!ctx.errors.empty()) return false;
        out = value;
        return true;
    }

    // Must be set before Objects is called; Object appends to it without a null check.
    std::vector<SceneDocument::FlatObject>* flat = nullptr;
    // Maps each id to the path of the object that used it first, so a duplicate can name both
    // places.
    std::unordered_map<std::string, std::string> idPaths;

    // parent is an index into the flat list, or -1 for a top-level object.
    void Objects(const Json& list, const std::string& path, int parent) {
        if (!list.is_array()) return Fail(path, "expected an array of objects, got " + JsonTypeName(list));
        for (size_t i = 0; i < list.size(); ++i)
            Object(list[i], path + "[" + std::to_string(i) + "]", parent);
    }

    // Appends the object before its children, so a parent's index is always smaller than theirs. A
    // with children B and C, followed by D, becomes A(-1), B(0), C(0), D(-1), the parent index in
    // brackets. The builder depends on this order.
    void Object(const Json& j, const std::string& path, int parent) {
        if (!j.is_object()) return Fail(path, "expected an object, got " + JsonTypeName(j));
        SceneDocument::FlatObject o;
        o.parent = parent;
        o.path = path;
        // Children wait until all other keys are done: they need this object's index, which exists
        // only after the push below.
        const Json* children = nullptr;
        for (auto& [key, v] : j.items()) {
            std::string at = Join(path, key);
            if (key == "name") {
                Read(v, o.name, at);
            } else if (key == "id") {
                if (Read(v, o.id, at)) {
                    if (o.id.empty()) {
                        Fail(at, "an id may not be empty");
                    } else if (auto [it, fresh] = idPaths.emplace(o.id, path); !fresh) {
                        Fail(at, "duplicate id " + Quote(o.id) + " (first used at " + it->second + ")");
                    }
                }
            } else if (key == "tag") {
                Read(v, o.tag, at);
            } else if (key == "layer") {
                // The range is tested only after a successful read, so a layer of the wrong type
                // gives one error, not two.
                if (Read(v, o.layer, at) && (o.layer < 0 || o.layer > 31))
                    Fail(at, "a layer is 0 to 31, got " + Log::Excerpt(v.dump()));
            } else if (key == "active") {
                Read(v, o.active, at);
            } else if (key == "position") {
                Read(v, o.position, at);
            } else if (key == "rotation") {
                Read(v, o.rotation, at);
            } else if (key == "scale") {
                Read(v, o.scale, at);
            } else if (key == "components") {
                if (!v.is_array()) {
                    Fail(at, "expected an array of components, got " + JsonTypeName(v));
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i)
                    Component(v[i], at + "[" + std::to_string(i) + "]", o);
            } else if (key == "children") {
                children = &v;
            } else {
                Fail(at, "unknown key " + Quote(key));
            }
        }
        flat->push_back(std::move(o));
        // Kept as an index because the recursion grows the vector, which may move its elements.
        int self = static_cast<int>(flat->size()) - 1;
        if (children) Objects(*children, Join(path, "children"), self);
    }

    void Component(const Json& j, const std::string& path, SceneDocument::FlatObject& o) {
        if (!j.is_object()) return Fail(path, "expected a component object, got " + JsonTypeName(j));
        auto type = j.find("type");
        if (type == j.end()) return Fail(path, "a component needs \"type\"");
        if (!type->is_string())
            return Fail(Join(path, "type"), "expected a string, got " + JsonTypeName(*type));
        std::string name = type->get<std::string>();
        const ClassInfo* info = Registry::Find(name);
        // A registered type without a create function cannot be built from a file and gets the
        // same answer as an unknown name.
        if (!info || !info->create) return Fail(Join(path, "type"), "unknown component type " + Quote(name));
        // Keyed by the field rather than its spelling: two different keys may resolve to one
        // field, and then the result would depend on which was read last.
        std::map<const FieldInfo*, std::string> seen;
        for (auto& [key, v] : j.items()) {
            std::string at = Join(path, key);
            if (key == "type") continue;
            if (key == "enabled") {
                bool b = true;
                // Checks the type only and drops the value; the builder reads "enabled" again from
                // the node.
                Read(v, b, at);
                continue;
            }
            const FieldInfo* f = info->FindField(key);
            // The message lists the fields the type does have, so a misspelt key can be corrected
            // from the error alone.
            if (!f || !f->read) {
                std::string known;
                for (auto& field : info->fields)
                    known += (known.empty() ? "" : ", ") + field.name;
                Fail(at, "unknown field " + Quote(key) + " of " + name +
                             (known.empty() ? " (it has none)" : " (fields: " + known + ")"));
                continue;
            }
            if (auto [it, fresh] = seen.emplace(f, key); !fresh)
                Fail(at, Quote(key) + " and " + Quote(it->second) + " set the same field of " + name);
        }
        // Stores a pointer into the JSON tree, not a copy, so it is valid only while that tree
        // lives. The field values themselves are read later by the builder.
        o.components.push_back({&j, name, path});
    }

private:
    std::vector<SceneError>& errors_;
    const std::string& file_;
};

}  // namespace

std::string SceneError::ToString() const {
    return path.empty() ? file + ": " + message : file + ": " + path + ": " + message;
}

// Registering a key again replaces its reader. The key has to be registered before a file using it
// is parsed, or the parser reports it as unknown.
void RegisterSceneSection(std::string key, SceneSectionReader reader) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.sections[std::move(key)] = std::move(reader);
}

void SetRenderTextureDeclarer(RenderTextureDeclarer declarer) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.declarer = std::move(declarer);
}

// Preloaders are kept by name, so adding one under a name already in use replaces it instead of
// running both.
void AddScenePreloader(std::string name, ScenePreloader preloader) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.preloaders[std::move(name)] = std::move(preloader);
}

namespace {
// Walks arrays and objects to the bottom. Iterating an object yields its values, so keys are never
// passed to fn.
void ForEachString(const Json& j, const std::function<void(const std::string&)>& fn) {
    if (j.is_string()) return fn(j.get_ref<const std::string&>());
    if (j.is_array() || j.is_object())
        for (const auto& v : j)
            ForEachString(v, fn);
}
}  // namespace

void PreloadSceneAssets(const SceneDocument& document) {
    std::vector<ScenePreloader> preloaders;
    {
        auto& h = TheHooks();
        std::lock_guard lock(h.mutex);
        for (auto& [name, p] : h.preloaders)
            preloaders.push_back(p);
    }
    if (preloaders.empty()) return;
    // Every string inside a component node is offered to every preloader, the "type" value
    // included, so a preloader must cope with strings that name no asset.
    for (const auto& o : document.flat_)
        for (const auto& c : o.components)
            if (c.node)
                ForEachString(*c.node, [&](const std::string& value) {
                    for (auto& p : preloaders)
                        p(value);
                });
}

SceneDocument::~SceneDocument() = default;

namespace {

// 64-bit FNV-1a: cheap, stable across runs and platforms; a fingerprint, not a defence.
std::string TextDigest(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace

std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file) {
    auto doc = std::make_shared<SceneDocument>();
    doc->file_ = std::move(file);
    doc->digest_ = TextDigest(text);
    auto root = std::make_unique<Json>();
    std::string error;
    if (!ParseJsonText(text, *root, error)) {
        doc->errors_.push_back(Bounded(doc->file_, "", error));
        return doc;
    }
    Checker check(doc->errors_, doc->file_);
    check.flat = &doc->flat_;
    if (!root->is_object()) {
        check.Fail("", "a scene file is a JSON object, got " + JsonTypeName(*root));
        return doc;
    }
    std::map<std::string, SceneSectionReader> sections;
    {
        auto& h = TheHooks();
        std::lock_guard lock(h.mutex);
        sections = h.sections;
    }
    for (auto& [key, v] : root->items()) {
        if (key == "objects") {
            check.Objects(v, "objects", -1);
        } else if (key == "renderTextures") {
            if (!v.is_object()) {
                check.Fail(key,
                           "expected an object of name -> {\"width\", \"height\"}, got " + JsonTypeName(v));
                continue;
            }
            for (auto& [name, size] : v.items()) {
                std::string at = Join(key, name);
                if (!size.is_object()) {
                    check.Fail(at, "expected {\"width\": W, \"height\": H}, got " + JsonTypeName(size));
                    continue;
                }
                int w = 0, h = 0;
                bool ok = true;
                for (auto& [k, e] : size.items()) {
                    if (k == "width")
                        ok = check.Read(e, w, at + ".width") && ok;
                    else if (k == "height")
                        ok = check.Read(e, h, at + ".height") && ok;
                    else {
                        check.Fail(Join(at, k), "unknown key " + Quote(k));
                        ok = false;
                    }
                }
                if (ok && (w < 1 || h < 1 || w > 4096 || h > 4096)) {
                    check.Fail(at, "width and height are 1 to 4096");
                    ok = false;
                }
                if (ok) doc->renderTextures_.push_back({name, w, h});
            }
        } else if (sections.count(key)) {
            doc->sections_.push_back({key, &v});
        } else {
            check.Fail(Join("", key), "unknown key " + Quote(key));
        }
    }
    doc->root_ = std::move(root);
    return doc;
}

// ------------------------------------------------------------------ building

struct SceneBuilder::Impl {
    // Lives across Step calls, because errors and deferred work gather in it until the last slice.
    ReadContext ctx;
    std::vector<ObjectRef> created;  // by flat index
    std::unordered_map<std::string, ObjectRef> byId;
    bool started = false;
};

SceneBuilder::SceneBuilder(World& world, Scene& scene, std::shared_ptr<const SceneDocument> document,
                           bool loadAssets)
    : impl_(std::make_unique<Impl>()), world_(&world), scene_(&scene), doc_(std::move(document)) {
    errors_ = doc_->errors();
    scene.SetSourceDigest(doc_->digest());
    impl_->ctx.loadAssets = loadAssets;
    impl_->created.resize(doc_->flat_.size());
    impl_->ctx.findObject = [this](const std::string& id) -> SceneObject* {
        auto it = impl_->byId.find(id);
        return it == impl_->byId.end() ? nullptr : it->second.get();
    };
    std::map<std::string, bool> textures;
    for (auto& t : doc_->renderTextures_)
        textures[t.name] = true;
    impl_->ctx.knownNames["renderTexture"] = [textures](const std::string& name) {
        return textures.count(name) > 0;
    };
    if (!doc_->parsed()) done_ = true;
}

SceneBuilder::~SceneBuilder() = default;

// Counts objects only: 3 of 4 built gives 0.75. It already shows 1 while deferred work is still
// running, so completion has to be taken from Step's result.
float SceneBuilder::progress() const {
    if (done_) return 1.f;
    size_t n = doc_->flat_.size();
    return n == 0 ? 1.f : static_cast<float>(next_) / static_cast<float>(n);
}

// Returns false when the budget ran out and the caller must call again, true when all is done.
// next_ and nextDeferred_ keep the place between calls. The clock is read after every fourth
// object, so even a budget of 0 makes headway: ten objects take calls building 4, 4 and 2.
bool SceneBuilder::Step(double budgetSeconds, const Clock& clock) {
    if (done_) return true;
    auto now = [&clock] {
        if (clock) return clock();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double start = now();
    auto& ctx = impl_->ctx;
    auto& flat = doc_->flat_;
    if (!impl_->started) {
        // Set at once, so textures are declared and sections read a single time however many
        // slices follow.
        impl_->started = true;
        std::map<std::string, SceneSectionReader> sections;
        RenderTextureDeclarer declarer;
        {
            auto& h = TheHooks();
            std::lock_guard lock(h.mutex);
            sections = h.sections;
            declarer = h.declarer;
        }
        // Textures exist before any field that names one is resolved.
        if (ctx.loadAssets && declarer)
            for (auto& t : doc_->renderTextures_)
                declarer(t.name, t.width, t.height);
        // A section whose reader is no longer registered is passed over silently here.
        for (auto& [key, value] : doc_->sections_)
            if (auto it = sections.find(key); it != sections.end()) it->second(*value, ctx, key, scene_);
    }
    int sinceCheck = 0;
    while (next_ < flat.size()) {
        const auto& f = flat[next_];
        // The parent's slot is already filled because parents come first in the list. If its
        // reference yields null, the object is created directly in the scene.
        SceneObject* parent = f.parent >= 0 ? impl_->created[f.parent].get() : nullptr;
        SceneObject& o = parent ? world_->CreateObject(f.name, &parent->transform())
                                : world_->CreateObjectIn(*scene_, f.name);
        o.SetTag(f.tag);
        o.SetLayer(f.layer);
        o.transform().SetLocalPosition(f.position);
        o.transform().SetLocalEulerAngles(f.rotation);
        o.transform().SetLocalScale(f.scale);
        if (!f.id.empty()) {
            o.SetId(f.id);
            impl_->byId.emplace(f.id, ObjectRef(&o));
        }
        // Done before the components are added, so they join an object that is already inactive.
        if (!f.active) o.SetActive(false);
        for (auto& c : f.components) {
            auto component = Registry::Create(c.type);
            if (!component) continue;  // reported by the checker
            Component* added = o.AddComponent(std::move(component));
            // The path is kept beside the component so that later checks on it can point back into
            // the file.
            components_.emplace_back(added, c.path);
            const ClassInfo* info = added->classInfo();
            for (auto& [key, v] : c.node->items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    // Only an explicit false has an effect; a value of another type has been
                    // reported by the checker.
                    if (v.is_boolean() && !v.get<bool>()) added->SetEnabled(false);
                    continue;
                }
                const FieldInfo* field = info ? info->FindField(key) : nullptr;
                // Errors from the field reader collect in ctx under this path and reach the
                // builder's list at the end.
                if (field && field->read) field->read(*added, v, ctx, Join(c.path, key));
            }
        }
        impl_->created[next_] = ObjectRef(&o);
        ++next_;
        // Reading the clock is cheap next to building an object, but not free.
        if (++sinceCheck >= 4) {
            sinceCheck = 0;
            // next_ has already moved on, so the next call starts with the following object and
            // builds none twice.
            if (now() - start >= budgetSeconds) return false;
        }
    }
    // Every object exists: resolve references (sliced too), then report.
    while (nextDeferred_ < ctx.deferred.size()) {
        // Moved out and counted before it runs: the function may add further deferred work, which
        // can reallocate the vector. The loop reads the size anew each time and so picks up the
        // additions.
        auto fn = std::move(ctx.deferred[nextDeferred_++]);
        fn();
        if (++sinceCheck >= 64) {
            sinceCheck = 0;
            if (now() - start >= budgetSeconds) return false;
        }
    }
    ctx.deferred.clear();
    // Building errors are handed over only here, so errors() is complete only after Step has
    // returned true.
    for (auto& e : ctx.errors)
        errors_.push_back(Bounded(doc_->file(), e.path, e.message));
    ctx.errors.clear();
    done_ = true;
    return true;
}

// All or nothing: the result carries either a scene or errors. A text that fails the checks
// returns before a scene is created, and errors met while building unload the scene again.
SceneLoadResult BuildSceneFromText(World& world, std::string_view text, std::string file,
                                   std::string sceneName, int buildIndex) {
    SceneLoadResult result;
    auto doc = ParseSceneText(text, file);
    if (!doc->parsed()) {
        result.errors = doc->errors();
        return result;
    }
    Scene& scene = world.CreateScene(std::move(sceneName), buildIndex, false);
    scene.SetPath(file);
    SceneBuilder builder(world, scene, doc);
    builder.Finish();
    if (!builder.errors().empty()) {
        result.errors = builder.errors();
        world.UnloadScene(scene);
        return result;
    }
    result.scene = &scene;
    return result;
}

// Builds the scene for real, without loading assets, because field readers and references report
// some mistakes only then. The temporary scene goes into the current world when there is one,
// otherwise into a scratch world that lives until the return.
std::vector<SceneError> ValidateSceneText(std::string_view text, std::string file,
                                          const std::vector<std::string>* sceneList) {
    auto doc = ParseSceneText(text, file);
    if (!doc->parsed()) return doc->errors();
    std::unique_ptr<World> scratch;
    World* world = World::Current();
    if (!world) {
        scratch = std::make_unique<World>();
        world = scratch.get();
    }
    Scene& scene = world->CreateScene("(validating " + file + ")", -1, false);
    // Passing false also keeps the render texture declarer from being called, so validating
    // declares no textures.
    SceneBuilder builder(*world, scene, doc, false);
    builder.Finish();
    auto errors = builder.errors();
    // Values the types allow but the game refuses; only once the file itself is sound.
    if (errors.empty())
        for (auto& [component, path] : builder.components())
            for (auto& [at, message] : ComponentCheck::Run(*component, path, sceneList))
                errors.push_back(Bounded(file, at, message));
    // Unloaded only after the component checks, which work on the live components. The errors hold
    // their own strings and outlast the scene.
    world->UnloadScene(scene);
    return errors;
}

// Takes the text after the last slash of either kind and drops the last extension:
// "scenes/Harbour.v2.json" gives "Harbour.v2". A dot in first place is not an extension, so
// ".draft" stays whole, and a path ending in a slash gives an empty name.
std::string SceneNameFromPath(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base);
}

}  // namespace Engine
