#pragma once
// The two records a VR device plug-in and the VR device exchange, and the numbers of the events
// the device sends it. Separately built plug-ins fill and read them: 64-bit pointers,
// little-endian, natural alignment, every offset fixed (checked below). A null function entry
// means "not supported": the device then takes its default. Reserved bytes are zero in the
// records the engine builds.
//
//   VRDeviceDefinition (856 bytes) ... registered by a plug-in; the device keeps a pointer to it
//   VRDeviceContext (592 bytes) ...... embedded in the device, zeroed, filled by initialize
//   VRCompositorLayerSubmission (56) . one per layer, handed to submitCompositorLayers
//   VRMainThreadEvent ................ the device's onEvent numbers (0-17)
//   VRRenderThreadEvent .............. the graphics device's VR event numbers (0-10)

#include "Runtime/Interfaces/VRDevicePair.h"

#include <cstddef>
#include <cstdint>

class Material;
class TrelmXRInputDeviceDefinition;
struct VRControllerState;
struct VRNodeState;

struct VRDeviceContext;
struct VRCompositorLayerSubmission;

struct VRDeviceDefinition
{
    static constexpr size_t kNameLength = 64;
    static constexpr size_t kLibraryNameCount = 5;

    char deviceName[kNameLength];                       // 0: "None" is the empty device
    char deviceAlias[kNameLength];                      // 64: display form; never looked up
    char libraryNames[kLibraryNameCount][kNameLength];  // 128
    uint32_t libraryCount;                              // 448
    uint32_t subsystemKinds;                            // 452: XR kinds to create for the device
    uint8_t reserved0[329];
    uint8_t capabilityA;                                // 785: slot 6
    uint8_t perEyeBackBuffer;                           // 786: slot 8
    uint8_t capabilityB;                                // 787: slot 5
    uint8_t capabilityC;                                // 788: slot 13
    uint8_t fixedSplash;                                // 789
    uint8_t capabilityD;                                // 790: slot 104 is true only while 0
    uint8_t reserved1;
    bool (*initialize)(VRDeviceContext* context);       // 792: bit 0 of the answer is success
    void (*shutdown)();                                 // 800
    bool (*isConnected)();                              // 808
    int32_t (*checkGraphicsAdapter)(const void* adapter); // 816: 0 when the check failed
    const uint8_t* (*getAudioOutputId)();               // 824: 16 bytes, or null
    const uint8_t* (*getAudioInputId)();                // 832
    VRDevicePair (*extensionA)(uint64_t a, uint64_t b); // 840: slot 14
    VRDevicePair (*extensionB)(uint64_t a, uint64_t b); // 848: slot 15
};

// Three optional values, each behind its presence byte (slots 120-122).
struct VRTrackingValues
{
    uint8_t hasA;
    float valueA;
    uint8_t hasB;
    int32_t valueB;
    uint8_t hasC;
    int32_t valueC;
};

// The lens-invisible border of an eye as triangles over normalized (0-1) x, y pairs; the
// plug-in keeps it until its next answer.
struct VROcclusionMesh
{
    const float* vertices;                 // vertexCount x, y pairs
    const uint32_t* indices;               // indexCount, three per triangle
    uint32_t vertexCount;
    uint32_t indexCount;
};

// A normalized rectangle: x, y, width, height.
struct VRRect
{
    float x;
    float y;
    float width;
    float height;
};

struct VRDeviceContext
{
    typedef void (*Entry)();

