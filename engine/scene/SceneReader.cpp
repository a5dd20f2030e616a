#include "engine/scene/SceneReader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/files/JsonEvents.h"
#include "engine/files/JsonText.h"

namespace Engine::SceneLoad {

namespace {

// Every message quotes its data through an excerpt; this bound also covers readers elsewhere
// (codecs, sections) that quote a value whole, so no error can flood the output.
constexpr size_t kMaxPathBytes = 256;
constexpr size_t kMaxMessageBytes = 1024;
constexpr size_t kMaxInstanceBytes = 1024;

// Keys come from the file: a path quotes a short excerpt of each.
std::string Join(const std::string& path, std::string_view key) {
    std::string k = Log::Excerpt(key);
    return path.empty() ? k : fmt::format("{}.{}", path, k);
}

std::string Quote(std::string_view text) {
    return fmt::format("'{}'", Log::Excerpt(text));
}

// A step of the order in which a loader that held the whole document visited it: elements in
// order, an object's keys sorted, a scene object's "children" after its other keys. Errors are
// sorted by it, so they come in that loader's order whatever order the file writes its keys in.
struct Step {
    enum Rank : std::uint8_t { kIndex, kKey, kLast };
    Rank rank = kIndex;
    std::uint32_t index = 0;
    std::string key;
    static Step Index(std::uint32_t i) { return {kIndex, i, {}}; }
    static Step Key(std::string_view k) { return {kKey, 0, std::string(k)}; }
    static Step Last() { return {kLast, 0, {}}; }
    bool operator<(const Step& o) const {
        if (rank != o.rank) return rank < o.rank;
        return rank == kIndex ? index < o.index : key < o.key;
    }
};
using Order = std::vector<Step>;

Order Then(Order order, Step step) {
    order.push_back(std::move(step));
    return order;
}

struct Pending {
    SceneError error;
    Order at;
};

enum class Kind : std::uint8_t {
    Document,
    Root,
    ObjectList,
    Object,
    ComponentList,
    Component,
    Vector,
    Capture,
    Skip
};

enum class Known : std::uint8_t {
    None,
    Ignored,  // a key reported already (unknown, or given twice): its value is skipped
    Objects,
    RenderTextures,
    Schema,
    Section,
    Name,
    Id,
    Tag,
    Layer,
    Active,
    Position,
    Rotation,
    Scale,
    Components,
    Children,
    Part,
    Overrides,
};

constexpr std::pair<Known, std::string_view> kKeyNames[] = {
    {Known::Objects, "objects"},
    {Known::RenderTextures, "renderTextures"},
    {Known::Schema, "$schema"},
    {Known::Name, "name"},
    {Known::Id, "id"},
    {Known::Tag, "tag"},
    {Known::Layer, "layer"},
    {Known::Active, "active"},
    {Known::Position, "position"},
    {Known::Rotation, "rotation"},
    {Known::Scale, "scale"},
    {Known::Components, "components"},
    {Known::Children, "children"},
    {Known::Part, "part"},
    {Known::Overrides, "overrides"},
};

std::string_view KeyName(Known k) {
    for (auto& [key, name] : kKeyNames)
        if (key == k) return name;
    return {};
}

// A scene object's key; None for any other.
Known ObjectKey(std::string_view k) {
    for (auto& [key, name] : kKeyNames)
        if (key >= Known::Name && name == k) return key;
    return Known::None;
}

// What a value is, in the words of JsonTypeName.
enum class Shape : std::uint8_t { Null, Boolean, Number, String, Array, Object };
std::string ShapeName(Shape s) {
    switch (s) {
        case Shape::Null:
            return "null";
        case Shape::Boolean:
            return "a boolean";
        case Shape::Number:
            return "a number";
        case Shape::String:
            return "a string";
        case Shape::Array:
            return "an array";
        case Shape::Object:
            return "an object";
    }
    return "a value";
}

// A JSON value built from events, as the JSON library's own document builder does (a key given
// twice keeps its last value).
class JsonBuilder {
public:
    void Reset() {
        root_ = Json();
        stack_.clear();
    }
    void Value(Json&& v) { Put(std::move(v)); }
    void StartObject() { stack_.push_back(Put(Json::object())); }
    void StartArray() { stack_.push_back(Put(Json::array())); }
    void Key(std::string_view k) { slot_ = &(*stack_.back())[std::string(k)]; }
    /// Closes the innermost container; true once the whole value is done.
    bool End() {
        stack_.pop_back();
        return stack_.empty();
    }
    Json Take() { return std::move(root_); }

private:
    Json* Put(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    Json root_;
    std::vector<Json*> stack_;
    Json* slot_ = nullptr;
};

struct Frame {
    Kind kind;
    Known key = Known::None;
    std::uint32_t count = 0;  // lists: elements begun; Skip: depth; Vector: numbers read
    std::int32_t object =
        -1;  // Object: itself; ObjectList: whose children (-1: "objects"); ComponentList: whose
    std::string text = {};  // a key that is not one of the known ones, as written
};

struct OpenObject {
    std::int32_t index = -1;
    ObjectProps props;
    bool isInstance = false;
    std::string part;
    Json overrides;  // null when none
    std::uint32_t seen = 0;
};

struct ComponentOverride {
    const ClassInfo* info = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldValue> fields;
};
struct ObjectOverride {
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
    std::vector<ComponentOverride> components;
};

// The stable text of a key a field was found by: its name, or the former name it matched.
std::string_view FieldKey(const FieldInfo& f, std::string_view key) {
    if (key == f.name) return f.name;
    for (auto& old : f.formerNames)
        if (key == old) return old;
    return f.name;
}

// A component has a handful of keys: sorted in place, without the buffer std::stable_sort takes.
template <class T, class Less>
void StableSort(std::vector<T>& v, Less less) {
    if (v.size() > 16) return std::stable_sort(v.begin(), v.end(), less);
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j)
            std::swap(v[j], v[j - 1]);
}

void SortFields(std::vector<FieldValue>& fields) {
    StableSort(fields, [](const FieldValue& a, const FieldValue& b) { return a.key < b.key; });
}

class Reader final : public JsonPath::Origin {
public:
    explicit Reader(const ReadSetup& setup)
        : setup_(setup),
          file_(setup.file),
          sink_(setup.sink),
          scopes_(setup.scopes),
          parts_(setup.parts),
          ids_(setup.ids ? *setup.ids : ownIds_) {
        frames_.push_back({Kind::Document});
    }

