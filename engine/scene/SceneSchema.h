#pragma once
// The JSON Schema (draft-07) of scene and part files, made from the component registry: every
// registered class with its fields (types, defaults, allowed values, former names), references
// by the component classes a field takes, scene-wired calls by each class's methods, parts and
// their overrides. `brevmoor schema` writes it; a text editor given it completes and checks scene
// files as they are typed. Only what a schema can say: ids, part files and the rules of
// ComponentCheck are `brevmoor validate`'s to check.
#include <string>

namespace Engine {

/// The schema as text: indented, keys sorted, with a final newline.
std::string SceneSchemaText();

}  // namespace Engine
