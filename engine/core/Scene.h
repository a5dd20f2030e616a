#pragma once
// A loaded scene: a name, a build index (-1 when not in the scene list) and its root objects in
// hierarchy order. Objects of a scene get no hooks until the scene is activated.
#include <string>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    /// The scene's path in the asset folder ("" for scenes made in code).
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    /// The fingerprint of the file the scene was built from ("" for scenes made in code): what a
    /// saved game compares to know the scene has not changed since.
    const std::string& sourceDigest() const { return sourceDigest_; }
    void SetSourceDigest(std::string digest) { sourceDigest_ = std::move(digest); }
    /// Live root objects in hierarchy order.
    std::vector<SceneObject*> roots() const;
    /// True once activated: its objects receive hooks and are found by searches.
    bool isLive() const { return live_; }
    bool isUnloaded() const { return unloaded_; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    std::string path_;
    std::string sourceDigest_;
    std::vector<SceneObject*> roots_;
    bool live_ = false;
    bool unloaded_ = false;
};

}  // namespace Engine
