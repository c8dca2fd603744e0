/*
 * Builds the engine's default resources file in memory: shaders, compute shaders, a light cookie,
 * a font, light meshes, a splash logo and the default skin. Shaders come from pairs of parallel
 * tables, one with the functions that describe them and one with their names and fixed local
 * identifiers. BuildDefaultResources walks these in rising order of identifier, because the
 * writer's identifiers only grow. Each shader or cookie is checked to have landed on its
 * identifier, and the first failure stops the build before the bytes are written.
 */
#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Tools/DataBuilder/ComputeShaderWriter.h"
#include "Tools/DataBuilder/DefaultSkinAsset.h"
#include "Tools/DataBuilder/EngineSplashLogo.h"
#include "Tools/DataBuilder/LightShapeMeshes.h"
#include "Tools/DataBuilder/OxbelShaderDescriptions.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace DefaultResources
{
    // The built-in resource table's identifiers of "Internal-ErrorShader.shader" and
    // "Internal-Clear.shader" (written in this order: identifiers only grow).
    constexpr int64_t kErrorShaderLocalIdentifier = 17;
    constexpr int64_t kClearShaderLocalIdentifier = 68;

    // By kBuiltinGUIShaders.
    ShaderDescription (*const kGUIShaderDescriptions[kBuiltinGUIShaderCount])() = {
        &DescribeGUITextureBlitShader, &DescribeGUITextureClipShader, &DescribeGUITextureClipTextShader, &DescribeGUIRoundedRectShader,
        &DescribeGUITextureShader};
    // By kBuiltinScriptShaders.
    ShaderDescription (*const kScriptShaderDescriptions[kBuiltinScriptShaderCount])() = {
        &DescribeUnlitTextureShader,        [] { return DescribeOxbelShader(0); }, [] { return DescribeOxbelShader(1); },
        [] { return DescribeOxbelShader(2); }, [] { return DescribeOxbelShader(3); }, [] { return DescribeOxbelShader(4); },
        [] { return DescribeOxbelShader(5); }, [] { return DescribeOxbelShader(6); }, &DescribeUIDefaultShader, &DescribeUIDefaultETC1Shader,
        &DescribeLineColoursShader, &DescribeStandardShader};
    // The table lists seven shaders by index (0 to 6) and five others, 12 in all. Should
    // kOxbelShaderCount change alone, the build stops here; a table shorter than its bound would
    // be filled up with null functions, which the build loop would call.
    static_assert(kOxbelShaderCount + 5 == kBuiltinScriptShaderCount);
    // By kBuiltinBlitShaders.
    ShaderDescription (*const kBlitShaderDescriptions[kBuiltinBlitShaderCount])() = {
        &DescribeBlitCopyShader,    &DescribeConvertTextureShader,  &DescribeBlitTexArraySliceShader,
        &DescribeBlitCopyDepthShader, &DescribeBlitToDepthShader,   &DescribeBlitToDepthMSAAShader,
        &DescribeBlitTexArraySliceToDepthShader, &DescribeBlitTexArraySliceToDepthMSAAShader, &DescribeBlitFromTex2DToTexArraySliceShader,
        &DescribeBlitCopyWithDepthShader, &DescribeVRDistortionShader};
    // By kBuiltinCameraShaders.
    ShaderDescription (*const kCameraShaderDescriptions[kBuiltinCameraShaderCount])() = {&DescribeDepthNormalsTextureShader, &DescribeMotionVectorsShader,
                                                                                         &DescribeODSWorldTextureShader, &DescribeScreenSpaceShadowsShader,
                                                                                         &DescribeCubeBlendShader,        &DescribeCubeCopyShader,
                                                                                         &DescribeCubeBlurShader,         &DescribeStencilWriteShader,
                                                                                         &DescribeDeferredShadingShader,  &DescribeDeferredReflectionsShader,
                                                                                         &DescribePrePassLightingShader,  &DescribeHaloShader,
                                                                                         &DescribeLensFlareShader};
    // By kBuiltinGIDebugShaders.
    ShaderDescription (*const kGIDebugShaderDescriptions[kBuiltinGIDebugShaderCount])() = {&DescribeGIDebugTextureUVShader, &DescribeUnlitColorShader,
                                                                                           &DescribeGIDebugUV1sAsPositionsShader};

    // Above the last shader identifier in the tables (9302), so the cookie can only be added after
    // all of them.
    constexpr int64_t kSoftCookieLocalIdentifier = 10001;
    constexpr int32_t kSoftCookieSize = 32;

    // "Soft.psd": the spot lights' default cookie, white with an alpha that falls off smoothly
    // from 1 at the centre to 0 at the inscribed circle.
    bool AddSoftCookie(SerializedFileWriter& writer)
    {
        // Half the side, 16: both the centre's coordinate and the radius of the inscribed circle,
        // so that distances below come out as 0 to 1 within it.
        const float half = kSoftCookieSize * 0.5f;
        const std::vector<uint8_t> pixels = RGBA32Pixels(kSoftCookieSize, kSoftCookieSize, [half](int x, int y) {
            // Measured at pixel centres, which keeps the picture symmetric: columns 15 and 16 lie
            // at -0.03125 and 0.03125, columns 0 and 31 at -0.96875 and 0.96875.
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            // 1 at the centre, falling with distance. The corners lie outside the circle (distance
            // about 1.37), and without the clamp their negative value would give a false alpha
            // once squared.
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            // The curve is flat at both ends, so neither the centre nor the rim shows an edge.
            // Half way, t = 0.5 gives 0.5 and alpha 128. The four middle pixels have t of about
            // 0.956 and get 254. Adding 0.5 rounds to the nearest value, as the cast cuts off the
            // fraction.
            return ColorRGBA32(255, 255, 255, uint8_t(t * t * (3.0f - 2.0f * t) * 255.0f + 0.5f));
        });
        Texture2DDef def;
        def.name = "Soft";
        def.width = def.height = kSoftCookieSize;
        def.wrapMode = 1;
        Texture2D* texture = Texture2DWriter::NewInlineTexture(def, pixels);
        if (texture == nullptr)
            return false;
        // The result is kept instead of returned, so that the temporary texture is destroyed on
        // failure as well. AddObject is not reached when the identifier cannot be set.
        const bool added = writer.SetNextLocalIdentifier(kSoftCookieLocalIdentifier) && writer.AddObject(*texture) == kSoftCookieLocalIdentifier;
        Object::DestroyObject(texture);
        return added;
    }

    // Describes, builds and stores one shader under a fixed identifier. The steps are chained, so
    // a shader that fails to build leaves the writer's next identifier as it was. The final
    // comparison catches a shader stored under any other identifier, where players' references
    // would miss it.
    bool AddShaderAt(SerializedFileWriter& writer, const ShaderDescription& description, int64_t localIdentifier)
    {
        // Local to the call: the record is stored before it goes out of scope, so nothing has to
        // outlive the function.
        ShaderAssetRecord record;
        return BuildShaderAsset(description, record) && writer.SetNextLocalIdentifier(localIdentifier) &&
               AddShaderAsset(writer, record) == localIdentifier;
    }
}

