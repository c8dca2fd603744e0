#pragma once
// Texture: the abstract base of every texture asset. It owns the device handle, the sampler
// settings and how they reach the device, the stored colour space and encoding, the location
// of pixels kept in a resource file for streamed upload, and the process-wide texture state:
// the handle-to-texture registry, the anisotropy mode and the master texture limit.
// Main thread, except OnAsyncUploadComplete (upload thread).
//
//   Object overrides ............ clean-up, consistency, reset, name, transfer
//   Texture operations .......... settings, sizes, streamed upload, device copies
//   Process-wide state .......... FindTextureByID, master texture limit, anisotropy mode

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Serialize/StreamingInfo.h"

#include <atomic>
#include <cstdint>

class ImageReference;
class SharedTextureData;
class Texture;
struct AsyncTextureUploadRequest;

// What cameras, lights and render loops read of a texture.
struct TextureDesc
{
    int32_t texture = 0;
    int32_t dimension = 0;
    int32_t renderTextureProperties[2] = {};
    float texelSize[2] = {};
    int32_t width = 0;
    int32_t height = 0;
    float decodeValues[4] = {};
};

class Texture : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Texture, NamedObject)
    TRELM_DECLARE_SERIALIZE(Texture)
public:
    static constexpr int32_t kClassID = 27;

    explicit Texture(MemLabelId label);

    // --- Object overrides ---
    // Unregisters the handle, frees it on the device and clears it.
    void CleanupOnUnregister() override;
    // Filter 0..2, wraps 0..3.
    void CheckConsistency() override;
    void Reset() override;
    // Passes a changed name to the device for the handle.
    void SetName(const char* name) override;

    // --- Texture operations ---
    // Pushes the sampler settings to the device.
    virtual void ApplySettings();
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual float GetTexelSizeX() const { return m_TexelSizeX; }
    virtual float GetTexelSizeY() const { return m_TexelSizeY; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int GetMipmapCount() const { return m_MipCount; }
    virtual int GetShadowSamplingMode() const { return 2; }
    virtual bool IsNonPowerOfTwoUsable() const { return false; }
    virtual bool CanReload() const { return true; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetSliceCount() const { return 1; }
    // Two-dimensional unless a class says otherwise.
    virtual int GetDimension() const { return 2; }
    // The class's part of an asynchronous upload request.
    virtual void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) { (void)request; }
    // Completes the upload of streamed pixels (waiting for it when it is still pending); false
    // without streamed data, when none is pending, or when the read failed.
    virtual bool UploadFromStreamData();
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    // Copies level (chosen by destination size when mipForSize) of image imageIndex into
    // destination with blit mode blitMode. Textures without CPU pixels: "Texture is not
    // accessible." and false.
    virtual bool ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const;

    // Each returns at once when the value is unchanged, else stores it and applies.
    void SetFilterModeInternal(int mode);
    void SetAnisoLevelInternal(int level);
    void SetLightmapFormat(int format);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace > 0 ? 1 : 0; }
    void SetWrapModeUVW(int mode);

    // Shared run-time textures (plain count); Release destroys the texture at 0.
    void AddRef() { ++m_RefCount; }
    void Release();

    TextureID GetTextureID() const { return m_TexID; }
    // The device's native object for the handle (null without a device).
    void* GetNativeTexturePtr() const;
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettingsForWriting() { return m_TextureSettings; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour-space index uploads use: the stored one when rendering in linear space, else 0.
    int GetActiveTextureColorSpace() const;
    int GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    StreamingInfo& GetStreamDataForWriting() { return m_StreamData; }
    const AsyncUploadHandle& GetAsyncUploadHandle() const { return m_AsyncUploadHandle; }
    int GetUpdateCount() const { return m_UpdateCount; }
    // Writers of the CPU copy count their writes.
    void IncrementUpdateCount() { ++m_UpdateCount; }

    // Queues the streamed pixels for asynchronous upload; false without a stream path.
    bool RequestStreamedUpload(int mipsToSkip, bool notifyTexture);
    // A texture without a CPU copy that is not readable is read again from its serialized file
    // (its streamed pixels from their resource file), keeping its sampler settings: true. False,
    // with nothing done, otherwise.
    bool ReloadFromFile(bool hasCPUCopy, bool readable);
    // Upload thread: the streamed bytes arrived (or the read failed).
    void OnAsyncUploadComplete(bool success);
    // Render thread: the streamed bytes arrived but gave no device pixels.
    void MarkStreamedUploadFailed() { m_AsyncUploadFailed.store(true); }
    // The class-independent part of a request, then FillAsyncUploadRequest.
    void FillUploadRequestCommon(AsyncTextureUploadRequest& request, int mipsToSkip, bool keepTexture);

    // With a null texture only the handle is written (0). deviceSize: the device handle and
    // size, else the unscaled handle and the stored size.
    static void GetTextureDesc(TextureDesc* out, const Texture* texture, bool deviceSize);

    // --- Process-wide state ---
    static Texture* FindTextureByID(TextureID texture);
    static void RegisterTextureID(TextureID texture, Texture* owner);
    static void UnregisterTextureID(TextureID texture);
    // The number of top mip levels every upload skips (initially 0). With reload, textures
    // with mips are re-uploaded.
    static void SetMasterTextureLimit(int limit, bool reload);
    static int GetMasterTextureLimit();
    // Called after a reload of SetMasterTextureLimit: the sprite area above installs it to
    // mark every sprite for a rebuild. Null: nobody is told.
    static void SetTexturesReloadedCallback(void (*callback)());
    // 0 off, 1 per texture, 2 forced (9..16); re-applies every live texture's settings.
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFilteringMode();
    // The ring settings a forced streamed upload passes to the device (the quality level's;
    // the player loop keeps them current).
    static void SetAsyncUploadSettings(const AsyncUploadSettings& settings);
    // Every live texture: unloaded from the device (with force) when unload is set, then
    // uploaded again when upload is set (the device's resources made anew).
    static void ReloadAllTextures(bool unload, bool upload, bool force);
    static AsyncUploadSettings GetAsyncUploadSettings();

protected:
    ~Texture() override;
    // Persistent and found in its file by the persistent manager: it can be read again.
    bool IsPersistentOnDisk() const;
    // Waits for the pending streamed upload (uploading it) and forgets its handle.
    void FinishPendingStreamedUpload();

    TextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    SharedTextureData* m_TexData = nullptr;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_RefCount = 0;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_AsyncUploadHandle;
    std::atomic<int32_t> m_AsyncUploadDone{0};
    // Set with m_AsyncUploadDone when the read failed: no device pixels came of it.
    std::atomic<bool> m_AsyncUploadFailed{false};
    int32_t m_UpdateCount = 0;
};
