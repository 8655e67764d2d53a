#pragma once

namespace Velm {
class GameObject;
}

namespace Quillmoor {

class SoundManager;

// Puts the sound player on the object: its two sources, the eighteen effect clips and the
// customer voices, by name from the resource root.
SoundManager& AddSoundManager(Velm::GameObject& object);

}  // namespace Quillmoor
