#pragma once
// Shaders as the data builder writes them: a description (properties, sub-shaders, passes with
// state and tags, and per variant a GLSL ES 3.00 text with its keywords and reflection) becomes
// the parsed form, one sub-program data record per variant, the program data and one LZ4 block
// for GLES 3 (platform 9). Each pass's vertex and fragment programs name the same record: the
// text holds both stages. Variants with a Metal form add a second block for Metal (platform 14)
// with a record per stage. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include <cstdint>
#include <utility>
#include <vector>

class SerializedFileWriter;
class TypeTree;

// The Metal form of a variant, written in renderer 16's block (Metal programs, types 23 and 24,
// in their extended blob): one Metal Shading Language text holding both functions, the entry
// name of each and what each stage's reflection finds. Constant buffers are bound at the buffer
// index of their position, textures at their index; vertex inputs are attribute indices
// (targets 13 and up). An empty source: the variant has no Metal form.
struct ShaderMetalStageDescription
{
    core::string entry { kMemShader };
    dynamic_array<ShaderBindChannel> channels { kMemShader };
    dynamic_array<ConstantBuffer> constantBuffers { kMemShader };
    dynamic_array<TextureParameter> textures { kMemShader };
};
// A tessellated pass's fields, written in its vertex program's header: the vertex function is
// then a post-tessellation one ([[patch(...)]]) and the text holds the pass's "patchKernel",
// whose buffers start at bufferIndex. maxFactor 0 is the device's default.
struct ShaderMetalTessellationDescription
{
    uint32_t partitionMode = 0;
    uint32_t winding = 0;
    uint32_t maxFactor = 0;
    uint32_t patchesPerThreadgroup = 0;
    uint32_t bufferIndex = 0;
};
struct ShaderMetalVariantDescription
{
    core::string source { kMemShader };
    ShaderMetalStageDescription vertex, fragment;
    ShaderMetalTessellationDescription tessellation;
};

// The compiled code of one keyword combination: its text and what the device's reflection of
// it would find (loose values, constant buffers with their structures, textures, vertex inputs).
// A pass with a variant of the keyword "INSTANCING_ON" has instancing variants, one of
// "PROCEDURAL_INSTANCING_ON" procedural-instancing variants.
struct ShaderVariantDescription
{
    core::string code { kMemShader };
    std::vector<core::string> keywords;
    std::vector<core::string> localKeywords;
    dynamic_array<ShaderBindChannel> channels { kMemShader };
    dynamic_array<VectorParameter> vectors { kMemShader };
    dynamic_array<MatrixParameter> matrices { kMemShader };
    dynamic_array<ConstantBuffer> constantBuffers { kMemShader };
    dynamic_array<TextureParameter> textures { kMemShader };
    // Shader capability bits the variant needs (GraphicsCaps::shaderCaps, e.g. 0x2000 cube-map
    // arrays): a device without one of them has no program for it.
    uint32_t requirements = 0;
    ShaderMetalVariantDescription metal;
};

struct ShaderPassDescription
{
    core::string name { kMemShader };
    // A grab pass: no state or variants, its tags in the pass's own map, the copy published
    // under grabTexture (empty: "_GrabTexture").
    bool grab = false;
    core::string grabTexture { kMemShader };
    SerializedShaderState state;
    std::vector<std::pair<core::string, core::string>> tags;
    std::vector<ShaderVariantDescription> variants;
};

struct ShaderSubShaderDescription
{
    std::vector<ShaderPassDescription> passes;
    std::vector<std::pair<core::string, core::string>> tags;
    int32_t lod = 0;
};

struct ShaderDescription
{
    // The object's name (the built-in resource's) and the shader's own.
    core::string assetName { kMemShader };
    core::string name { kMemShader };
    core::string fallbackName { kMemShader };
    dynamic_array<SerializedProperty> properties { kMemShader };
    std::vector<ShaderSubShaderDescription> subShaders;
};

