/*
 * Builds the engine's code-made textures, keeps a reference to each in g_Textures and publishes
 * them twice: as the device's built-in textures and as the default records for empty shader
 * properties. CreateGeneratedTextures runs the sequence; a texel writer or a byte fill supplies
 * the contents and Keep stores the result in its slot. The records are read from g_DefaultTextures
 * and the bindings from g_Textures, so each publishing step must follow the creation of what it
 * publishes. The hooks tie creation to graphics start-up and clearing to device shut-down.
 */
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextureWriters.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Shaders/ShaderDefaultTextures.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/GeneratedTextures"

namespace GeneratedTexturesDetail
{
    using namespace GeneratedTextureWriters;

    // Slot numbers into g_Textures. They count up from 0 and kGeneratedCount sizes the array, so a
    // new texture goes before kGeneratedCount.
    enum Generated
    {
        kNormalMap,
        kWhite,
        kBlack,
        kRandomRotation,
        kRed,
        kGrey,
        kLinearGrey,
        kGrayscaleRamp,
        kHalo,
        kAttenuation,
        kBlackCube,
        kDefault2D,
        kDefault3D,
        kDefault2DArray,
        kDefaultCubeArray,
        kDefaultCube,
        kDitherMask2D,
        kDitherMask3D,
        kNHxRoughness,
        kGeneratedCount,
        kNone = -1,
    };

    // Dimensions run from 0 to 6 and index g_DefaultTextures. No default is stored for 0, so that
    // record gets texture ID 0.
    constexpr int kDimensionCount = 7;
    constexpr int kDimensionAny = 1;
    constexpr int kDimension2D = 2;
    constexpr int kDimension3D = 3;
    constexpr int kDimensionCube = 4;
    constexpr int kDimension2DArray = 5;
    constexpr int kDimensionCubeArray = 6;
    constexpr uint32_t kKeptHideFlags = 61;
    constexpr int kAttenuationWidth = 1024;
    constexpr uint32_t kTextureFormatAlpha8 = 1;

    // References, not owners: emptying one leaves the texture object alive. A slot stays empty
    // when its texture was left out.
    PPtr<Texture> g_Textures[kGeneratedCount];
    // Indexed by dimension, not by Generated. After a creation entry 1 refers to the same texture
    // as entry 2.
    PPtr<Texture> g_DefaultTextures[kDimensionCount];
    // True from the start of a creation until the next clear, even if some textures were left out.
    bool g_Created = false;

    // The generated texture behind built-in texture k ("white", "black", ... in their order).
    constexpr Generated kBuiltinBindings[] = {
        kWhite, kBlack, kRed, kGrey, kGrey, kLinearGrey, kLinearGrey, kGrayscaleRamp, kGrayscaleRamp, kNormalMap,
        kBlackCube, kBlack, kBlack, kBlack, kWhite, kBlack, kBlack, kBlack, kDitherMask3D, kDitherMask2D,
        kRandomRotation, kNHxRoughness, kBlackCube,
    };
    // The position in the table is the device's built-in index, so a surplus entry would run past
    // the built-in textures. Entry 0 is white and entry 18 the 3-D dither mask; inserting in the
    // middle would shift the later bindings.
    static_assert(std::size(kBuiltinBindings) <= kBuiltinTextureParamCount, "a binding per built-in texture at most");

    Texture* Get(Generated which) { return g_Textures[which]; }

    // The type test guards the static_cast: an empty slot or one holding another kind of texture
    // gives null.
    Texture2D* Get2D(Generated which)
    {
        Texture* texture = Get(which);
        return texture != nullptr && texture->IsDerivedFrom(Texture2D::GetTypeStatic()) ? static_cast<Texture2D*>(texture) : nullptr;
    }

    TextureID HandleOf(const Texture* texture) { return texture != nullptr ? texture->GetTextureID() : 0; }

