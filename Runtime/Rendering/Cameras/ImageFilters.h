#pragma once
// Image filters: the texture-to-texture copy with a material (Blit) and the chain of image
// effects a camera runs on its picture, once after opaque geometry (kind 0) and once at the end
// of the camera (kinds 1 and 2), between temporaries of the render-texture pool. Main thread.
//
//   Filters ..... ImageFilter, ImageFilters (one per camera, in its render loop object)
//   Blits ....... Blit, BlitWithMaterial, BlitCore, DrawBlitQuad, BlitWithRects, GetBlitMaterial
//   Chain ....... RenderImageFilters, RenderOpaqueImageFilters, RenderFinalImageFilters

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CameraRenderLoop;
class Material;
class Object;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;

// Calls the component's effect with (source, destination); either may be null (the back buffer).
typedef void ImageFilterCallback(Object* component, RenderTexture* source, RenderTexture* destination);

enum ImageFilterKind : int32_t
{
    kImageFilterOpaque = 0,
    kImageFilterFinal = 1,
    kImageFilterAfterScale = 2,
};

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback* callback = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    int32_t kind = kImageFilterFinal;
};

class ImageFilters
{
public:
    ImageFilters();
    // Replaces a filter of the same component and callback; within its list a filter follows
    // those of lower kind, and those of its kind that sit at or before its component's index.
    void AddImageFilter(const ImageFilter& filter);
    // Removes every filter of the component and callback from both lists.
    void RemoveImageFilter(Object* component, ImageFilterCallback* callback);

    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_Opaque; }
    const dynamic_array<ImageFilter>& GetFinalFilters() const { return m_Final; }
    bool HasFilters() const { return !m_Opaque.empty() || !m_Final.empty(); }
    int32_t GetCommandBufferFilterCount() const { return m_CommandBufferCount; }

private:
    dynamic_array<ImageFilter> m_Opaque;
    dynamic_array<ImageFilter> m_Final;
    int32_t m_CommandBufferCount = 0;
};

// Blit flags.
enum BlitFlags : uint32_t
{
    kBlitSetActiveTarget = 1u << 0,
    kBlitSetMainTexture = 1u << 1,
    // Passed on to the target binding: the device viewport stays as the caller set it.
    kBlitTargetFlag = 1u << 2,
};

// Built-in blit materials (hide flags 61), by index.
enum BuiltinBlitMaterial : int32_t
{
    kBlitMaterialCopy = 0,
    kBlitMaterialTexArraySlice = 1,
    kBlitMaterialCopyDepth = 2,
    kBlitMaterialConvertTexture = 3,
    kBlitMaterialToDepth = 4,
    kBlitMaterialToDepthMSAA = 5,
    kBlitMaterialTexArraySliceToDepth = 6,
    kBlitMaterialTexArraySliceToDepthMSAA = 7,
    kBlitMaterialTex2DToTexArraySlice = 8,
    kBlitMaterialCount = 9,
};

namespace ImageFilterFunctions
{
    // The cached built-in material; null (with "Unable to blit. Shader is not yet initialized!")
    // while its shader is missing.
    Material* GetBlitMaterial(int index);
    // Forgets the cached materials (shut-down: the objects go with all others).
    void CleanupBlitMaterials();

    // Source into destination with every pass of a built-in material (source = destination does
    // nothing; a null source grabs the back buffer over the current camera's pixel rect).
    void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int sourceSlice, int destinationSlice, const Vector2f& scale,
              const Vector2f& offset, uint32_t flags);
    // pass -1: every pass.
    void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int destinationSlice, Material& material, int pass,
                          uint32_t flags, int destinationFace, const Vector2f& scale, const Vector2f& offset);
    void BlitCore(ShaderPassContext& context, Texture* source, RenderTexture* destination, int slice, const SharedMaterialData& data, const char* materialName,
                  Shader& shader, int pass, uint32_t flags, const Vector2f& scale, const Vector2f& offset);
    // One quad with explicit corners through the device's immediate mode.
    void DrawBlitQuad(Texture* source, const Vector2f& uvA, const Vector2f& uvB, RenderTexture* destination, const Vector2f& positionA,
                      const Vector2f& positionB, Material* material, bool toDepth, int destinationSlice);
    void BlitWithRects(Texture* source, const Vector2f& uvA, const Vector2f& uvB, RenderTexture* destination, const Vector2f& positionA,
                       const Vector2f& positionB, int builtinMaterial, int arraySlice, int destinationSlice);
    void RestoreWireframeMode(bool wireframe);
    // 1 without multisampling on the device, else the quality level's anti-aliasing in 1..8.
    int GetQualityAntiAliasing();

    // The chain over list from source to destination (either null: the back buffer).
    void RenderImageFilters(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const dynamic_array<ImageFilter>& list);
    // The opaque effects in place on the stack's current target; the camera's new target.
    RenderTexture* RenderOpaqueImageFilters(Camera& camera);
    // The final effects from the stack's current target into its final target; the stack's next
    // target.
    RenderTexture* RenderFinalImageFilters(Camera& camera);
}
