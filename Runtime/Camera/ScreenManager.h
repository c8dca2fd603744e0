#pragma once
// The screen manager's size queries: the screen size the platform renders at (the main
// surface's size once the GLES surface exists). The platform layer reports a size change, which
// resets the aspect of every on-screen camera whose aspect follows its viewport. The cursor lock
// mode is only kept (a touch screen has no cursor). Resolution and orientation requests are not
// built. Main thread.

class ScreenManager
{
public:
    // Pixels; 0 before the platform reports a surface.
    int GetWidth() const;
    int GetHeight() const;
    // Called by the platform layer after the screen size changed.
    void ScreenSizeChanged();

    // The script API's lock mode, stored as the script set it (an unknown value too).
    enum class CursorLockMode : int32_t
    {
        kNone = 0,
        kLocked = 1,
        kConfined = 2,
    };
    CursorLockMode GetCursorLockState() const { return m_CursorLockState; }
    void SetCursorLockState(CursorLockMode mode) { m_CursorLockState = mode; }

private:
    CursorLockMode m_CursorLockState = CursorLockMode::kNone;
};

ScreenManager& GetScreenManager();
