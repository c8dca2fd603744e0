/*
 * Stands in for the Google VR integration class and its SDK, so that VR code can run without
 * either. Register resets the shared state and registers a class whose load method fills the
 * caller's GoogleVRSdk table with the functions here. Those functions take their answers from
 * s_State and mostly log their calls there, in order, as short strings. Tests reach the same state
 * through Get, so answers have to be set after Register, which would wipe them, and before the
 * code under test asks.
 */
#include "Modules/VR/TestSupport/FakeGoogleVRIntegration.h"

#include "Modules/VR/Daydream/GoogleVRSdk.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"

#include <cstring>

namespace FakeGoogleVR
{
namespace
{
    State s_State;
    // Only the address matters: it serves as a non-null context handle, as s_Chain does for the
    // swap chain.
    int s_Context = 0;
    int s_Chain = 0;
    // Two buffers of the chain handed out in turn.
    int s_Frames[2] = {100, 101};
    int s_NextFrame = 0;

    // The log is an exact list of strings, so changing a format here breaks tests that compare
    // against it.
    void Record(const std::string& call) { s_State.calls.push_back(call); }

    void Identity(float* m)
    {
        memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }

    GoogleVRSdk::Context CreateContext()
    {
        Record("createContext");
        // A refused creation is logged too, so the attempt can be seen even when the answer is
        // null.
        return s_State.createContextAnswer ? &s_Context : nullptr;
    }
    void DestroyContext(GoogleVRSdk::Context) { Record("destroyContext"); }
    const char* ViewerVendor(GoogleVRSdk::Context) { return "Fake Vendor"; }
    const char* ViewerModel(GoogleVRSdk::Context) { return s_State.viewer; }
    // A constant clock keeps the times in the "head" entries predictable.
    int64_t TimeNow() { return 1000; }
    void HeadPose(GoogleVRSdk::Context, int64_t time, float* m)
    {
        Record("head " + std::to_string(time));
        Identity(m);
    }
    void NeckModel(GoogleVRSdk::Context, const float* head, float factor, float* out)
    {
        // The factor is cut to a whole number for the log: 1.0 gives "neck 1", while 0.5 gives
        // "neck 0". The head matrix is passed on unchanged.
        Record("neck " + std::to_string(int(factor)));
        memcpy(out, head, 16 * sizeof(float));
    }
    // Eye from head: the eye sits 0.032 m to its side, so the head moves by the opposite.
    void EyeFromHead(GoogleVRSdk::Context, int32_t eye, float* m)
    {
        Identity(m);
        // Element 12 is the x translation of a column-major 4x4 matrix.
        m[12] = eye == 0 ? 0.032f : -0.032f;
    }
    // The mask turns any eye number into row 0 or 1.
    void EyeFieldOfView(GoogleVRSdk::Context, int32_t eye, float* angles) { memcpy(angles, s_State.fieldOfView[eye & 1], 4 * sizeof(float)); }
    void EyeViewport(GoogleVRSdk::Context, int32_t eye, float* rect)
    {
        // Eye 0 gets the left half of the target and eye 1 the right half, both at full height.
        rect[0] = eye == 0 ? 0.0f : 0.5f;
        rect[1] = 0.0f;
        rect[2] = 0.5f;
        rect[3] = 1.0f;
    }
    void RecommendedSize(GoogleVRSdk::Context, int32_t* width, int32_t* height)
    {
        *width = s_State.renderWidth;
        *height = s_State.renderHeight;
    }
    bool MultiviewSupported(GoogleVRSdk::Context) { return false; }
    void Recenter(GoogleVRSdk::Context) { Record("recenter"); }
    void SdkDistort(GoogleVRSdk::Context, int32_t, const float* uv, float* out) { Distort(uv, out); }
    void InitializeGL(GoogleVRSdk::Context) { Record("initializeGL"); }
    bool EnableMultiview(GoogleVRSdk::Context, bool) { return false; }
    GoogleVRSdk::SwapChain CreateSwapChain(GoogleVRSdk::Context, int32_t count, int32_t width, int32_t height, int32_t samples, int32_t, int32_t depth,
                                           int32_t views)
    {
        // A single chain of 800x600 with 2 samples, depth 24 and 1 view is logged as
        // "createSwapChain 1 800x600 2 depth 24 views 1". The unnamed parameter is not logged.
        Record("createSwapChain " + std::to_string(count) + " " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(samples) +
               " depth " + std::to_string(depth) + " views " + std::to_string(views));
        return &s_Chain;
    }
    void DestroySwapChain(GoogleVRSdk::SwapChain) { Record("destroySwapChain"); }
    GoogleVRSdk::Frame AcquireFrame(GoogleVRSdk::SwapChain)
    {
        // Counted before the failure check, so failed attempts are included. A failure leaves
        // s_NextFrame as it was, and the next success returns the frame that was due.
        ++s_State.acquireCalls;
        if (s_State.acquireFails)
            return nullptr;
        int* frame = &s_Frames[s_NextFrame];
        // Flips between 0 and 1, so successive frames carry the ids 100, 101, 100 and so on.
        s_NextFrame ^= 1;
        return frame;
    }
    void SubmitFrame(GoogleVRSdk::Frame, const float*) { ++s_State.submitted; }
    // A frame handle is a pointer into s_Frames, so it must be one that AcquireFrame returned, and
    // not null.
    int32_t FrameBufferId(GoogleVRSdk::Frame frame) { return *static_cast<int*>(frame); }
    void BindFrameBuffer(GoogleVRSdk::Frame, int32_t buffer) { Record("bind " + std::to_string(buffer)); }
    uint32_t FrameFramebufferObject(GoogleVRSdk::Frame, int32_t) { return 0; }
    void PauseTracking(GoogleVRSdk::Context) { Record("pauseTracking"); }
    void ResumeTracking(GoogleVRSdk::Context) { Record("resumeTracking"); }

