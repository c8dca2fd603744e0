#pragma once
// GenericBinding: what one group of an animation clip's curves drives, by transform path,
// attribute and component class. Below the animation module so that the classes with custom
// animation bindings (renderers, sprites) can fill the attribute their curves bind by; the
// module defines the comparison and the stored form (AnimationClipBindingConstant.cpp).

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

struct GenericBinding
{
    uint32_t path = 0;       // CRC-32 of the transform path
    uint32_t attribute = 0;  // channel kind, property hash or humanoid binding index
    PPtr<Object> script;
    int32_t typeID = -1;     // persistent class ID of the animated component
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // Set by the binding cache (and custom bindings of integer properties); never stored.
    uint8_t isDiscreteCurve = 0;

    bool operator==(const GenericBinding& other) const;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(GenericBinding) == 20, "a binding is 20 bytes");
