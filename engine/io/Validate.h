#pragma once
// `brevmoor validate [FILES]`: checks scene files, the scene list and language files without
// running anything, and prints every error. With no files it checks the scene list, every scene
// in it and every language file of the asset folder.
#include <iosfwd>
#include <string>
#include <vector>

namespace Engine {

/// Returns the number of errors; each is one line on `out`.
int ValidateFiles(const std::vector<std::string>& files, std::ostream& out);

}  // namespace Engine
