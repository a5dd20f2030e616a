#include "engine/scene/SceneFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/files/JsonText.h"
#include "engine/scene/ComponentCheck.h"
#include "engine/scene/SceneReader.h"

namespace Engine {

using namespace SceneLoad;

namespace {
struct Hooks {
    std::mutex mutex;
    std::map<std::string, SceneSectionReader> sections;
    RenderTextureDeclarer declarer;
    std::map<std::string, ScenePreloader> preloaders;
};
Hooks& TheHooks() {
    // Lives for the process: the background worker (a static joined at exit) may still read it.
    static Hooks* h = new Hooks;
    return *h;
}

std::set<std::string> SectionKeys() {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    std::set<std::string> keys;
    for (auto& [key, reader] : h.sections)
        keys.insert(key);
    return keys;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The builder's side of a load: makes each object as the reader (or a record) hands it over,
// into a scene that is not live, reads its components' fields and resolves references once every
// object exists. Errors are sorted into the order of objects and components, as a loader that
// built from a whole document in order made them.
class SceneAssembly final : public SceneSink, public JsonPath::Origin {
public:
    /// `ids` is the reader's when it reads into this assembly as it goes; else it keeps its own.
    SceneAssembly(World& world, Scene& scene, const Scopes& scopes, bool loadAssets, const IdTable* ids,
                  bool keepComponents)
        : world_(world),
          scene_(scene),
          scopes_(scopes),
          streaming_(ids != nullptr),
          keep_(keepComponents),
          ids_(ids ? *ids : ownIds_) {
        places_.push_back({-1, 0, 0});  // the scene's own sections
        ctx_.loadAssets = loadAssets;
        ctx_.findObject = [this](const std::string& id) -> SceneObject* {
            // A reference is to an id of the file that wrote it: a part's objects see their own.
            const std::string& prefix = scopes_[places_[ctx_.place].scope].prefix;
            auto it = ids_.find(prefix.empty() ? id : prefix + id);
            return it == ids_.end() ? nullptr : Object(it->second);
        };
        ctx_.knownNames["renderTexture"] = [this](const std::string& name) {
            return textures_.count(name) > 0;
        };
        auto& h = TheHooks();
        std::lock_guard lock(h.mutex);
        sections_ = h.sections;
        declarer_ = h.declarer;
    }

    bool builds() const override { return streaming_; }

    std::int32_t Begin(std::int32_t parent, const ObjectSite& site) override {
        SceneObject* p = parent >= 0 ? Object(parent) : nullptr;
        SceneObject& o =
            p ? world_.CreateObject("Object", &p->transform()) : world_.CreateObjectIn(scene_, "Object");
        created_.push_back(o.handle());
        sites_.push_back(site);
        return static_cast<std::int32_t>(created_.size()) - 1;
    }

    void Add(std::int32_t object, const ComponentRecord& c) override {
        SceneObject* o = Object(object);
        if (!o) return;
        auto component = Registry::Create(*c.info);
        if (!component) return;
        Component* added = o->AddComponent(std::move(component));
        const auto place = AddPlace(object, c.index, sites_[static_cast<size_t>(object)].scope);
        if (keep_) built_.emplace_back(added, place);
        if (!c.enabled) added->SetEnabled(false);
        for (const FieldValue& f : c.fields) {
            if (f.overridePath.empty()) {
                ctx_.place = place;
                f.field->read(*added, f.value, ctx_, JsonPath(*this, place, f.key));
            } else {
                ctx_.place = AddPlace(object, c.index, f.scope);
                f.field->read(*added, f.value, ctx_, JsonPath(f.overridePath));
            }
        }
    }

    void End(std::int32_t object, ObjectProps&& p) override {
        SceneObject* o = Object(object);
        if (!o) return;
        o->SetName(std::move(p.name));
        o->SetTag(std::move(p.tag));
        o->SetLayer(p.layer);
        Transform& t = o->transform();
        t.SetLocalPosition(p.position);
        if (p.rotation != Vec3(0.f)) t.SetLocalEulerAngles(p.rotation);  // no rotation is the default
        t.SetLocalScale(p.scale);
        if (!p.id.empty()) {
            // The first object with an id, in the order objects begin, is the one it names.
            if (!streaming_) {
                auto [it, fresh] = ownIds_.try_emplace(p.id, object);
                if (!fresh && object < it->second) it->second = object;
            }
            o->SetId(std::move(p.id));
        }
        if (!p.active) o->SetActive(false);
    }

    void DeclareRenderTexture(const RenderTextureDecl& t) override {
        textures_.insert(t.name);
        // Textures exist before any field that names one is resolved.
        if (ctx_.loadAssets && declarer_) declarer_(t.name, t.width, t.height);
    }

    void Section(const std::string& key, Json&& value) override {
        ctx_.place = 0;
        if (auto it = sections_.find(key); it != sections_.end()) it->second(value, ctx_, key, &scene_);
    }

    /// Resolves references once every object exists; false when `outOfTime` says so first.
    bool Resolve(const std::function<bool()>& outOfTime) {
        if (!resolving_) {
            resolving_ = true;
            readErrors_ = ctx_.errors.size();
            // A file may give an object's components after its children: run in object order.
            order_.resize(ctx_.deferred.size());
            for (size_t i = 0; i < order_.size(); ++i)
                order_[i] = static_cast<std::uint32_t>(i);
            ctx_.deferredPlaces.resize(ctx_.deferred.size(), 0);  // a call pushed without Defer
            auto at = [&](std::uint32_t i) { return Key(ctx_.deferredPlaces[i]); };
            if (!std::is_sorted(order_.begin(), order_.end(), [&](auto a, auto b) { return at(a) < at(b); }))
                std::stable_sort(order_.begin(), order_.end(), [&](auto a, auto b) { return at(a) < at(b); });
        }
        for (;;) {
            while (next_ < order_.size()) {
                const std::uint32_t i = order_[next_++];
                ctx_.place = i < ctx_.deferredPlaces.size() ? ctx_.deferredPlaces[i] : 0;
                auto fn = std::move(ctx_.deferred[i]);
                fn();
                if (outOfTime()) return false;
            }
            // Work a deferred call deferred in turn runs after it, in the order it came.
            if (order_.size() == ctx_.deferred.size()) return true;
            for (size_t i = order_.size(); i < ctx_.deferred.size(); ++i)
                order_.push_back(static_cast<std::uint32_t>(i));
        }
    }

    /// What building found: the fields' errors in object order, then the references'.
    std::vector<SceneError> TakeErrors() {
        if (!resolving_) readErrors_ = ctx_.errors.size();
        auto first = ctx_.errors.begin();
        std::stable_sort(first, first + static_cast<std::ptrdiff_t>(readErrors_),
                         [&](const auto& a, const auto& b) { return Key(a.place) < Key(b.place); });
        std::vector<SceneError> out;
        for (auto& e : ctx_.errors) {
            const Scope& s = scopes_[places_[e.place].scope];
            out.push_back(BoundedError(s.file, e.path, e.message, s.instance));
        }
        ctx_.errors.clear();
        return out;
    }

    // Spells a field's path: its object's and component's place in its file, then the key.
    std::string Spell(std::uint64_t where, std::string_view key) const override {
        return fmt::format("{}.{}", ComponentPath(where), Log::Excerpt(key));
    }

    std::string ComponentPath(std::uint64_t place) const {
        const Place& p = places_[place];
        return fmt::format("{}.components[{}]", SitePath(sites_, p.object), p.component);
    }
    const Scope& ScopeOf(std::uint64_t place) const { return scopes_[places_[place].scope]; }
    /// Every component built, with its place (validation keeps them).
    const std::vector<std::pair<Component*, std::uint64_t>>& built() const { return built_; }
    size_t objectCount() const { return created_.size(); }

private:
    struct Place {
        std::int32_t object;
        std::uint32_t component;
        std::uint32_t scope;
    };
    // Through this World, whichever is current; null once destroyed (a slice later, say).
    SceneObject* Object(std::int32_t index) const {
        return world_.Resolve(created_[static_cast<size_t>(index)]);
    }
    std::uint64_t AddPlace(std::int32_t object, std::uint32_t component, std::uint32_t scope) {
        places_.push_back({object, component, scope});
        return places_.size() - 1;
    }
    std::pair<std::int32_t, std::uint32_t> Key(std::uint64_t place) const {
        return {places_[place].object, places_[place].component};
    }

    World& world_;
    Scene& scene_;
    const Scopes& scopes_;
    const bool streaming_;
    const bool keep_;
    ReadContext ctx_;
    std::map<std::string, SceneSectionReader> sections_;
    RenderTextureDeclarer declarer_;
    std::vector<Handle> created_;
    std::vector<ObjectSite> sites_;
    std::vector<Place> places_;
    IdTable ownIds_;
    const IdTable& ids_;
    std::set<std::string> textures_;
    std::vector<std::pair<Component*, std::uint64_t>> built_;
    std::vector<std::uint32_t> order_;
    size_t next_ = 0;
    size_t readErrors_ = 0;
    bool resolving_ = false;
};

// Hands a record's object to the assembly.
void Replay(const ObjectRecord& r, SceneAssembly& assembly) {
    const std::int32_t index = assembly.Begin(r.parent, r.site);
    for (const ComponentRecord& c : r.components)
        assembly.Add(index, c);
    assembly.End(index, ObjectProps(r.props));
}

// A file read and built in one go: each object built as it is read.
struct Built {
    Scene* scene = nullptr;                     // not live; null when the text is not JSON
    std::shared_ptr<const SceneRecord> record;  // when it was read in two phases
    std::unique_ptr<Scopes> scopes;
    std::unique_ptr<IdTable> ids;
    std::unique_ptr<SceneAssembly> assembly;
    std::vector<SceneError> errors;  // reading's, then building's
};

Built BuildText(World& world, std::string_view text, const std::string& file, const std::string& sceneName,
                int buildIndex, const ScenePartReader& readPart, bool loadAssets, bool keepComponents) {
    const ScenePartReader reader = readPart ? readPart : AssetPartReader();
    const std::set<std::string> sections = SectionKeys();
    auto newScene = [&] {
        Scene& scene = world.CreateScene(sceneName, buildIndex, false);
        scene.SetPath(file);
        return &scene;
    };
    for (bool exact : {false, true}) {
        Built b;
        if (exact) {
            // The fast reader refused the text: the JSON library says whether it is JSON at all.
            std::string why;
            if (!CheckJsonText(text, why)) {
                b.errors.push_back(BoundedError(file, "", why));
                return b;
            }
        }
        b.scopes = std::make_unique<Scopes>(Scopes{Scope{file, {}, {}, -1}});
        b.ids = std::make_unique<IdTable>();
        b.scene = newScene();
        b.assembly = std::make_unique<SceneAssembly>(world, *b.scene, *b.scopes, loadAssets, b.ids.get(),
                                                     keepComponents);
        PartLibrary parts(reader, file);
        TextFingerprint fingerprint;
        fingerprint.Add(text);
        parts.FingerprintInto(&fingerprint);
        const ReadSetup setup{file, *b.assembly, *b.scopes, parts, false, exact, sections, b.ids.get()};
        std::vector<SceneError> readErrors;
        const ReadResult r = ReadSceneText(text, setup, readErrors);
        if (r == ReadResult::Done) {
            b.scene->SetSourceDigest(fingerprint.Hex());
            b.assembly->Resolve([] { return false; });
            b.errors = std::move(readErrors);
            for (auto& e : b.assembly->TakeErrors())
                b.errors.push_back(std::move(e));
            return b;
        }
        b.assembly.reset();
        world.UnloadScene(*b.scene);
        if (r == ReadResult::NotJson) continue;
        // A render texture came after objects that may name it: record first, then build.
        PartLibrary again(reader, file);
        TextFingerprint againFingerprint;
        againFingerprint.Add(text);
        again.FingerprintInto(&againFingerprint);
        Built two;
        two.record = RecordSceneText(text, file, again, false, sections);
        two.errors = two.record->errors;
        if (!two.record->parsed) return two;
        two.scene = newScene();
        two.scene->SetSourceDigest(againFingerprint.Hex());
        two.assembly = std::make_unique<SceneAssembly>(world, *two.scene, two.record->scopes, loadAssets,
                                                       nullptr, keepComponents);
        for (const RenderTextureDecl& t : two.record->renderTextures)
            two.assembly->DeclareRenderTexture(t);
        for (const auto& [key, value] : two.record->sections)
            two.assembly->Section(key, Json(value));
        for (const ObjectRecord& o : two.record->objects)
            Replay(o, *two.assembly);
        two.assembly->Resolve([] { return false; });
        for (auto& e : two.assembly->TakeErrors())
            two.errors.push_back(std::move(e));
        return two;
    }
    Built b;  // the library took the text but would not read it to the end: not seen, not a crash
    b.errors.push_back(BoundedError(file, "", "malformed JSON"));
    return b;
}

void ForEachString(const Json& j, const std::function<void(const std::string&)>& fn) {
    if (j.is_string()) return fn(j.get_ref<const std::string&>());
    if (j.is_array() || j.is_object())
        for (const auto& v : j)
            ForEachString(v, fn);
}

}  // namespace

std::string SceneError::ToString() const {
    std::string s =
        path.empty() ? fmt::format("{}: {}", file, message) : fmt::format("{}: {}: {}", file, path, message);
    if (!instance.empty()) s += fmt::format(" (in {})", instance);
    return s;
}

ScenePartReader AssetPartReader() {
    return [](const std::string& path, std::string* why) {
        return AssetFolder::ReadText(path, FileLimits::kScene, why);
    };
}

void RegisterSceneSection(std::string key, SceneSectionReader reader) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.sections[std::move(key)] = std::move(reader);
}

std::vector<std::string> SceneSectionKeys() {
    auto keys = SectionKeys();
    return {keys.begin(), keys.end()};
}

void SetRenderTextureDeclarer(RenderTextureDeclarer declarer) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.declarer = std::move(declarer);
}

