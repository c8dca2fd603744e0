/*
 * Keeps the connected screens in a fixed array of slots whose indices stay stable, and reads each
 * screen's rendering size only when it is asked for. An update frees and fills slots and marks
 * them unqueried; the next IPhoneGetDisplayByIndex for a slot then reads the size again. The state
 * is static and unlocked, so calls must stay on one thread.
 */
#include "Classes/DisplayList.h"

#include "Classes/Trelm/DisplayManager.h"

#include <algorithm>

namespace
{
    DisplayDevice s_Displays[kMaxEngineDisplays] = {};
    bool s_Queried[kMaxEngineDisplays] = {};
    // One past the highest slot ever used, not the number of connected screens: freed slots below
    // it still count, and only a reset lowers it.
    int s_DisplayCount = 0;
    bool s_DisplayListChanged = false;
}

void TrelmUpdateDisplayList(void* const* handles, int count)
{
    count = std::max(count, 0);
    const auto listed = [handles, count](void* handle) { return std::find(handles, handles + count, handle) != handles + count; };
    // Freeing comes before adding, so a new screen can take a slot given up in the same update.
    // With A, B, C held and A, C, D listed, B's slot 1 is cleared and D goes there; the count
    // stays 3.
    for (int slot = 0; slot < s_DisplayCount; ++slot)
        if (s_Displays[slot].handle != nullptr && !listed(s_Displays[slot].handle))
            s_Displays[slot] = DisplayDevice{};
    for (int i = 0; i < count; ++i)
    {
        void* handle = handles[i];
        if (handle == nullptr)
            continue;
        // A screen already held keeps its slot and record. This also drops a handle listed twice,
        // as its first occurrence has a slot by now.
        const auto held = std::find_if(s_Displays, s_Displays + s_DisplayCount, [handle](const DisplayDevice& d) { return d.handle == handle; });
        if (held != s_Displays + s_DisplayCount)
            continue;
        const auto free = std::find_if(s_Displays, s_Displays + s_DisplayCount, [](const DisplayDevice& d) { return d.handle == nullptr; });
        if (free != s_Displays + s_DisplayCount)
            *free = DisplayDevice{handle, 0, 0};
        else if (s_DisplayCount < kMaxEngineDisplays)
            s_Displays[s_DisplayCount++] = DisplayDevice{handle, 0, 0};
    }
    std::fill(s_Queried, s_Queried + s_DisplayCount, false);
    s_DisplayListChanged = true;
}

void TrelmInvalidateDisplayResolution(void* handle)
{
    // The null check keeps a null handle from matching the free slots, whose handle is null as
    // well.
    for (int slot = 0; slot < s_DisplayCount; ++slot)
        if (handle != nullptr && s_Displays[slot].handle == handle)
            s_Queried[slot] = false;
}

DisplayDevice* IPhoneGetDisplayByIndex(int index)
{
    if (index < 0 || index >= s_DisplayCount || s_Displays[index].handle == nullptr)
        return nullptr;
    // The caller gets a pointer into the static array: a later update can clear the record or give
    // it to another screen.
    DisplayDevice& display = s_Displays[index];
    if (!s_Queried[index])
    {
        // Marked after the query: a surface the query makes invalidates the display's resolution.
        TrelmGetDisplayRenderingResolution(static_cast<UIScreen*>(display.handle), &display.renderingWidth, &display.renderingHeight);
        s_Queried[index] = true;
    }
    return &display;
}

int TrelmDisplayListCount()
{
    return s_DisplayCount;
}

bool TrelmIsDisplayResolutionQueried(int index)
{
    return index >= 0 && index < s_DisplayCount && s_Queried[index];
}

bool TrelmDisplayListChanged()
{
    return s_DisplayListChanged;
}

void TrelmSetDisplayListChanged(bool changed)
{
    s_DisplayListChanged = changed;
}

int TrelmConnectedDisplayHandles(void* handles[kMaxEngineDisplays])
{
    int count = 0;
    for (int slot = 0; slot < s_DisplayCount; ++slot)
        if (s_Displays[slot].handle != nullptr)
            handles[count++] = s_Displays[slot].handle;
    return count;
}

void TrelmResetDisplayList()
{
    // Clears the whole arrays, not just the slots below the count, so slots appended later start
    // from zeroed records.
    std::fill(s_Displays, s_Displays + kMaxEngineDisplays, DisplayDevice{});
    std::fill(s_Queried, s_Queried + kMaxEngineDisplays, false);
    s_DisplayCount = 0;
    s_DisplayListChanged = false;
}