    // The dimension is written even for a null texture, so an empty record still names its
    // dimension while its ID is 0.
    void AssignRecord(ShaderTextureRecord& record, const Texture* texture, int32_t dimension, bool flagged)
    {
        record.textureID = int32_t(HandleOf(texture));
        record.dimension = dimension;
        record.xrUsage = 0;
        record.multisampled = flagged ? 1 : 0;
    }

    bool CanSample(uint32_t graphicsFormat) { return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageSample); }

    template<class T>
    T* Keep(Generated which, T* texture)
    {
        g_Textures[which] = PPtr<Texture>(texture);
        return texture;
    }

    // The writer stores raw bytes through an untyped pointer, so it has to match the format:
    // WriteColor stores four bytes and needs an RGBA8 format, while WriteHalo needs Alpha8.
    Texture2D* MakeFilled(Generated which, const char* name, int width, int height, uint32_t format, TexelWriter writer, bool mips = false)
    {
        return Keep(which, CreateFilledTexture(name, width, height, format, writer, mips));
    }

    // Clamping keeps filtering at one edge from blending in the opposite edge, such as column 0 of
    // the grayscale ramp with column 255. The texture must not be null.
    void Clamp(Texture2D* texture) { texture->SetWrapModeUVW(TextureSettings::kWrapClamp); }

    // Format and writer travel together, because a writer of another texel size would not fit the
    // texture.
    struct AttenuationChoice
    {
        uint32_t format;
        TexelWriter writer;
    };

    AttenuationChoice ChooseAttenuation()
    {
        uint32_t format = GetGraphicsCaps().attenuationFormat;
        // Only this fallback is probed for sampling; a format named by the caps is taken as given.
        // With 0 and a sampleable R16 the result is R16, otherwise R8.
        if (format == 0)
            format = CanSample(kFormatR16_UNorm) ? kFormatR16_UNorm : kFormatR8_UNorm;
        switch (format)
        {
            case kFormatR16_UNorm: return {format, &WriteAttenuation16};
            case kFormatR16_SFloat: return {format, &WriteAttenuationHalf};
            case kFormatRGBA16_SFloat: return {format, &WriteAttenuationHalfRGBA};
            // Both formats hold one byte per texel, so they share a writer.
            case kFormatR8_UNorm:
            case kFormatAlpha8_UNorm: return {format, &WriteAttenuation8};
            // The returned format differs from the requested one here, so the texture must be made
            // with the struct's format, not with the caps' value.
            default:
                TRELM_WARNING("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8", int(format));
                return {kFormatAlpha8_UNorm, &WriteAttenuation8};
        }
    }

    // Null when the program does not register the class: that texture is left out.
    template<class T>
    T* MakeKept(const char* name)
    {
        T* texture = CreateObjectFromCode<T>();
        if (texture == nullptr)
            return nullptr;
        texture->SetHideFlags(kKeptHideFlags);
        texture->SetName(name);
        return texture;
    }

    // Every face's one texel the colour; uploaded with clamped wraps.
    Cubemap* MakeFilledCubemap(Generated which, const char* name, uint32_t format, const uint8_t (&color)[4])
    {
        Cubemap* cube = MakeKept<Cubemap>(name);
        if (cube == nullptr)
            return nullptr;
        cube->InitTexture(1, 1, format, 0, nullptr, -1);
        cube->UnshareTextureData();
        // Fetched after the unshare call, so the writes go to the storage the cube holds from then
        // on.
        SharedTextureData* store = cube->GetSharedTextureData();
        // Faces lie GetImageSize() bytes apart, and each takes four colour bytes, so the format
        // must have four-byte texels. Without data the fill is skipped, but the cube is still
        // uploaded and kept.
        if (store != nullptr && store->HasData())
            for (int face = 0; face < Cubemap::kFaceCount; ++face)
                std::memcpy(store->GetData() + face * store->GetImageSize(), color, sizeof(color));
        cube->UploadWithoutMipRebuild();
        cube->SetWrapModeUVW(TextureSettings::kWrapClamp);
        return Keep(which, cube);
    }

    // A 1 x 1 (x 1) default of a dimension, every texel (and face) the default grey.
    template<class T, class Init>
    T* MakeDefault(Generated which, const char* name, int texels, Init init)
    {
        T* texture = MakeKept<T>(name);
        if (texture == nullptr)
            return nullptr;
        // The fill assumes tightly packed four-byte texels: the six faces of a cube array cover
        // bytes 0 to 23. It runs only when init reports success.
        if (init(*texture))
            for (int i = 0; i < texels; ++i)
                std::memset(texture->GetImageData() + i * 4, 128, 4);
        texture->Apply(false);
        return Keep(which, texture);
    }

    // Puts the same 256 bytes into two layouts: 4 x 64 with the levels stacked, and 4 x 4 x 16
    // with one level per slice. No rearranging is needed because a level is 16 consecutive bytes:
    // level 3 starts at byte 48, which is row 12 of the 2-D mask and slice 3 of the volume. If the
    // 2-D mask cannot be made, the volume is not made either.
    void CreateDitherMasks()
    {
        Texture2D* mask = MakeKept<Texture2D>("TrelmDitherMask2D");
        if (mask == nullptr)
            return;
        mask->InitTexture(4, 64, kTextureFormatAlpha8, 0, 1, -1, nullptr);
        // Point filtering keeps the pattern exact; blending would mix neighbouring texels and, in
        // the stacked mask, adjoining levels.
        mask->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
        mask->GetSettingsForWriting().m_Aniso = 0;
        mask->ApplySettings();
        uint8_t levels[kDitherBytes];
        FillDitherLevels(levels);
        SharedTextureData* store = mask->GetSharedTextureData();
        if (store != nullptr && store->HasData() && store->GetDataSize() >= sizeof(levels))
            std::memcpy(store->GetData(), levels, sizeof(levels));
        if (GetGraphicsCaps().has3DTextures)
        {
            if (Texture3D* volume = MakeKept<Texture3D>("TrelmDitherMask3D"))
            {
                if (volume->InitTexture(4, 4, 16, kFormatAlpha8_UNorm, false))
                    std::memcpy(volume->GetImageData(), levels, sizeof(levels));
                volume->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
                volume->GetSettingsForWriting().m_Aniso = 0;
                volume->ApplySettings();
                volume->Apply(false);
                Keep(kDitherMask3D, volume);
            }
        }
        mask->RebuildMipMapsAndUpload();
        Keep(kDitherMask2D, mask);
    }

    // Copies texture IDs out of g_DefaultTextures as it stands, so a default stored later does not
    // reach its record. The flagged 2-D and 2-D-array records share the texture of the unflagged
    // ones and differ in the multisampled field.
    void FillDefaultRecords()
    {
        for (int dimension = 0; dimension < kDimensionCount; ++dimension)
            AssignRecord(GetDefaultTextureForWriting(dimension, false), g_DefaultTextures[dimension], dimension, false);
        AssignRecord(GetDefaultTextureForWriting(kDimension2D, true), g_DefaultTextures[kDimension2D], kDimension2D, true);
        AssignRecord(GetDefaultTextureForWriting(kDimension2DArray, true), g_DefaultTextures[kDimension2DArray], kDimension2DArray, true);
    }

    // Empty slots are sent too, as ID 0 and dimension 0, so that a binding from an earlier
    // creation does not linger when its kind is now left out.
    void SetBuiltinTexturesOnDevice()
    {
        GfxDevice& device = GetGfxDevice();
        for (int k = 0; k < int(std::size(kBuiltinBindings)); ++k)
        {
            const Texture* texture = Get(kBuiltinBindings[k]);
            device.SetBuiltinTexture(k, int32_t(HandleOf(texture)), texture != nullptr ? texture->GetDimension() : 0);
        }
    }

    void OnEngineGraphics()
    {
        if (GetUncheckedGfxDevice() != nullptr)
            CreateGeneratedTextures();
    }

    void OnDeviceEvent(int event)
    {
        if (event == kGfxDeviceEventShutdown)
            ClearGeneratedTextures();
    }
}

