#pragma once
// Classes the frame-manager tests make objects of.

#include "Runtime/BaseClasses/ObjectDefines.h"

// A plain registered object: something for delayed calls to belong to.
class DelayedCallTarget : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(DelayedCallTarget, Object)
public:
    explicit DelayedCallTarget(MemLabelId label) : Object(label) {}
};

void RegisterGameCodeTestTypes();
