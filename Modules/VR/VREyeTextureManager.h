#pragma once
// VREyeTextureManager: the render textures of a VR device that renders into textures. One set
// per buffer of the device's swap chain (the device sets, "RTDeviceEyeTexture..."), and, when
// cameras cannot render into those directly (another layout than the device supports, a render
// scale the device textures do not follow, or a device that forbids it), one set of the engine's
// own ("RTTrelmEyeTexture...") that cameras render into instead. Sets rotate with the frame
// index; render surfaces map back to their eye. The device (VRDevice.h) configures it, hands it
// the request block of its context, creates and releases. Main thread.
//
// Device flag bits: 0 never render into device textures, 2 device textures never sRGB, 3 device
// textures keep the base size whatever the render scale.

#include "Modules/VR/VRDistortion.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;
struct VRDeviceContext;

// EyeTextureLayout bits.
constexpr uint32_t kVREyeLayoutFrameBuffer = 0;
constexpr uint32_t kVREyeLayoutSeparate = 1;
constexpr uint32_t kVREyeLayoutDoubleWide = 2;
constexpr uint32_t kVREyeLayoutArray = 4;

class VREyeTextureManager
{
public:
    // The context's bytes 112-139.
    struct Request
    {
        uint32_t supportedLayouts;
        uint32_t eyeWidth;
        uint32_t eyeHeight;
        uint32_t deviceBufferCount;
        uint32_t colorFormatKind;
        uint32_t depthFormatKind;
        uint32_t deviceFlags;
    };
    static_assert(sizeof(Request) == 28, "the context's request block");

    struct TextureSet
    {
        RenderTexture* textures[2] = {};
        const RenderSurfaceBase* colorSurfaces[2] = {};
        const RenderSurfaceBase* depthSurfaces[2] = {};
        uint32_t layout = 0;
        // The texture of an eye: both eyes share slot 0 in the single-texture layouts.
        RenderTexture* Get(int eye) const { return textures[(layout & 6) != 0 ? 0 : (eye & 1)]; }
    };

    struct SurfaceMatch
    {
        bool found = false;
        int eye = 0;
        int setIndex = 0;
        bool neverRenderDirectly = false;
        // The eye's texture (the one being made, while its surfaces are made).
        const RenderTexture* texture = nullptr;
    };

    VREyeTextureManager();
    ~VREyeTextureManager();
    VREyeTextureManager(const VREyeTextureManager&) = delete;
    VREyeTextureManager& operator=(const VREyeTextureManager&) = delete;

    void Configure(uint32_t layout, bool linearColor, int samples);
    void SetRequest(const VRDeviceContext& context);
    void SetRequest(const Request& request) { m_Request = request; }
    bool Create(bool withDepth, bool shareDepth, float renderScale);
    // True when at least one texture was destroyed.
    bool Release();
    void AdvanceFrame(uint32_t frameIndex);

    uint32_t GetLayout() const { return m_RenderSet != nullptr ? m_RenderSet->layout : 0; }
    uint32_t GetRequestedLayout() const { return m_RequestedLayout; }
    uint32_t GetEffectiveLayout() const;
    int GetSampleCount() const { return m_SampleCount; }
    float GetRenderScale() const { return m_RenderScale; }
    bool UsesEngineTextures() const { return m_UseEngineTextures; }
    const Request& GetRequest() const { return m_Request; }
    RenderTexture* GetTexture(int eye) const { return m_RenderSet != nullptr ? m_RenderSet->Get(eye) : nullptr; }
    RenderTexture* GetDeviceTexture(int eye) const;
    const dynamic_array<TextureSet>& GetDeviceSets() const { return m_DeviceSets; }
    const TextureSet& GetEngineSet() const { return m_EngineSet; }
    const TextureSet* GetRenderSet() const { return m_RenderSet; }
    // True when some texture exists.
    bool HasTextures() const;

    RenderTextureDesc GetDescription() const;
    RenderTextureDesc GetCaptureDescription(int width, int height) const;
    // The device texture whose colour or depth surface it is (remembered); while a device
    // texture's surfaces are being made, any surface is that texture's.
    SurfaceMatch FindSurface(const RenderSurfaceBase* surface);
    SurfaceMatch FindSurfaceEye(const RenderSurfaceBase* surface) const;
    bool FitsMaxTextureSize(float scale) const;
    int GetDepthFormat() const;

    // The eye images into destination (null: the back buffer), by mirror mode: 1 the left
    // eye, 0 and 2 the right, 3 and 4 both side by side, each fitted (fit 1 letterboxes, any
    // other crops) from its source rectangle (normalized, in the render set's texture); 5 draws
    // both through the device's lens-distortion meshes. VREyeTextureMirror.cpp.
    void MirrorToTarget(const VRDeviceContext& context, int mode, int fit, const Rectf& leftRect, const Rectf& rightRect, RenderTexture* destination);

    // VREyeTextureBlits.cpp. At the end of a frame, when the engine renders for the device: the
    // engine set's eyes into the current device set (and their depth with withDepth).
    void ResolveToDevice(bool withDepth);
    // Targets rendered elsewhere into the render set's eye textures (right may be null or left).
    void CopyColorToEyeTextures(RenderTexture* left, RenderTexture* right);
    // Both targets are needed: with one null nothing is copied.
    void CopyDepthToEyeTextures(RenderTexture* left, RenderTexture* right);
    // Every device texture, then the engine's, cleared to transparent black, depth 1, stencil 0
    // by the clear flags (7: colour, depth and stencil). The active target is kept.
    void ClearTextures(uint32_t flags);

    const VRDistortion& GetDistortion() const { return m_Distortion; }

private:
    bool CreateDeviceSets(uint32_t layout, int samples, bool withDepth, bool shareDepth);
    bool CreateSet(TextureSet& set, bool device, int index, uint32_t layout, int samples, bool sRGB, bool withDepth, bool shareDepth);
    RenderTexture* CreateTexture(bool device, int eye, int width, int height, int samples, bool sRGB, int vrUsage, bool array, bool withDepth, bool shareDepth,
                                 const char* name, bool& ok);
    bool ReleaseSet(TextureSet& set);
    int ScaledWidth() const;
    int ScaledHeight() const;
    int ColorFormat(bool sRGB) const;
    // Tells the rendering plug-ins that want it (query 32) which set is about to be shown;
    // false when a plug-in's call destroyed this manager.
    bool NotifyPlugins(const TextureSet& set, bool mirrorModeTwo);

    dynamic_array<TextureSet> m_DeviceSets;
    TextureSet m_EngineSet;
    TextureSet* m_RenderSet = nullptr;
    TextureSet* m_DeviceSet = nullptr;
    uint32_t m_RequestedLayout = 0;
    Request m_Request = {};
    // The device texture whose surfaces are being made: its set and eye (-1: none). The graphics
    // device asks for a surface's eye before the texture holds the surface.
    int m_CreatingSet = -1;
    int m_CreatingEye = -1;
    const RenderTexture* m_CreatingTexture = nullptr;
    RenderSurfaceBase* m_SharedColorSurface[2] = {};
    RenderSurfaceBase* m_SharedDepthSurface[2] = {};
    VRDistortion m_Distortion;
    float m_RenderScale = 1.0f;
    int m_SampleCount = 1;
    bool m_UseEngineTextures = false;
    bool m_LinearColor = false;
};

// The names of the stereo modes and layouts in the creation log line.
const char* GetVRStereoModeName(uint32_t mode);
const char* GetVREyeLayoutName(uint32_t layout);
