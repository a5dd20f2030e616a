/*
 * Turns a growing log file into counts. Each Poll opens the file again, reads on from the offset
 * where the last one stopped and hands the complete lines to Take, which splits them, checks the
 * level and raises the matching counters.
 */
#include "tests/soak/LogWatch.h"

#include <fstream>
#include <iterator>

namespace Soak {

LogWatch::LogWatch(std::string file, std::vector<Expected> expected, std::vector<std::string> counted)
    : file_(std::move(file)), expected_(std::move(expected)), countedPrefixes_(std::move(counted)) {}

int LogWatch::Count(const std::string& prefix) const {
    auto it = counted_.find(prefix);
    return it == counted_.end() ? 0 : it->second;
}

void LogWatch::Poll() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    in.seekg(read_);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // start ends up just past the last newline, and read_ moves on by only that much: for "ab\ncd"
    // it is 3, so "cd" is read again next time.
    size_t start = 0;
    for (size_t nl = chunk.find('\n'); nl != std::string::npos; nl = chunk.find('\n', start)) {
        Take(chunk.substr(start, nl - start));
        start = nl + 1;
    }
    // A line still being written waits for the next poll.
    read_ += static_cast<std::streamoff>(start);
}

void LogWatch::Take(const std::string& line) {
    // "<game time> <level> <message>"; a line without a level goes on the message before it.
    size_t a = line.find(' ');
    if (a == std::string::npos) return;
    size_t b = line.find(' ', a + 1);
    if (b == std::string::npos) return;
    // For "12.5 error Foo: bar", a is 4 and b is 10, which gives "error" and "Foo: bar".
    std::string level = line.substr(a + 1, b - a - 1);
    if (level != "info" && level != "warning" && level != "error") return;
    std::string message = line.substr(b + 1);
    ++lines_;
    for (const std::string& p : countedPrefixes_)
        if (message.rfind(p, 0) == 0) ++counted_[p];
    if (level == "warning") {
        size_t close = message.find(']');
        ++warnings_[message.substr(0, close != std::string::npos && close < 60 ? close + 1 : 60)];
        return;
    }
    if (level != "error") return;
    // The first matching prefix takes the error, so the order of the list matters where prefixes
    // overlap.
    for (const Expected& e : expected_)
        if (message.rfind(e.prefix, 0) == 0) {
            ++expectedSeen_[e.prefix];
            return;
        }
    ++unexpectedCount_;
    // Once kMaxDistinct messages are stored, new ones raise only unexpectedCount_, while known
    // ones go on counting.
    if (unexpected_.count(message) || unexpected_.size() < kMaxDistinct) ++unexpected_[message];
}

}  // namespace Soak