void AddScenePreloader(std::string name, ScenePreloader preloader) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.preloaders[std::move(name)] = std::move(preloader);
}

void PreloadSceneAssets(const SceneDocument& document) {
    std::vector<ScenePreloader> preloaders;
    {
        auto& h = TheHooks();
        std::lock_guard lock(h.mutex);
        for (auto& [name, p] : h.preloaders)
            preloaders.push_back(p);
    }
    if (preloaders.empty() || !document.record_) return;
    for (const auto& o : document.record_->objects)
        for (const auto& c : o.components)
            for (const auto& f : c.fields)
                ForEachString(f.value, [&](const std::string& value) {
                    for (auto& p : preloaders)
                        p(value);
                });
}

SceneDocument::SceneDocument() = default;
SceneDocument::~SceneDocument() = default;

const std::string& SceneDocument::file() const {
    return record_->file;
}
const std::vector<SceneError>& SceneDocument::errors() const {
    return record_->errors;
}
bool SceneDocument::parsed() const {
    return record_->parsed;
}
size_t SceneDocument::objectCount() const {
    return record_->objects.size();
}

std::shared_ptr<SceneDocument> ParseSceneText(std::string_view text, std::string file,
                                              const ScenePartReader& parts) {
    auto doc = std::make_shared<SceneDocument>();
    PartLibrary library(parts ? parts : AssetPartReader(), file);
    TextFingerprint fingerprint;
    fingerprint.Add(text);
    library.FingerprintInto(&fingerprint);
    doc->record_ = RecordSceneText(text, file, library, false, SectionKeys());
    doc->digest_ = fingerprint.Hex();
    return doc;
}

