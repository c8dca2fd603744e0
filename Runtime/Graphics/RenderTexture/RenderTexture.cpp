// RenderTexture: the object's life, the setters and their refusals, sizes, sampling settings,
// the render texture map and list, and the stored form. Creation and release are in
// RenderTextureCreate.cpp.
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#define TRELM_LOG_SOURCE "Runtime/Graphics/RenderTexture"

TRELM_IMPLEMENT_OBJECT_CLASS(RenderTexture)

namespace RenderTextureDetail
{
    namespace
    {
        // Maps a surface to its texture's instance ID instead of a pointer, so a lookup goes
        // through the object table and does not follow a pointer to a destroyed texture.
        std::unordered_map<const RenderSurfaceBase*, int32_t>& SurfaceOwners()
        {
            static std::unordered_map<const RenderSurfaceBase*, int32_t> owners;
            return owners;
        }
        // Raw pointers without ownership: AwakeFromLoad adds a texture and CleanupOnUnregister
        // must take it out before the object goes away.
        std::vector<RenderTexture*>& List()
        {
            static std::vector<RenderTexture*> list;
            return list;
        }
        size_t s_DeviceBytes = 0;
    }

    // Registering a surface again replaces its owner; null is ignored.
    void RegisterSurface(const RenderSurfaceBase* surface, int32_t instanceID)
    {
        if (surface != nullptr)
            SurfaceOwners()[surface] = instanceID;
    }

    // Needed before a surface goes away: a later surface at the same address would otherwise be
    // found under the old owner.
    void UnregisterSurface(const RenderSurfaceBase* surface)
    {
        if (surface != nullptr)
            SurfaceOwners().erase(surface);
    }

    void AddDeviceBytes(size_t bytes) { s_DeviceBytes += bytes; }
    // Stops at zero instead of wrapping round: taking 150 from 100 subtracts 100.
    void SubtractDeviceBytes(size_t bytes) { s_DeviceBytes -= std::min(bytes, s_DeviceBytes); }
    size_t GetDeviceBytes() { return s_DeviceBytes; }

    void Warn(const char* message, int32_t instanceID)
    {
        TRELM_WARNING_OBJECT(instanceID, "%s", message);
    }

    void Error(const char* message, int32_t instanceID)
    {
        TRELM_ERROR_OBJECT(instanceID, "%s", message);
    }

    std::vector<RenderTexture*>& GetList() { return List(); }
}

namespace RTD = RenderTextureDetail;

size_t GetRenderTextureDeviceBytes()
{
    return RTD::GetDeviceBytes();
}

RenderTexture::RenderTexture(MemLabelId label)
    : Texture(label)
{
    // Without a device no ID is allocated; CleanupOnUnregister reads 0 as having none.
    if (IsGfxDeviceValid())
        m_SecondaryTexID = GetGfxDevice().AllocateTextureIDValue();
    // Matches what activation stores for a texture drawn without the projection flip.
    m_VerticallyFlipped = !GetGraphicsCaps().usesOpenGLTextureCoords;
}

void RenderTexture::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<RenderTexture>("RenderTexture", "", module, kClassID));
}

void RenderTexture::CleanupOnUnregister()
{
    // Device resources go first, while the texture IDs and the pool entry still exist; the base
    // class cleans up last.
    Release();
    // A script may destroy a temporary: its pool entry goes with it.
    if (m_TempEntry != nullptr)
        m_TempEntry->owner->ForgetDestroyed(*this);
    // The flag spares a search for a texture that was not awakened, and makes a second cleanup
    // harmless to the list.
    if (m_OnList)
    {
        std::vector<RenderTexture*>& list = RTD::GetList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_OnList = false;
    }
    if (m_SecondaryTexID != 0)
    {
        // Unregistered before its value is given back, so a reused value does not still lead to
        // this texture.
        UnregisterTextureID(m_SecondaryTexID);
        if (IsGfxDeviceValid())
            GetGfxDevice().FreeTextureIDValue(m_SecondaryTexID);
        m_SecondaryTexID = 0;
    }
    Super::CleanupOnUnregister();
}

