#pragma once
// Test helpers: hierarchies built directly from a depth-first parent table, without Transform
// objects, and a change system registered for the duration of a test.

#include "Runtime/Transform/TransformHierarchy.h"

#include <vector>

// parents[i]: parent slot of slot i in depth-first order (-1 for slot 0). Identity values.
// extraCapacity free slots follow the used ones.
TransformHierarchy* MakeTestHierarchy(const std::vector<int32_t>& parents, uint32_t extraCapacity = 0);
// Slots along the used chain from slot 0.
std::vector<int32_t> UsedChain(const TransformHierarchy& hierarchy);
std::vector<int32_t> FreeChainOf(const TransformHierarchy& hierarchy);

class ScopedChangeSystem
{
public:
    ScopedChangeSystem(const char* name, uint32_t kinds);
    ~ScopedChangeSystem();
    int32_t Bit() const { return m_Bit; }
    uint64_t Mask() const { return uint64_t(1) << m_Bit; }
    // Interested in every used slot of the hierarchy.
    void InterestAll(TransformHierarchy& hierarchy) const;

private:
    int32_t m_Bit;
};

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <string>

// Records the transform messages its game object receives as "<game object>:<message>" into
// s_Messages; s_OnMessage, s_OnDeactivate and s_OnWillDestroy (when set) run inside the call.
class TransformMessageRecorder : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TransformMessageRecorder, Component)
public:
    explicit TransformMessageRecorder(MemLabelId label) : Component(label) {}

    static std::vector<std::string> s_Messages;
    static void (*s_OnMessage)(TransformMessageRecorder& receiver, const char* message);
    static void (*s_OnDeactivate)(TransformMessageRecorder& receiver);
    static void (*s_OnWillDestroy)(TransformMessageRecorder& receiver);
    static void OnMessage(Object* receiver, int messageID, void* data);
    void Deactivate(int operation) override;
    void WillDestroyComponent() override;

protected:
    ~TransformMessageRecorder() override {}
};

// Before the object model's types are initialised.
void RegisterTransformTestTypes();