void CreateGeneratedTextures()
{
    using namespace GeneratedTexturesDetail;
    // Clearing first empties the slots, so a texture left out this time does not leave its
    // predecessor in place.
    if (g_Created)
        ClearGeneratedTextures();
    g_Created = true;
    // In linear space the colours use an sRGB format and are decoded when sampled. The normal map,
    // rotation, ramp and linear grey stay UNorm in both spaces, so their stored values are read
    // unchanged.
    const uint32_t color = GetActiveColorSpace() == ColorSpace::Linear ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;

    // Unpacked as value * 2 - 1, 127 gives about -0.004 and 255 gives 1, so the normal points
    // almost exactly along z.
    MakeFilled(kNormalMap, "TrelmNormalMap", 4, 4, kFormatRGBA8_UNorm, &WriteColor<127, 127, 255, 255>);
    MakeFilled(kWhite, "TrelmWhite", 4, 4, color, &WriteColor<255, 255, 255, 255>);
    MakeFilled(kBlack, "TrelmBlack", 4, 4, color, &WriteColor<0, 0, 0, 0>);
    MakeFilled(kRandomRotation, "TrelmRandomRotation", 16, 16, kFormatRGBA8_UNorm, &WriteRandomRotation);
    MakeFilled(kRed, "TrelmRed", 4, 4, color, &WriteColor<255, 0, 0, 0>, true);
    MakeFilled(kGrey, "TrelmGrey", 4, 4, color, &WriteColor<127, 127, 127, 127>);
    MakeFilled(kLinearGrey, "TrelmLinearGrey", 4, 4, kFormatRGBA8_UNorm, &WriteColor<127, 127, 127, 127>);
    Clamp(MakeFilled(kGrayscaleRamp, "TrelmGrayscaleRamp", 256, 2, kFormatRGBA8_UNorm, &WriteGrayscaleRamp));
    Clamp(MakeFilled(kHalo, "TrelmHalo", 64, 64, kFormatAlpha8_UNorm, &WriteHalo));
    const AttenuationChoice attenuation = ChooseAttenuation();
    Clamp(MakeFilled(kAttenuation, "TrelmAttenuation", kAttenuationWidth, 1, attenuation.format, attenuation.writer));

    const uint8_t black[4] = {0, 0, 0, 0};
    const uint8_t grey[4] = {128, 128, 128, 128};
    MakeFilledCubemap(kBlackCube, "TrelmBlackCube", color, black);
    // The defaults use 128 where kGrey uses 127, so the two greys differ by one step.
    g_DefaultTextures[kDimension2D] = PPtr<Texture>(MakeFilled(kDefault2D, "TrelmDefault2D", 16, 16, color, &WriteColor<128, 128, 128, 128>));
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.has3DTextures)
        g_DefaultTextures[kDimension3D] = PPtr<Texture>(MakeDefault<Texture3D>(kDefault3D, "TrelmDefault3D", 1,
            [&](Texture3D& texture) { return texture.InitTexture(1, 1, 1, color, false); }));
    if (caps.has2DArrayTextures)
        g_DefaultTextures[kDimension2DArray] = PPtr<Texture>(MakeDefault<Texture2DArray>(kDefault2DArray, "TrelmDefault2DArray", 1,
            [&](Texture2DArray& texture) { return texture.InitTexture(1, 1, 1, color, false); }));
    if (caps.hasCubeArrayTextures)
        g_DefaultTextures[kDimensionCubeArray] = PPtr<Texture>(MakeDefault<CubemapArray>(kDefaultCubeArray, "TrelmDefaultCubeArray", 6,
            [&](CubemapArray& texture) { return texture.InitTexture(1, 1, 1, color, false); }));
    g_DefaultTextures[kDimensionCube] = PPtr<Texture>(MakeFilledCubemap(kDefaultCube, "TrelmDefaultCube", color, grey));
    // The "any" record is filled before the any-dimension default exists, so it holds no texture.
    FillDefaultRecords();
    CreateDitherMasks();

    // One test selects both format and writer, which keeps the texel size and the bytes written in
    // step.
    const bool r16 = CanSample(kFormatR16_UNorm);
    Clamp(MakeFilled(kNHxRoughness, "TrelmNHxRoughness", 256, 64, r16 ? kFormatR16_UNorm : kFormatR8_UNorm,
                     r16 ? &WriteNHxRoughness16 : &WriteNHxRoughness8));
    g_DefaultTextures[kDimensionAny] = g_DefaultTextures[kDimension2D];
    // Runs last because the bindings include the dither masks and the specular lookup made just
    // above.
    SetBuiltinTexturesOnDevice();
}