// Brings a descriptor of any content into the ranges the rest of the class relies on. It corrects
// silently, where the setters refuse with an error.
void RenderTexture::SanitizeDesc(RenderTextureDesc& desc)
{
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.antiAliasing = std::clamp(desc.antiAliasing, 1, 32);
    // Stored numbers outside their ranges would index past the format and depth tables.
    if (desc.colorFormat < 0 || desc.colorFormat >= kGraphicsFormatCount)
        desc.colorFormat = kFormatRGBA8_UNorm;
    // An unknown depth format becomes the 24-bit one with stencil, not none.
    if (desc.depthFormat < kRTDepthNone || desc.depthFormat > kRTDepth24Stencil)
        desc.depthFormat = kRTDepth24Stencil;
    if (desc.dimension < kRTDimension2D || desc.dimension > kRTDimensionCubeArray)
        desc.dimension = kRTDimension2D;
    // Checked after the colour format is corrected, since the answer depends on it. Depth formats
    // carry no mips.
    if (IsRenderTextureDepthFormat(desc.colorFormat))
        desc.Set(kRTFlagMipMap, false);
    // Cube faces are square: 256x128 becomes 256x256. This follows the dimension check, so a
    // corrected dimension is what counts.
    if (desc.dimension == kRTDimensionCube)
        desc.height = desc.width;
}

void RenderTexture::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Must come before UpdateTexelSizeAndMips, which divides by the width and height.
    SanitizeDesc(m_Desc);
    // Awakening can happen more than once; the flag keeps a single list entry per texture.
    if (!m_OnList)
    {
        RTD::GetList().push_back(this);
        m_OnList = true;
    }
    UpdateTexelSizeAndMips();
}

// Array and 3D textures report volumeDepth as stored, which for a cube array is not multiplied by
// six. A plain cube ignores volumeDepth.
int RenderTexture::GetSliceCount() const
{
    switch (m_Desc.dimension)
    {
    case kRTDimension3D:
    case kRTDimension2DArray:
    case kRTDimensionCubeArray: return m_Desc.volumeDepth;
    case kRTDimensionCube: return 6;
    default: return 1;
    }
}

void RenderTexture::UpdateTexelSizeAndMips()
{
    // SetWidth and SetHeight take any number, so zero can arrive here; the old texel sizes then
    // stay instead of a division by zero.
    if (m_Desc.width != 0 && m_Desc.height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Desc.width);
        // Written without the sign that SetFlipSign puts on it, so a size change puts the sign
        // back to the height's own.
        m_TexelSizeY = 1.0f / float(m_Desc.height);
    }
    // Without mips the count is 1, so clamping a level to count - 1 gives 0. With them 256x256 has
    // 9.
    m_MipCount = m_Desc.Has(kRTFlagMipMap) ? std::max(1, ComputeMipCount(m_Desc.width, m_Desc.height, 1, kFormatRGBA8_UNorm)) : 1;
}

// The sign of the Y texel size carries the orientation: for a height of 256 it is 1/256 when
// flipped and -1/256 when not. Taking the absolute value first makes repeated calls harmless. With
// OpenGL's origin the size is left as it is.
void RenderTexture::SetFlipSign(bool flipped)
{
    if (GetGraphicsCaps().usesOpenGLTextureCoords)
        return;
    m_TexelSizeY = flipped ? std::abs(m_TexelSizeY) : -std::abs(m_TexelSizeY);
}

bool RenderTexture::HasDepthColorFormat() const
{
    return IsRenderTextureDepthFormat(m_Desc.colorFormat);
}

// A texture with a depth colour format holds depth, so the depth bit decides for it and the colour
// bit is ignored.
bool RenderTexture::IsMemoryless() const
{
    return HasDepthColorFormat() ? (m_Desc.memoryless & kRTMemorylessDepth) != 0 : (m_Desc.memoryless & kRTMemorylessColor) != 0;
}

