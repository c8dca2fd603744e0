/*
 * Turns two conditions, enabled and active, into registration with the frame managers, calling the
 * subclass only when the combined state differs from what m_IsAddedToManager records.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Behaviour)

Behaviour::Behaviour(MemLabelId label)
    : Trelm::Component(label)
    , m_Enabled(1)
    , m_IsAddedToManager(0)
{
}

void Behaviour::InitializeClass()
{
    // Must run before the first registration, because the manager accessors fail fatally without
    // it.
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int operation)
{
    (void)operation;
    // Also covers a subclass callback that leads back here: the flag is already clear, so
    // RemoveFromManager is not called twice.
    if (m_IsAddedToManager == 0)
        return;
    m_IsAddedToManager = 0;
    RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool enabled = m_Enabled != 0;
    const bool registered = m_IsAddedToManager != 0;
    // For example, enabled but inactive and registered takes the second branch; enabled, active
    // and already registered takes neither.
    if (active && enabled && !registered)
    {
        m_IsAddedToManager = 1;
        AddToManager();
    }
    else if (registered && (!active || !enabled))
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}

// "m_Enabled" is a byte read as a boolean, padded to 4.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_IsAddedToManager is not transferred: it is runtime state, which AwakeFromLoad works out
    // again.
    transfer.Transfer(m_Enabled, "m_Enabled", kTreatIntegerValueAsBoolean | 0x1);
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(Behaviour)
