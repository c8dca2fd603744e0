#pragma once
// Test classes of the animator tests: an object that uses animators and counts the messages they
// pass on; a component that receives its animator's built-in root motion and runs a hook (which
// may destroy anything).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>
#include <functional>
#include <vector>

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

class RootMotionReceiver : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(RootMotionReceiver, Component)
public:
    explicit RootMotionReceiver(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static int s_Received;
    static std::function<void(RootMotionReceiver&)> s_OnMessage;

protected:
    ~RootMotionReceiver() override {}
};

// Receives "OnAnimatorMove" as a script would (the animator's message check finds it).
class MoveReceiver : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(MoveReceiver, Component)
public:
    explicit MoveReceiver(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static int s_Received;
    static std::function<void(MoveReceiver&)> s_OnMessage;

protected:
    ~MoveReceiver() override {}
};

// Receives "OnAnimatorIK" as a script would, keeping the layers it was sent.
class IKReceiver : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(IKReceiver, Component)
public:
    explicit IKReceiver(MemLabelId label) : Component(label) {}
    static void InitializeClass();
    static std::vector<int32_t> s_Layers;
    static std::function<void(IKReceiver&)> s_OnMessage;

protected:
    ~IKReceiver() override {}
};

void RegisterAnimatorTestTypes();
