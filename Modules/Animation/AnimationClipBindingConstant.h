#pragma once
// What each group of a clip's curves drives, in the order of the clip's curves, and the objects
// its object-reference curves switch between (a sampled value is an index into that list).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

struct GenericBinding
{
    uint32_t path = 0;       // CRC-32 of the transform path
    uint32_t attribute = 0;  // channel kind, property hash or humanoid binding index
    PPtr<Object> script;
    int32_t typeID = -1;     // persistent class ID of the animated component
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // Set by the binding cache; never stored.
    uint8_t isDiscreteCurve = 0;

    bool operator==(const GenericBinding& other) const;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(GenericBinding) == 20, "a binding is 20 bytes");

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;

    AnimationClipBindingConstant() : genericBindings(kMemAnimation), pptrCurveMapping(kMemAnimation) {}
    bool operator==(const AnimationClipBindingConstant& other) const
    {
        return std::equal(genericBindings.begin(), genericBindings.end(), other.genericBindings.begin(), other.genericBindings.end()) &&
            std::equal(pptrCurveMapping.begin(), pptrCurveMapping.end(), other.pptrCurveMapping.begin(), other.pptrCurveMapping.end());
    }

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
