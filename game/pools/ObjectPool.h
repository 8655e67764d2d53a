#pragma once

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace Quillmoor {

// Every copy ever made of one template, in creation order. A copy is free while its own active
// flag is off: its user hides it to give it back. The pool never hides or destroys a copy.
// T may be an incomplete type where the pool is only declared or taken from; the component is
// looked up where the template is set.
template <typename T>
class ObjectPool {
public:
    // The template of the kind, with the component each copy is taken by.
    void SetTemplate(Velm::Template copyTemplate) {
        template_ = std::move(copyTemplate);
        find_ = [](Velm::GameObject& o) { return o.GetComponent<T>(); };
    }
    const Velm::Template& GetTemplate() const { return template_; }

    // The first free copy that `accept` agrees to (any free copy when accept is empty), else a new
    // copy made below `parent` at its origin and hidden. Null when no template is set.
    T* Get(Velm::Transform* parent, const std::function<bool(T&)>& accept = {}) {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (!objects_[i]->ActiveSelf() && (!accept || accept(*items_[i]))) return items_[i];
        if (!template_.Valid() || !find_) return nullptr;
        Velm::GameObject& copy = template_.Instantiate(parent);
        copy.transform().SetLocalPosition({0, 0, 0});
        copy.transform().SetLocalEulerAngles({0, 0, 0});
        copy.SetActive(false);
        T* component = find_(copy);
        if (!component) return nullptr;
        objects_.push_back(&copy);
        items_.push_back(component);
        return component;
    }

    const std::vector<T*>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }

private:
    Velm::Template template_;
    std::function<T*(Velm::GameObject&)> find_;
    std::vector<Velm::GameObject*> objects_;
    std::vector<T*> items_;
};

}  // namespace Quillmoor
