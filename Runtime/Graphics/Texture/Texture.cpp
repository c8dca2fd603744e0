/*
 * Implements the behaviour the texture classes share: the life of the device handle, the sampler
 * settings, streamed pixel uploads and the process-wide texture state. A streamed upload runs in
 * three steps: RequestStreamedUpload queues it and keeps its handle, OnAsyncUploadComplete
 * publishes the result from the upload thread, and UploadFromStreamData drives and awaits the
 * rest. The registry leads from a device handle back to its texture; uploads add entries, and
 * clean-up removes them before the handle is freed. Changes of the mip limit or the anisotropy
 * mode walk the live textures and upload them again or re-apply their settings.
 */
#include "Runtime/Graphics/Texture/Texture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ConvertImage.h"
#include "Runtime/Graphics/Image/ImageHooks.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureDecodeValues.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>
#include <map>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture"

// Named before registration: programs that never register the texture classes still store
// and type-check references to them under their names.
TypeRecord Texture::s_TypeRecord = { nullptr, nullptr, "Texture", "", "Core", Texture::kClassID, -1, TypeRecord::kUnnumbered, 0, false, false, false, false, nullptr, 0 };
// The class has pure virtual members, so no instance of it can be made: creation by type gives
// null.
Object* Texture::Produce(MemLabelId, int) { return nullptr; }

namespace
{
    // Main thread only: textures register when they upload and leave in their clean-up.
    std::map<TextureID, Texture*>& TextureIdMap()
    {
        // Built on first use, so code that runs during the static initialisation of another source
        // file still finds a constructed map.
        static std::map<TextureID, Texture*> s_Map;
        return s_Map;
    }

    int s_MasterTextureLimit = 0;
    void (*s_TexturesReloaded)() = nullptr;
    // 1 leaves the level to each texture; SetAnisotropicFilteringMode turns the mode into the
    // limits held by TextureSettings.
    int s_AnisoMode = 1;
    constexpr int kForcedMinAniso = 9;
    constexpr int kForcedMaxAniso = 16;
    std::atomic<int32_t> s_UploadBufferSizeMB{16};
    std::atomic<bool> s_UploadPersistentBuffer{true};

    // The device converts levels it cannot sample (decoding block formats through the image
    // layer's decoder) with the image routines.
    bool ConvertLevelForDevice(const void* source, uint32_t sourceFormat, void* destination, uint32_t destinationFormat, int width, int height, int depth)
    {
        // The destination rows are packed: the stride handed over is exactly one row of width
        // pixels in the destination format.
        return ConvertImageSlices(sourceFormat, source, destinationFormat, destination, int(GetRowSize(width, destinationFormat)), width, height, depth);
    }

    // The image layer decodes block formats through the software decoders.
    void InstallTextureHooks(void*)
    {
        ImageHooks image;
        image.decodeNativeTexture = &DecompressNativeTextureFormat;
        SetImageHooks(image);
        GfxDeviceTextureHooks device;
        device.convertLevel = &ConvertLevelForDevice;
        SetGfxDeviceTextureHooks(device);
    }
    void RemoveTextureHooks(void*)
    {
        // Taken out in the reverse order of installation, because the device conversion decodes
        // block formats through the image hooks.
        SetGfxDeviceTextureHooks({});
        SetImageHooks({});
    }
    RegisterRuntimeInitializeAndCleanup s_TextureHooksNode(&InstallTextureHooks, &RemoveTextureHooks);

}

Texture::Texture(MemLabelId label)
    : NamedObject(label)
{
    // Without a device the handle stays 0, which the methods below read as "no handle".
    if (IsGfxDeviceValid())
        m_TexID = GetGfxDevice().AllocateTextureIDValue();
}

Texture::~Texture() = default;

void Texture::FinishPendingStreamedUpload()
{
    // Without a device the manager is driven here; the upload then gives nothing.
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Blocks until the fence of the kept handle is done. RequestStreamedUpload and
    // CleanupOnUnregister call this so that no queued request still points at this texture when
    // its handle is replaced or the object goes away.
    if (manager != nullptr && !manager->IsFenceDone(m_AsyncUploadHandle))
    {
        const AsyncUploadSettings settings = GetAsyncUploadSettings();
        if (IsGfxDeviceValid())
            GetGfxDevice().WaitForAsyncUpload(m_AsyncUploadHandle, settings);
        else
            manager->WaitForFence(nullptr, m_AsyncUploadHandle, &settings, false);
    }
    // Cleared even when there was nothing to wait for: UploadFromStreamData takes a null handle to
    // mean that no request was made.
    m_AsyncUploadHandle = AsyncUploadHandle();
}

