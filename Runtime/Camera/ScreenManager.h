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

    // The script API's lock mode: 0 none, 1 locked, 2 confined.
    int GetCursorLockState() const { return m_CursorLockState; }
    void SetCursorLockState(int mode) { m_CursorLockState = mode; }

private:
    int m_CursorLockState = 0;
};

ScreenManager& GetScreenManager();