// Above the table's shader identifiers and below its first texture's (10001).
const BuiltinNamedShader kBuiltinGUIShaders[kBuiltinGUIShaderCount] = {
    {"Hidden/Internal-GUITextureBlit", 9000},
    {"Hidden/Internal-GUITextureClip", 9001},
    {"Hidden/Internal-GUITextureClipText", 9002},
    {"Hidden/Internal-GUIRoundedRect", 9003},
    {"Hidden/Internal-GUITexture", 9004},
};

// Above the table's shader identifiers and below the GUI's shaders.
const BuiltinNamedShader kBuiltinScriptShaders[kBuiltinScriptShaderCount] = {
    {"Unlit/Texture", 8000},
    {Oxbel::Texts::kShaderNames[0], 8001},
    {Oxbel::Texts::kShaderNames[1], 8002},
    {Oxbel::Texts::kShaderNames[2], 8003},
    {Oxbel::Texts::kShaderNames[3], 8004},
    {Oxbel::Texts::kShaderNames[4], 8005},
    {Oxbel::Texts::kShaderNames[5], 8006},
    {Oxbel::Texts::kShaderNames[6], 8007},
    {"UI/Default", 8008},
    {"UI/DefaultETC1", 8009},
    {"Hidden/LineColours", 8010},
    {"Standard", 8011},
};

// Above the GUI's shaders and below the table's first texture.
const BuiltinNamedShader kBuiltinBlitShaders[kBuiltinBlitShaderCount] = {
    {"Hidden/BlitCopy", 9100},
    {"Hidden/ConvertTexture", 9101},
    {"Hidden/VR/BlitTexArraySlice", 9102},
    {"Hidden/BlitCopyDepth", 9103},
    {"Hidden/BlitToDepth", 9104},
    {"Hidden/BlitToDepth_MSAA", 9105},
    {"Hidden/VR/BlitTexArraySliceToDepth", 9106},
    {"Hidden/VR/BlitTexArraySliceToDepth_MSAA", 9107},
    {"Hidden/VR/BlitFromTex2DToTexArraySlice", 9108},
    {"Hidden/BlitCopyWithDepth", 9109},
    {"Hidden/VR/Internal-VRDistortion", 9110},
};