// ------------------------------------------------------------------ building

struct SceneBuilder::Impl {
    std::shared_ptr<const SceneDocument> doc;
    SceneAssembly assembly;
    size_t next = 0;
    bool started = false;
    Impl(World& world, Scene& scene, std::shared_ptr<const SceneDocument> d, bool loadAssets)
        : doc(std::move(d)), assembly(world, scene, doc->record_->scopes, loadAssets, nullptr, false) {}
};

SceneBuilder::SceneBuilder(World& world, Scene& scene, std::shared_ptr<const SceneDocument> document,
                           bool loadAssets)
    : impl_(std::make_unique<Impl>(world, scene, std::move(document), loadAssets)), scene_(&scene) {
    errors_ = impl_->doc->errors();
    scene.SetSourceDigest(impl_->doc->digest());
    if (!impl_->doc->parsed()) done_ = true;
}

SceneBuilder::~SceneBuilder() = default;

float SceneBuilder::progress() const {
    if (done_) return 1.f;
    size_t n = impl_->doc->objectCount();
    return n == 0 ? 1.f : static_cast<float>(impl_->next) / static_cast<float>(n);
}

bool SceneBuilder::Step(double budgetSeconds, const Clock& clock) {
    if (done_) return true;
    auto now = [&clock] { return clock ? clock() : SteadySeconds(); };
    const double start = now();
    Impl& s = *impl_;
    const SceneRecord& record = *s.doc->record_;
    if (!s.started) {
        s.started = true;
        for (const RenderTextureDecl& t : record.renderTextures)
            s.assembly.DeclareRenderTexture(t);
        for (const auto& [key, value] : record.sections)
            s.assembly.Section(key, Json(value));
    }
    int sinceCheck = 0;
    while (s.next < record.objects.size()) {
        Replay(record.objects[s.next++], s.assembly);
        // Reading the clock is cheap next to building an object, but not free.
        if (++sinceCheck >= 4) {
            sinceCheck = 0;
            if (now() - start >= budgetSeconds) return false;
        }
    }
    // Every object exists: resolve references (sliced too), then report.
    bool resolved = s.assembly.Resolve([&] {
        if (++sinceCheck < 64) return false;
        sinceCheck = 0;
        return now() - start >= budgetSeconds;
    });
    if (!resolved) return false;
    for (auto& e : s.assembly.TakeErrors())
        errors_.push_back(std::move(e));
    done_ = true;
    return true;
}

