#pragma once
// XRCompositorLayerManager: the flat layers a device composes beside the eye images. Each layer
// owns up to three render textures used in turn; script code registers the layers once per
// frame inside the registration window (EarlyUpdate to PreRender), draws into the texture
// GetLayerTexture hands out, and updates the layer's pose; at the end of the frame the device
// hands the layers to its plug-in. Embedded in VRDevice, which forwards its layer slots here
// and makes the plug-in calls itself (a plug-in's callback may destroy the device). Main thread.

#include "Modules/VR/VRDeviceRecords.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/VRCompositorLayerRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderTexture;

class XRCompositorLayerManager
{
public:
    static constexpr int kMaxBuffersPerLayer = 3;
    // A device's layer count sizes the layer records; the XR display's hints carry 16.
    static constexpr int32_t kMaxLayers = 16;
    static constexpr int32_t kDefaultColorFormat = 8;

    struct Layer
    {
        int32_t bufferCount = 0;
        int32_t width = 0;
        int32_t height = 256;
        int32_t depth = 0;
        int32_t colorFormat = kDefaultColorFormat;
        // Held by instance ID: script code may destroy a texture it was handed.
        PPtr<RenderTexture> textures[kMaxBuffersPerLayer];
        int32_t currentBuffer = 0;
        int32_t layerValue = 1;
        Vector3f position = Vector3f(0.0f, 0.0f, -1.5f);
        Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
        Quaternionf rotation = Quaternionf::identity;
        uint8_t layerFlag = 0;
    };

    XRCompositorLayerManager();
    ~XRCompositorLayerManager();
    XRCompositorLayerManager(const XRCompositorLayerManager&) = delete;
    XRCompositorLayerManager& operator=(const XRCompositorLayerManager&) = delete;

    // Every layer's textures destroyed, nothing registered, not configured, the window closed.
    void Reset();
    // Sized from compositorLayerCount and compositorBuffersPerLayer.
    void Configure(const VRDeviceContext& context);

    // maxLayers, then the first colour format (8 when none).
    void GetLayerSettings(int32_t* out) const;
    // Checks and sets up the layers of a registration. Answers how many layers the registration
    // holds, or -1 when it failed (nothing registered then); the device then asks its plug-in
    // and commits the answer.
    int32_t PrepareRegistration(const VRLayerRegistration* entries, int32_t entryCount, int32_t count);
    void CommitRegistration(int32_t count) { m_RegisteredCount = count; }
    bool UpdateLayer(int32_t index, const VRLayerUpdateRequest& request);
    // The layer's next buffer; null (with the error) for an unknown layer or a missing texture.
    RenderTexture* GetLayerTexture(int32_t index);
    // Fills one submission record per registered layer; the count to hand the plug-in.
    int32_t FillSubmissions();
    const VRCompositorLayerSubmission* GetSubmissions() const { return m_Submissions.data(); }

    void SetRegistrationOpen(bool open) { m_RegistrationOpen = open; }
    bool IsRegistrationOpen() const { return m_RegistrationOpen; }
    int32_t GetMaxLayers() const { return m_MaxLayers; }
    int32_t GetBuffersPerLayer() const { return m_BuffersPerLayer; }
    int32_t GetRegisteredCount() const { return m_RegisteredCount; }
    const Layer& GetLayer(int32_t index) const { return m_Layers[size_t(index)]; }

private:
    bool SetUpLayer(const VRLayerRegistration& entry, int32_t format, int32_t count, int32_t index);
    static void DestroyTextures(Layer& layer);
    static void ResetPose(Layer& layer);

    dynamic_array<Layer> m_Layers;
    dynamic_array<VRCompositorLayerSubmission> m_Submissions;
    int32_t m_MaxLayers = 0;
    int32_t m_BuffersPerLayer = 1;
    int32_t m_RegisteredCount = 0;
    dynamic_array<int32_t> m_ColorFormats;
    bool m_RegistrationOpen = false;
};