    bool restart() const { return restart_; }

    // ---------------------------------------------------------------- JSON events

    bool Null() { return Scalar(Shape::Null, Json(nullptr)); }
    bool Boolean(bool v) { return Scalar(Shape::Boolean, Json(v)); }
    bool Integer(std::int64_t v) { return Number(Json(v)); }
    bool Unsigned(std::uint64_t v) { return Number(Json(v)); }
    bool Float(double v) { return Number(Json(v)); }

    bool String(std::string_view v) {
        Frame& f = frames_.back();
        if (f.kind == Kind::Object) {
            OpenObject& o = objects_.back();
            switch (f.key) {
                case Known::Name:
                    o.props.name.assign(v);
                    return true;
                case Known::Id:
                    return SetId(o, v);
                case Known::Tag:
                    o.props.tag.assign(v);
                    return true;
                case Known::Part:
                    o.part.assign(v);
                    o.isInstance = true;
                    return true;
                default:
                    break;
            }
        }
        return Scalar(Shape::String, Json(std::string(v)));
    }

    bool Key(std::string_view k) {
        Frame& f = frames_.back();
        switch (f.kind) {
            case Kind::Capture:
                capture_.Key(k);
                return true;
            case Kind::Skip:
                return true;
            case Kind::Root:
                RootKey(f, k);
                return true;
            case Kind::Object:
                ObjectKeyRead(f, k);
                return true;
            case Kind::Component:
                members_.emplace_back(std::string(k), Json());
                return true;
            default:
                return true;  // the JSON readers give keys only in objects
        }
    }

    // A container opened inside a value being captured or skipped; false for any other place.
    bool InsideValue(Frame& f, Shape shape) {
        switch (f.kind) {
            case Kind::Vector:
                Spill();
                [[fallthrough]];
            case Kind::Capture:
                if (shape == Shape::Object)
                    capture_.StartObject();
                else
                    capture_.StartArray();
                return true;
            case Kind::Skip:
                ++f.count;
                return true;
            default:
                return false;
        }
    }

    bool StartObject() {
        Frame& f = frames_.back();
        if (InsideValue(f, Shape::Object)) return true;
        switch (f.kind) {
            case Kind::Document:
                frames_.push_back({Kind::Root});
                return true;
            case Kind::ObjectList: {
                const std::uint32_t i = f.count++;
                const std::int32_t parent = f.object;
                const std::int32_t index = BeginObject(parent, {parent, i, 0});
                frames_.push_back({Kind::Object, Known::None, 0, index});
                objects_.emplace_back();
                objects_.back().index = index;
                return true;
            }
            case Kind::ComponentList:
                ++f.count;
                members_.clear();
                frames_.push_back({Kind::Component, Known::None, 0, f.object});
                return true;
            default:
                return Container(Shape::Object);
        }
    }

    bool StartArray() {
        Frame& f = frames_.back();
        if (InsideValue(f, Shape::Array)) return true;
        switch (f.kind) {
            case Kind::Root:
                if (f.key == Known::Objects) {
                    frames_.push_back({Kind::ObjectList, Known::None, 0, -1});
                    return true;
                }
                break;
            case Kind::Object:
                if (f.key == Known::Children) {
                    frames_.push_back({Kind::ObjectList, Known::None, 0, f.object});
                    return true;
                }
                if (f.key == Known::Components) {
                    frames_.push_back({Kind::ComponentList, Known::None, 0, f.object});
                    return true;
                }
                if (f.key == Known::Position || f.key == Known::Rotation || f.key == Known::Scale) {
                    frames_.push_back({Kind::Vector});
                    return true;
                }
                break;
            default:
                break;
        }
        return Container(Shape::Array);
    }

    bool EndObject() { return End(); }
    bool EndArray() { return End(); }

    // ---------------------------------------------------------------- results

    /// Every error reading found, in the order of a loader that visited the whole document;
    /// `duplicates` gets the objects whose id was taken.
    std::vector<SceneError> Finish(std::vector<std::int32_t>* duplicates) {
        std::sort(dups_.begin(), dups_.end());
        for (auto& [object, id] : dups_) {
            if (duplicates) duplicates->push_back(object);
            const std::int32_t first = ids_[id];
            const ObjectSite& site = sites_[object];
            std::string firstAt = SitePath(sites_, first);
            if (sites_[first].scope != site.scope) {
                const Scope& s = scopes_[sites_[first].scope];
                firstAt = s.instance.empty() ? fmt::format("{}: {}", s.file, firstAt)
                                             : fmt::format("{}: {} (in {})", s.file, firstAt, s.instance);
            }
            const Scope& scope = scopes_[site.scope];
            pending_.push_back(
                {BoundedError(scope.file, fmt::format("{}.id", SitePath(sites_, object)),
                              fmt::format("duplicate id {} (first used at {})", Quote(id), firstAt),
                              scope.instance),
                 Then(SiteOrder(object), Step::Key("id"))});
        }
        std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return std::lexicographical_compare(a.at.begin(), a.at.end(), b.at.begin(), b.at.end());
        });
        std::vector<SceneError> errors;
        errors.reserve(pending_.size());
        for (auto& p : pending_)
            errors.push_back(std::move(p.error));
        return errors;
    }