    char deviceModel[64];                  // 0: zeroed when the device disconnects
    float fieldOfView;                     // 64: vertical, degrees
    float aspectRatio;                     // 68
    VRRect mirrorViewports[2];             // 72: left, right
    float refreshRate;                     // 104: Hz
    uint32_t frameIndex;                   // 108
    uint32_t supportedLayouts;             // 112: EyeTextureLayout bits
    uint32_t eyeTextureWidth;              // 116: 0: half the screen width
    uint32_t eyeTextureHeight;             // 120: 0: the screen height
    int32_t eyeTextureCount;               // 124: 0 renders into the back buffer
    uint8_t eyeTextureReserved[8];         // 128: copied with 112-139 to the eye textures
    uint8_t deviceFlags;                   // 136: bit 1 multiview, bit 4 slot 97, bit 5 eye textures
    uint8_t reserved0[3];
    uint32_t hmdDeviceId;                  // 140: the head-mounted display's input device id
    uint32_t distortionGridWidth;          // 144: vertices per row of a distortion mesh; 0: 40
    uint32_t distortionGridHeight;         // 148: rows; 0: 40
    int32_t mirrorEye;                     // 152: 0-5
    uint8_t mirrorEyeLocked;               // 156
    uint8_t reserved1[3];
    int32_t mirrorFit;                     // 160: 1 letterboxes the mirror, other values crop
    uint8_t ownsPresentPacing;             // 164: slot 33
    uint8_t ownsPresent;                   // 165: slot 34
    uint8_t reserved2[2];
    uint32_t gpuSyncMode;                  // 168: 1 end of frame, 2 fence after present
    uint32_t metalFrameHooks;              // 172
    uint8_t noCameraEffects;               // 176
    uint8_t swapEyeOffsets;                // 177
    uint8_t eyePosesFromTracking;          // 178
    uint8_t ownsFieldOfView;               // 179
    uint8_t ownsAspect;                    // 180
    uint8_t ownsStereoSeparation;          // 181
    uint8_t hasMirrorViewports;            // 182
    uint8_t noPauseHandling;               // 183
    uint8_t ownsPause;                     // 184
    uint8_t cannotUnload;                  // 185
    uint8_t updateWhileInactive;           // 186
    uint8_t reserved3;
    VRTrackingValues trackingValues;       // 188
    float initialRenderScaleOffset;        // 212
    void* inputTableA;                     // 216: slot 107
    void* inputTableB;                     // 224: slot 108
    int32_t compositorLayerCount;          // 232
    int32_t compositorBuffersPerLayer;     // 236
    void (*onEvent)(int32_t event, uint64_t data);                            // 240
    void (*onRenderThreadEvent)(int32_t event, uint64_t data, void* services); // 248
    void (*getNodeStates)(VRNodeState* states, uint32_t count);              // 256
    void (*refreshDeviceInfo)(VRDeviceContext* context);                     // 264
    Entry submitEyeTexture;                // 272: slot 10
    Entry acquireEyeTarget;                // 280: slot 11
    void (*setClipPlanes)(uint8_t flag, float nearPlane, float farPlane);    // 288
    // 296: true when it wrote the eye's projection (16 floats, column-major)
    bool (*overrideEyeProjection)(int32_t eye, float* matrix, float nearPlane, float farPlane);
    // 304: true when it wrote the culling projection and adjusted the view (16 floats each)
    bool (*overrideCullingProjection)(float* view, float* projection);
    Entry isPauseRequested;                // 312: slot 65
    bool (*shouldQuit)();                  // 320
    void (*waitWhilePaused)();             // 328
    const VROcclusionMesh* (*getOcclusionMesh)(int32_t eye); // 336: slot 19; null for none
    // 344: fills an eye's width x height distortion grid: positions and texture coordinates (x,
    // y pairs, 0-1) and 6 (width - 1) (height - 1) indices, two triangles a cell; false when it
    // wrote nothing (the previous mesh stays)
    bool (*getDistortionMesh)(int32_t eye, uint32_t width, uint32_t height, float* positions, float* uvs, int32_t* indices);
    // 352: may change the distortion material; true asks for new distortion meshes
    bool (*updateDistortionMaterial)(Material* material);
    void (*onOcclusionMaskScaleChanged)(float scale); // 360: slot 46
    void (*onOcclusionPass)(int32_t eye);  // 368: slot 19
    void (*onCameraAttached)(int32_t transformId, float* position, float* rotation); // 376
    void (*onTrackingReset)();             // 384
    // 392: slot 66; true when the device shows the splash image (its native texture) itself
    bool (*showSplash)(void* nativeTexture, const float* position, const float* scale, float aspect, float b, float c);
    void (*onSplashFinished)();            // 400: slot 67
    // 408: fills the XR input definition of a device instead of the defaults
    void (*describeInputDevice)(uint32_t deviceId, TrelmXRInputDeviceDefinition* definition);
    void (*getControllerStates)(VRControllerState* controllers, uint32_t count); // 416
    bool (*needsRestart)();                // 424
    Entry extensionE;                      // 432: slot 117
    Entry extensionF;                      // 440: slot 128
    Entry extensionG;                      // 448: slot 118
    int32_t (*getUserPresence)();          // 456: -1 when unknown
    Entry getBoundaryDimensions;           // 464
    bool (*isBoundaryConfigured)();        // 472
    void (*setBoundaryVisible)(bool visible); // 480
    Entry getBoundaryGeometry;             // 488
    bool (*isBoundaryVisible)();           // 496
    Entry extensionH;                      // 504: slot 83
    Entry sendHapticImpulse;               // 512
    Entry sendHapticBuffer;                // 520
    Entry stopHaptics;                     // 528
    Entry reserved8;
    Entry getHapticCapabilities;           // 544
    Entry getHapticBufferState;            // 552
    Entry getEyeViewport;                  // 560: slots 44, 54
    Entry extensionI;                      // 568: slot 68
    int32_t (*onLayersRegistered)(int32_t count); // 576: 0 refuses the registration
    void (*submitCompositorLayers)(const VRCompositorLayerSubmission* layers, int32_t count); // 584
};