void Texture::CleanupOnUnregister()
{
    // A pending streamed upload may still call back into this texture: finish it first.
    FinishPendingStreamedUpload();
    // A texture made without a device, or one already cleaned up, has nothing to give back.
    if (m_TexID == 0)
        return;
    // The registry entry goes before the handle does, so a handle value that is given out again
    // cannot lead back to this texture.
    UnregisterTextureID(m_TexID);
    if (IsGfxDeviceValid())
        GetGfxDevice().FreeTextureIDValue(m_TexID);
    m_TexID = 0;
}

bool Texture::ExtractImage(const ImageReference&, int, bool, int) const
{
    // Reached by classes that keep no CPU pixels, and by Texture2D when its store is absent or has
    // no bytes.
    TRELM_ERROR_OBJECT(GetInstanceID(), "Texture is not accessible.");
    return false;
}

void* Texture::GetNativeTexturePtr() const
{
    return IsGfxDeviceValid() && m_TexID != 0 ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

void Texture::CheckConsistency()
{
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    // The sampler settings are left as they are here; Texture2D resets them in its own override.
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Compared before the base class stores the new name, while GetName still returns the old one.
    // A null name counts as the empty string in the comparison.
    if (m_TexID != 0 && IsGfxDeviceValid() && std::strcmp(name != nullptr ? name : "", GetName()) != 0)
        GetGfxDevice().SetTextureName(m_TexID, name);
    Super::SetName(name);
}

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
    transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
    // The bool before this takes a single byte; the alignment keeps the fields of derived classes
    // at an aligned position.
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(Texture)

int Texture::GetActiveTextureColorSpace() const
{
    // The stored colour space counts in linear rendering alone; in gamma rendering a texture
    // stored as 1 is still used as 0.
    return GetActiveColorSpace() == ColorSpace::Linear ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    if (!IsGfxDeviceValid() || m_TexID == 0)
        return;
    // Judged by the device size, not the stored one: a 100-pixel-wide texture scaled to 128 on the
    // device is not treated as a non-power-of-two texture here.
    const bool npot = !IsPowerOfTwoSize(GetGPUWidth()) || !IsPowerOfTwoSize(GetGPUHeight());
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), npot);
}

void Texture::SetFilterModeInternal(int mode)
{
    // The early return spares the device a call. Writes through GetSettingsForWriting skip this
    // path and need ApplySettings afterwards.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevelInternal(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetWrapModeUVW(int mode)
{
    TextureSettings& settings = m_TextureSettings;
    // Returns early when the three axes already agree with mode; a difference in a single axis
    // sets all three again.
    if (settings.m_WrapU == mode && settings.m_WrapV == mode && settings.m_WrapW == mode)
        return;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = mode;
    ApplySettings();
}

void Texture::Release()
{
    // The count starts at 0 and AddRef makes it 1, so owners must pair the two calls. A Release
    // without an AddRef takes it to -1 and destroys the texture as well.
    if (--m_RefCount <= 0)
        DestroyObject(this);
}

// ---------------------------------------------------------------- streamed upload

bool Texture::ReloadFromFile(bool hasCPUCopy, bool readable)
{
    // With pixels in memory, or a readable texture, the caller has to upload from its own store
    // instead.
    if (hasCPUCopy || readable)
        return false;
    // Reading the object again overwrites the settings with the serialized ones, so changes made
    // at run time are put aside here and restored below.
    const TextureSettings settings = m_TextureSettings;
    if (IsPersistent())
        if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        {
            // The re-read object uploads its streamed pixels as a load does: they are asked for first.
            RequestStreamedUpload(0, true);
            manager->ReloadFromDisk(*this);
        }
    m_TextureSettings = settings;
    ApplySettings();
    // True means the caller has nothing more to upload, and is returned for a texture that is not
    // persistent too.
    return true;
}

bool Texture::IsPersistentOnDisk() const
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    return IsPersistent() && manager != nullptr && manager->IsObjectAvailable(GetInstanceID());
}