    // Spells a path the codecs were handed: the frames up to `where`, then `key`.
    std::string Spell(std::uint64_t where, std::string_view key) const override {
        return Join(Locate(static_cast<size_t>(where)).first, key);
    }

private:
    // ---------------------------------------------------------------- where things are

    // The path and the order of the first `n` frames' current places.
    std::pair<std::string, Order> Locate(size_t n) const {
        std::string path;
        Order order;
        for (size_t i = 0; i < n && i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            switch (f.kind) {
                case Kind::Root:
                case Kind::Object:
                    if (f.key == Known::None) break;
                    if (f.key == Known::Ignored || f.key == Known::Section) {
                        path = Join(path, f.text);
                        order.push_back(Step::Key(f.text));
                    } else {
                        path = Join(path, KeyName(f.key));
                        order.push_back(f.key == Known::Children ? Step::Last() : Step::Key(KeyName(f.key)));
                    }
                    break;
                case Kind::ObjectList:
                case Kind::ComponentList:
                    if (f.count == 0) break;
                    path += fmt::format("[{}]", f.count - 1);
                    order.push_back(Step::Index(f.count - 1));
                    break;
                default:
                    break;
            }
        }
        return {std::move(path), std::move(order)};
    }

    // The order of an object from its site: a part's objects sort at their outermost instance.
    Order SiteOrder(std::int32_t object) const {
        const ObjectSite& site = sites_[object];
        if (site.scope != 0) {
            Order o = SiteOrder(scopes_[site.scope].anchor);
            o.push_back(Step::Key("part"));
            o.push_back(Step::Index(static_cast<std::uint32_t>(object)));
            return o;
        }
        Order o = site.pathParent < 0 ? Order{Step::Key("objects")}
                                      : Then(SiteOrder(site.pathParent), Step::Last());
        o.push_back(Step::Index(site.index));
        return o;
    }

    // ---------------------------------------------------------------- errors

    void FailAt(Order at, const std::string& path, const std::string& message) {
        pending_.push_back({BoundedError(file_, path, message), std::move(at)});
    }
    // At the current place of the first `frames` frames, and then `key` when given.
    void Fail(size_t frames, const std::string& message, const std::string* key = nullptr) {
        auto [path, order] = Locate(frames);
        if (key) {
            path = Join(path, *key);
            order.push_back(Step::Key(*key));
        }
        FailAt(std::move(order), path, message);
    }
    void Fail(const std::string& message) { Fail(frames_.size(), message); }

    // A value through its codec, as a field is read, with the codec's own errors.
    template <class T>
    bool Read(const Json& j, T& out, const JsonPath& path, const std::function<Order()>& at) {
        ReadContext ctx;
        ctx.loadAssets = false;
        T value = out;
        Codec<T>::Read(j, value, ctx, path);
        if (ctx.errors.empty()) {
            out = std::move(value);
            return true;
        }
        Order order = at();
        for (auto& e : ctx.errors)
            FailAt(order, e.path, e.message);
        return false;
    }
    // The value of the top frame's key.
    template <class T>
    bool ReadHere(const Json& j, T& out) {
        const size_t n = frames_.size();
        // The path the codec gets stops before the key, which it joins itself.
        Frame& f = frames_.back();
        std::string_view key =
            f.key == Known::Ignored || f.key == Known::Section ? std::string_view(f.text) : KeyName(f.key);
        const Known saved = f.key;
        f.key = Known::None;
        JsonPath path(*this, n, key);
        bool ok = Read(j, out, path, [&] {
            f.key = saved;
            return Locate(n).second;
        });
        f.key = saved;
        return ok;
    }

    // ---------------------------------------------------------------- values

    bool Number(Json&& v) {
        Frame& f = frames_.back();
        if (f.kind == Kind::Vector) {
            if (f.count < 3) {
                vector_[f.count++] = std::move(v);
                return true;
            }
            Spill();
            capture_.Value(std::move(v));
            return true;
        }
        return Scalar(Shape::Number, std::move(v));
    }

    bool Scalar(Shape shape, Json&& v) {
        Frame& f = frames_.back();
        switch (f.kind) {
            case Kind::Capture:
                capture_.Value(std::move(v));
                return true;
            case Kind::Skip:
                return true;
            case Kind::Vector:
                Spill();
                capture_.Value(std::move(v));
                return true;
            default:
                break;
        }
        if (!Unexpected(shape)) return true;
        return Deliver(std::move(v));
    }

    // A container where a value of the top frame's key goes: captured whole, or skipped.
    bool Container(Shape shape) {
        if (!Unexpected(shape)) {
            frames_.push_back({Kind::Skip, Known::None, 1});
            return true;
        }
        capture_.Reset();
        if (shape == Shape::Object)
            capture_.StartObject();
        else
            capture_.StartArray();
        frames_.push_back({Kind::Capture});
        return true;
    }

