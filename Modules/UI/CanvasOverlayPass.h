#pragma once
// The frame's canvas passes that run on the manager's list: camera canvases placed before
// their cameras ahead of the canvas update, camera and world canvases emitted into the cameras
// that draw them, and per display, after its cameras, the overlay pass (stencil cleared, viewport and screen parameters from the display's size, depth test "always"
// through "trelm_GUIZTestMode" 8), with the once-only warning for overlays while VR is on.
// Main thread.

class Camera;

namespace UI
{
    class CanvasManager;

    // A valid secondary display's rendering size, else the main screen's.
    void GetCanvasDisplaySize(int displayIndex, int& width, int& height);

    void AlignCameraCanvases(CanvasManager& manager);
    // Prepares the display before its first overlay canvas; a display without overlay canvases
    // is left untouched.
    void RenderOverlays(CanvasManager& manager, int displayIndex);

    // The depth test "less or equal" for canvases drawn in cameras; each listed world canvas
    // into every camera of the lists flags names (2 off-screen, 1 on-screen) on the display
    // (-1 every display) and each camera canvas into its own camera; then the callbacks with
    // each camera of one list (the on-screen one when flags is 1). Cameras not enabled and
    // active are skipped.
    void EmitCanvasesForCameras(CanvasManager& manager, int flags, int displayIndex);
    // The same for one camera, which receives its canvases even when disabled, then the
    // callbacks with it.
    void EmitCanvasesForCamera(CanvasManager& manager, Camera& camera);
}