// A compositor layer as the plug-in receives it at the end of a frame.
struct VRCompositorLayerSubmission
{
    void* nativeTexture;                   // 0: of the layer's current render texture
    float position[3];                     // 8
    float scale[3];                        // 20
    float rotation[4];                     // 32: x, y, z, w
    int32_t layerValue;                    // 48
    uint8_t layerFlag;                     // 52
    uint8_t reserved[3];
};

// The device's context.onEvent numbers.
enum VRMainThreadEvent : int32_t
{
    kVREventEarlyUpdate = 0,        // frame index
    kVREventFixedUpdate = 1,
    kVREventGpuSync = 2,
    kVREventPreRender = 3,          // frame index
    kVREventViewportScale = 4,      // render viewport scale (float32 bits)
    kVREventFirstEye = 5,           // frame index
    kVREventPreRenderEnd = 6,
    kVREventNotifyCamera = 7,       // slot 23's value
    kVREventEndOfFrame = 8,         // frame index
    kVREventPostPresent = 9,        // frame index
    kVREventStartRendering = 10,
    kVREventStartRenderingSynced = 11,
    kVREventStopRendering = 12,
    kVREventRenderScale = 13,       // render scale (float32 bits)
    kVREventMirrorMode = 14,        // mirror mode
    kVREventRecenter = 15,
    kVREventShutdown = 16,
    kVREventWindowRecreated = 17,   // bool
};

// The graphics device's VR event numbers, heard on the render thread.
enum VRRenderThreadEvent : int32_t
{
    kVRRenderEventPreRender = 0,        // frame index
    kVRRenderEventEyeEnd = 1,           // eye index
    kVRRenderEventEndOfFrame = 2,       // frame index
    kVRRenderEventPostPresent = 3,      // frame index
    kVRRenderEventStartRendering = 4,
    kVRRenderEventStopRendering = 5,
    kVRRenderEventWindowRecreated = 6,  // bool
    kVRRenderEventViewportScale = 7,
    kVRRenderEventFirstEye = 8,         // frame index
    kVRRenderEventShutdown = 9,         // only when onRenderThreadEvent exists
    kVRRenderEventPendingStart = 10,
};

