#pragma once
// AnimationEvent: a call an animation clip makes at a time of its timeline. Fields 1 to 7 are
// serialized ("time", "functionName", "data", "objectReferenceParameter", "floatParameter",
// "intParameter", "messageOptions"); the run-time fields are the animation code's while an
// event fires and are never serialized.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

namespace Trelm
{
class Component;
}
struct AnimatorClipInfo;
struct AnimatorStateInfo;

// The legacy animation state an event fires for; scripts see its script object as the sender.
class AnimationEventSender
{
public:
    virtual ScriptingObjectPtr GetScriptObject() = 0;

protected:
    ~AnimationEventSender() = default;
};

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
    // Set only while the event fires.
    AnimationEventSender* stateSender;
    const AnimatorStateInfo* stateInfo;
    const AnimatorClipInfo* clipInfo;

    // The stored fields only; each text carries its own padding.
    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Calls the method named functionName, with at most one argument taken from the event, on
    // every script behaviour of the component's game object in component order. False when the
    // game object is not active in the hierarchy. A method whose parameters the event cannot
    // fill is reported per behaviour; an enumerator it returns runs as the behaviour's coroutine.
    // The calls may destroy anything, the event's owner included: the event is copied first.
    static bool FireEvent(const AnimationEvent& event, Trelm::Component& component, AnimationEventSender* stateSender, const AnimatorStateInfo* stateInfo,
                          const AnimatorClipInfo* clipInfo);
    // Fills an object of the script class AnimationEvent; source 1 with a state sender, 2 with a
    // state info (an animator), else 0; a clip that no longer resolves is ID 0.
    static void ToScriptObject(const AnimationEvent& event, ScriptingObjectPtr destination);
};
