#pragma once
// A JSON event handler that writes down every event it gets, numbers with their kind and their
// exact value, to compare two readers.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace IoTest {

struct JsonEventLog {
    std::vector<std::string> events;
    size_t stopAfter = SIZE_MAX;

    bool Add(std::string e) {
        events.push_back(std::move(e));
        return events.size() < stopAfter;
    }
    bool Null() { return Add("null"); }
    bool Boolean(bool v) { return Add(v ? "true" : "false"); }
    bool Integer(std::int64_t v) { return Add("int " + std::to_string(v)); }
    bool Unsigned(std::uint64_t v) { return Add("uint " + std::to_string(v)); }
    bool Float(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "float %a", v);
        return Add(buf);
    }
    bool String(std::string_view v) { return Add("string " + std::string(v)); }
    bool Key(std::string_view v) { return Add("key " + std::string(v)); }
    bool StartObject() { return Add("{"); }
    bool EndObject() { return Add("}"); }
    bool StartArray() { return Add("["); }
    bool EndArray() { return Add("]"); }
};

}  // namespace IoTest
