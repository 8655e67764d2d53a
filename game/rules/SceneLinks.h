#pragma once

namespace Quillmoor {

class GridManager;
class SlotManager;

// The board and tray of the running session, or null outside a session.
GridManager* SessionGrid();
SlotManager* SessionTray();

}  // namespace Quillmoor
