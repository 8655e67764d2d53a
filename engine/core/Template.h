#pragma once

#include <functional>
#include <string>

namespace Velm {

class GameObject;
class Transform;

// What an editor would store as a prefab: a named function that fills a fresh object with its
// components, children and field values. Instantiate makes a new copy at run time.
class Template {
public:
    using Build = std::function<void(GameObject&)>;

    Template() = default;
    Template(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

    const std::string& Name() const { return name_; }
    bool Valid() const { return static_cast<bool>(build_); }

    // A new copy below parent (or at the root of the active scene). Awake and OnEnable of its
    // components run once the whole copy is built.
    GameObject& Instantiate(Transform* parent = nullptr) const;

private:
    std::string name_;
    Build build_;
};

}  // namespace Velm
