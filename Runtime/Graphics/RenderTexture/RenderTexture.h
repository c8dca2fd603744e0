#pragma once
// RenderTexture: the texture the device renders into. It is a description (RenderTextureDesc)
// until Create asks the device for its surfaces (colour, a resolved colour surface for
// multisampled textures that cannot be sampled directly, depth); from then on its shape is
// fixed and every setter refuses a change. The render texture map answers which render texture
// owns a device surface (GetActive). Main thread.
//
//   Object overrides ......... clean-up, load, memory size, stored form (version 3)
//   Creation ................. ValidateDesc, ResolveColorFormat, Create, Release
//   Setters .................. refused once created
//   Queries .................. sizes, formats, flags, the surface owners

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Graphics/Texture/Texture.h"

struct GraphicsCaps;
struct RenderSurfaceBase;
struct RenderBufferTextureEntry;

class RenderTexture : public Texture
{
    TRELM_DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    TRELM_DECLARE_SERIALIZE(RenderTexture)
public:
    static constexpr int32_t kClassID = 84;

    explicit RenderTexture(MemLabelId label);

    // Registers the class (its base Texture is registered with the 2-D textures).
    static void RegisterClass(const char* module = "Core");

    // --- Object overrides ---
    // Releases the surfaces, leaves the list and returns the secondary ID.
    void CleanupOnUnregister() override;
    // Sanitises the descriptor, joins the render texture list, updates texel size and mips.
    void AwakeFromLoad(int mode) override;
    size_t GetExtraMemorySize() const override { return GetRuntimeMemorySize(); }

    // --- Texture overrides ---
    void ApplySettings() override;
    int GetShadowSamplingMode() const override { return m_Desc.shadowSamplingMode; }
    int GetDataWidth() const override { return m_Desc.width; }
    int GetDataHeight() const override { return m_Desc.height; }
    int GetSliceCount() const override;
    int GetDimension() const override { return m_Desc.dimension; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // --- Creation ---
    // Checks the descriptor against the device, writing the adjustments it makes (shrunk size,
    // 16-bit depth, cleared memoryless colour, shadow sampling mode 0) into it. rt names the
    // messages (may be null).
    static bool ValidateDesc(RenderTextureDesc& desc, const GraphicsCaps& caps, const RenderTexture* rt);
    // The format the device will render for format (0 when it has none compatible).
    static int ResolveColorFormat(int format, bool allowFallback, int instanceID);
    // Width, height and volume depth at least 1, anti-aliasing 1..32, no mips for depth
    // formats, a cube's height its width.
    static void SanitizeDesc(RenderTextureDesc& desc);

    // True when created (also when it already was). Shared surfaces are used instead of new
    // ones unless null or without storage.
    bool Create() { return Create(nullptr, nullptr, false); }
    bool Create(RenderSurfaceBase* colorToShare, RenderSurfaceBase* depthToShare, bool skipValidation);
    // Null in, null out; else rt when it is (or could be) created.
    static RenderTexture* CreateIfNeeded(RenderTexture* rt);
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Destroys the surfaces (warning first, and the back buffer active, when one is bound).
    void Release();
    // Every render texture's surfaces (after a device loss).
    static void ReleaseAll();

    // --- Activation (RenderTargetActivation) ---
    // Makes rt (null: the back buffer) the device's render target. Flags: 0x1 keep the
    // viewport, 0x2 resolve outgoing multisampled targets even when they stay bound, 0x4 and 0x8
    // colour and depth contents need not be loaded, 0x10 and 0x20 passed to the set-up (0x20
    // also skips the outgoing resolves).
    static void SetActive(RenderTexture* rt, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0, uint32_t flags = 0);

    // --- Setters (each refused once created) ---
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool on);
    void SetAutoGenerateMips(bool on);
    void SetSRGBReadWrite(bool on);
    void SetVRUsage(int usage);
    void SetEyeTexture(bool on);
    void SetAllocateWithVRDevice(bool color, bool depth);
    void SetDynamicallyScalable(bool on);
    void SetBindTextureMS(bool on);
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    // Marks the texture as made or described by script code; allowed at any time.
    void MarkCreatedFromScript() { m_Desc.Set(kRTFlagCreatedFromScript, true); }
    // Never refused: re-applies the sampling settings for shadow-map textures.
    void SetShadowSamplingMode(int mode);
    // Makes the texel height positive when flipped (devices without OpenGL coordinates).
    void SetFlipSign(bool flipped);

