#pragma once
// The layer's screen state as the root view reports it: the view's pixel size and safe area,
// the current orientation, and the screen size the engine renders at (GetHostScreenWidth and
// GetHostScreenHeight read it); and the requests of the game (orientation, resolution), which
// the view controllers apply on the next frame. Main thread.

#include "Runtime/Rendering/Cameras/ScreenManager.h"

#include <cstdint>

// Pixels of the view, origin at the bottom left.
struct TrelmSafeArea
{
    float x, y, width, height;
};

// Orientation codes: 1 portrait, 2 portrait upside down, 3 and 4 landscape, 0 unknown.
// Stores the view's pixel size and orientation; the view's shape wins over a stale orientation
// (a wide view reported as 1 or 2 becomes 3 or 4, a tall one reported as 3 or 4 becomes 2 or 1).
// The requested size is turned to that orientation, and the screen size becomes it, else (each
// of width and height not requested) the view's. Returns the current orientation; for 0 only
// the view's size is stored.
int TrelmUpdateScreenSize(uint32_t width, uint32_t height, int orientation);
// The root view's safe area.
void TrelmSetSafeArea(float x, float y, float width, float height);
// The screen size of the new back buffer; a change resets the aspect of the cameras that follow
// their viewport.
void TrelmSetScreenSize(int width, int height);
// The size to render at: the requested width and height (ScreenManagerIPhone::RequestResolution;
// kept until the next request), each where above 0, else the screen's.
void TrelmGetRequestedRenderingSize(int* outWidth, int* outHeight);

// The safe area scaled from the view's pixel size to the screen size, each value rounded to the
// nearest whole pixel (what the screen manager answers). The stored area while the view size is
// still 0.
TrelmSafeArea TrelmGetScreenSafeArea();
// The requested orientation while a request is pending (5: auto-rotation), else the current one.
int TrelmGetScreenOrientation();

// --- The screen manager ---

// The engine's screen manager over this state, the only one the player installs: sizes, DPI,
// safe area and orientation from the platform, resolution requests kept (their width and height
// turned to the orientation) for the surfaces' next recreation, the idle timer as the sleep
// timeout, and the orientation requests, which the view controllers apply on the next frame.
class ScreenManagerIPhone : public ScreenManager
{
public:
    // Stores the request, then the platform's copy of width and height, swapped when both are
    // positive and disagree with the orientation (the pending one, else the current one).
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate) override;
    // Nothing changes at once: the surfaces take the platform's copy when they are made again.
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate) override;
    // The screen size at 30 frames a second, whatever the display does.
    Resolution GetCurrentResolution() override;
    // -1 while the idle timer is off, 15 while it runs; the value set is not kept.
    int32_t GetSleepTimeout() override;
    // -1 turns the idle timer off, any other value on.
    void SetSleepTimeout(int32_t seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    // TrelmGetScreenSafeArea.
    Rectf GetSafeArea() override;
    float GetDPI() override;
    // Code 5 (auto-rotation), or 1-4 when the device allows it (TrelmAllowedOrientationMask-
    // ForDevice), becomes the pending request (auto-rotation flag: code 5); any other code is
    // kept as asked but not recorded. Then the requested size is checked again.
    void RequestOrientation(int32_t orientation) override;
    // TrelmGetScreenOrientation.
    int32_t GetScreenOrientation() override;
    // "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n" to the console; nothing else.
    void SetScreenOrientation(int32_t orientation) override;
    // The base's mask, then the allowed set marked changed.
    void SetAllowedOrientation(int32_t bit, bool allowed) override;

    bool IsOrientationEnabled(int orientation) const;
};

// The platform's screen manager: made and installed (SetScreenManager) at start-up, removed and
// destroyed at shut-down with its lower-resolution blit texture. GetScreenManagerIPhone may be
// called only in between; TrelmIsOrientationAllowed answers false outside.
void CreateScreenManager();
void DestroyScreenManager();
ScreenManagerIPhone& GetScreenManagerIPhone();

bool TrelmIsOrientationAllowed(int code);
// The last accepted request was auto-rotation.
bool TrelmIsAutorotating();
bool TrelmOrientationRequestPending();
bool TrelmAllowedOrientationsChanged();
// Clears the pending and changed flags and the requested orientation.
void TrelmClearOrientationRequest();