// After the blit shaders, below the table's first texture.
const BuiltinNamedShader kBuiltinCameraShaders[kBuiltinCameraShaderCount] = {
    {"Hidden/Internal-DepthNormalsTexture", 9200},
    {"Hidden/Internal-MotionVectors", 9201},
    {"Hidden/Internal-ODSWorldTexture", 9202},
    {"Hidden/Internal-ScreenSpaceShadows", 9203},
    {"Hidden/CubeBlend", 9204},
    {"Hidden/CubeCopy", 9205},
    {"Hidden/CubeBlur", 9206},
    {"Hidden/Internal-StencilWrite", 9207},
    {"Hidden/Internal-DeferredShading", 9208},
    {"Hidden/Internal-DeferredReflections", 9209},
    {"Hidden/Internal-PrePassLighting", 9210},
    {"Hidden/Internal-Halo", 9211},
    {"Hidden/Internal-Flare", 9212},
};

// After the cameras' shaders, below the table's first texture.
const BuiltinNamedShader kBuiltinGIDebugShaders[kBuiltinGIDebugShaderCount] = {
    {"Hidden/GIDebug/TextureUV", 9300},
    {"Unlit/Color", 9301},
    {"Hidden/GIDebug/UV1sAsPositions", 9302},
};

// The order of the steps is part of the format: moving a group ahead of one with lower identifiers
// would ask the writer to go backwards. On false, the writer and all it has gathered are dropped.
bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes)
{
    using namespace DefaultResources;
    SerializedFileWriter writer(dataFolder);
    // 17 and 68 come first as the lowest shader identifiers, and the two compute shaders have to
    // fit between 68 and the 8000 that follows.
    if (!AddShaderAt(writer, DescribeErrorShader(), kErrorShaderLocalIdentifier) ||
        !AddShaderAt(writer, DescribeClearShader(), kClearShaderLocalIdentifier) ||
        !AddComputeShaderAt(writer, DescribeSkinningComputeShader(), kSkinningComputeLocalIdentifier) ||
        !AddComputeShaderAt(writer, DescribeBlendShapeComputeShader(), kBlendShapeComputeLocalIdentifier))
        return false;
    // One index reads both tables, so their rows must stay in step: row 8 takes
    // DescribeUIDefaultShader and stores it at 8008 as "UI/Default". Swapping rows in one table
    // alone would put a shader under another's identifier, and the check in AddShaderAt would not
    // notice.
    for (int i = 0; i < kBuiltinScriptShaderCount; ++i)
        if (!AddShaderAt(writer, kScriptShaderDescriptions[i](), kBuiltinScriptShaders[i].localIdentifier))
            return false;
    // Continues at 9000, above the 8011 that ended the script shaders.
    for (int i = 0; i < kBuiltinGUIShaderCount; ++i)
        if (!AddShaderAt(writer, kGUIShaderDescriptions[i](), kBuiltinGUIShaders[i].localIdentifier))
            return false;
    // From 9100 to 9110; a new row belongs at the end of both tables, with an identifier still
    // below the cameras' 9200.
    for (int i = 0; i < kBuiltinBlitShaderCount; ++i)
        if (!AddShaderAt(writer, kBlitShaderDescriptions[i](), kBuiltinBlitShaders[i].localIdentifier))
            return false;
    // From 9200 to 9212, which leaves room up to the 9300 of the next group.
    for (int i = 0; i < kBuiltinCameraShaderCount; ++i)
        if (!AddShaderAt(writer, kCameraShaderDescriptions[i](), kBuiltinCameraShaders[i].localIdentifier))
            return false;
    // The last shaders, up to 9302. Names play no part in the order: "Unlit/Color" sits here at
    // 9301, far from "Unlit/Texture" at 8000.
    for (int i = 0; i < kBuiltinGIDebugShaderCount; ++i)
        if (!AddShaderAt(writer, kGIDebugShaderDescriptions[i](), kBuiltinGIDebugShaders[i].localIdentifier))
            return false;
    // The cookie's 10001 follows the last shader. The calls run from left to right and stop at the
    // first false, so writer.Write fills bytes only when all the resources were added.
    return AddSoftCookie(writer) && BuiltinFontAsset::AddBuiltinFont(writer, kDefaultResourcesReferencePath) && AddLightShapeMeshes(writer) &&
           AddEngineSplashLogo(writer, kDefaultResourcesReferencePath) &&
           DefaultSkinAsset::AddSkinWithTextures(writer, kDefaultResourcesReferencePath) && writer.Write(bytes);
}
