#pragma once
// Test classes of the animator tests: an object that uses animators and counts the messages they
// pass on.

#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class AnimatorUser : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(AnimatorUser, Object)
public:
    explicit AnimatorUser(MemLabelId label) : Object(label), uses(this) {}
    DependentLink uses;
    int modified = 0;
    int deleted = 0;

protected:
    ~AnimatorUser() override {}
};

void RegisterAnimatorTestTypes();
