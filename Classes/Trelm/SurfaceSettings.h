#pragma once
// The surface settings the display layer reads from the engine. Main thread.

struct RenderingSurfaceParams;

// The current quality level's anti-aliasing, or defaultValue without quality settings; then
// clamped to 1..4.
int TrelmQualityAntiAliasing(int defaultValue);
// The player's active colour space is linear (1).
bool TrelmIsLinearColorSpace();
bool TrelmMetalFramebufferOnly();
// The memoryless-depth policy's answer, on a device with memoryless surfaces.
bool TrelmMetalMemorylessDepth();
bool TrelmDisableDepthAndStencilBuffers();
bool TrelmPreserveFramebufferAlpha();
// The graphics capabilities report wide colour and the main screen's gamut is Display P3.
bool TrelmIsWideColorDisplay();
// The parameters a recreation asks for: the target size (<= 0: the system size), the settings
// as they are now.
RenderingSurfaceParams TrelmCurrentSurfaceParams(int renderW, int renderH);
