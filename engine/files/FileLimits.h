#pragma once
// The largest file of each kind the game reads that a player or a modder can change, looked at
// before a byte is read. The game, `brevmoor validate FILE` and `brevmoor validate` over the
// whole asset folder refuse the same files. Each is far above what the game ships (the Game scene
// is under 200 KB, a language file a few KB, the font under 1 MB, the longest sound under 1 MB).
#include <cstddef>

namespace Engine::FileLimits {

inline constexpr std::size_t kScene = 16u << 20;
inline constexpr std::size_t kSceneList = 1u << 20;
inline constexpr std::size_t kLanguageFile = 1u << 20;
inline constexpr std::size_t kAdSettings = 1u << 20;
inline constexpr std::size_t kFont = 32u << 20;
/// Encoded; what a clip may hold once decoded is AudioClip::kMaxSamples.
inline constexpr std::size_t kSound = 64u << 20;

}  // namespace Engine::FileLimits
