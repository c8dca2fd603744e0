#pragma once
// A test component that records every 2-D trigger and collision message its game object
// receives, as "<receiver>:<message> <other>", and may run a hook on each.

#include "Runtime/BaseClasses/Component.h"

#include <functional>
#include <string>
#include <vector>

struct ContactPairRecord;

class ContactRecorder2D : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ContactRecorder2D, Component)
public:
    explicit ContactRecorder2D(MemLabelId label) : Component(label) {}

    static void InitializeClass();

    // Every message of every recorder, in delivery order.
    static std::vector<std::string> s_Messages;
    // The last collision snapshot any recorder received (copied).
    static std::vector<ContactPairRecord> s_Snapshots;
    // Run after a message is recorded: the message's name and its other collider's instance ID.
    std::function<void(const char* message, int32_t other)> onMessage;

protected:
    ~ContactRecorder2D() override {}

private:
    static void OnMessage(Object* receiver, int messageID, void* data);
};

void RegisterPhysics2DTestTypes();