    // Reports a value the place does not take; false when the value is to be skipped.
    bool Unexpected(Shape shape) {
        Frame& f = frames_.back();
        switch (f.kind) {
            case Kind::Document:
                Fail(frames_.size(), fmt::format("a scene file is a JSON object, got {}", ShapeName(shape)));
                return false;
            case Kind::ObjectList:
                ++f.count;
                Fail(fmt::format("expected an object, got {}", ShapeName(shape)));
                return false;
            case Kind::ComponentList:
                ++f.count;
                Fail(fmt::format("expected a component object, got {}", ShapeName(shape)));
                return false;
            case Kind::Root:
                if (f.key == Known::Ignored) return false;
                if (f.key == Known::Objects) {
                    Fail(fmt::format("expected an array of objects, got {}", ShapeName(shape)));
                    return false;
                }
                return true;
            case Kind::Object:
                if (f.key == Known::Ignored) return false;
                if (f.key == Known::Children) {
                    Fail(fmt::format("expected an array of objects, got {}", ShapeName(shape)));
                    return false;
                }
                if (f.key == Known::Components) {
                    Fail(fmt::format("expected an array of components, got {}", ShapeName(shape)));
                    return false;
                }
                return true;
            default:
                return true;
        }
    }

    // A whole value of the top frame's key (the frame's own value for a capture).
    bool Deliver(Json&& v) {
        Frame& f = frames_.back();
        if (f.kind == Kind::Component) {
            members_.back().second = std::move(v);
            return true;
        }
        if (f.kind == Kind::Root) {
            switch (f.key) {
                case Known::RenderTextures:
                    return RenderTextures(v);
                case Known::Section:
                    sink_.Section(f.text, std::move(v));
                    return true;
                case Known::Schema: {
                    std::string ignored;
                    ReadHere(v, ignored);
                    return true;
                }
                default:
                    return true;
            }
        }
        if (f.kind != Kind::Object) return true;
        OpenObject& o = objects_.back();
        switch (f.key) {
            case Known::Name:
                ReadHere(v, o.props.name);
                break;
            case Known::Tag:
                ReadHere(v, o.props.tag);
                break;
            case Known::Id: {
                std::string id;
                if (ReadHere(v, id)) return SetId(o, id);
                break;
            }
            case Known::Layer:
                if (ReadHere(v, o.props.layer) && (o.props.layer < 0 || o.props.layer > 31))
                    Fail(fmt::format("a layer is 0 to 31, got {}", Log::Excerpt(v.dump())));
                break;
            case Known::Active:
                ReadHere(v, o.props.active);
                break;
            case Known::Position:
                ReadHere(v, o.props.position);
                break;
            case Known::Rotation:
                ReadHere(v, o.props.rotation);
                break;
            case Known::Scale:
                ReadHere(v, o.props.scale);
                break;
            case Known::Part: {
                std::string part;
                if (ReadHere(v, part)) {
                    o.part = part;
                    o.isInstance = true;
                }
                break;
            }
            case Known::Overrides:
                o.overrides = std::move(v);
                break;
            default:
                break;
        }
        return true;
    }

    bool SetId(OpenObject& o, std::string_view id) {
        if (id.empty()) {
            Fail("an id may not be empty");
            return true;
        }
        o.props.id.assign(id);
        return true;
    }

    // Three numbers read without a document; anything else becomes one for the codec to judge.
    void Spill() {
        Frame& f = frames_.back();
        capture_.Reset();
        capture_.StartArray();
        for (std::uint32_t i = 0; i < f.count; ++i)
            capture_.Value(std::move(vector_[i]));
        f.kind = Kind::Capture;
        f.count = 0;
    }

    bool End() {
        Frame& f = frames_.back();
        switch (f.kind) {
            case Kind::Capture:
                if (!capture_.End()) return true;
                frames_.pop_back();
                return Deliver(capture_.Take());
            case Kind::Skip:
                if (--f.count == 0) frames_.pop_back();
                return true;
            case Kind::Vector: {
                if (f.count != 3) {
                    Spill();
                    capture_.End();
                    frames_.pop_back();
                    return Deliver(capture_.Take());
                }
                frames_.pop_back();
                Vec3* out = nullptr;
                OpenObject& o = objects_.back();
                switch (frames_.back().key) {
                    case Known::Position:
                        out = &o.props.position;
                        break;
                    case Known::Rotation:
                        out = &o.props.rotation;
                        break;
                    default:
                        out = &o.props.scale;
                        break;
                }
                ReadVector(*out);
                return true;
            }
            case Kind::Component:
                FinishComponent();
                frames_.pop_back();
                return !restart_;
            case Kind::Object: {
                bool go = FinishObject();
                frames_.pop_back();
                return go && !restart_;
            }
            default:
                frames_.pop_back();
                return !restart_;
        }
    }

    // Three numbers as the codec reads an array of them; only a number a float cannot hold goes
    // through the codec itself, for its error.
    void ReadVector(Vec3& out) {
        Vec3 v;
        bool fits = true;
        for (glm::length_t i = 0; i < 3 && fits; ++i) {
            const Json& e = vector_[i];
            std::optional<float> f = e.is_number_unsigned()  ? NumberAs<float>(e.get<std::uint64_t>())
                                     : e.is_number_integer() ? NumberAs<float>(e.get<std::int64_t>())
                                                             : NumberAs<float>(e.get<double>());
            fits = f.has_value();
            if (fits) v[i] = *f;
        }
        if (fits) {
            out = v;
            return;
        }
        const size_t n = frames_.size();
        Frame& f = frames_.back();
        const Known key = f.key;
        f.key = Known::None;
        JsonPath path(*this, n, KeyName(key));
        ReadContext ctx;
        ctx.loadAssets = false;
        for (glm::length_t i = 0; i < 3; ++i)
            Codec<float>::Read(vector_[i], v[i], ctx, path.Index(static_cast<size_t>(i)));
        f.key = key;
        if (ctx.errors.empty()) {
            out = v;
            return;
        }
        Order order = Locate(n).second;
        for (auto& e : ctx.errors)
            FailAt(order, e.path, e.message);
    }

    // ---------------------------------------------------------------- keys

