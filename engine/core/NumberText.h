#pragma once
// ParseNumber: the whole of `text` as a number of `out`'s type, read as std::from_chars reads it
// (no spaces, no '+', no "0x"); false, with `out` left alone, for anything else or out of range.
// A standard library without floating-point from_chars (Emscripten's libc++ 13) reads floats with
// strtod in the C locale, which gives the same correctly rounded value and the same refusals.
#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#endif

namespace Engine {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>) {
        if (text.empty() || text.front() == '+' || text.front() == ' ' || text.front() == '\t') return false;
        std::string_view digits = text.front() == '-' ? text.substr(1) : text;
        if (digits.empty() || digits.front() == '+' || digits.front() == '-' || digits.front() == ' ')
            return false;
        if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
        const std::string copy(text);
        char* end = nullptr;
        errno = 0;
        T value;
        if constexpr (std::is_same_v<T, float>)
            value = std::strtof(copy.c_str(), &end);
        else
            value = static_cast<T>(std::strtod(copy.c_str(), &end));
        // ERANGE also comes with a subnormal result, which from_chars takes; a result that
        // underflowed to zero or overflowed is out of its range.
        if (end != copy.c_str() + copy.size() || (errno == ERANGE && (value == 0 || !std::isfinite(value))))
            return false;
        out = value;
        return true;
    } else
#endif
    {
        T value{};
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
        out = value;
        return true;
    }
}

}  // namespace Engine