    // --- Operations ---
    void GenerateMips();
    // The multisampled colour into the resolved surface (or into target's colour surface).
    void ResolveAntiAliasedSurface();
    void ResolveAntiAliasedSurface(RenderTexture& target);
    // The contents need not be kept; a null texture stands for the back buffer.
    static void DiscardContents(RenderTexture* rt, bool color, bool depth);
    // The rectangle of the active target into this texture (its resolved surface when
    // multisampled), clamped as ClampRectToSize does.
    void GrabPixels(int x, int y, int width, int height);
    // Cuts negative origins off the size and caps the size at the texture's.
    void ClampRectToSize(int& x, int& y, int& width, int& height) const;

    // --- Queries ---
    const RenderTextureDesc& GetDesc() const { return m_Desc; }
    int GetAntiAliasing() const { return m_Desc.antiAliasing; }
    int GetColorFormat() const { return m_Desc.colorFormat; }
    int GetDepthFormat() const { return m_Desc.depthFormat; }
    int GetVolumeDepth() const { return m_Desc.volumeDepth; }
    // The format of what samplers read (the resolved surface's for multisampled textures).
    int GetResolvedColorFormat() const { return m_Desc.colorFormat; }
    bool HasDepthColorFormat() const;
    bool IsMemoryless() const;
    bool IsBindTextureMS() const { return m_Desc.Has(kRTFlagBindMS); }
    bool IsRandomWriteEnabled() const { return m_Desc.Has(kRTFlagRandomWrite); }
    bool IsDepthBoundAsMS() const { return m_DepthBoundAsMS; }
    bool IsDynamicallyScaled() const;
    int GetScaledWidth() const;
    int GetScaledHeight() const;
    bool IsVerticallyFlipped() const { return m_VerticallyFlipped; }
    void SetVerticallyFlipped(bool flipped) { m_VerticallyFlipped = flipped; }
    bool NeedsVerticalFlip() const { return m_VerticallyFlipped; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsSecondaryTextureInUse() const { return m_SecondaryTexInUse; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    // Bytes on the device (0 when not created).
    size_t GetRuntimeMemorySize() const;
    void* GetNativeTexturePtr();

    // The pool's entry of a temporary (null for other textures).
    RenderBufferTextureEntry* GetTempEntry() const { return m_TempEntry; }
    void SetTempEntry(RenderBufferTextureEntry* entry) { m_TempEntry = entry; }

    // The render texture owning the device's active colour surface index, else the owner of the
    // active depth surface; null for the back buffer.
    static RenderTexture* GetActive(int index = 0);
    // The owner of a device surface (null when no render texture has it).
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    // Render textures on the list (loaded or made from code and awoken).
    static int GetRenderTextureCount();

protected:
    ~RenderTexture() override = default;

private:
    bool RefuseWhenCreated(const char* message) const;
    void DestroySurfaces();
    void UpdateTexelSizeAndMips();
    void LogError(const char* message) const;

    RenderTextureDesc m_Desc;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    RenderBufferTextureEntry* m_TempEntry = nullptr;
    size_t m_RegisteredBytes = 0;
    bool m_OnList = false;
    bool m_DepthBoundAsMS = false;
    bool m_SecondaryTexInUse = false;
    bool m_AllocateColorWithVRDevice = false;
    bool m_AllocateDepthWithVRDevice = false;
    bool m_VerticallyFlipped = false;
    bool m_SRGBWrite = false;
    // Surfaces handed in by Create's caller stay theirs: release leaves them alone.
    bool m_ColorShared = false;
    bool m_DepthShared = false;
};