static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
static_assert(sizeof(VRDeviceDefinition) == 856, "VRDeviceDefinition is 856 bytes");
static_assert(sizeof(VRDeviceContext) == 592, "VRDeviceContext is 592 bytes");
static_assert(sizeof(VRCompositorLayerSubmission) == 56, "VRCompositorLayerSubmission is 56 bytes");
static_assert(sizeof(VRTrackingValues) == 24, "three values behind presence bytes");
#define TRELM_VR_OFFSET(Record, field, offset) static_assert(offsetof(Record, field) == offset, #Record "::" #field " at " #offset)
TRELM_VR_OFFSET(VRDeviceDefinition, deviceName, 0);
TRELM_VR_OFFSET(VRDeviceDefinition, deviceAlias, 64);
TRELM_VR_OFFSET(VRDeviceDefinition, libraryNames, 128);
TRELM_VR_OFFSET(VRDeviceDefinition, libraryCount, 448);
TRELM_VR_OFFSET(VRDeviceDefinition, subsystemKinds, 452);
TRELM_VR_OFFSET(VRDeviceDefinition, capabilityA, 785);
TRELM_VR_OFFSET(VRDeviceDefinition, perEyeBackBuffer, 786);
TRELM_VR_OFFSET(VRDeviceDefinition, capabilityB, 787);
TRELM_VR_OFFSET(VRDeviceDefinition, capabilityC, 788);
TRELM_VR_OFFSET(VRDeviceDefinition, fixedSplash, 789);
TRELM_VR_OFFSET(VRDeviceDefinition, capabilityD, 790);
TRELM_VR_OFFSET(VRDeviceDefinition, initialize, 792);
TRELM_VR_OFFSET(VRDeviceDefinition, shutdown, 800);
TRELM_VR_OFFSET(VRDeviceDefinition, isConnected, 808);
TRELM_VR_OFFSET(VRDeviceDefinition, checkGraphicsAdapter, 816);
TRELM_VR_OFFSET(VRDeviceDefinition, getAudioOutputId, 824);
TRELM_VR_OFFSET(VRDeviceDefinition, getAudioInputId, 832);
TRELM_VR_OFFSET(VRDeviceDefinition, extensionA, 840);
TRELM_VR_OFFSET(VRDeviceDefinition, extensionB, 848);
TRELM_VR_OFFSET(VRTrackingValues, valueA, 4);
TRELM_VR_OFFSET(VRTrackingValues, hasB, 8);
TRELM_VR_OFFSET(VRTrackingValues, valueB, 12);
TRELM_VR_OFFSET(VRTrackingValues, hasC, 16);
TRELM_VR_OFFSET(VRTrackingValues, valueC, 20);
TRELM_VR_OFFSET(VRDeviceContext, deviceModel, 0);
TRELM_VR_OFFSET(VRDeviceContext, fieldOfView, 64);
TRELM_VR_OFFSET(VRDeviceContext, aspectRatio, 68);
TRELM_VR_OFFSET(VRDeviceContext, mirrorViewports, 72);
TRELM_VR_OFFSET(VRDeviceContext, refreshRate, 104);
TRELM_VR_OFFSET(VRDeviceContext, frameIndex, 108);
TRELM_VR_OFFSET(VRDeviceContext, supportedLayouts, 112);
TRELM_VR_OFFSET(VRDeviceContext, eyeTextureWidth, 116);
TRELM_VR_OFFSET(VRDeviceContext, eyeTextureHeight, 120);
TRELM_VR_OFFSET(VRDeviceContext, eyeTextureCount, 124);
TRELM_VR_OFFSET(VRDeviceContext, deviceFlags, 136);
TRELM_VR_OFFSET(VRDeviceContext, distortionGridWidth, 144);
TRELM_VR_OFFSET(VRDeviceContext, distortionGridHeight, 148);
TRELM_VR_OFFSET(VRDeviceContext, mirrorEye, 152);
TRELM_VR_OFFSET(VRDeviceContext, mirrorEyeLocked, 156);
TRELM_VR_OFFSET(VRDeviceContext, mirrorFit, 160);
TRELM_VR_OFFSET(VRDeviceContext, ownsPresentPacing, 164);
TRELM_VR_OFFSET(VRDeviceContext, ownsPresent, 165);
TRELM_VR_OFFSET(VRDeviceContext, gpuSyncMode, 168);
TRELM_VR_OFFSET(VRDeviceContext, metalFrameHooks, 172);
TRELM_VR_OFFSET(VRDeviceContext, noCameraEffects, 176);
TRELM_VR_OFFSET(VRDeviceContext, updateWhileInactive, 186);
TRELM_VR_OFFSET(VRDeviceContext, trackingValues, 188);
TRELM_VR_OFFSET(VRDeviceContext, initialRenderScaleOffset, 212);
TRELM_VR_OFFSET(VRDeviceContext, inputTableA, 216);
TRELM_VR_OFFSET(VRDeviceContext, inputTableB, 224);
TRELM_VR_OFFSET(VRDeviceContext, compositorLayerCount, 232);
TRELM_VR_OFFSET(VRDeviceContext, compositorBuffersPerLayer, 236);
TRELM_VR_OFFSET(VRDeviceContext, hmdDeviceId, 140);
TRELM_VR_OFFSET(VRDeviceContext, getNodeStates, 256);
TRELM_VR_OFFSET(VRDeviceContext, onCameraAttached, 376);
TRELM_VR_OFFSET(VRDeviceContext, onTrackingReset, 384);
TRELM_VR_OFFSET(VRDeviceContext, describeInputDevice, 408);
TRELM_VR_OFFSET(VRDeviceContext, getControllerStates, 416);
TRELM_VR_OFFSET(VRDeviceContext, onEvent, 240);
TRELM_VR_OFFSET(VRDeviceContext, onRenderThreadEvent, 248);
TRELM_VR_OFFSET(VRDeviceContext, refreshDeviceInfo, 264);
TRELM_VR_OFFSET(VRDeviceContext, submitEyeTexture, 272);
TRELM_VR_OFFSET(VRDeviceContext, acquireEyeTarget, 280);
TRELM_VR_OFFSET(VRDeviceContext, setClipPlanes, 288);
TRELM_VR_OFFSET(VRDeviceContext, overrideEyeProjection, 296);
TRELM_VR_OFFSET(VRDeviceContext, overrideCullingProjection, 304);
TRELM_VR_OFFSET(VRDeviceContext, isPauseRequested, 312);
TRELM_VR_OFFSET(VRDeviceContext, shouldQuit, 320);
TRELM_VR_OFFSET(VRDeviceContext, waitWhilePaused, 328);
TRELM_VR_OFFSET(VRDeviceContext, getOcclusionMesh, 336);
TRELM_VR_OFFSET(VRDeviceContext, getDistortionMesh, 344);
TRELM_VR_OFFSET(VRDeviceContext, updateDistortionMaterial, 352);
TRELM_VR_OFFSET(VRDeviceContext, onOcclusionMaskScaleChanged, 360);
TRELM_VR_OFFSET(VRDeviceContext, onOcclusionPass, 368);
TRELM_VR_OFFSET(VRDeviceContext, showSplash, 392);
TRELM_VR_OFFSET(VRDeviceContext, onSplashFinished, 400);
TRELM_VR_OFFSET(VRDeviceContext, needsRestart, 424);
TRELM_VR_OFFSET(VRDeviceContext, extensionE, 432);
TRELM_VR_OFFSET(VRDeviceContext, extensionF, 440);
TRELM_VR_OFFSET(VRDeviceContext, extensionG, 448);
TRELM_VR_OFFSET(VRDeviceContext, getUserPresence, 456);
TRELM_VR_OFFSET(VRDeviceContext, getBoundaryDimensions, 464);
TRELM_VR_OFFSET(VRDeviceContext, isBoundaryConfigured, 472);
TRELM_VR_OFFSET(VRDeviceContext, setBoundaryVisible, 480);
TRELM_VR_OFFSET(VRDeviceContext, getBoundaryGeometry, 488);
TRELM_VR_OFFSET(VRDeviceContext, isBoundaryVisible, 496);
TRELM_VR_OFFSET(VRDeviceContext, extensionH, 504);
TRELM_VR_OFFSET(VRDeviceContext, sendHapticImpulse, 512);
TRELM_VR_OFFSET(VRDeviceContext, sendHapticBuffer, 520);
TRELM_VR_OFFSET(VRDeviceContext, stopHaptics, 528);
TRELM_VR_OFFSET(VRDeviceContext, getHapticCapabilities, 544);
TRELM_VR_OFFSET(VRDeviceContext, getHapticBufferState, 552);
TRELM_VR_OFFSET(VRDeviceContext, getEyeViewport, 560);
TRELM_VR_OFFSET(VRDeviceContext, extensionI, 568);
TRELM_VR_OFFSET(VRDeviceContext, onLayersRegistered, 576);
TRELM_VR_OFFSET(VRDeviceContext, submitCompositorLayers, 584);
TRELM_VR_OFFSET(VRCompositorLayerSubmission, position, 8);
TRELM_VR_OFFSET(VRCompositorLayerSubmission, scale, 20);
TRELM_VR_OFFSET(VRCompositorLayerSubmission, rotation, 32);
TRELM_VR_OFFSET(VRCompositorLayerSubmission, layerValue, 48);
TRELM_VR_OFFSET(VRCompositorLayerSubmission, layerFlag, 52);
#undef TRELM_VR_OFFSET