void Texture::ReloadAllTextures(bool unload, bool upload, bool force)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(Texture::GetTypeStatic(), textures);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (Object* object : textures)
        ids.push_back(object->GetInstanceID());
    // A reload reads files and integrates what they bring: each texture is looked up again.
    for (int32_t id : ids)
    {
        // A texture destroyed since the ids were collected gives null here, and an id that now
        // belongs to another type is passed over.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->IsDerivedFrom(Texture::GetTypeStatic()))
            continue;
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(force);
        if (upload)
            texture->UploadToGfxDevice();
    }
}

bool Texture::RequestStreamedUpload(int mipsToSkip, bool notifyTexture)
{
    if (m_StreamData.path.empty())
        return false;
    // The handle of a pending request is the only way to wait for it (and for its callbacks
    // into this texture) later: it is finished before a new one replaces it.
    FinishPendingStreamedUpload();
    // Both results are cleared before queueing, because the completion may arrive on the upload
    // thread before QueueTextureUpload has returned.
    m_AsyncUploadDone.store(0);
    m_AsyncUploadFailed.store(false);
    m_AsyncUploadHandle = AsyncUploadTexture::QueueTextureUpload(*this, mipsToSkip, notifyTexture);
    return !m_AsyncUploadHandle.IsNull();
}

void Texture::OnAsyncUploadComplete(bool success)
{
    // The order matters: the failure flag is stored first, then the done flag with release order.
    // A waiter that sees done through its acquire load therefore also sees the matching failure
    // flag. The semaphore is signalled last, so a woken waiter finds the done flag set.
    m_AsyncUploadFailed.store(!success);
    m_AsyncUploadDone.store(1, std::memory_order_release);
    if (CountingSemaphore* semaphore = GetStreamedUploadSemaphore())
        semaphore->Signal(1);
}

bool Texture::UploadFromStreamData()
{
    if (m_StreamData.path.empty())
        return false;
    // Registered ahead of the checks below, so the handle leads to this texture even when the
    // upload then fails.
    RegisterTextureID(m_TexID, this);
    if (m_AsyncUploadHandle.IsNull())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "No texture data available. Please mark the texture readable or don't instantiate it.");
        return false;
    }
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Without a device nothing can upload (and nothing would wake the wait below).
    if (manager == nullptr || !IsGfxDeviceValid())
        return false;
    // The fence covers the device's share of the work; the loop below then waits for the
    // completion callback itself.
    if (!manager->IsFenceDone(m_AsyncUploadHandle))
        GetGfxDevice().WaitForAsyncUpload(m_AsyncUploadHandle, GetAsyncUploadSettings());
    CountingSemaphore* semaphore = GetStreamedUploadSemaphore();
    // Waking up does not prove that this texture is finished, so the flag is tested again after
    // each wait. Without a semaphore the loop ends at once.
    while (m_AsyncUploadDone.load(std::memory_order_acquire) == 0 && semaphore != nullptr)
        semaphore->Wait();
    // A failed read completes the request too, but leaves the texture without device pixels.
    return !m_AsyncUploadFailed.load();
}

void Texture::FillUploadRequestCommon(AsyncTextureUploadRequest& request, int mipsToSkip, bool keepTexture)
{
    // Fills in defaults that fit any texture class; the virtual call at the end may replace them.
    // Texture2D, for instance, overwrites the size, the flags and the mip count inside settings.
    request.textureID = m_TexID;
    request.name.assign(GetName());
    request.fallbackFormat = m_ForcedFallbackFormat;
    request.flags = uint8_t(m_DownscaleFallback ? kAsyncTextureDownscaleFallback : 0);
    // The colour space takes the two lowest bits of the flags, next to the fallback bit set above.
    request.flags |= uint8_t(GetActiveTextureColorSpace() & 0x3);
    request.dataWidth = request.width = GetDataWidth();
    request.dataHeight = request.height = GetDataHeight();
    request.depth = 1;
    request.mipBias = m_TextureSettings.m_MipBias;
    request.mipsToSkip = mipsToSkip;
    request.settings = PackAsyncTextureSettings(m_MipCount, m_TextureSettings.m_Aniso, GetDimension(), m_LightmapFormat,
        m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapU, m_TextureSettings.m_WrapV, m_TextureSettings.m_WrapW);
    // Without keepTexture the request carries no pointer back to this object.
    request.notifyTexture = keepTexture ? this : nullptr;
    // Must stay last, since the class reads what was set above, such as mipsToSkip and settings,
    // and adjusts it.
    FillAsyncUploadRequest(request);
}

