/*
 * Keeps the overlays in one list and runs their draw functions in order. Adding or reordering only
 * sets a flag, and the next outermost DrawAll sorts before it draws. Removal marks an entry, which
 * is freed once no DrawAll is running, so a function may remove itself while it runs.
 */
#include "engine/render/ScreenOverlays.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/VisibleChanges.h"

namespace Velm {

namespace {
struct Entry {
    int id;
    int order;
    ScreenOverlays::DrawFunction draw;
    bool removed = false;  // the function itself stays until compaction: it may be running
};
// Entries live on the heap so that an overlay added while drawing does not move the one running.
std::vector<std::unique_ptr<Entry>> entries;
int nextId = 1;
bool unsorted = false;
// Depth of nested DrawAll calls. Sorting and compaction wait for zero, since either would shift
// entries that an outer loop still indexes.
int drawing = 0;

void Compact() { std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->removed; }); }
}  // namespace

int ScreenOverlays::Add(int order, DrawFunction draw) {
    const int id = nextId++;
    entries.push_back(std::make_unique<Entry>(Entry{id, order, std::move(draw), false}));
    unsorted = true;
    VisibleChanges::Mark();
    return id;
}

void ScreenOverlays::SetOrder(int id, int order) {
    for (auto& e : entries)
        if (e->id == id && e->order != order) {
            e->order = order;
            unsorted = true;
            VisibleChanges::Mark();
        }
}

void ScreenOverlays::Remove(int id) {
    for (auto& e : entries)
        if (e->id == id && !e->removed) {
            e->removed = true;
            VisibleChanges::Mark();
        }
    if (drawing == 0) Compact();
}

void ScreenOverlays::DrawAll(Renderer& renderer) {
    if (unsorted && drawing == 0) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a->order != b->order ? a->order < b->order : a->id < b->id;
        });
        unsorted = false;
    }
    ++drawing;
    // Overlays added from here on lie past count and wait for a later call. The loop indexes
    // afresh each turn because an addition may reallocate the vector.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Entry* e = entries[i].get(); !e->removed && e->draw) e->draw(renderer);
    if (--drawing == 0) Compact();
}

std::size_t ScreenOverlays::Count() {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->removed; }));
}

}  // namespace Velm
