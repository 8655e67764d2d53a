#pragma once

namespace Quillmoor {

// What a toast does when it cannot be shown at once.
enum class ToastQueuePolicy {
    Queue = 0,       // wait in the queue for room
    DropIfBusy = 1,  // show at once or not at all
};

}  // namespace Quillmoor