// The default records hold copied IDs, so emptying the references alone would leave them naming
// the dropped textures; hence the reset at the end.
void ClearGeneratedTextures()
{
    using namespace GeneratedTexturesDetail;
    for (PPtr<Texture>& texture : g_Textures)
        texture = PPtr<Texture>();
    for (PPtr<Texture>& texture : g_DefaultTextures)
        texture = PPtr<Texture>();
    g_Created = false;
    ResetDefaultTextureRecords();
}

bool AreGeneratedTexturesCreated()
{
    return GeneratedTexturesDetail::g_Created;
}

void InstallGeneratedTextureHooks()
{
    using namespace GeneratedTexturesDetail;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.AfterEngineGraphics().IsRegistered(&OnEngineGraphics))
        callbacks.AfterEngineGraphics().Register(&OnEngineGraphics);
    if (!callbacks.GraphicsDeviceEvent().IsRegistered(&OnDeviceEvent))
        callbacks.GraphicsDeviceEvent().Register(&OnDeviceEvent);
}

// Stops future callbacks only; textures already made stay referenced until a clear.
void RemoveGeneratedTextureHooks()
{
    using namespace GeneratedTexturesDetail;
    GlobalCallbacks::Get().AfterEngineGraphics().Unregister(&OnEngineGraphics);
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(&OnDeviceEvent);
}

