#pragma once

namespace Quillmoor::Demo {

class DemoControls;

// The demo's screen-space user interface over the world: a title panel with a wrapped blurb at
// the top, and a control panel at the bottom with the Shuffle and Tint buttons, the drift speed
// slider and the caption field, all wired to the controls. Adds the event system that routes
// the pointer to them.
void BuildDemoCanvas(DemoControls& controls);

}  // namespace Quillmoor::Demo
