#pragma once
// The engine's display list: up to 8 display records, each starting with the platform display
// handle (the screen; null for a free slot). A slot keeps its index while its screen stays
// connected; a new screen takes the lowest free slot. Main thread.

#include <cstdint>

constexpr int kMaxEngineDisplays = 8;

struct DisplayDevice
{
    void* handle;            // the screen; null: free slot
    int32_t renderingWidth;  // filled on the first access after a change
    int32_t renderingHeight;
};

// The manager's current screens: slots of screens no longer listed are freed, new screens take
// the lowest free slot below the count, else are appended while the count is below 8, else
// dropped. Every slot is marked unqueried and the list changed.
void TrelmUpdateDisplayList(void* const* handles, int count);
// The record holding handle is read again at its next access.
void TrelmInvalidateDisplayResolution(void* handle);
// Null for a negative index, one not below the count or a free slot. The first access after a
// change fills the rendering size from the display (TrelmGetDisplayRenderingResolution).
DisplayDevice* IPhoneGetDisplayByIndex(int index);
int TrelmDisplayListCount();
// Whether the slot's rendering size was read since the last change (false outside the list).
bool TrelmIsDisplayResolutionQueried(int index);
// Set by every update; DeliverIosPlatformEvents takes it.
bool TrelmDisplayListChanged();
void TrelmSetDisplayListChanged(bool changed);
// The screens of the occupied slots, in slot order (the main screen first); their count.
int TrelmConnectedDisplayHandles(void* handles[kMaxEngineDisplays]);
// Start-up and tests: the list empty, every record zeroed.
void TrelmResetDisplayList();
