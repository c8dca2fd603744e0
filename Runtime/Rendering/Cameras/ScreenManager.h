#pragma once
// The screen manager: what the screen is (size, DPI, safe area, orientation) and the requests
// of scripts and the player turned into platform changes: resolution requests applied once a
// frame, the orientations automatic rotation may use, the sleep timeout, the cursor's
// visibility and lock. ScreenManager holds the state and the default answers; the platform
// layer installs its own subclass (SetScreenManager), which answers from the platform's state.
// Without one (the layers below the platform, their tests) the base answers the size from the
// platform calls. The platform layer reports a size change, which resets the aspect of every
// on-screen camera whose aspect follows its viewport. Main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LowerResBlitTexture;

struct Resolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

class ScreenManager
{
public:
    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The script API's lock mode, stored as the script set it (an unknown value too).
    enum class CursorLockMode : int32_t
    {
        kNone = 0,
        kLocked = 1,
        kConfined = 2,
    };
    // Orientation codes: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
    // right, 5 automatic rotation. The allowed mask holds 1 << (code - 1) per code 1-4.
    static constexpr int kAutoRotation = 5;
    // Cursor-lock suppression: while the player is paused, while the application lacks focus.
    static constexpr int32_t kSuppressWhilePaused = 1;
    static constexpr int32_t kSuppressWithoutFocus = 4;

    // --- Overridable, in the platform's slot order ---------------------------------------
    // Stores the four values (-1: not requested).
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate);
    // Once a frame: the requests (current values where -1) to SetResolutionImmediate, whose
    // answer it returns; the requests are cleared either way. False without a request.
    virtual bool ApplyPendingResolution();
    virtual bool CanChangeResolution() { return true; }
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate);
    virtual void DisplayHook(int32_t displayIndex) { (void)displayIndex; }
    // Always empty: no list of modes is offered.
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions) { resolutions.clear(); }
    virtual Resolution GetSystemResolution() { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetCursorVisible() { return true; }
    virtual void SetCursorVisible(bool visible) { (void)visible; }
    virtual bool ShouldKeepCursorLock() { return false; }
    // -1: never sleeps.
    virtual int32_t GetSleepTimeout() { return -1; }
    virtual void SetSleepTimeout(int32_t seconds) { (void)seconds; }
    virtual bool GetCursorInsideWindow() { return m_CursorInsideWindow; }
    // Stores the flag, then refreshes the cursor's visibility (hidden while locked) and keeps
    // the visibility the script asked for.
    virtual void SetCursorInsideWindow(bool inside);
    // Pixels; 0 before the platform reports a surface.
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual Rectf GetSafeArea() { return Rectf(0, 0, float(GetWidth()), float(GetHeight())); }
    // Requests the requested values, or the current ones where none is requested.
    virtual void RefreshResolution();
    virtual float GetDPI() { return 0.0f; }
    virtual int32_t GetFullScreenMode() { return m_FullScreenMode; }
    virtual bool IsStereoscopic() { return false; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // bit is one of 1, 2, 4, 8.
    virtual void SetAllowedOrientation(int32_t bit, bool allowed);
    virtual void ApplyCursorLock(CursorLockMode mode) { (void)mode; }

    // --- Shared ----------------------------------------------------------------------------
    // Called by the platform layer after the screen size changed.
    void ScreenSizeChanged();
    // (0, 0, width, height) of the main display; of another its size in the platform's list.
    Rectf GetDisplayRect(int32_t displayIndex);
    // Once a frame from the player loop (not in batch mode), with the input's pointer.
    void UpdateCursorInsideWindow(float pointerX, float pointerY);

    // The lock the script asked for (kNone in batch mode), applied unless suppressed.
    void SetCursorLockState(CursorLockMode mode);
    CursorLockMode GetCursorLockState() const { return m_RequestedCursorLock; }
    CursorLockMode GetAppliedCursorLockState() const { return m_AppliedCursorLock; }
    // allow false sets bit, true clears it; then the effective lock is brought up to date.
    void SetCursorLockSuppressed(bool allow, int32_t bit);
    void UpdateCursorLock();

    // From the player settings at launch: the four automatic-rotation switches.
    void InitializeAllowedOrientations();
    // "defaultScreenOrientation" 0-3 requests 1, 2, 4 or 3; others nothing (4, automatic
    // rotation, is requested by the launch code).
    void RequestDefaultOrientation(int32_t index);
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }

    // Destroys the lower-resolution blit texture (GetLowerResBlitTexture) when there is one; the
    // platform's manager does before it goes.
    void ReleaseLowerResBlitTexture();

protected:
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreenMode = -1;
    int32_t m_RequestedRefreshRate = -1;
    CursorLockMode m_RequestedCursorLock = CursorLockMode::kNone;
    CursorLockMode m_AppliedCursorLock = CursorLockMode::kNone;
    int32_t m_CursorLockSuppression = 0;
    bool m_CursorVisibleAsRequested = true;
    bool m_CursorInsideWindow = false;
    int32_t m_FullScreenMode = -1;
    int32_t m_AllowedOrientations = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;

private:
    friend LowerResBlitTexture* GetLowerResBlitTexture(ScreenManager& manager);
    // An instance ID: scripts can destroy the texture.
    int32_t m_LowerResBlitTexture = 0;
};

// The manager's one texture standing for the screen's lower-resolution surface, made on first
// use (hide flags 61). Null where the class is not registered (no object model).
LowerResBlitTexture* GetLowerResBlitTexture(ScreenManager& manager);

// The platform's manager once installed, else the base one.
ScreenManager& GetScreenManager();
// The platform's manager while it is installed (its start-up to its shut-down), else null.
ScreenManager* GetScreenManagerPtr();
// The platform layer's own manager (null: back to the base one). It outlives every caller.
void SetScreenManager(ScreenManager* manager);