    void RootKey(Frame& f, std::string_view k) {
        f.text.clear();
        Known key = k == "objects"                                            ? Known::Objects
                    : k == "renderTextures"                                   ? Known::RenderTextures
                    : k == "$schema"                                          ? Known::Schema
                    : !setup_.isPart && setup_.sections.count(std::string(k)) ? Known::Section
                                                                              : Known::None;
        if (key == Known::None) {
            f.key = Known::Ignored;
            f.text.assign(k);
            Fail(fmt::format("unknown key {}", Quote(k)));
            return;
        }
        if (key == Known::Section) f.text.assign(k);
        if (!rootSeen_.insert(std::string(k)).second) {
            f.key = Known::Ignored;
            f.text.assign(k);
            Fail(fmt::format("duplicate key {}", Quote(k)));
            return;
        }
        f.key = key;
    }

    void ObjectKeyRead(Frame& f, std::string_view k) {
        Known key = ObjectKey(k);
        OpenObject& o = objects_.back();
        if (key == Known::None) {
            f.key = Known::Ignored;
            f.text.assign(k);
            Fail(fmt::format("unknown key {}", Quote(k)));
            return;
        }
        const std::uint32_t bit = 1u << static_cast<unsigned>(key);
        if (o.seen & bit) {
            f.key = Known::Ignored;
            f.text.assign(k);
            Fail(fmt::format("duplicate key {}", Quote(k)));
            return;
        }
        o.seen |= bit;
        f.key = key;
    }

    // ---------------------------------------------------------------- objects and components

    std::int32_t BeginObject(std::int32_t parent, const ObjectSite& site) {
        const std::int32_t index = sink_.Begin(parent, site);
        sites_.push_back(site);
        return index;
    }

    // Whether `object` is the first with `id`, in the order objects begin.
    bool RegisterId(const std::string& id, std::int32_t object) {
        auto [it, fresh] = ids_.emplace(id, object);
        if (fresh) return true;
        if (object < it->second) {
            dups_.emplace_back(it->second, id);
            it->second = object;
            return true;
        }
        dups_.emplace_back(object, id);
        return false;
    }

