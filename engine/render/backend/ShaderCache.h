#pragma once
// ShaderCache: linked GL programs kept between runs, where the driver offers program binaries
// (GL 4.1 or ARB_get_program_binary on desktops, GLES 3.0 on phones; never in a browser, where
// WebGL has none: there the cache is skipped). One file per program in the cache folder (beside
// the preferences, in the player's data folder), written to a temporary file and renamed over the
// old one. A file holds its key (the driver's vendor, renderer and version strings and the
// program's sources, hashed) and a checksum of the binary: a key that differs (a new driver, a
// changed shader) is a stale file, silently compiled afresh and replaced; a file that fails its
// checks, or that the driver refuses, is damaged: a warning, then the same. Render thread only.
#include "engine/render/backend/Gl.h"

#include <cstdint>
#include <string>

namespace Engine {

class ShaderCache {
public:
    /// Where the programs are kept from now on; empty (the default): nowhere.
    static void SetFolder(std::string folder);
    static const std::string& Folder();

    /// Whether programs can be kept with the current context: a folder is set and the driver
    /// gives and takes program binaries.
    static bool Usable();
    /// The key of a program: its sources (with their version lines) and the current driver.
    static uint64_t Key(const std::string& vertex, const std::string& fragment);
    /// The program kept for `name` under `key`, linked; 0 when there is none to use (none kept,
    /// stale, damaged or refused: the caller compiles it).
    static GLuint Load(const std::string& name, uint64_t key);
    /// Keeps a linked program made with GL_PROGRAM_BINARY_RETRIEVABLE_HINT; false when it could
    /// not be written (logged as a warning: the game goes on without it).
    static bool Store(const std::string& name, uint64_t key, GLuint program);
    /// The file a program is kept in.
    static std::string FileFor(const std::string& name);
};

}  // namespace Engine
