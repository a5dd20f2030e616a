#pragma once
// LogWatch: reads the run's log file as it grows and sorts its lines: errors the soak provokes
// on purpose (each with its reason), every other error (the run fails on any), warnings by tag,
// and counts of the lines that mark the story's progress. It keeps counts, not lines, so an hour
// of log costs it no memory.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Soak {

class LogWatch {
public:
    struct Expected {
        std::string prefix;  // an error message starting with this is expected
        std::string why;
    };

    LogWatch(std::string file, std::vector<Expected> expected, std::vector<std::string> counted);

    /// Takes the complete lines written since the last call.
    void Poll();

    /// Distinct unexpected error messages and how often each came (the first kMaxDistinct).
    const std::map<std::string, int>& unexpectedErrors() const { return unexpected_; }
    int unexpectedErrorCount() const { return unexpectedCount_; }
    /// Expected errors by prefix.
    const std::map<std::string, int>& expectedErrors() const { return expectedSeen_; }
    /// Warnings by their tag (the message up to its first "]" or its first 60 bytes).
    const std::map<std::string, int>& warnings() const { return warnings_; }
    /// Lines (any level) starting with one of the counted prefixes.
    int Count(const std::string& prefix) const;
    long long lines() const { return lines_; }

    static constexpr size_t kMaxDistinct = 40;

private:
    void Take(const std::string& line);

    std::string file_;
    std::vector<Expected> expected_;
    std::vector<std::string> countedPrefixes_;
    std::map<std::string, int> counted_;
    std::map<std::string, int> unexpected_;
    int unexpectedCount_ = 0;
    std::map<std::string, int> expectedSeen_;
    std::map<std::string, int> warnings_;
    long long lines_ = 0;
    std::streamoff read_ = 0;
};

}  // namespace Soak
