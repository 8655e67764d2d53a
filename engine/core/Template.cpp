/*
 * Builds the copy between the engine's BeginConstruction and EndConstruction; a template without a
 * build function yields a bare object of its name.
 */
#include "engine/core/Template.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace Velm {

GameObject& Template::Instantiate(Transform* parent) const {
    Engine& engine = Engine::Current();
    engine.BeginConstruction();
    GameObject& object = GameObject::Create(name_, parent);
    if (build_) build_(object);
    engine.EndConstruction();
    return object;
}

}  // namespace Velm
