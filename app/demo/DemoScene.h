#pragma once

namespace Velm {
class Scene;
class SceneManager;
}  // namespace Velm

namespace Quillmoor::Demo {

inline constexpr const char* kSceneName = "Demo";

// A small lively scene on the engine alone, behind `--demo`: a board of food pictures (coloured
// tiles when the art is not generated), drifting pieces, sparkles, a burst where the pointer
// presses, world text, and a user interface over it with a wrapped blurb, two buttons, a slider
// and a text field that act on the world.
void BuildDemoScene(Velm::Scene& scene);
void RegisterDemoScene(Velm::SceneManager& scenes);

}  // namespace Quillmoor::Demo