    void FinishComponent() {
        const size_t at = frames_.size() - 1;  // up to the component's place in its list
        const std::int32_t object = frames_.back().object;
        const std::uint32_t index = frames_[at - 1].count - 1;
        StableSort(members_, [](const auto& a, const auto& b) { return a.first < b.first; });
        // A key given twice keeps its last value, as a JSON document would.
        // (std::unique keeps the first of equals: run backwards, the kept ones end up at the back)
        auto kept = std::unique(members_.rbegin(), members_.rend(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
        members_.erase(members_.begin(), kept.base());
        auto type = std::find_if(members_.begin(), members_.end(), [](auto& m) { return m.first == "type"; });
        if (type == members_.end()) return Fail(at, "a component needs \"type\"");
        const std::string typeKey = "type";
        if (!type->second.is_string())
            return Fail(at, fmt::format("expected a string, got {}", JsonTypeName(type->second)), &typeKey);
        const std::string& name = type->second.get_ref<const std::string&>();
        const ClassInfo* info = Registry::Find(name);
        if (!info || !info->create)
            return Fail(at, fmt::format("unknown component type {}", Quote(name)), &typeKey);
        ComponentRecord& c = component_;
        c.info = info;
        c.enabled = true;
        c.index = index;
        c.fields.clear();
        std::vector<std::pair<const FieldInfo*, const std::string*>> seen;
        for (size_t i = 0; i < members_.size(); ++i) {
            auto& [key, v] = members_[i];
            if (key == "type") continue;
            if (key == "enabled") {
                if (!v.is_boolean())
                    Fail(at, fmt::format("expected a boolean, got {}", JsonTypeName(v)), &key);
                else if (!v.get<bool>())
                    c.enabled = false;
                continue;
            }
            const FieldInfo* f = info->FindField(key);
            if (!f || !f->read) {
                std::string known;
                for (auto& field : info->fields)
                    known += (known.empty() ? "" : ", ") + field.name;
                Fail(at,
                     fmt::format("unknown field {} of {}{}", Quote(key), name,
                                 known.empty() ? " (it has none)" : fmt::format(" (fields: {})", known)),
                     &key);
                continue;
            }
            auto other = std::find_if(seen.begin(), seen.end(), [&](auto& s) { return s.first == f; });
            if (other != seen.end())
                Fail(at,
                     fmt::format("{} and {} set the same field of {}", Quote(key), Quote(*other->second),
                                 name),
                     &key);
            else
                seen.emplace_back(f, &key);
            c.fields.push_back({f, FieldKey(*f, key), std::move(v), 0, {}});
        }
        sink_.Add(object, c);
    }

    bool FinishObject() {
        OpenObject& o = objects_.back();
        const size_t frame = frames_.size() - 1;
        const std::string id = o.props.id;
        sink_.End(o.index, std::move(o.props));
        const bool first = id.empty() || RegisterId(id, o.index);
        if (o.isInstance) Instance(o, id, frame, !first);
        objects_.pop_back();
        return !restart_;
    }

    // ---------------------------------------------------------------- render textures

    bool RenderTextures(const Json& v) {
        const Order at{Step::Key("renderTextures")};
        const std::string key = "renderTextures";
        if (!v.is_object()) {
            FailAt(at, key,
                   fmt::format("expected an object of name -> {{\"width\", \"height\"}}, got {}",
                               JsonTypeName(v)));
            return true;
        }
        for (auto& [name, size] : v.items()) {
            std::string where = Join(key, name);
            if (!size.is_object()) {
                FailAt(at, where,
                       fmt::format("expected {{\"width\": W, \"height\": H}}, got {}", JsonTypeName(size)));
                continue;
            }
            int w = 0, h = 0;
            bool ok = true;
            for (auto& [k, e] : size.items()) {
                if (k == "width")
                    ok = Read(e, w, fmt::format("{}.width", where), [&] { return at; }) && ok;
                else if (k == "height")
                    ok = Read(e, h, fmt::format("{}.height", where), [&] { return at; }) && ok;
                else {
                    FailAt(at, Join(where, k), fmt::format("unknown key {}", Quote(k)));
                    ok = false;
                }
            }
            if (ok && (w < 1 || h < 1 || w > 4096 || h > 4096)) {
                FailAt(at, where, "width and height are 1 to 4096");
                ok = false;
            }
            if (ok) DeclareTexture({name, w, h}, nullptr);
        }
        return !restart_;
    }

    // Declares a texture once; a part may declare one the scene has, at the same size.
    void DeclareTexture(const RenderTextureDecl& t, const std::function<void(const std::string&)>& clash) {
        auto it = textures_.find(t.name);
        if (it != textures_.end()) {
            if ((it->second.first != t.width || it->second.second != t.height) && clash)
                clash(fmt::format("render texture {} is {}x{} here but {}x{} where it was declared first",
                                  Quote(t.name), t.width, t.height, it->second.first, it->second.second));
            return;
        }
        if (sink_.builds() && !sites_.empty()) {
            restart_ = true;
            return;
        }
        textures_.emplace(t.name, std::make_pair(t.width, t.height));
        sink_.DeclareRenderTexture(t);
    }

    // ---------------------------------------------------------------- parts

    void Instance(const OpenObject& o, const std::string& id, size_t frame, bool idTaken) {
        auto [path, order] = Locate(frame);
        const Order partAt = Then(order, Step::Key("part"));
        const std::string partPath = Join(path, "part");
        if (id.empty())
            return FailAt(partAt, path,
                          "a part instance needs an \"id\": the ids of the part's objects start with it");
        PartLibrary::Found found = parts_.Get(o.part);
        if (!found.record) return FailAt(partAt, partPath, found.error);
        const SceneRecord& part = *found.record;

        std::unordered_map<std::int32_t, ObjectOverride> plan;
        if (!o.overrides.is_null())
            Plan(part, o.overrides, Join(path, "overrides"), Then(order, Step::Key("overrides")), plan);

        const std::string here = fmt::format("instance {} at {}: {}", Quote(id), file_, path);
        int k = 0;
        for (const SceneError& e : part.errors) {
            SceneError copy = e;
            copy.instance = Log::Excerpt(
                e.instance.empty() ? here : fmt::format("{}, in {}", e.instance, here), kMaxInstanceBytes);
            pending_.push_back({std::move(copy), Then(partAt, Step::Index(static_cast<std::uint32_t>(k++)))});
        }
        if (!part.parsed) return;
        if (!parts_.Place(part.objects.size()))
            return FailAt(partAt, partPath,
                          fmt::format("the scene's parts place more than {} objects", kMaxPlacedObjects));
        for (const RenderTextureDecl& t : part.renderTextures) {
            DeclareTexture(t, [&](const std::string& why) { FailAt(partAt, partPath, why); });
            if (restart_) return;
        }

        const auto base = static_cast<std::uint32_t>(scopes_.size());
        for (const Scope& s : part.scopes)
            scopes_.push_back(
                {s.file, id + "/" + s.prefix,
                 Log::Excerpt(s.instance.empty() ? here : fmt::format("{}, in {}", s.instance, here),
                              kMaxInstanceBytes),
                 o.index});
        std::vector<std::int32_t> placed(part.objects.size());
        ComponentRecord copy;
        for (size_t i = 0; i < part.objects.size(); ++i) {
            const ObjectRecord& r = part.objects[i];
            ObjectSite site = r.site;
            site.pathParent = r.site.pathParent < 0 ? -1 : placed[static_cast<size_t>(r.site.pathParent)];
            site.scope = base + r.site.scope;
            const std::int32_t parent = r.parent < 0 ? o.index : placed[static_cast<size_t>(r.parent)];
            const std::int32_t index = BeginObject(parent, site);
            placed[i] = index;
            auto over = plan.find(static_cast<std::int32_t>(i));
            for (const ComponentRecord& c : r.components) {
                copy = c;
                for (FieldValue& f : copy.fields)
                    f.scope += base;
                if (over != plan.end())
                    for (const ComponentOverride& co : over->second.components)
                        if (co.info == c.info) Apply(co, copy);
                sink_.Add(index, copy);
            }
            ObjectProps props = r.props;
            if (!props.id.empty()) props.id = id + "/" + props.id;
            if (over != plan.end()) Apply(over->second, props);
            const std::string placedId = props.id;
            sink_.End(index, std::move(props));
            // A part's own clashes were reported in it; an instance whose id is taken clashes whole.
            if (!placedId.empty() && !r.duplicateId && !idTaken) RegisterId(placedId, index);
        }
    }

    static void Apply(const ComponentOverride& co, ComponentRecord& c) {
        if (co.enabled) c.enabled = *co.enabled;
        for (const FieldValue& f : co.fields) {
            std::erase_if(c.fields, [&](const FieldValue& mine) { return mine.field == f.field; });
            c.fields.push_back(f);
        }
        SortFields(c.fields);
    }

    static void Apply(const ObjectOverride& o, ObjectProps& p) {
        if (o.name) p.name = *o.name;
        if (o.tag) p.tag = *o.tag;
        if (o.layer) p.layer = *o.layer;
        if (o.active) p.active = *o.active;
        if (o.position) p.position = *o.position;
        if (o.rotation) p.rotation = *o.rotation;
        if (o.scale) p.scale = *o.scale;
    }

    // Checks an instance's overrides against its part and lists what each object gets.
    void Plan(const SceneRecord& part, const Json& overrides, const std::string& path, const Order& at,
              std::unordered_map<std::int32_t, ObjectOverride>& plan) {
        if (!overrides.is_object())
            return FailAt(at, path,
                          fmt::format("expected an object of the part's object ids -> overrides, got {}",
                                      JsonTypeName(overrides)));
        const std::string partName = Quote(part.file);
        for (auto& [id, o] : overrides.items()) {
            const std::string where = Join(path, id);
            const Order oAt = Then(at, Step::Key(id));
            auto found = part.ids.find(id);
            if (found == part.ids.end()) {
                FailAt(oAt, where, fmt::format("part {} has no object with id {}", partName, Quote(id)));
                continue;
            }
            if (!o.is_object()) {
                FailAt(oAt, where,
                       fmt::format("expected an object of the object's keys and component types, got {}",
                                   JsonTypeName(o)));
                continue;
            }
            const ObjectRecord& target = part.objects[static_cast<size_t>(found->second)];
            ObjectOverride& over = plan[found->second];
            auto atKey = [&] { return oAt; };
            for (auto& [k, v] : o.items()) {
                const std::string kp = Join(where, k);
                const Known key = ObjectKey(k);
                if (key == Known::Name) {
                    std::string s;
                    if (Read(v, s, kp, atKey)) over.name = s;
                } else if (key == Known::Tag) {
                    std::string s;
                    if (Read(v, s, kp, atKey)) over.tag = s;
                } else if (key == Known::Layer) {
                    int layer = 0;
                    if (Read(v, layer, kp, atKey)) {
                        if (layer < 0 || layer > 31)
                            FailAt(oAt, kp,
                                   fmt::format("a layer is 0 to 31, got {}", Log::Excerpt(v.dump())));
                        else
                            over.layer = layer;
                    }
                } else if (key == Known::Active) {
                    bool b = true;
                    if (Read(v, b, kp, atKey)) over.active = b;
                } else if (key == Known::Position || key == Known::Rotation || key == Known::Scale) {
                    Vec3 vec{0.f};
                    if (Read(v, vec, kp, atKey))
                        (key == Known::Position   ? over.position
                         : key == Known::Rotation ? over.rotation
                                                  : over.scale) = vec;
                } else if (key != Known::None) {
                    FailAt(oAt, kp, fmt::format("the {} of a part's object cannot be overridden", Quote(k)));
                } else {
                    OverrideComponent(target, id, partName, k, v, kp, oAt, over);
                }
            }
        }
    }

    void OverrideComponent(const ObjectRecord& target, const std::string& id, const std::string& partName,
                           const std::string& type, const Json& fields, const std::string& path,
                           const Order& at, ObjectOverride& over) {
        const ClassInfo* info = Registry::Find(type);
        if (!info || !info->create)
            return FailAt(at, path, fmt::format("unknown component type {}", Quote(type)));
        const auto count = std::count_if(target.components.begin(), target.components.end(),
                                         [&](const ComponentRecord& c) { return c.info == info; });
        if (count == 0)
            return FailAt(at, path, fmt::format("object {} of part {} has no {}", Quote(id), partName, type));
        if (count > 1)
            return FailAt(
                at, path,
                fmt::format("object {} of part {} has {} {} components: an override cannot tell them apart",
                            Quote(id), partName, count, type));
        if (!fields.is_object())
            return FailAt(at, path,
                          fmt::format("expected an object of fields, got {}", JsonTypeName(fields)));
        ComponentOverride co;
        co.info = info;
        std::vector<std::pair<const FieldInfo*, std::string>> seen;
        for (auto& [key, v] : fields.items()) {
            const std::string kp = Join(path, key);
            if (key == "enabled") {
                bool b = true;
                if (Read(v, b, kp, [&] { return at; })) co.enabled = b;
                continue;
            }
            const FieldInfo* f = info->FindField(key);
            if (!f || !f->read) {
                std::string known;
                for (auto& field : info->fields)
                    known += (known.empty() ? "" : ", ") + field.name;
                FailAt(at, kp,
                       fmt::format("unknown field {} of {}{}", Quote(key), type,
                                   known.empty() ? " (it has none)" : fmt::format(" (fields: {})", known)));
                continue;
            }
            auto other = std::find_if(seen.begin(), seen.end(), [&](auto& s) { return s.first == f; });
            if (other != seen.end()) {
                FailAt(at, kp,
                       fmt::format("{} and {} set the same field of {}", Quote(key), Quote(other->second),
                                   type));
                continue;
            }
            seen.emplace_back(f, key);
            co.fields.push_back({f, FieldKey(*f, key), v, 0, Log::Excerpt(kp, kMaxPathBytes)});
        }
        over.components.push_back(std::move(co));
    }

    const ReadSetup& setup_;
    const std::string& file_;
    SceneSink& sink_;
    Scopes& scopes_;
    PartLibrary& parts_;

    std::vector<Frame> frames_;
    std::vector<OpenObject> objects_;
    std::vector<std::pair<std::string, Json>> members_;  // of the component being read
    ComponentRecord component_;
    JsonBuilder capture_;
    Json vector_[3];
    std::set<std::string> rootSeen_;

    std::vector<ObjectSite> sites_;
    IdTable ownIds_;
    IdTable& ids_;  // the first object of each id
    std::vector<std::pair<std::int32_t, std::string>> dups_;
    std::map<std::string, std::pair<int, int>> textures_;
    std::vector<Pending> pending_;
    bool restart_ = false;
};

}  // namespace

SceneError BoundedError(std::string file, const std::string& path, const std::string& message,
                        const std::string& instance) {
    return {std::move(file), Log::Excerpt(path, kMaxPathBytes), Log::Excerpt(message, kMaxMessageBytes),
            Log::Excerpt(instance, kMaxInstanceBytes)};
}

std::string SitePath(const std::vector<ObjectSite>& sites, std::int32_t object) {
    const ObjectSite& s = sites[static_cast<size_t>(object)];
    return s.pathParent < 0 ? fmt::format("objects[{}]", s.index)
                            : fmt::format("{}.children[{}]", SitePath(sites, s.pathParent), s.index);
}

// ---------------------------------------------------------------- records

std::int32_t RecordSink::Begin(std::int32_t parent, const ObjectSite& site) {
    record_.objects.push_back({parent, site, {}, {}, false});
    return static_cast<std::int32_t>(record_.objects.size()) - 1;
}

void RecordSink::Add(std::int32_t object, const ComponentRecord& component) {
    record_.objects[static_cast<size_t>(object)].components.push_back(component);
}

void RecordSink::End(std::int32_t object, ObjectProps&& props) {
    record_.objects[static_cast<size_t>(object)].props = std::move(props);
}

void RecordSink::DeclareRenderTexture(const RenderTextureDecl& texture) {
    record_.renderTextures.push_back(texture);
}

void RecordSink::Section(const std::string& key, Json&& value) {
    record_.sections.emplace_back(key, std::move(value));
}

// ---------------------------------------------------------------- parts

void TextFingerprint::Add(std::string_view text) {
    for (unsigned char c : text) {
        h_ ^= c;
        h_ *= 1099511628211ull;
    }
}

std::string TextFingerprint::Hex() const {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h_));
    return out;
}

