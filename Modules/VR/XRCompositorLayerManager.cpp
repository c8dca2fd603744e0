/*
 * Keeps the layer records of a device, creates and destroys their render textures, and turns the
 * registered layers into submission records. Configure sizes the arrays; after that
 * PrepareRegistration, while the window is open, sets up layers, and the caller commits the count
 * it answers. That count, not the array size, bounds UpdateLayer, GetLayerTexture and
 * FillSubmissions. GetLayerTexture moves a layer to its next buffer, and both the target check in
 * UpdateLayer and the submission then refer to that buffer.
 */
#include "Modules/VR/XRCompositorLayerManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/XRCompositorLayerManager"

namespace
{
    constexpr int kLayerHideFlags = 61;
    constexpr uint32_t kLayerTextureFlags = 0x82;

    // The registration's depth value is a depth buffer's bits.
    int32_t LayerDepthFormatForBits(int32_t bits)
    {
        // Zero or fewer bits give no depth, 1 to 16 give the 16-bit format, and more than that,
        // such as 24 or 32, gives 24 bits with stencil.
        return bits <= 0 ? kRTDepthNone : bits <= 16 ? kRTDepth16 : kRTDepth24Stencil;
    }
}

XRCompositorLayerManager::XRCompositorLayerManager() : m_Layers(kMemVR), m_Submissions(kMemVR), m_ColorFormats(kMemVR)
{
}

XRCompositorLayerManager::~XRCompositorLayerManager()
{
    // The records hold textures by instance ID, so dropping a record would not destroy its
    // textures; that has to be done here.
    for (Layer& layer : m_Layers)
        DestroyTextures(layer);
}

void XRCompositorLayerManager::DestroyTextures(Layer& layer)
{
    // Walks all the slots, not just bufferCount of them, so it also clears a layer whose set-up
    // stopped halfway. The recorded sizes stay as they are.
    for (PPtr<RenderTexture>& texture : layer.textures)
    {
        Object::DestroyObject(texture.Get());
        texture = PPtr<RenderTexture>();
    }
}

void XRCompositorLayerManager::ResetPose(Layer& layer)
{
    // A default-built Layer supplies the values, so the starting pose is defined only in the
    // struct: 1.5 down the negative z axis, at scale 1. Sizes and textures are not touched.
    const Layer defaults;
    layer.position = defaults.position;
    layer.scale = defaults.scale;
    layer.rotation = defaults.rotation;
    layer.layerValue = defaults.layerValue;
    layer.layerFlag = 0;
    layer.currentBuffer = 0;
}

// Every record goes, not only the registered ones: a record that kept its sizes without its
// textures would take a registration of the same sizes as already set up.
void XRCompositorLayerManager::Reset()
{
    for (Layer& layer : m_Layers)
        DestroyTextures(layer);
    m_Layers.clear();
    m_Submissions.clear();
    m_RegisteredCount = 0;
    m_MaxLayers = 0;
    m_BuffersPerLayer = 1;
    m_RegistrationOpen = false;
    m_ColorFormats.clear();
}

void XRCompositorLayerManager::Configure(const VRDeviceContext& context)
{
    // A negative count becomes 0, which leaves the device without layers.
    m_MaxLayers = context.compositorLayerCount > 0 ? context.compositorLayerCount : 0;
    if (m_MaxLayers > kMaxLayers)
    {
        TRELM_WARNING("XRCompositorLayerManager: Requested layer count (%d) is above %d, reset to %d.", m_MaxLayers, kMaxLayers, kMaxLayers);
        m_MaxLayers = kMaxLayers;
    }
    // Records past the new limit are about to be dropped, so their textures go first. Shrinking
    // from 3 layers to 1 destroys those of layers 1 and 2.
    for (size_t i = size_t(m_MaxLayers); i < m_Layers.size(); ++i)
        DestroyTextures(m_Layers[i]);
    m_Layers.resize_initialized(size_t(m_MaxLayers), Layer());
    m_Submissions.resize_initialized(size_t(m_MaxLayers), VRCompositorLayerSubmission{});
    const int32_t buffers = context.compositorBuffersPerLayer;
    // A count out of range falls back to 1, not to the nearest limit: 4 gives 1 buffer, not 3.
    if (buffers <= 0 || buffers > kMaxBuffersPerLayer)
    {
        TRELM_WARNING("XRCompositorLayerManager: Requested layer RenderTexture count (%d) is invalid, reset to 1.", buffers);
        m_BuffersPerLayer = 1;
    }
    else
        m_BuffersPerLayer = buffers;
    // The list holds a single format, so 0 is the only colour format index a registration can use.
    m_ColorFormats.clear();
    m_ColorFormats.push_back(kDefaultColorFormat);
}