// The shader asset's stored fields, blob included: the layout the engine's Shader reads.
struct ShaderAssetRecord
{
    core::string m_Name { kMemShader };
    SerializedShader parsed;
    ShaderProgramBlob blob;
    // The records by blob index, and the program data the blob's block holds: GLES 3's, and
    // Metal's when a variant has a Metal form.
    std::vector<dynamic_array<uint8_t>> records;
    dynamic_array<uint8_t> programData { kMemShader };
    std::vector<dynamic_array<uint8_t>> metalRecords;
    dynamic_array<uint8_t> metalProgramData { kMemShader };

    static const char* GetTypeString() { return "Shader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The asset of description; false (logged) when a block cannot be encoded.
bool BuildShaderAsset(const ShaderDescription& description, ShaderAssetRecord& asset);
// The stored form's type tree (as the player's trees are built).
void BuildShaderAssetTypeTree(ShaderAssetRecord& asset, TypeTree& tree);
// Appends the asset to a file; its local identifier, 0 (logged) when it cannot be written.
int64_t AddShaderAsset(SerializedFileWriter& writer, ShaderAssetRecord& asset);

// "Lit/Diffuse" ("Lit-Diffuse.shader"): "_MainTex" times "_Color" lit by the forward loop's base
// and additional passes (the forward sub-shader, LOD 200) or by its vertex-lit fallback (one
// "VERTEX" pass of eight lights, LOD 100). Without withForward only the fallback: every object
// drawing with it takes the vertex-lit path.
ShaderDescription DescribeLitDiffuseShader(bool withForward = true);
// "Standard" ("Standard.shader"): the lit formula's base pass ("_MainTex" times "_Color",
// also under "DYNAMICLIGHTMAP_ON") and the "META" pass the GI's albedo renderer draws: the
// albedo or the "_EmissionColor" in linear light at the surface's lightmap UVs, as the
// "trelm_Meta..." controls ask.
ShaderDescription DescribeStandardShader();
// "Lit/Reflective" ("Lit-Reflective.shader"): a mirror tinted by "_Color", the probe pair's
// "trelm_SpecCube0" along the reflected view ray (box-projected when the probe asks), one
// "FORWARDBASE" pass; its "DEFERRED" pass leaves the reflection to the deferred reflections.
ShaderDescription DescribeLitReflectiveShader();

// The first shaders: an unlit textured one ("_MainTex" tinted by "_Color") and the error shader
// ("Internal-ErrorShader.shader", magenta).
ShaderDescription DescribeUnlitTextureShader();
ShaderDescription DescribeErrorShader();
// One pass drawing each vertex in its colour ("Unlit-VertexColor.shader").
ShaderDescription DescribeVertexColorShader();
// The same alpha-blended in the transparent queue, without depth test or write.
ShaderDescription DescribeTransparentVertexColorShader();
// "Hidden/LineColours", which scripts find by name for their debug lines: the vertex colour
// alpha-blended in the transparent queue, both faces, tested less-or-equal, depth written as the
// material's "_ZWrite" says (1 by default).
ShaderDescription DescribeLineColoursShader();
// The GI debug views' shaders (GIDebugShaderDescriptions.cpp): "Hidden/GIDebug/TextureUV" (a
// system image through its lightmap UVs, "_Decode_HDR", "_ConvertToLinearSpace", "_Exposure"),
// "Unlit/Color" ("_Color") and "Hidden/GIDebug/UV1sAsPositions" (a mesh laid out at its UVs).
ShaderDescription DescribeGIDebugTextureUVShader();
ShaderDescription DescribeUnlitColorShader();
ShaderDescription DescribeGIDebugUV1sAsPositionsShader();
// The vertex colour under the scene's fog ("Unlit-VertexColorFog.shader"): variants for
// "FOG_LINEAR", "FOG_EXP" and "FOG_EXP2" mix it towards "trelm_FogColor" by the eye depth
// through "trelm_FogParams"; without a fog keyword it draws as the vertex colour shader.
ShaderDescription DescribeFogVertexColorShader();
// Sprites ("Sprites-Default.shader"): "_MainTex" times the vertex colour times "_Color",
// alpha-blended in the transparent queue, without depth test or write, both faces drawn.
ShaderDescription DescribeSpriteShader();
// The fonts' shader ("Font.shader"): the vertex colour with its alpha times the font texture's
// alpha, times "_Color"; alpha-blended in the transparent queue, without depth test or write.
ShaderDescription DescribeFontShader();
// The clear shader ("Internal-Clear.shader"): one sub-shader of 8 passes, pass i writing colour,
// depth and stencil as the bits 1, 2 and 4 of i say, in the vertices' colour.
ShaderDescription DescribeClearShader();
// The immediate-mode GUI's hidden shaders ("Hidden/Internal-GUITextureBlit", "...Clip",
// "...ClipText", "Hidden/Internal-GUIRoundedRect"): one alpha-blended pass of a quad in GUI
// points, "_MainTex" and the vertex colour (the text kind: the vertex colour with the
// texture's alpha; the rounded rect: its "_Rect" rounded by "_CornerRadiuses" and hollowed by
// "_BorderWidths"), alpha cut by "_GUIClipTexture" through the GUI clip matrix.
ShaderDescription DescribeGUITextureBlitShader();
// "Hidden/Internal-GUITexture": the material GUI texture drawing takes when given none.
ShaderDescription DescribeGUITextureShader();
ShaderDescription DescribeGUITextureClipShader();
ShaderDescription DescribeGUITextureClipTextShader();
ShaderDescription DescribeGUIRoundedRectShader();
// The engine's hidden blit shaders, found by name: "Hidden/BlitCopy" copies the 2-D "_MainTex"
// over the blit quad (the 0..1 box through the view-projection, "_MainTex_ST"),
// "Hidden/ConvertTexture" draws face "_faceIndex" (a global) of the cube map "_MainTex" over a
// clip-space quad; one pass without depth test or write. "Hidden/VR/BlitTexArraySlice" copies
// slice "_ArraySliceIndex" of a 2-D array, "Hidden/BlitCopyDepth" a depth texture's depth into
// every channel, "Hidden/VR/BlitFromTex2DToTexArraySlice" a 2-D texture into the bound slice;
// "Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth" and
// "Hidden/VR/BlitTexArraySliceToDepth_MSAA" write the source's depth as the target's (the
// multisampled ones by sample 0, on devices with multisampled textures).
ShaderDescription DescribeBlitCopyShader();
// "Hidden/BlitCopyWithDepth": colour from "_MainTex", depth from "_DepthTex" (the render context's blit).
ShaderDescription DescribeBlitCopyWithDepthShader();
ShaderDescription DescribeBlitTexArraySliceShader();
ShaderDescription DescribeBlitCopyDepthShader();
ShaderDescription DescribeConvertTextureShader();
ShaderDescription DescribeBlitToDepthShader();
ShaderDescription DescribeBlitToDepthMSAAShader();
ShaderDescription DescribeBlitTexArraySliceToDepthShader();
ShaderDescription DescribeBlitTexArraySliceToDepthMSAAShader();
ShaderDescription DescribeBlitFromTex2DToTexArraySliceShader();
// "Hidden/VR/Internal-VRDistortion": the VR mirror's lens-distortion pass, "_MainTex" over a
// distortion mesh (positions through the view-projection, texture coordinates through
// "_MainTex_ST"); one pass without depth test or write.
ShaderDescription DescribeVRDistortionShader();
// "Unlit/GrabInvert", in the transparent queue: a grab pass, then a pass drawing the object in the
// inverse of what the grab copied under it (1 - c, opaque), sampled at its screen position.
ShaderDescription DescribeGrabInvertShader();
// Image-effect shaders of the test scenes over the blit quad: "ImageEffects/Invert" (1 - c) and
// "ImageEffects/Halve" (c / 2), alpha kept.
ShaderDescription DescribeInvertEffectShader();
ShaderDescription DescribeHalveEffectShader();
// The cameras' hidden shaders, found by name: "Hidden/Internal-DepthNormalsTexture" (a
// "RenderType" "Opaque" sub-shader: the view normal in xy, the linear depth in two bytes in
// zw), "Hidden/Internal-MotionVectors" (pass 0 "MOTIONVECTORS": an object's screen motion from
// "_PreviousVP" x "_PreviousM" to "_NonJitteredVP"; passes 1 and 2: the camera's motion at each
// texel of "_CameraDepthTexture", pass 2 writing that depth) and "Hidden/Internal-ODSWorldTexture"
// (world positions of "Opaque" objects).
ShaderDescription DescribeDepthNormalsTextureShader();
ShaderDescription DescribeMotionVectorsShader();
// "Hidden/Internal-Halo": the halos' strips, colour times the generated falloff "_HaloFalloff",
// added. "Hidden/Internal-Flare": the lens flares' quads, colour times "_FlareTexture", added.
ShaderDescription DescribeHaloShader();
ShaderDescription DescribeLensFlareShader();
ShaderDescription DescribeODSWorldTextureShader();
// "Hidden/Internal-StencilWrite": the deferred light volumes' stencil pre-pass, position only.
ShaderDescription DescribeStencilWriteShader();
// The deferred paths' shaders, the graphics settings' built-in shaders 0-2
// (DeferredShaderDescriptions.cpp): "Hidden/Internal-DeferredShading" (pass 0 a light from the
// G-buffer as "Lit/Diffuse"'s additive pass gives it, pass 1 the light buffer onto the camera),
// "Hidden/Internal-DeferredReflections" (pass 0 a probe's reflections, pass 1 those into the
// light buffer) and "Hidden/Internal-PrePassLighting" (a light into the pre-pass light buffer:
// pass 0 LDR, pass 1 HDR).
ShaderDescription DescribeDeferredShadingShader();
ShaderDescription DescribeDeferredReflectionsShader();
ShaderDescription DescribePrePassLightingShader();
// "Hidden/Internal-ScreenSpaceShadows", the graphics settings' screen-space shadow shader: a
// cascaded map resolved against "_CameraDepthTexture" into the light's attenuation per pixel
// over the collection's quad; pass 0 hard, the others tagged "ShadowmapFilter" (the inverse
// projection's "HardShadow_FORCE_INV_PROJECTION_IN_PS", "PCF_SOFT",
// "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"), each with its split-sphere variant.
ShaderDescription DescribeScreenSpaceShadowsShader();
// The reflection probes' hidden cube-map shaders, one face quad into one mip of a cube target:
// "Hidden/CubeBlend" ("_TexA" and "_TexB" mixed by "_value"), "Hidden/CubeCopy" ("_MainTex")
// and "Hidden/CubeBlur" ("_MainTex" averaged over "_Radius" texels "_Scale" x "_Texel" apart),
// each sampling level "_Level".
ShaderDescription DescribeCubeBlendShader();
ShaderDescription DescribeCubeCopyShader();
ShaderDescription DescribeCubeBlurShader();
// The "MOTIONVECTORS" pass of the motion-vector shader, which the lit shader shares.
ShaderPassDescription DescribeObjectMotionVectorsPass();
// "ImageEffects/ShowDepthNormalsMotion" over the blit quad: by "_Show" the camera's linear depth
// (0 near, 1 far) as grey, its view normals as 0.5 + n / 2, or its motion as 0.5 + 8 m in red
// and green.
ShaderDescription DescribeShowDepthNormalsMotionEffectShader();
// The test scenes' sky shaders, drawn after the opaque objects without depth write or culling:
// "Skybox/6 Sided", one pass per cube face in the skybox's order (+z, -z, +x, -x, +y, -y), each
// showing its face's texture (kSkyboxFaceTextures); "Skybox/Direction", one pass showing the
// direction from the camera as a colour, normalize(d) / 2 + 1 / 2 (the sky sphere's texture
// coordinates are its unit positions).
constexpr int kSkyboxFaceCount = 6;
extern const char* const kSkyboxFaceTextures[kSkyboxFaceCount];
ShaderDescription DescribeSixSidedSkyboxShader();
ShaderDescription DescribeDirectionSkyShader();
// The canvases' shaders ("UI/Default", "UI/DefaultETC1"): "_MainTex" plus "_TextureSampleAdd"
// times the vertex colour (the ETC1 kind's alpha from "_AlphaTex"), alpha-blended with the depth
// test of the global "trelm_GUIZTestMode"; the "TRELM_UI_CLIP_RECT" variant cuts to "_ClipRect".
ShaderDescription DescribeUIDefaultShader();
ShaderDescription DescribeUIDefaultETC1Shader();
