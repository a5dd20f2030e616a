#pragma once
// FromJson<Record>(text): maps a JSON object onto a plain record. The record lists its members
// once:
//
//   struct LanguageData {
//       std::string title;
//       std::vector<std::string> lines;
//       static void Describe(Engine::RecordBuilder<LanguageData>& r) {
//           r.Field("title", &LanguageData::title);
//           r.Field("lines", &LanguageData::lines);
//       }
//   };
//   auto result = Engine::FromJson<LanguageData>(text);
//   if (!result) Log::Error(result.error);
//
// A member missing from the JSON keeps its default; keys the record does not list are ignored;
// a value of the wrong type is a mapping error naming the member. Field types are those scene
// files know (Codec<T>), and records nest. Include from .cpp files only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/files/JsonText.h"

namespace Engine {

template <class R>
class RecordBuilder {
public:
    template <class M>
    void Field(std::string name, M R::*member) {
        fields_.push_back({std::move(name),
                           [member](R& r, const Json& j, ReadContext& ctx, const JsonPath& path) {
                               Codec<M>::Read(j, r.*member, ctx, path);
                           },
                           [] { return SchemaOf<M>(); }});
    }

    Json Schema() const {
        Json properties = Json::object();
        for (auto& f : fields_)
            properties[f.name] = f.schema();
        return {{"type", "object"}, {"properties", properties}};
    }

    void Read(const Json& j, R& r, ReadContext& ctx, const JsonPath& path) const {
        if (!j.is_object())
            return ctx.Fail(path.empty() ? JsonPath("$") : path,
                            "expected an object, got " + JsonTypeName(j));
        for (auto& f : fields_) {
            auto it = j.find(f.name);
            if (it != j.end()) f.read(r, *it, ctx, path.empty() ? JsonPath(f.name) : path + "." + f.name);
        }
    }

private:
    struct Entry {
        std::string name;
        std::function<void(R&, const Json&, ReadContext&, const JsonPath&)> read;
        std::function<Json()> schema;
    };
    std::vector<Entry> fields_;
};

template <class R>
concept JsonRecordType = requires(RecordBuilder<R>& b) {
    R::Describe(b);
};

template <JsonRecordType R>
const RecordBuilder<R>& RecordDescription() {
    static const RecordBuilder<R> builder = [] {
        RecordBuilder<R> b;
        R::Describe(b);
        return b;
    }();
    return builder;
}

template <JsonRecordType R>
struct Codec<R> {
    static void Read(const Json& j, R& v, ReadContext& ctx, const JsonPath& path) {
        RecordDescription<R>().Read(j, v, ctx, path);
    }
    static Json Schema() { return RecordDescription<R>().Schema(); }
};

template <class R>
struct JsonResult {
    R value{};
    /// "" on success; otherwise every problem, "member: what" joined by "; ".
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

template <JsonRecordType R>
JsonResult<R> FromJson(std::string_view text) {
    JsonResult<R> result;
    Json doc;
    std::string parseError;
    if (!ParseJsonText(text, doc, parseError)) {
        result.error = parseError;
        return result;
    }
    ReadContext ctx;
    ctx.loadAssets = false;
    RecordDescription<R>().Read(doc, result.value, ctx, "");
    for (auto& e : ctx.errors)
        result.error += (result.error.empty() ? "" : "; ") + e.path + ": " + e.message;
    if (!result.ok()) result.value = R{};
    return result;
}

}  // namespace Engine
