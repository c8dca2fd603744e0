#pragma once
// The layer's screen state as the root view reports it: the view's pixel size and safe area,
// the current orientation, and the screen size the engine renders at (GetHostScreenWidth and
// GetHostScreenHeight read it); and the orientation requests of the game, which the view
// controllers apply on the next frame. The engine's screen manager answers the size; resolution
// requests are not built: no resolution is ever requested. Main thread.

#include <cstdint>

// Pixels of the view, origin at the bottom left.
struct TrelmSafeArea
{
    float x, y, width, height;
};

// Orientation codes: 1 portrait, 2 portrait upside down, 3 and 4 landscape, 0 unknown.
// Stores the view's pixel size and orientation; the view's shape wins over a stale orientation
// (a wide view reported as 1 or 2 becomes 3 or 4, a tall one reported as 3 or 4 becomes 2 or 1).
// The screen size becomes the view's size. Returns the current orientation, 0 for 0.
int TrelmUpdateScreenSize(uint32_t width, uint32_t height, int orientation);
// The root view's safe area.
void TrelmSetSafeArea(float x, float y, float width, float height);
// The screen size of the new back buffer; a change resets the aspect of the cameras that follow
// their viewport.
void TrelmSetScreenSize(int width, int height);
// The size to render at: the screen size while no resolution is requested.
void TrelmGetRequestedRenderingSize(int* outWidth, int* outHeight);

// The safe area scaled from the view's pixel size to the screen size, each value rounded to the
// nearest whole pixel (what the screen manager answers). The stored area while the view size is
// still 0.
TrelmSafeArea TrelmGetScreenSafeArea();
// The requested orientation while a request is pending (5: auto-rotation), else the current one.
int TrelmGetScreenOrientation();

// --- Orientation requests ---

// The screen manager's orientation side: the last requested code and the set of orientations
// enabled for auto-rotation (bit code - 1 for codes 1-4).
class ScreenManagerIPhone
{
public:
    // Code 5 (auto-rotation), or 1-4 when the device allows it (TrelmAllowedOrientationMask-
    // ForDevice), becomes the pending request; any other code is kept as asked but not recorded.
    void RequestOrientation(int code);
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // Codes 1-4; others change nothing. Marks the allowed set changed.
    void SetIsOrientationEnabled(int orientation, bool enabled);
    bool IsOrientationEnabled(int orientation) const;
    // "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n" to the console; nothing else.
    void SetScreenOrientation(int code);

private:
    int m_RequestedOrientation = 0;
    unsigned m_EnabledOrientations = 0;
};

ScreenManagerIPhone& GetScreenManagerIPhone();

bool TrelmIsOrientationAllowed(int code);
// The last accepted request was auto-rotation.
bool TrelmIsAutorotating();
bool TrelmOrientationRequestPending();
bool TrelmAllowedOrientationsChanged();
// Clears the pending and changed flags and the requested orientation.
void TrelmClearOrientationRequest();
