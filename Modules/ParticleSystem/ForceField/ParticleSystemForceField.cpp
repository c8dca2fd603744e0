/*
 * Implements the force field component: its settings record, its serialization and the list of
 * fields that are currently active. The settings sit in a reference-counted record that jobs may
 * be reading, so every change here goes through EditSettings, which first makes the record unique.
 * The list exists between the type's init and cleanup callbacks, and the code that uses it copes
 * with its absence. A field joins and leaves the list through AddToManager and RemoveFromManager,
 * and its destructor leaves for it if needed.
 */
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"

#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <utility>

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleSystemForceField)
TRELM_IMPLEMENT_SERIALIZE(ParticleSystemForceField)

namespace
{
    // Null before the type is initialized and after its cleanup. It holds plain pointers and
    // doesn't own the fields.
    dynamic_array<ParticleSystemForceField*>* s_ForceFields = nullptr;

    void CreateForceFieldList() { s_ForceFields = TRELM_NEW(dynamic_array<ParticleSystemForceField*>, kMemParticles)(kMemParticles); }

    void DestroyForceFieldList()
    {
        TRELM_DELETE(s_ForceFields, kMemParticles);
        s_ForceFields = nullptr;
    }
}

// Returns an empty list when there is none, so callers can loop without a null check. Don't keep
// the reference past the type's cleanup, which deletes the list.
const dynamic_array<ParticleSystemForceField*>& GetParticleSystemForceFields()
{
    static const dynamic_array<ParticleSystemForceField*> s_None(kMemParticles);
    return s_ForceFields != nullptr ? *s_ForceFields : s_None;
}

void ParticleSystemForceField::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<ParticleSystemForceField>("ParticleSystemForceField", "", "ParticleSystem", kClassID);
    registration.initCallback = &CreateForceFieldList;
    registration.cleanupCallback = &DestroyForceFieldList;
    GetTypeManager().RegisterType(registration);
}

ParticleSystemForceField::ParticleSystemForceField(MemLabelId label)
    : Super(label), m_Settings(TRELM_NEW(ForceFieldSettings, kMemParticles)(kMemParticles))
{
    // Needs m_Settings to exist already, as Reset writes through EditSettings.
    Reset();
}

ParticleSystemForceField::~ParticleSystemForceField()
{
    // Otherwise the list would keep a pointer to a destroyed field.
    if (m_Listed)
        RemoveFromManager();
    ForceFieldSettings::Release(m_Settings);
}

void ParticleSystemForceField::Reset()
{
    Super::Reset();
    ForceFieldSettings& s = EditSettings();
    s.shape = kForceFieldSphere;
    s.rangeStart = 0.0f;
    s.rangeEnd = 1.0f;
    s.cylinderLength = 1.0f;
    s.focusFraction = 0.0f;
    s.tiltRandomness = Vector2f(0.0f, 0.0f);
    // Every strength starts as the constant 0, so a new field exerts no force until one is set.
    for (MinMaxCurve* c : {&s.linearForceX, &s.linearForceY, &s.linearForceZ, &s.gravityStrength, &s.spinSpeed, &s.spinAttraction,
                           &s.dragStrength, &s.vectorSpeed, &s.vectorAttraction})
        c->Reset(kModeScalar, 0.0f);
    s.dragBySize = false;
    s.dragBySpeed = false;
    s.vectorTexture = PPtr<Texture3D>();
}

// The call may replace m_Settings with another record, so fetch the reference anew for each edit
// instead of keeping an older one.
ForceFieldSettings& ParticleSystemForceField::EditSettings()
{
    m_Settings = ForceFieldSettings::MakeUnique(m_Settings);
    return *m_Settings;
}

void ParticleSystemForceField::AddToManager()
{
    // Joining twice has no effect, which keeps each field in the list at most once.
    if (m_Listed || s_ForceFields == nullptr)
        return;
    m_Listed = true;
    s_ForceFields->push_back(this);
}

void ParticleSystemForceField::RemoveFromManager()
{
    if (!m_Listed)
        return;
    // Cleared before the list is looked at, so a field that outlives the list still ends up
    // unlisted.
    m_Listed = false;
    if (s_ForceFields == nullptr)
        return;
    // Ordered, so the fields act in the order they joined.
    ParticleSystemForceField** end = s_ForceFields->end();
    ParticleSystemForceField** at = std::find(s_ForceFields->begin(), end, this);
    if (at == end)
        return;
    // Closes the gap by shifting the later fields down: removing B from A, B, C copies C over B,
    // and pop_back drops the spare last entry.
    std::copy(at + 1, end, at);
    s_ForceFields->pop_back();
}

template<class TransferFunction>
void ParticleSystemForceField::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Every kind touches the curves (fast forms, records), so never a record a job may read.
    ForceFieldSettings& s = EditSettings();
    transfer.Transfer(s.shape, "shape");
    transfer.Align();
    transfer.Transfer(s.rangeStart, "rangeStart");
    transfer.Transfer(s.rangeEnd, "rangeEnd");
    transfer.Transfer(s.cylinderLength, "cylinderLength");
    transfer.Transfer(s.focusFraction, "focusFraction");
    transfer.Transfer(s.tiltRandomness, "tiltRandomness");
    // The pairs hold pointers, so the transfer works on the record's own curves and a read lands
    // in the settings.
    for (auto [curve, name] : {std::pair{&s.linearForceX, "linearForceX"}, std::pair{&s.linearForceY, "linearForceY"},
                               std::pair{&s.linearForceZ, "linearForceZ"}, std::pair{&s.gravityStrength, "gravityStrength"},
                               std::pair{&s.spinSpeed, "spinSpeed"}, std::pair{&s.spinAttraction, "spinAttraction"},
                               std::pair{&s.dragStrength, "dragStrength"}, std::pair{&s.vectorSpeed, "vectorSpeed"},
                               std::pair{&s.vectorAttraction, "vectorAttraction"}})
        TransferMinMaxCurveField(*curve, name, transfer);
    transfer.Transfer(s.dragBySize, "dragBySize");
    transfer.Transfer(s.dragBySpeed, "dragBySpeed");
    // The two bools are narrower than the fields around them, so the stream is realigned before
    // the texture reference.
    transfer.Align();
    transfer.Transfer(s.vectorTexture, "vectorTexture");
}
