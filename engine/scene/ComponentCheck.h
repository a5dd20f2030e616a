#pragma once
// Rules a component's configured values must keep that their types cannot say: a scene index
// that is in the scene list, a folder inside the asset folder. `brevmoor validate` runs them on
// every component of each scene it checks, so what the game would refuse at run time is reported
// before it runs. A rule is registered once, by its folder's Register function (game/Register.h):
//
//   Engine::ComponentCheck::Register<Bootstrapper>(&Bootstrapper::Check);
//
// with `static void Check(const Bootstrapper&, Engine::ComponentCheck&)` beside the component.
#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class ComponentCheck {
public:
    using Rule = std::function<void(const Component&, ComponentCheck&)>;

    template <class T>
    static bool Register(std::function<void(const T&, ComponentCheck&)> rule) {
        Add(typeid(T), [rule = std::move(rule)](const Component& c, ComponentCheck& check) {
            rule(static_cast<const T&>(c), check);
        });
        return true;
    }

    /// Runs the rules of `component`'s own class; each failure is (JSON path, message), the path
    /// below `componentPath` ("objects[0].components[1]._sceneBuildIndexToLoad").
    static std::vector<std::pair<std::string, std::string>> Run(const Component& component,
                                                                const std::string& componentPath,
                                                                const std::vector<std::string>* sceneList);

    /// The scene list's paths in build-index order, or nullptr when the validator has none.
    const std::vector<std::string>* sceneList() const { return sceneList_; }
    /// A configured field (or "field[2]") breaks a rule.
    void Fail(const std::string& field, const std::string& message);

private:
    ComponentCheck(std::string componentPath, const std::vector<std::string>* sceneList)
        : componentPath_(std::move(componentPath)), sceneList_(sceneList) {}
    static void Add(std::type_index type, Rule rule);

    std::string componentPath_;
    const std::vector<std::string>* sceneList_;
    std::vector<std::pair<std::string, std::string>> failures_;
};

}  // namespace Engine
