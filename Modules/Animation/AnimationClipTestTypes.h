#pragma once
// The clip and controller tests' types: an object that uses motions and controllers and records
// the messages they send it.

#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <functional>
#include <string>
#include <vector>

class MotionUser : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(MotionUser, Object)
public:
    explicit MotionUser(MemLabelId label) : Object(label), users(this) {}

    DependentsList users;
    std::vector<std::string> messages;
    // Runs after a message is recorded.
    std::function<void()> onMessage;

protected:
    ~MotionUser() override {}
};

// The clip and the user class, before the type numbering.
void RegisterAnimationClipTestTypes();