PartLibrary::PartLibrary(ScenePartReader read, const std::string& sceneFile) : read_(std::move(read)) {
    reading_.push_back(std::filesystem::path(sceneFile).lexically_normal().generic_string());
}

PartLibrary::Found PartLibrary::Get(const std::string& path) {
    const std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    if (std::find(reading_.begin(), reading_.end(), key) != reading_.end()) {
        std::string chain;
        for (auto& f : reading_)
            chain += Log::Excerpt(f) + " > ";
        return {nullptr,
                fmt::format("part {} instances itself: {}{}", Quote(path), chain, Log::Excerpt(key))};
    }
    if (auto it = cache_.find(key); it != cache_.end()) return {it->second, {}};
    if (static_cast<int>(reading_.size()) > kMaxPartDepth)
        return {nullptr, fmt::format("parts nest deeper than {} levels", kMaxPartDepth)};
    std::string why;
    std::optional<std::string> text = read_ ? read_(path, &why) : std::nullopt;
    if (!text) return {nullptr, fmt::format("cannot read part {}: {}", Quote(path), Log::Excerpt(why, 200))};
    if (fingerprint_) {
        fingerprint_->Add(std::string_view("\0", 1));
        fingerprint_->Add(key);
        fingerprint_->Add(std::string_view("\0", 1));
        fingerprint_->Add(*text);
    }
    static const std::set<std::string> kNoSections;
    reading_.push_back(key);
    std::shared_ptr<SceneRecord> record = RecordSceneText(*text, path, *this, true, kNoSections);
    reading_.pop_back();
    cache_.emplace(key, record);
    return {record, {}};
}

