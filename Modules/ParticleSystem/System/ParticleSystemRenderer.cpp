/*
 * Registers the renderer's class and instantiates its serialization, which passes through the base
 * component's fields and adds none.
 */
#include "Modules/ParticleSystem/System/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

TRELM_IMPLEMENT_SERIALIZE(ParticleSystemRenderer)