void XRCompositorLayerManager::GetLayerSettings(int32_t* out) const
{
    if (out == nullptr)
        return;
    out[0] = m_MaxLayers;
    out[1] = m_ColorFormats.empty() ? kDefaultColorFormat : m_ColorFormats[0];
}

// On success the registered count is left for CommitRegistration, because the plug-in may still
// refuse the layers.
int32_t XRCompositorLayerManager::PrepareRegistration(const VRLayerRegistration* entries, int32_t entryCount, int32_t count)
{
    // Outside the window the earlier registration stays in force; the failures further down set
    // the count to 0.
    if (!m_RegistrationOpen)
    {
        TRELM_ERROR("XRCompositorLayerManager: Not valid time for layer registration.");
        return -1;
    }
    // A null array counts as empty, so the cut below brings a positive count to 0 and the loop
    // never reads an entry.
    if (entries == nullptr || entryCount < 0)
        entryCount = 0;
    // The array limits the count first and the device second. With 5 entries, a count of 5 and 2
    // layers, only the second cut applies and 2 remain.
    if (entryCount < count)
    {
        TRELM_WARNING("XRCompositorLayerManager: More layers requested (%d) to be registered than in the registration array (%d).", count, entryCount);
        count = entryCount;
    }
    if (count > m_MaxLayers)
    {
        TRELM_WARNING("XRCompositorLayerManager: More layers requested (%d) to be registered than manager supports (%d).", count, m_MaxLayers);
        count = m_MaxLayers;
    }
    if (count < 0)
        count = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t formatIndex = entries[i].colorFormatIndex;
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (formatIndex < 0 || size_t(formatIndex) >= m_ColorFormats.size())
        {
            TRELM_ERROR("XRCompositorLayerManager: Invalid color format index (%d) in registration request index #%d.", formatIndex, i);
            // Layers set up earlier in the loop keep their textures, but with a count of 0 no
            // index reaches them.
            m_RegisteredCount = 0;
            return -1;
        }
        if (!SetUpLayer(entries[i], m_ColorFormats[size_t(formatIndex)], m_BuffersPerLayer, i))
        {
            m_RegisteredCount = 0;
            return -1;
        }
    }
    return count;
}

bool XRCompositorLayerManager::SetUpLayer(const VRLayerRegistration& entry, int32_t format, int32_t count, int32_t index)
{
    if (count > kMaxBuffersPerLayer)
    {
        TRELM_WARNING("XRCompositorLayer: Too many RenderTextures requested for layer.");
        count = kMaxBuffersPerLayer;
    }
    Layer& layer = m_Layers[size_t(index)];
    // An unchanged request keeps textures, current buffer and pose, so registering the same layers
    // again each frame allocates nothing. Depth is compared in bits: going from 24 to 32 rebuilds
    // the layer although both give the same format.
    if (layer.width == entry.width && layer.height == entry.height && layer.depth == entry.depth && layer.colorFormat == format && layer.bufferCount == count)
        return true;
    DestroyTextures(layer);
    layer.width = entry.width;
    layer.height = entry.height;
    layer.depth = entry.depth;
    layer.colorFormat = format;
    layer.bufferCount = count;
    for (int32_t buffer = 0; buffer < count; ++buffer)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (texture == nullptr)
        {
            TRELM_ERROR("XRCompositorLayer: Failed to create compositor layer texture (layer %d, RT %d).", index, buffer);
            DestroyTextures(layer);
            return false;
        }
        // Stored before the texture is configured, so that DestroyTextures finds it if a later
        // step fails.
        layer.textures[buffer] = texture;
        RenderTextureDesc desc;
        desc.width = entry.width;
        desc.height = entry.height;
        desc.depthFormat = LayerDepthFormatForBits(entry.depth);
        desc.antiAliasing = 1;
        desc.colorFormat = format;
        desc.dimension = kRTDimension2D;
        desc.flags = kLayerTextureFlags;
        texture->SetRenderTextureDesc(desc);
        texture->SetHideFlags(kLayerHideFlags);
        char name[64];
        snprintf(name, sizeof(name), "XRLayer_idx%d_buf%d", index, buffer);
        texture->SetName(name);
        if (!texture->Create())
        {
            DestroyTextures(layer);
            return false;
        }
    }
    // Reached only by a rebuilt layer, which starts again at buffer 0 with the default pose.
    ResetPose(layer);
    return true;
}

