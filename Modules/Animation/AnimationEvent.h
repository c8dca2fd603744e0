#pragma once
// AnimationEvent: a call an animation clip makes at a time of its timeline. Fields 1 to 7 are
// serialized ("time", "functionName", "data", "objectReferenceParameter", "floatParameter",
// "intParameter", "messageOptions"); the run-time fields are the animation code's while an
// event fires and are never serialized.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct AnimationEvent
{
    // Time 0, empty texts (default string label), no object, zero numbers and run-time fields.
    AnimationEvent();

    float time;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    void* runtimeFields[3];

    // The stored fields only; each text carries its own padding.
    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
