#pragma once
// Lets a component's header declare `static void Describe(Engine::ClassBuilder<T>& c);` without
// the registry and the JSON library behind it (engine/core/Reflect.h, included by the .cpp).
namespace Engine {

template <class T>
class ClassBuilder;

}  // namespace Engine
