#pragma once
// What each group of a clip's curves drives, in the order of the clip's curves, and the objects
// its object-reference curves switch between (a sampled value is an index into that list).

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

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
