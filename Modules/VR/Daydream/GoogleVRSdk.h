#pragma once
// The Google VR SDK as the Cardboard and Daydream back end calls it: a table of 124 entry
// points the platform integration ("TrelmGoogleVRCardboardIntegration") fills. The entries the
// back end calls are named below, in table order; the rest of the table is the SDK's and stays
// untouched. Matrices are 16 float32, column-major; times are nanoseconds.
// The SDK is outside the engine: every entry the back end calls must be present once it loaded.

#include <cstddef>
#include <cstdint>

struct GoogleVRSdk
{
    typedef void* Context;
    typedef void* SwapChain;
    typedef void* Frame;

    Context (*createContext)();
    void (*destroyContext)(Context context);
    // Texts of the viewer: its vendor and its model (the model names the viewer).
    const char* (*getViewerVendor)(Context context);
    const char* (*getViewerModel)(Context context);
    int64_t (*getTimeNow)();
    // The head's rotation (and position, with the neck model) predicted for a time.
    void (*getHeadPose)(Context context, int64_t time, float* matrix);
    void (*applyNeckModel)(Context context, const float* head, float factor, float* out);
    void (*getEyeFromHead)(Context context, int32_t eye, float* matrix);
    // Left, right, bottom, top in degrees.
    void (*getEyeFieldOfView)(Context context, int32_t eye, float* angles);
    // The eye's viewport in the render target, normalized (x, y, width, height).
    void (*getEyeViewport)(Context context, int32_t eye, float* rect);
    void (*getRecommendedRenderTargetSize)(Context context, int32_t* width, int32_t* height);
    bool (*isMultiviewSupported)(Context context);
    void (*recenter)(Context context);
    // The lens distortion of a texture coordinate of the eye: where it lands on the screen.
    void (*distort)(Context context, int32_t eye, const float* uv, float* out);
    void (*initializeGL)(Context context);
    bool (*enableMultiview)(Context context, bool enable);
    // Buffers of width x height with sample count, colour format, depth format (255: none) and
    // view count; one buffer per description.
    SwapChain (*createSwapChain)(Context context, int32_t bufferCount, int32_t width, int32_t height, int32_t samples, int32_t colorFormat,
                                 int32_t depthFormat, int32_t views);
    void (*destroySwapChain)(SwapChain chain);
    // Null while the SDK has no frame to hand out.
    Frame (*acquireFrame)(SwapChain chain);
    void (*submitFrame)(Frame frame, const float* headPose);
    int32_t (*getFrameBufferId)(Frame frame);
    void (*bindFrameBuffer)(Frame frame, int32_t buffer);
    uint32_t (*getFrameFramebufferObject)(Frame frame, int32_t buffer);
    // The tracking pause and resume around a recreated window.
    void (*pauseTracking)(Context context);
    void (*resumeTracking)(Context context);
    void* reserved[124 - 25];
};
static_assert(sizeof(GoogleVRSdk) == 124 * sizeof(void*), "the SDK's table holds 124 entries");