// The flag is a wish: without device support the scaled sizes below equal the descriptor's.
bool RenderTexture::IsDynamicallyScaled() const
{
    return m_Desc.Has(kRTFlagDynamicallyScalable) && GetGraphicsCaps().hasDynamicResolution;
}

int RenderTexture::GetScaledWidth() const { return IsDynamicallyScaled() ? GetDynamicScaleRegistry().ScaleWidth(m_Desc.width) : m_Desc.width; }
int RenderTexture::GetScaledHeight() const { return IsDynamicallyScaled() ? GetDynamicScaleRegistry().ScaleHeight(m_Desc.height) : m_Desc.height; }

void RenderTexture::ApplySettings()
{
    // Settings changed before creation stay in m_TextureSettings until a later call finds the
    // texture created.
    if (!IsCreated() || !IsGfxDeviceValid())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A copy, so that the restrictions below do not overwrite the stored settings.
    TextureSettings settings = m_TextureSettings;
    // A format the device cannot filter linearly is sampled by point.
    if (!caps.IsFormatSupported(uint32_t(GetResolvedColorFormat()), kFormatUsageLinear))
        settings.m_FilterMode = TextureSettings::kFilterPoint;
    // Depth textures, and those using the secondary ID, are clamped at the edges and get no
    // anisotropic filtering, whatever was asked for.
    if (HasDepthColorFormat() || m_SecondaryTexInUse)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = TextureSettings::kWrapClamp;
        settings.m_Aniso = 0;
    }
    if (m_Desc.Has(kRTFlagEyeTexture))
        settings.m_Aniso = 0;
    // The texture's own colour space counts in linear rendering; otherwise 0 is passed.
    const int colorSpace = GetActiveColorSpace() == ColorSpace::Linear ? m_ColorSpace : 0;
    const bool npot = !IsPowerOfTwoSize(m_Desc.width) || !IsPowerOfTwoSize(m_Desc.height);
    settings.Apply(m_TexID, m_Desc.dimension, HasMipMap(), colorSpace, m_Desc.shadowSamplingMode, npot);
    // The secondary ID gets the same settings, so both IDs sample alike.
    if (m_SecondaryTexInUse)
        settings.Apply(m_SecondaryTexID, m_Desc.dimension, HasMipMap(), colorSpace, m_Desc.shadowSamplingMode, npot);
}

// An estimate worked out from the descriptor, not a figure from the device; 0 until the texture is
// created.
size_t RenderTexture::GetRuntimeMemorySize() const
{
    if (!IsCreated())
        return 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Widened before multiplying: 65536x65536 would overflow 32 bits.
    const uint64_t pixels = uint64_t(uint32_t(m_Desc.width)) * uint64_t(uint32_t(m_Desc.height));
    const uint64_t bytesPerPixel = uint64_t(GetBlockSize(uint32_t(m_Desc.colorFormat)));
    // The memoryless bits lower the estimate only on devices that have such surfaces.
    const bool memoryless = caps.hasMemorylessSurfaces;
    uint64_t color = (memoryless && (m_Desc.memoryless & kRTMemorylessColor) != 0) ? 0 : pixels * bytesPerPixel;
    if (m_Desc.dimension == kRTDimension3D || m_Desc.dimension == kRTDimension2DArray || m_Desc.dimension == kRTDimensionCubeArray)
        color *= uint64_t(uint32_t(m_Desc.volumeDepth));
    else if (m_Desc.dimension == kRTDimensionCube)
        color *= 6;
    // A full chain adds 1/4 + 1/16 and so on, close to a third: 256x256 at 4 bytes is 262144, plus
    // 87381.
    if (m_MipCount > 1)
        color += color / 3;
    static const uint64_t kDepthBytes[] = {0, 2, 4};
    const uint64_t depth = (memoryless && (m_Desc.memoryless & kRTMemorylessDepth) != 0) ? 0 : pixels * kDepthBytes[std::clamp(m_Desc.depthFormat, 0, 2)];
    // Each sample is stored in full. For 256x256 at 4 bytes, 4 samples, no mips and no depth this
    // gives 1048576, and a resolved surface adds 262144 more, 1310720 in all.
    uint64_t total = (color + depth) * uint64_t(std::max(m_Desc.antiAliasing, 1));
    if (m_ResolvedColorSurface != nullptr)
        total += pixels * bytesPerPixel;
    return size_t(total);
}