SceneLoadResult BuildSceneFromText(World& world, std::string_view text, std::string file,
                                   std::string sceneName, int buildIndex, const ScenePartReader& parts) {
    SceneLoadResult result;
    Built b = BuildText(world, text, file, sceneName, buildIndex, parts, true, false);
    if (!b.errors.empty()) {
        result.errors = std::move(b.errors);
        b.assembly.reset();
        if (b.scene) world.UnloadScene(*b.scene);
        return result;
    }
    result.scene = b.scene;
    return result;
}

std::vector<SceneError> ValidateSceneText(std::string_view text, std::string file,
                                          const std::vector<std::string>* sceneList,
                                          const ScenePartReader& parts) {
    std::unique_ptr<World> scratch;
    World* world = World::Current();
    if (!world) {
        scratch = std::make_unique<World>();
        world = scratch.get();
    }
    Built b = BuildText(*world, text, file, fmt::format("(validating {})", file), -1, parts, false, true);
    std::vector<SceneError> errors = std::move(b.errors);
    // Values the types allow but the game refuses; only once the file itself is sound.
    if (errors.empty() && b.assembly)
        for (auto& [component, place] : b.assembly->built()) {
            const Scope& scope = b.assembly->ScopeOf(place);
            for (auto& [at, message] :
                 ComponentCheck::Run(*component, b.assembly->ComponentPath(place), sceneList))
                errors.push_back(BoundedError(scope.file, at, message, scope.instance));
        }
    b.assembly.reset();
    if (b.scene) world->UnloadScene(*b.scene);
    return errors;
}

std::string SceneNameFromPath(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base);
}

}  // namespace Engine