bool XRCompositorLayerManager::UpdateLayer(int32_t index, const VRLayerUpdateRequest& request)
{
    if (index < 0 || index >= m_RegisteredCount)
    {
        TRELM_WARNING("XRCompositorLayerManager: Invalid layer index (%d) in update layer request.", index);
        return false;
    }
    Layer& layer = m_Layers[size_t(index)];
    layer.layerFlag = request.layerFlag;
    layer.position = request.position;
    layer.scale = request.scale;
    layer.rotation = request.rotation;
    layer.layerValue = request.layerValue;
    // The buffer GetLayerTexture last moved to. A different or null target only draws a warning;
    // the pose above has already been copied.
    const RenderTexture* current = layer.bufferCount > 0 ? layer.textures[layer.currentBuffer].Get() : nullptr;
    if (request.target == nullptr || request.target != current)
        TRELM_WARNING("XRCompositorLayer: Incorrect target texture for layer index (%d) in update layer request.", index);
    return true;
}

RenderTexture* XRCompositorLayerManager::GetLayerTexture(int32_t index)
{
    if (index < 0 || index >= m_RegisteredCount)
    {
        TRELM_ERROR("XRCompositorLayerManager: Invalid layer index (%d) for texture request.", index);
        return nullptr;
    }
    Layer& layer = m_Layers[size_t(index)];
    if (layer.bufferCount <= 0 || layer.textures[0].IsNull())
    {
        TRELM_ERROR("XRCompositorLayer: No RenderTextures allocated yet for layer.");
        return nullptr;
    }
    // The step comes before the texture is handed out. With three buffers the calls give 1, 2, 0;
    // with one buffer the index stays at 0.
    layer.currentBuffer = (layer.currentBuffer + 1) % layer.bufferCount;
    RenderTexture* texture = layer.textures[layer.currentBuffer];
    if (texture == nullptr)
        TRELM_ERROR("XRCompositorLayer: Layer has null RenderTexture in list.");
    return texture;
}

int32_t XRCompositorLayerManager::FillSubmissions()
{
    for (int32_t i = 0; i < m_RegisteredCount; ++i)
    {
        const Layer& layer = m_Layers[size_t(i)];
        VRCompositorLayerSubmission& record = m_Submissions[size_t(i)];
        // Clears what the last frame left, so a layer without a live texture is submitted with a
        // null native texture and not a stale one.
        memset(&record, 0, sizeof(record));
        if (layer.bufferCount > 0)
            if (RenderTexture* texture = layer.textures[layer.currentBuffer])
                record.nativeTexture = texture->GetNativeTexturePtr();
        // The sizes come from the record's arrays, so the vector types must lay out their floats
        // in the same order without gaps.
        memcpy(record.position, &layer.position, sizeof(record.position));
        memcpy(record.scale, &layer.scale, sizeof(record.scale));
        memcpy(record.rotation, &layer.rotation, sizeof(record.rotation));
        record.layerValue = layer.layerValue;
        record.layerFlag = layer.layerFlag;
    }
    return m_RegisteredCount;
}