bool PartLibrary::Place(std::size_t objects) {
    placed_ += objects;
    return placed_ <= kMaxPlacedObjects;
}

// ---------------------------------------------------------------- reading

namespace {
ReadResult Read(std::string_view text, const ReadSetup& setup, std::vector<SceneError>& errors,
                std::vector<std::int32_t>* duplicates) {
    Reader reader(setup);
    const JsonRead r = setup.exact ? ReadJsonEventsExactly(text, reader) : ReadJsonEvents(text, reader);
    if (reader.restart()) return ReadResult::Restart;
    if (r != JsonRead::Done) return ReadResult::NotJson;
    errors = reader.Finish(duplicates);
    return ReadResult::Done;
}
}  // namespace

ReadResult ReadSceneText(std::string_view text, const ReadSetup& setup, std::vector<SceneError>& errors) {
    return Read(text, setup, errors, nullptr);
}

std::shared_ptr<SceneRecord> RecordSceneText(std::string_view text, const std::string& file,
                                             PartLibrary& parts, bool isPart,
                                             const std::set<std::string>& sections) {
    for (bool exact : {false, true}) {
        auto record = std::make_shared<SceneRecord>();
        record->file = file;
        record->scopes = {Scope{file, {}, {}, -1}};
        if (exact) {
            std::string why;
            if (!CheckJsonText(text, why)) {
                record->errors.push_back(BoundedError(file, "", why));
                return record;
            }
        }
        RecordSink sink(*record);
        const ReadSetup setup{file, sink, record->scopes, parts, isPart, exact, sections};
        std::vector<std::int32_t> duplicates;
        if (Read(text, setup, record->errors, &duplicates) != ReadResult::Done) continue;
        record->parsed = true;
        for (std::int32_t d : duplicates)
            record->objects[static_cast<size_t>(d)].duplicateId = true;
        for (size_t i = 0; i < record->objects.size(); ++i) {
            const ObjectRecord& o = record->objects[i];
            if (!o.props.id.empty() && !o.duplicateId)
                record->ids.emplace(o.props.id, static_cast<std::int32_t>(i));
        }
        return record;
    }
    // The library took the text but would not read it to the end: not seen, but not a crash.
    auto record = std::make_shared<SceneRecord>();
    record->file = file;
    record->scopes = {Scope{file, {}, {}, -1}};
    record->errors.push_back(BoundedError(file, "", "malformed JSON"));
    return record;
}

}  // namespace Engine::SceneLoad
