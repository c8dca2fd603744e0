#pragma once
// The screen manager's size queries: the screen size the platform renders at (the main
// surface's size once the GLES surface exists). The platform layer reports a size change, which
// resets the aspect of every on-screen camera whose aspect follows its viewport. Resolution,
// orientation and cursor requests are not built. Main thread.

class ScreenManager
{
public:
    // Pixels; 0 before the platform reports a surface.
    int GetWidth() const;
    int GetHeight() const;
    // Called by the platform layer after the screen size changed.
    void ScreenSizeChanged();
};

ScreenManager& GetScreenManager();
