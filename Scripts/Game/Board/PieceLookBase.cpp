/*
 * Registers the piece look interface and its abstract base, whose SetLook has an empty body: a
 * derived look that does not override it ignores the call. The base declares the interface in the
 * metadata, so looks deriving from it need not.
 */
#include "Scripts/Game/Board/PieceLookBase.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
void PieceLookBase::SetLook(int32_t, Tarnix::String*) {}

void RegisterPieceLookBase(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TrelmEngine::RegistrationHelpers;
    ClassBuilder<IPieceLook>(game, GameNames::kNamespace, "IPieceLook").AbstractMethod<void(int32_t, Tarnix::String*)>("SetLook");
    ClassBuilder<PieceLookBase>(game, GameNames::kNamespace, "PieceLookBase", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract)
        .Interface<IPieceLook>()
        .Method("SetLook", &PieceLookBase::SetLook, RH::kOverride);
}
} // namespace Game
