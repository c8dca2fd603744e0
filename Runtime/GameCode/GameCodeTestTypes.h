#pragma once
// Classes the frame-manager tests make objects of.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"

#include <functional>
#include <string>
#include <vector>

// A plain registered object: something for delayed calls to belong to.
class DelayedCallTarget : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(DelayedCallTarget, Object)
public:
    explicit DelayedCallTarget(MemLabelId label) : Object(label) {}
};

// A native behaviour that joins all three frame managers with its execution order and logs
// every frame call as "<label>.<Slot>" into one shared log.
class TestBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour)
public:
    explicit TestBehaviour(MemLabelId label);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string label;
    int executionOrder = 0;
    int addCount = 0;
    int removeCount = 0;
    std::function<void()> onUpdate; // run inside Update, after the log entry

    static std::vector<std::string> s_Calls;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// Records "<game object>:OnTransformChildrenChanged" into s_Messages.
class ChildrenChangedRecorder : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ChildrenChangedRecorder, Component)
public:
    explicit ChildrenChangedRecorder(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static std::vector<std::string> s_Messages;
    static std::function<void(ChildrenChangedRecorder&)> s_OnMessage; // run after the record
};

// A serialized reference to any object and a serialized value.
class ReferencingComponent : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ReferencingComponent, Component)
    TRELM_DECLARE_SERIALIZE(ReferencingComponent)
public:
    explicit ReferencingComponent(MemLabelId label) : Component(label) {}

    PPtr<Object> target;
    int32_t value = 0;
};

void RegisterGameCodeTestTypes();
