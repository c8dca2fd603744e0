#pragma once
// ParticleSystemForceField: places one force field in the scene. The field's settings live in a
// shared ForceFieldSettings record (update jobs hold it by reference); the component's transform
// is the field's local-to-world matrix. While enabled and active it is on the list the
// external-forces module walks (GetParticleSystemForceFields), in the order fields joined.
// Main thread.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ForceFieldSettings;

class ParticleSystemForceField : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(ParticleSystemForceField, Behaviour)
    TRELM_DECLARE_SERIALIZE(ParticleSystemForceField)
public:
    static constexpr int32_t kClassID = 330;

    explicit ParticleSystemForceField(MemLabelId label);

    // Registers the class; its initialisation makes the field list, its clean-up frees it.
    static void RegisterClass();

    // A sphere of range [0, 1] with every force 0.
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The settings to read; another holder may share them.
    const ForceFieldSettings& GetSettings() const { return *m_Settings; }
    // The settings to change: copied first while another holder shares them.
    ForceFieldSettings& EditSettings();
    // The record itself, for a holder that takes a reference (AddReference) or replaces it by
    // its private copy (SetSharedSettings with the result of ForceFieldSettings::MakeUnique).
    ForceFieldSettings* GetSharedSettings() const { return m_Settings; }
    void SetSharedSettings(ForceFieldSettings* settings) { m_Settings = settings; }

protected:
    ~ParticleSystemForceField() override;

private:
    ForceFieldSettings* m_Settings;
    bool m_Listed = false;
};

// The enabled fields of active game objects; empty before the class is initialised.
const dynamic_array<ParticleSystemForceField*>& GetParticleSystemForceFields();
