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
    SurfaceMatch FindSurface(const RenderSurfaceBase* surface);
    SurfaceMatch FindSurfaceEye(const RenderSurfaceBase* surface) const;
    bool FitsMaxTextureSize(float scale) const;
    int GetDepthFormat() const;

    // The eye images into destination (null: the back buffer), by mirror mode: 1 the left
    // eye, 0 and 2 the right, 3 and 4 both side by side, each fitted (fit 1 letterboxes, any
    // other crops) from its source rectangle (normalized, in the render set's texture). Mode 5,
    // the lens-distortion pass, draws nothing here. VREyeTextureMirror.cpp.
    void MirrorToTarget(int mode, int fit, const Rectf& leftRect, const Rectf& rightRect, RenderTexture* destination) const;

private:
    bool CreateDeviceSets(uint32_t layout, int samples, bool withDepth, bool shareDepth);
    bool CreateSet(TextureSet& set, bool device, int index, uint32_t layout, int samples, bool sRGB, bool withDepth, bool shareDepth);
    RenderTexture* CreateTexture(bool device, int eye, int width, int height, int samples, bool sRGB, int vrUsage, bool array, bool withDepth, bool shareDepth,
                                 const char* name, bool& ok);
    bool ReleaseSet(TextureSet& set);
    int ScaledWidth() const;
    int ScaledHeight() const;
    int ColorFormat(bool sRGB) const;

    dynamic_array<TextureSet> m_DeviceSets;
    TextureSet m_EngineSet;
    TextureSet* m_RenderSet = nullptr;
    TextureSet* m_DeviceSet = nullptr;
    uint32_t m_RequestedLayout = 0;
    Request m_Request = {};
    RenderSurfaceBase* m_SharedColorSurface[2] = {};
    RenderSurfaceBase* m_SharedDepthSurface[2] = {};
    float m_RenderScale = 1.0f;
    int m_SampleCount = 1;
    bool m_UseEngineTextures = false;
    bool m_LinearColor = false;
};

// The names of the stereo modes and layouts in the creation log line.
const char* GetVRStereoModeName(uint32_t mode);
const char* GetVREyeLayoutName(uint32_t layout);
