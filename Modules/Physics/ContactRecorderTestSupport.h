#pragma once
// Test components that record the 3-D trigger and collision messages their game object receives,
// as "<receiver>:<message> <other>", and may run a hook on each. ContactRecorder handles every
// message but "OnTriggerStay"; StayRecorder handles that one too.

#include "Runtime/BaseClasses/Component.h"

#include <functional>
#include <string>
#include <vector>

struct ContactRecord;

class ContactRecorder : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(ContactRecorder, Trelm::Component)
public:
    explicit ContactRecorder(MemLabelId label) : Super(label) {}

    static void InitializeClass();
    // The collision messages (their contact reports depend on it).
    uint32_t GetSupportedMessages() override;

    // Every message of every recorder, in delivery order.
    static std::vector<std::string> s_Messages;
    // A copy of each collision record received, with its side flag.
    static std::vector<ContactRecord> s_Collisions;
    // Run after a message is recorded: the message's name.
    std::function<void(const char* message)> onMessage;

protected:
    ~ContactRecorder() override {}
    static void OnMessage(Object* receiver, int messageID, void* data);
};

class StayRecorder : public ContactRecorder
{
    TRELM_DECLARE_OBJECT_CLASS(StayRecorder, ContactRecorder)
public:
    explicit StayRecorder(MemLabelId label) : Super(label) {}
    static void InitializeClass();
    uint32_t GetSupportedMessages() override;

protected:
    ~StayRecorder() override {}
};

// Counts the "OnControllerColliderHit" messages its game object receives and runs a hook on each.
class ControllerHitRecorder : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(ControllerHitRecorder, Trelm::Component)
public:
    explicit ControllerHitRecorder(MemLabelId label) : Super(label) {}
    static void InitializeClass();

    int hits = 0;
    std::function<void()> onHit;

protected:
    ~ControllerHitRecorder() override {}
};

void RegisterPhysicsTestTypes();
