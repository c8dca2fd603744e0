#pragma once
// The stored form of a curve key (node "Keyframe", version 3) of float, Vector3f and Quaternionf
// curves, for AnimationCurveTpl's Transfer.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<class T>
struct SerializeTraits<KeyframeTpl<T>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        // Fields absent from an older key read as a new key's: not weighted, weights 1/3. T{}
        // is zero in every component.
        if constexpr (TransferFunction::kIsReading)
            key = KeyframeTpl<T>(0.0f, T{});
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
        transfer.Transfer(key.weightedMode, "weightedMode");
        transfer.Transfer(key.inWeight, "inWeight");
        transfer.Transfer(key.outWeight, "outWeight");
    }
};
