#pragma once
// Behaviour: the component that can be switched on and off. It takes part in the frame
// managers' runs exactly while it is enabled and its game object is active in the hierarchy:
// UpdateEnabledState (and Deactivate) register and unregister it through the subclass's
// AddToManager / RemoveFromManager, which choose the managers and the execution order.
//
// The flag m_IsAddedToManager always changes before the subclass is called, so a subclass may
// re-enter (enable, disable, destroy) from inside those calls. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class Behaviour : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(Behaviour, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(Behaviour)
public:
    // Enabled, not registered.
    explicit Behaviour(MemLabelId label);

    // Class initialisation and clean-up: create / delete the four frame managers.
    static void InitializeClass();
    static void CleanupClass();

    // Re-evaluates registration with the game object's active state (false when detached).
    void AwakeFromLoad(int mode) override;
    // Unregisters when registered; the operation does not matter.
    void Deactivate(int operation) override;
    bool IsBehaviour() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Nothing when unchanged; otherwise stores it and re-evaluates registration.
    void SetEnabled(bool enabled) override;

    // --- Frame slots, called by the managers (the defaults do nothing) ------------------------
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Registers with / leaves the managers this class runs in.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Registers when active and enabled, unregisters when inactive or disabled.
    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }

protected:
    ~Behaviour() override {}

private:
    uint8_t m_Enabled;
    uint8_t m_IsAddedToManager;
};
