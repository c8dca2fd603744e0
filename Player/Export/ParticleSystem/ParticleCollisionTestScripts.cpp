/*
 * Keeps a list of who sent each collision message, in one static vector that all instances of the
 * script share, so a test clears it before it starts listening.
 */
#include "Player/Export/ParticleSystem/ParticleCollisionTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Object.h"

namespace ParticleExportTest
{
void ParticleCollisionScript::OnParticleCollision(TrelmEngine::GameObject* other)
{
    // A wrapper without a native object also ends up as 0.
    const ::Object* native = other != nullptr ? static_cast<const ::Object*>(other->GetNativePointer()) : nullptr;
    s_Others.push_back(native != nullptr ? native->GetInstanceID() : 0);
}

void RegisterParticleCollisionTestScript()
{
    Tarnix::ClassBuilder<ParticleCollisionScript>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "ParticleCollisionScript")
        .Method("OnParticleCollision", &ParticleCollisionScript::OnParticleCollision);
}
} // namespace ParticleExportTest