void* RenderTexture::GetNativeTexturePtr()
{
    // Asking for the pointer creates the texture if needed; a failed creation gives null.
    if (CreateIfNeeded(this) == nullptr || !IsGfxDeviceValid())
        return nullptr;
    return GetGfxDevice().GetNativeTexturePointer(m_TexID);
}

void RenderTexture::ClampRectToSize(int& x, int& y, int& width, int& height) const
{
    // A negative origin moves to 0 and the size shrinks by the part cut off: x -10 with width 100
    // becomes x 0 with width 90. The clamp below comes afterwards, so a width driven below zero
    // ends as 0.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::clamp(width, 0, m_Desc.width);
    height = std::clamp(height, 0, m_Desc.height);
}

// ---------------------------------------------------------------- setters
bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // Returns true when the change must not happen, after logging the message. Surfaces are built
    // from the descriptor, so a change after creation would leave the two disagreeing.
    if (!IsCreated())
        return false;
    RTD::Error(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    // There is no test for an unchanged value, so setting even the same width on a created texture
    // logs the error. SetHeight and SetMipMap behave the same way.
    if (!RefuseWhenCreated("Setting width of already created render texture is not supported!"))
    {
        m_Desc.width = width;
        UpdateTexelSizeAndMips();
    }
}

void RenderTexture::SetHeight(int height)
{
    if (!RefuseWhenCreated("Setting height of already created render texture is not supported!"))
    {
        m_Desc.height = height;
        UpdateTexelSizeAndMips();
    }
}

