#pragma once
// A private folder for fuzz targets whose code under test reads files by path: made once under
// $TMPDIR (or /tmp) and removed when the program ends.
#include <string>
#include <string_view>

class FuzzFolder {
public:
    /// The folder's path; made on first use.
    static const std::string& Path();
    /// Replaces `name` (a plain file name inside the folder) with `data`; returns its full path.
    static std::string Write(const std::string& name, std::string_view data);
};