void Texture::GetTextureDesc(TextureDesc* out, const Texture* texture, bool deviceSize)
{
    if (texture == nullptr)
    {
        // The other fields keep what the caller had in them.
        out->texture = 0;
        return;
    }
    out->texture = int32_t(deviceSize ? texture->m_TexID : texture->GetUnscaledTextureID());
    out->dimension = texture->GetDimension();
    out->renderTextureProperties[0] = out->renderTextureProperties[1] = 0;
    out->texelSize[0] = texture->GetTexelSizeX();
    out->texelSize[1] = texture->GetTexelSizeY();
    out->width = deviceSize ? texture->GetGPUWidth() : texture->GetDataWidth();
    out->height = deviceSize ? texture->GetGPUHeight() : texture->GetDataHeight();
    // The decode values depend on the active colour space, so one lightmap encoding can give
    // different values in linear and gamma rendering.
    const Vector4f decode = GetTextureDecodeValues(texture->m_LightmapFormat, texture->GetActiveTextureColorSpace() != 0);
    out->decodeValues[0] = decode.x;
    out->decodeValues[1] = decode.y;
    out->decodeValues[2] = decode.z;
    out->decodeValues[3] = decode.w;
}

// ---------------------------------------------------------------- process-wide state

Texture* Texture::FindTextureByID(TextureID texture)
{
    auto found = TextureIdMap().find(texture);
    return found != TextureIdMap().end() ? found->second : nullptr;
}

void Texture::RegisterTextureID(TextureID texture, Texture* owner)
{
    // Handle 0 means "none" and is never entered; a handle already present gets the new owner.
    if (texture != 0)
        TextureIdMap()[texture] = owner;
}

void Texture::UnregisterTextureID(TextureID texture)
{
    TextureIdMap().erase(texture);
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before any upload below, since each upload reads the limit when it starts.
    s_MasterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Texture::GetTypeStatic(), objects);
    dynamic_array<int32_t> reloaded(kMemTempAlloc);
    for (Object* object : objects)
    {
        Texture* texture = static_cast<Texture*>(object);
        // A texture with a single level has none to drop, and one that cannot be reloaded would
        // lose its pixels in the unload.
        if (texture->HasMipMap() && texture->CanReload())
        {
            reloaded.push_back(texture->GetInstanceID());
            texture->UnloadFromGfxDevice(false);
        }
    }
    if (IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        // Everything is unloaded first and the device is waited for once, so it has worked through
        // the deletions before the uploads begin.
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    // Unloading calls out to the device only, but look the textures up again all the same.
    for (int32_t id : reloaded)
        if (Texture* texture = dynamic_cast<Texture*>(Object::IDToPointer(id)))
            texture->UploadToGfxDevice();
    if (s_TexturesReloaded != nullptr)
        s_TexturesReloaded();
}

void Texture::SetTexturesReloadedCallback(void (*callback)())
{
    s_TexturesReloaded = callback;
}

int Texture::GetAnisotropicFilteringMode()
{
    return s_AnisoMode;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    // With force the limits and the settings are pushed again even when the mode stays the same.
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        TextureSettings::SetAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else
        TextureSettings::SetAnisoLimits(1, kForcedMaxAniso);
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Texture::GetTypeStatic(), objects);
    // The limits take effect when settings are applied, so each live texture has to apply its own
    // again.
    for (Object* object : objects)
        static_cast<Texture*>(object)->ApplySettings();
}

void Texture::SetAsyncUploadSettings(const AsyncUploadSettings& settings)
{
    s_UploadBufferSizeMB.store(settings.bufferSizeMB);
    s_UploadPersistentBuffer.store(settings.persistentBuffer);
}

AsyncUploadSettings Texture::GetAsyncUploadSettings()
{
    return AsyncUploadSettings{s_UploadBufferSizeMB.load(), s_UploadPersistentBuffer.load()};
}