    NSObject* LoadPluginWithName(NSObject* table, NSObject* name)
    {
        // Both arguments arrive boxed as NSValue pointers: the table to fill and the plug-in name
        // as a C string. The casts are unchecked, so a caller has to pass exactly these.
        GoogleVRSdk* sdk = static_cast<GoogleVRSdk*>(static_cast<NSValue*>(table)->pointerValue());
        Record(std::string("load ") + static_cast<const char*>(static_cast<NSValue*>(name)->pointerValue()));
        // On refusal the table is left untouched, while the load attempt above has already been
        // logged.
        if (s_State.loadAnswer)
        {
            sdk->createContext = &CreateContext;
            sdk->destroyContext = &DestroyContext;
            sdk->getViewerVendor = &ViewerVendor;
            sdk->getViewerModel = &ViewerModel;
            sdk->getTimeNow = &TimeNow;
            sdk->getHeadPose = &HeadPose;
            sdk->applyNeckModel = &NeckModel;
            sdk->getEyeFromHead = &EyeFromHead;
            sdk->getEyeFieldOfView = &EyeFieldOfView;
            sdk->getEyeViewport = &EyeViewport;
            sdk->getRecommendedRenderTargetSize = &RecommendedSize;
            sdk->isMultiviewSupported = &MultiviewSupported;
            sdk->recenter = &Recenter;
            sdk->distort = &SdkDistort;
            sdk->initializeGL = &InitializeGL;
            sdk->enableMultiview = &EnableMultiview;
            sdk->createSwapChain = &CreateSwapChain;
            sdk->destroySwapChain = &DestroySwapChain;
            sdk->acquireFrame = &AcquireFrame;
            sdk->submitFrame = &SubmitFrame;
            sdk->getFrameBufferId = &FrameBufferId;
            sdk->bindFrameBuffer = &BindFrameBuffer;
            sdk->getFrameFramebufferObject = &FrameFramebufferObject;
            sdk->pauseTracking = &PauseTracking;
            sdk->resumeTracking = &ResumeTracking;
        }
        return NSNumber::numberWithBool(s_State.loadAnswer)->autorelease();
    }
    // Takes a boxed bool and logs "transition yes" or "transition no"; the second argument is
    // there to fit the common method signature.
    NSObject* TransitionView(NSObject* flag, NSObject*)
    {
        Record(std::string("transition ") + (static_cast<NSNumber*>(flag)->boolValue() ? "yes" : "no"));
        return nullptr;
    }
    NSObject* EnableStatus(NSObject* flag, NSObject*)
    {
        Record(std::string("enabled ") + (static_cast<NSNumber*>(flag)->boolValue() ? "yes" : "no"));
        return nullptr;
    }

    // The selector strings must match those sent by the code under test, and the number is the
    // count of arguments each one takes.
    const NSClassMethod kMethods[] = {
        {"loadPlugin:withName:", 2, &LoadPluginWithName},
        {"setEnableTransitionView:", 1, &TransitionView},
        {"onVRChangedEnableStatus:", 1, &EnableStatus},
    };
    // The 3 is the number of rows in kMethods and has to change with them.
    const NSClassRecord kClass = {"TrelmGoogleVRCardboardIntegration", kMethods, 3};
}

State& Get()
{
    return s_State;
}

void Register()
{
    // Drops calls and answers left by an earlier test, and the next line makes the first frame 100
    // again.
    s_State = State();
    s_NextFrame = 0;
    NSRegisterClass(&kClass);
}

void Unregister()
{
    // The state is not cleared here, so the log can still be read until the next Register.
    NSUnregisterClass(&kClass);
}

// Pushes a point away from the centre in proportion to its squared distance. With barrel 0.2, the
// point (1, 0.5) has x = 0.5 and y = 0, so s = 1.05 and the result is (1.025, 0.5). The centre
// stays fixed, and a barrel of 0 changes nothing. SdkDistort calls this same function, so tests
// can compute the expected values with it.
void Distort(const float* uv, float* out)
{
    const float x = uv[0] - 0.5f, y = uv[1] - 0.5f, s = 1.0f + s_State.barrel * (x * x + y * y);
    out[0] = 0.5f + x * s;
    out[1] = 0.5f + y * s;
}
}
