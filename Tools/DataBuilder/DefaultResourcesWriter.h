#pragma once
// "trelm default resources": the built-in resources the engine finds by class and name (the
// built-in resource table), each under the local identifier that table gives it: the error
// shader ("Internal-ErrorShader.shader", 17) and the clear shader ("Internal-Clear.shader", 68);
// the compute shaders of GPU skinning ("Internal-Skinning.compute", 300) and blend shapes
// ("Internal-BlendShape.compute", 301: ComputeShaderWriter.h);
// the spot lights' default cookie ("Soft.psd", 10001);
// the built-in skin ("GameSkin/GameSkin.guiskin", 11000, its script asset "GUISkin", 12001)
// and its textures ("GameSkin/box.png", 11001, ...: DefaultSkinAsset.h, DefaultSkinTextures.h);
// the built-in font ("Arial.ttf": material 10100, "Font.shader" 10101, font 10102, texture
// 10103: BuiltinFontAsset.h); the deferred lights' and reflection probes' volumes ("Cube.fbx"
// 10202, "icosphere.fbx" 10211, "icosahedron.fbx" 10212, "pyramid.fbx" 10213:
// LightShapeMeshes.h) and the XR splash's quad ("Quad.fbx" 10210); the splash screen's engine logo ("TrelmSplash-cube.png": texture
// 10403, sprite 10404: EngineSplashLogo.h); and the GUI's hidden shaders, which the table does not list: the engine finds them by shader
// name through the script mapper of the global managers, which refers to them here. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr const char* kDefaultResourcesFileName = "trelm default resources";
// The file as the data refers to it.
constexpr const char* kDefaultResourcesReferencePath = "Library/trelm default resources";

// A shader the script mapper names, and where it is in the file.
struct BuiltinNamedShader
{
    const char* shaderName;
    int64_t localIdentifier;
};
constexpr int kBuiltinGUIShaderCount = 5;
extern const BuiltinNamedShader kBuiltinGUIShaders[kBuiltinGUIShaderCount];
// The built-in shaders that scripts find by name (Shader.Find: "Unlit/Texture", which the sprite
// kit's run-time builders ask for, and the widget kit's seven, among which its draw calls choose),
// the canvases' default ones, named by the script mapper likewise, "Hidden/LineColours", the
// networked transform visualiser's lines, and "Standard", the GI's default meta material.
constexpr int kBuiltinScriptShaderCount = 12;
extern const BuiltinNamedShader kBuiltinScriptShaders[kBuiltinScriptShaderCount];

// The engine's hidden blit shaders, those of its nine built-in blit materials
// ("Hidden/BlitCopy", "Hidden/ConvertTexture", "Hidden/VR/BlitTexArraySlice",
// "Hidden/BlitCopyDepth", "Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA",
// "Hidden/VR/BlitTexArraySliceToDepth", "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
// "Hidden/VR/BlitFromTex2DToTexArraySlice"), then "Hidden/BlitCopyWithDepth" and the VR
// mirror's "Hidden/VR/Internal-VRDistortion", named by the script mapper likewise.
constexpr int kBuiltinBlitShaderCount = 11;
extern const BuiltinNamedShader kBuiltinBlitShaders[kBuiltinBlitShaderCount];

// The cameras' hidden shaders ("Hidden/Internal-DepthNormalsTexture",
// "Hidden/Internal-MotionVectors", "Hidden/Internal-ODSWorldTexture",
// "Hidden/Internal-ScreenSpaceShadows", the reflection probes' "Hidden/CubeBlend",
// "Hidden/CubeCopy" and "Hidden/CubeBlur", the deferred lights' "Hidden/Internal-StencilWrite",
// then "Hidden/Internal-DeferredShading", "Hidden/Internal-DeferredReflections" and
// "Hidden/Internal-PrePassLighting"), named by the script mapper likewise; the graphics
// settings' depth-normals, motion-vector and screen-space shadow shaders refer to the first,
// second and fourth, its deferred shading, deferred reflections and light pre-pass shaders to
// the last three.
constexpr int kBuiltinCameraShaderCount = 13;
constexpr int kBuiltinDeferredShadingShader = 8, kBuiltinDeferredReflectionsShader = 9, kBuiltinPrePassLightingShader = 10;
constexpr int kBuiltinHaloShader = 11, kBuiltinLensFlareShader = 12;
extern const BuiltinNamedShader kBuiltinCameraShaders[kBuiltinCameraShaderCount];

// The GI debug views' shaders ("Hidden/GIDebug/TextureUV", "Unlit/Color",
// "Hidden/GIDebug/UV1sAsPositions"), named by the script mapper likewise.
constexpr int kBuiltinGIDebugShaderCount = 3;
extern const BuiltinNamedShader kBuiltinGIDebugShaders[kBuiltinGIDebugShaderCount];

// The file's bytes for a data folder; false (logged) when a resource cannot be built.
bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes);
