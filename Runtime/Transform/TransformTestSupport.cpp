/*
 * Builds hierarchies from parent tables and reads their chains back, and supplies a scoped change
 * system and a component that logs transform messages. The recorder's log and hooks are static, so
 * all recorders share them and a test must reset them. RegisterTransformTestTypes attaches
 * InitializeRecorder to the type, which is how OnMessage gets connected to the message handler.
 */
#include "Runtime/Transform/TransformTestSupport.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

TransformHierarchy* MakeTestHierarchy(const std::vector<int32_t>& parents, uint32_t extraCapacity)
{
    const uint32_t n = uint32_t(parents.size());
    TransformHierarchy* h = TransformHierarchy::Create(n + extraCapacity, kMemTransform);
    // Takes the index of the last reserved slot, hence n - 1; the extraCapacity slots stay in the
    // free chain.
    ReserveFront(*h, int32_t(n) - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        h->m_Parent[i] = parents[i];
        h->m_Local[i] = TransformTRS{ Vector3f::zero, 0.0f, Quaternionf::identity, Vector3f::one, 0.0f };
        h->m_SubtreeSize[i] = 0;
    }
    // Each slot adds 1 to itself and its ancestors, so parents must be complete and sizes zero
    // before this loop. For { -1, 0, 1, 1, 0 } the sizes become 5, 3, 1, 1, 1.
    for (uint32_t i = 0; i < n; ++i)
        AddSubtreeSize(*h, int32_t(i), 1);
    return h;
}

std::vector<int32_t> UsedChain(const TransformHierarchy& h)
{
    std::vector<int32_t> chain;
    // The size limit ends the walk on a chain that loops: the result then has capacity + 1
    // entries, one more than a valid chain can have.
    for (int32_t i = 0; i != -1 && chain.size() <= h.m_Capacity; i = h.m_Next[i])
        chain.push_back(i);
    return chain;
}

std::vector<int32_t> FreeChainOf(const TransformHierarchy& h)
{
    std::vector<int32_t> chain;
    for (int32_t i = h.m_FreeHead; i != -1 && chain.size() <= h.m_Capacity; i = h.m_Next[i])
        chain.push_back(i);
    return chain;
}

ScopedChangeSystem::ScopedChangeSystem(const char* name, uint32_t kinds)
    : m_Bit(GetTransformChangeDispatch().RegisterSystem(name, kinds))
{
}

ScopedChangeSystem::~ScopedChangeSystem()
{
    GetTransformChangeDispatch().UnregisterSystem(&m_Bit);
}

void ScopedChangeSystem::InterestAll(TransformHierarchy& h) const
{
    // Covers the slots in use at the time of the call.
    for (int32_t slot : UsedChain(h))
        GetTransformChangeDispatch().SetSystemInterested(h, uint32_t(slot), m_Bit, true);
}

TRELM_IMPLEMENT_OBJECT_CLASS(TransformMessageRecorder)

std::vector<std::string> TransformMessageRecorder::s_Messages;
void (*TransformMessageRecorder::s_OnMessage)(TransformMessageRecorder&, const char*) = nullptr;

void (*TransformMessageRecorder::s_OnDeactivate)(TransformMessageRecorder&) = nullptr;

void TransformMessageRecorder::Deactivate(int)
{
    if (s_OnDeactivate != nullptr)
        s_OnDeactivate(*this);
}

void (*TransformMessageRecorder::s_OnWillDestroy)(TransformMessageRecorder&) = nullptr;

void TransformMessageRecorder::WillDestroyComponent()
{
    if (s_OnWillDestroy != nullptr)
        s_OnWillDestroy(*this);
}

void TransformMessageRecorder::OnMessage(Object* receiver, int messageID, void*)
{
    TransformMessageRecorder& recorder = *static_cast<TransformMessageRecorder*>(receiver);
    const char* message = GetMessageHandler().GetMessageByID(messageID).messageName;
    // The entry is stored before the hook runs, because the hook may destroy the recorder; nothing
    // reads the recorder after it.
    s_Messages.push_back(std::string(recorder.GetName()) + ":" + message);
    if (s_OnMessage != nullptr)
        s_OnMessage(recorder, message);
}

namespace
{
    void InitializeRecorder()
    {
        // One callback serves all five messages and gets the name back from the message ID.
        for (const MessageIdentifier* message : { &EngineMessages::kOnBeforeTransformParentChangedMessage, &EngineMessages::kOnTransformParentChangedMessage, &EngineMessages::kOnTransformChildrenChangedMessage,
                 &EngineMessages::kOnRectTransformDimensionsChangeMessage, &EngineMessages::kOnRectTransformRemovedMessage })
            GetMessageHandler().RegisterMessageCallback(TransformMessageRecorder::GetTypeStatic(), *message, &TransformMessageRecorder::OnMessage, nullptr);
    }
}

void RegisterTransformTestTypes()
{
    TypeRegistration recorder = MakeObjectTypeRegistration<TransformMessageRecorder>("TransformMessageRecorder", "", "Tests", TestClassIDs::kTransform + 1);
    recorder.initCallback = &InitializeRecorder;
    GetTypeManager().RegisterType(recorder);
}
