#pragma once
// StencilMaterialCache: the stencil materials masks and masked graphics draw with. One derived
// material per base material and stencil setting is shared by all holders and counted; the
// last Release destroys it. Holders acquire the new material before releasing the old one, so
// an unchanged setting keeps its material. A base material without the canvas shader's stencil
// properties is used as it is, with a warning. Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Material;
}

namespace CanvasUI
{
// The engine's stencil codes the cache's settings use.
namespace StencilCode
{
constexpr int32_t kKeep = 0;
constexpr int32_t kZero = 1;
constexpr int32_t kReplace = 2;
constexpr int32_t kEqual = 3;
constexpr int32_t kAlways = 8;
constexpr int32_t kColorAll = 15;
constexpr int32_t kColorNone = 0;
} // namespace StencilCode

class StencilMaterialEntry : public Tarnix::Object
{
    TARNIX_CLASS(StencilMaterialEntry, Tarnix::Object)
public:
    TrelmEngine::Material* baseMaterial;
    TrelmEngine::Material* customMaterial;
    int32_t count;
    int32_t stencilRef;
    int32_t operation;
    int32_t comparison;
    int32_t readMask;
    int32_t writeMask;
    bool alphaClip;
    int32_t colorMask;
};

class StencilMaterialCache : public Tarnix::Object
{
    TARNIX_CLASS(StencilMaterialCache, Tarnix::Object)
public:
    // The base itself when the setting changes nothing (reference 0 or less, every colour
    // channel) or the base is null or destroyed.
    static TrelmEngine::Material* Acquire(TrelmEngine::Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                                          int32_t colorMask, int32_t readMask, int32_t writeMask);
    static TrelmEngine::Material* Acquire(TrelmEngine::Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                                          int32_t colorMask)
    {
        return Acquire(baseMaterial, stencilRef, operation, comparison, colorMask, 255, 255);
    }
    // A material the cache did not hand out, null or destroyed, is ignored.
    static void Release(TrelmEngine::Material* customMaterial);
    static void ClearAll();
    static Tarnix::List<StencilMaterialEntry*>* Entries();

private:
    static inline Tarnix::List<StencilMaterialEntry*>* s_Entries = nullptr;
};

void RegisterStencilMaterialCache(Tarnix::Image* image);
} // namespace CanvasUI
