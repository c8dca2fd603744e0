#pragma once
// ParticleSystemRenderer (class 199): the component a particle system draws through. It holds
// only its component part until the particle renderer fills it in.

#include "Runtime/BaseClasses/Component.h"

class ParticleSystemRenderer : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(ParticleSystemRenderer)
public:
    explicit ParticleSystemRenderer(MemLabelId label) : Component(label) {}

protected:
    ~ParticleSystemRenderer() override = default;
};
