#pragma once
// The displays and the frame rate as the player's frame code asks the platform layer for them:
// the count from the display manager once it exists (its count source), else what the host or
// a test set; frame-rate changes go on to the application layer's handler. One active main
// display until set. Main thread.

#include <cstdint>

// The number of displays, the main display included.
uint64_t TrelmGetDisplayCount();
// The display manager's count (null: the host's).
void SetTrelmDisplayCountSource(uint64_t (*source)());
// A display's rendering size from the display manager's list; false without one, or outside
// 0 .. count - 1.
bool TrelmGetDisplayRenderingSize(int displayIndex, int* width, int* height);
void SetTrelmDisplaySizeSource(bool (*source)(int displayIndex, int* width, int* height));
// A display's system and rendering sizes by its handle (its screen), from the display manager;
// nothing is written without one.
void TrelmGetDisplaySystemSize(void* display, int32_t* width, int32_t* height);
void TrelmGetDisplayTargetSize(void* display, int32_t* width, int32_t* height);
void SetTrelmDisplayResolutionSources(void (*system)(void* display, int32_t* width, int32_t* height),
                                      void (*rendering)(void* display, int32_t* width, int32_t* height));
// Whether the display is to be rendered; false outside 0 .. count - 1.
bool TrelmIsDisplayActive(int displayIndex);
// Frames per second; -1 is the platform's default rate. Recorded, then given to the handler.
void TrelmNotifyFramerateChange(int framesPerSecond);
// The application layer's frame-rate callback (null: none).
void SetTrelmFramerateChangeHandler(void (*handler)(int framesPerSecond));

// The host's side. Counts above kMaxHostDisplays are cut to it.
constexpr int kMaxHostDisplays = 8;
void SetHostDisplayCount(int count);
void SetHostDisplayActive(int displayIndex, bool active);
// The last rate the player asked for.
int GetHostFrameRate();
