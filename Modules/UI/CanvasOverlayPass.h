#pragma once
// The frame's canvas passes that run on the manager's list: camera canvases placed before
// their cameras ahead of the canvas update, and per display, after its cameras, the overlay
// pass (stencil cleared, viewport and screen parameters from the display's size, depth test "always"
// through "trelm_GUIZTestMode" 8), with the once-only warning for overlays while VR is on.
// Main thread.

namespace UI
{
    class CanvasManager;

    // A valid secondary display's rendering size, else the main screen's.
    void GetCanvasDisplaySize(int displayIndex, int& width, int& height);

    void AlignCameraCanvases(CanvasManager& manager);
    // Prepares the display before its first overlay canvas; a display without overlay canvases
    // is left untouched.
    void RenderOverlays(CanvasManager& manager, int displayIndex);
}