// Each getter reads its slot anew, so a pointer kept across a second creation still names the old
// texture.
Texture2D* GetWhiteTexture() { return GeneratedTexturesDetail::Get2D(GeneratedTexturesDetail::kWhite); }
Texture2D* GetBlackTexture() { return GeneratedTexturesDetail::Get2D(GeneratedTexturesDetail::kBlack); }
TextureID GetBlackTextureID() { return GeneratedTexturesDetail::HandleOf(GetBlackTexture()); }
Texture2D* GetAttenuationTexture() { return GeneratedTexturesDetail::Get2D(GeneratedTexturesDetail::kAttenuation); }
Texture2D* GetHaloTexture() { return GeneratedTexturesDetail::Get2D(GeneratedTexturesDetail::kHalo); }
Texture* GetBlackCubeTexture() { return GeneratedTexturesDetail::Get(GeneratedTexturesDetail::kBlackCube); }
TextureID GetBlackCubeTextureID() { return GeneratedTexturesDetail::HandleOf(GetBlackCubeTexture()); }

// The range check comes before the indexing, so an unknown dimension gives 0 like an empty entry
// does.
int32_t GetDefaultTextureInstanceID(int dimension)
{
    if (dimension < 0 || dimension >= GeneratedTexturesDetail::kDimensionCount)
        return 0;
    return GeneratedTexturesDetail::g_DefaultTextures[dimension].GetInstanceID();
}
