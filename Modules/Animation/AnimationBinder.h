#pragma once
// AnimationBinder: binds the curves of a legacy Animation's clips (numbered in a CurveIDLookup) to
// the game objects below its transform: transform channels, the active flag, material properties
// of the first renderer, fields found in the target's stored layout, a sprite renderer's colour
// channels, and everything else through the binding cache. It also collects the topmost transforms
// whose local values are animated and writes material values and sprite colours. Failures are silent: the entry's kind becomes 0. Main thread only.

#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CurveIDLookup;
class Object;
class Transform;
struct CurveID;
struct TypeRecord;

namespace AnimationBinder
{
    // The kind word of the material kinds: kind in bits 0-4, property ID in bits 5-28, component in
    // bits 29-30.
    inline int32_t PackMaterialKind(int32_t kind, int32_t propertyID, int32_t component) { return kind | (propertyID << 5) | (component << 29); }
    inline int32_t MaterialKindOf(int32_t bindType) { return bindType & 0x1f; }
    inline int32_t MaterialPropertyOf(int32_t bindType) { return (bindType >> 5) & 0xffffff; }
    inline int32_t MaterialComponentOf(int32_t bindType) { return (bindType >> 29) & 3; }

    struct BindResult
    {
        bool bound = false;
        void* targetPtr = nullptr;
        int32_t bindType = 0;
    };

    int InsertCurveID(CurveIDLookup& lookup, const CurveID& id);
    // Resizes bound to the lookup's entries (new ones zeroed), binds each, and lists in
    // affectedRoots the topmost transforms whose local position, rotation or scale is animated.
    void BindCurves(const CurveIDLookup& lookup, Transform& root, dynamic_array<BoundCurve>& bound, dynamic_array<Transform*>& affectedRoots);
    // The built-in rules for transforms, game objects, materials (target: the renderer) and fields
    // of the target's stored layout.
    BindResult BindCurve(const TypeRecord* type, Object& target, const char* attribute);
    // Through the binding cache.
    bool BindCustomCurve(const CurveID& id, Transform& transform, BoundCurve& bound);
    // Material kinds into the renderer's own material instance (false when the index is not
    // below its material count); a sprite renderer's colour channel through its colour setter;
    // every other kind through the binding cache.
    bool SetFloatValue(const BoundCurve& bound, float value);
}