void RenderTexture::SetMipMap(bool on)
{
    if (!RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
    {
        m_Desc.Set(kRTFlagMipMap, on);
        UpdateTexelSizeAndMips();
    }
}

void RenderTexture::SetAutoGenerateMips(bool on)
{
    // Setting the value it already has is a quiet no-op, even on a created texture.
    if (m_Desc.Has(kRTFlagAutoGenerateMips) == on)
        return;
    if (!RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        m_Desc.Set(kRTFlagAutoGenerateMips, on);
}

void RenderTexture::SetSRGBReadWrite(bool on)
{
    if (m_Desc.Has(kRTFlagSRGB) == on)
        return;
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_Desc.Set(kRTFlagSRGB, on);
    // Flag and format change together, so that the format is the variant the flag promises.
    m_Desc.colorFormat = int32_t(on ? GetSRGBFormat(uint32_t(m_Desc.colorFormat)) : GetLinearFormat(uint32_t(m_Desc.colorFormat)));
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // Only the lower bound is checked here; the limit of 32 is applied by SanitizeDesc on load.
    if (samples < 1)
    {
        RTD::Error("Invalid antiAliasing value (must be at least 1)", GetInstanceID());
        return;
    }
    if (m_Desc.antiAliasing == samples)
        return;
    if (!RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (m_Desc.volumeDepth == depth)
        return;
    if (!RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int dimension)
{
    // The range test comes before the comparison, so a bad number is reported whatever the current
    // dimension is.
    if (dimension < kRTDimension2D || dimension > kRTDimensionCubeArray)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", dimension);
        return;
    }
    if (m_Desc.dimension == dimension)
        return;
    if (!RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        m_Desc.dimension = dimension;
}

void RenderTexture::SetBindTextureMS(bool on)
{
    // Turning it on depends on the dimension at the time of the call, so set the dimension first.
    // Turning it off passes this test for any dimension.
    if (on && m_Desc.dimension != kRTDimension2D && m_Desc.dimension != kRTDimension2DArray)
    {
        RTD::Error("Invalid operation for this texture type", GetInstanceID());
        return;
    }
    if (m_Desc.Has(kRTFlagBindMS) == on)
        return;
    if (!RefuseWhenCreated("Setting bind as Texture2DMS of already created render texture is not supported!"))
        m_Desc.Set(kRTFlagBindMS, on);
}

void RenderTexture::SetColorFormat(int format)
{
    if (format < 0 || format >= kGraphicsFormatCount)
    {
        RTD::Error("Invalid format used to a RenderTexture object", GetInstanceID());
        return;
    }
    // kRTFlagSRGB is not updated to match the new format.
    if (!RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        m_Desc.colorFormat = format;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (format < 0 || format >= 3)
    {
        RTD::Error("Invalid DepthBufferFormat!", GetInstanceID());
        return;
    }
    if (m_Desc.depthFormat == format)
        return;
    if (!RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        m_Desc.depthFormat = format;
}

void RenderTexture::SetVRUsage(int usage)
{
    if (m_Desc.vrUsage == usage)
        return;
    if (!RefuseWhenCreated("Setting XR usage of already created render texture is not supported!"))
        m_Desc.vrUsage = usage;
}

void RenderTexture::SetEyeTexture(bool on)
{
    if (m_Desc.Has(kRTFlagEyeTexture) == on)
        return;
    if (!RefuseWhenCreated("Setting eye texture of already created render texture is not supported!"))
        m_Desc.Set(kRTFlagEyeTexture, on);
}

void RenderTexture::SetAllocateWithVRDevice(bool color, bool depth)
{
    // Colour and depth are handled apart: on a created texture each one that would change logs its
    // own refusal, and an unchanged one stays quiet.
    if (m_AllocateColorWithVRDevice != color && !RefuseWhenCreated("Setting allocate color with VR device of already created render texture is not supported!"))
        m_AllocateColorWithVRDevice = color;
    if (m_AllocateDepthWithVRDevice != depth && !RefuseWhenCreated("Setting allocate depth with VR device of already created render texture is not supported!"))
        m_AllocateDepthWithVRDevice = depth;
}

void RenderTexture::SetDynamicallyScalable(bool on)
{
    if (m_Desc.Has(kRTFlagDynamicallyScalable) == on)
        return;
    if (!RefuseWhenCreated("Setting dynamic scaling of already created render texture is not supported!"))
        m_Desc.Set(kRTFlagDynamicallyScalable, on);
}

void RenderTexture::SetShadowSamplingMode(int mode)
{
    if (m_Desc.shadowSamplingMode == mode)
        return;
    // Allowed on a created texture, because this is sampling state and not part of a surface. Only
    // the shadow format applies it at once; others take it with the next ApplySettings.
    m_Desc.shadowSamplingMode = mode;
    if (m_Desc.colorFormat == kFormatShadowAuto)
        ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    // One refusal up front, so the setters below do not each log their own.
    if (RefuseWhenCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    // The whole copy comes first to carry the fields that have no setter call below. The setters
    // then check values and refresh the texel size and mip count.
    m_Desc = desc;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap(desc.Has(kRTFlagMipMap));
    // The copy above already holds the flag: set the format's variant to match it.
    m_Desc.Set(kRTFlagSRGB, !desc.Has(kRTFlagSRGB));
    // For a descriptor with sRGB on, the line above turned the flag off, so this call sees a
    // change and converts the format; with equal flags it would return early.
    SetSRGBReadWrite(desc.Has(kRTFlagSRGB));
    m_Desc.Set(kRTFlagDepthKeepsTextureID, desc.Has(kRTFlagDepthKeepsTextureID));
    SetDynamicallyScalable(desc.Has(kRTFlagDynamicallyScalable));
    SetAntiAliasing(desc.antiAliasing);
    SetBindTextureMS(desc.Has(kRTFlagBindMS));
    // Differs from any other mode, so the setter does not take the copied value for an unchanged
    // one.
    m_Desc.shadowSamplingMode = -1;
    SetShadowSamplingMode(desc.shadowSamplingMode);
    SetDimension(desc.dimension);
}

// ---------------------------------------------------------------- the map and the list
RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    auto& owners = RTD::SurfaceOwners();
    const auto found = owners.find(surface);
    if (found == owners.end())
        return nullptr;
    // Gives null as well when the ID leads to an object of another type.
    return dynamic_cast<RenderTexture*>(Object::IDToPointer(found->second));
}

RenderTexture* RenderTexture::GetActive(int index)
{
    if (!IsGfxDeviceValid())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The depth surface is the fallback for any index, so a texture bound through its depth
    // surface alone is still found.
    if (RenderTexture* owner = FindBySurface(device.GetActiveRenderColorSurface(index)))
        return owner;
    return FindBySurface(device.GetActiveRenderDepthSurface());
}

int RenderTexture::GetRenderTextureCount()
{
    return int(RTD::GetList().size());
}

// ---------------------------------------------------------------- stored form
template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
    transfer.Transfer(m_Desc.colorFormat, "m_ColorFormat");
    // Each flag is stored as a bool of its own, so the bits pass through locals: filled here for
    // writing, and put back into the descriptor below when reading.
    bool mipMap = m_Desc.Has(kRTFlagMipMap);
    bool generateMips = m_Desc.Has(kRTFlagAutoGenerateMips);
    bool srgb = m_Desc.Has(kRTFlagSRGB);
    bool dynamicScale = m_Desc.Has(kRTFlagDynamicallyScalable);
    bool bindMS = m_Desc.Has(kRTFlagBindMS);
    // Stored with the opposite sense of the flag, and turned round again on reading.
    bool enableCompatibleFormat = !m_Desc.Has(kRTFlagNoCompatibleFormat);
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(srgb, "m_SRGB");
    transfer.Transfer(dynamicScale, "m_UseDynamicScale");
    transfer.Transfer(bindMS, "m_BindMS");
    transfer.Transfer(enableCompatibleFormat, "m_EnableCompatibleFormat");
    // Six bools precede this, so the stream is aligned before the wider fields that follow.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Desc.dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
    // Writing must leave the descriptor alone, so the conversions below are compiled for reading
    // transfers only.
    if constexpr (TransferFunction::kIsReading)
    {
        m_Desc.Set(kRTFlagMipMap, mipMap);
        m_Desc.Set(kRTFlagAutoGenerateMips, generateMips);
        m_Desc.Set(kRTFlagSRGB, srgb);
        m_Desc.Set(kRTFlagDynamicallyScalable, dynamicScale);
        m_Desc.Set(kRTFlagBindMS, bindMS);
        m_Desc.Set(kRTFlagNoCompatibleFormat, !enableCompatibleFormat);
        bool legacy = false;
        // The version is asked of SafeBinaryRead alone; with other readers the colour format is
        // taken as a current number.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            legacy = transfer.IsVersionSmallerOrEqual(1);
        const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
        // Old data numbers its formats differently, so the number is translated before the range
        // check judges it.
        if (legacy)
            m_Desc.colorFormat = int32_t(GraphicsFormatForLegacyRenderTextureFormat(m_Desc.colorFormat, srgb));
        // Must precede the variant lookups below, which expect a valid format.
        if (m_Desc.colorFormat < 0 || m_Desc.colorFormat >= kGraphicsFormatCount)
            m_Desc.colorFormat = kFormatRGBA8_UNorm;
        // The sRGB variant is used only in linear colour space. In gamma space the format becomes
        // the linear variant even when m_SRGB is set, and the flag stays on.
        if (linear && srgb)
        {
            m_Desc.colorFormat = int32_t(GetSRGBFormat(uint32_t(m_Desc.colorFormat)));
            m_Desc.Set(kRTFlagSRGB, true);
        }
        else
            m_Desc.colorFormat = int32_t(GetLinearFormat(uint32_t(m_Desc.colorFormat)));
    }
}
TRELM_IMPLEMENT_SERIALIZE(RenderTexture)
