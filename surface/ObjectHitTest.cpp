/*
 * Finds the placed object under a level pixel: the object index collects every hit into one list
 * per thread, and the first or last entry is the answer.
 */
#include "ObjectHitTest.h"

#include "ObjectIndex.h"

#include <vector>

namespace {

std::vector<int>& objectsAt(TObjectIndex& objects, QPoint level)
{
    // Kept per thread and reused, so its storage outlives each call; the reference returned stays
    // valid only until the next call on the same thread.
    thread_local std::vector<int> found;
    objects.objectsAt(level, found);
    return found;
}

} // namespace

int FindObjectAt(TObjectIndex& objects, QPoint level)
{
    const std::vector<int>& found = objectsAt(objects, level);
    return found.empty() ? -1 : found.front();
}

int FindTopmostObjectAt(TObjectIndex& objects, QPoint level)
{
    const std::vector<int>& found = objectsAt(objects, level);
    return found.empty() ? -1 : found.back();
}
