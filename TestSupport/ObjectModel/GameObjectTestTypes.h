#pragma once
// Component classes the game-object tests attach: they record what the game object does to
// them in one shared call log.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <functional>
#include <string>
#include <vector>

class MessageIdentifier;

// "TestMessage": delivered to TestComponent, which logs it and runs its onMessage.
extern MessageIdentifier kTestComponentMessage;

class TestComponent : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestComponent, Component)
    TRELM_DECLARE_SERIALIZE(TestComponent)
public:
    explicit TestComponent(MemLabelId label) : Component(label) {}

    void AwakeFromLoad(int mode) override;
    void Deactivate(int operation) override;
    uint32_t GetSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) override;
    void WillDestroyComponent() override;

    void Log(const std::string& what) { s_Calls.push_back(label + ":" + what); }
    static void OnMessage(Object* receiver, int messageID, void* data);

    std::string label;
    uint32_t supportedMessages = 0;
    std::function<void()> onDeactivate;
    std::function<void()> onMessage;
    std::function<void()> onWillDestroy;
    std::function<void()> onMaskChanged;
    // Run by every TestComponent's AwakeFromLoad (components are awoken before a test can
    // reach them); cleared by the tests that set it.
    static std::function<void(TestComponent&)> s_OnAwake;
    // Run when a TestComponent is written (a clone's copy, a save); stands for a script's
    // before-serialize callback. Cleared by the tests that set it.
    static std::function<void(TestComponent&)> s_OnWrite;

    static std::vector<std::string> s_Calls;
};

// A second component class, derived from the first, for the type-range lookups.
class TestDerivedComponent : public TestComponent
{
    TRELM_DECLARE_OBJECT_CLASS(TestDerivedComponent, TestComponent)
public:
    explicit TestDerivedComponent(MemLabelId label) : TestComponent(label) {}
};

// Registered under the script behaviour's class name, so the awake queue files it as a script.
class TestScript : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestScript, Component)
public:
    explicit TestScript(MemLabelId label) : Component(label) {}
    void AwakeFromLoad(int mode) override;
};

class TestNamedObject : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestNamedObject, NamedObject)
public:
    explicit TestNamedObject(MemLabelId label) : NamedObject(label) {}
};

void RegisterGameObjectTestTypes();
// TestScript as "MonoBehaviour" (ID 114), for test processes below the behaviour scripts; the
// others register the engine's class.
void RegisterScriptStandInTestType();
