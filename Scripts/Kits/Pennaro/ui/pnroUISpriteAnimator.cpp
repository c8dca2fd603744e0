/*
 * Changes only where the time step comes from: Update hands pnroUIClock::FrameSeconds() to the
 * inherited Advance, so playback itself stays in the base class, and registration marks Update as
 * an override.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUISpriteAnimator.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"

namespace Pennaro
{
void pnroUISpriteAnimator::Update()
{
    Advance(pnroUIClock::FrameSeconds());
}

void RegisterUISpriteAnimator(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUISpriteAnimator;
    ClassBuilder<Self>(game, "", "pnroUISpriteAnimator")
        .Constructor<&Self::Ctor>()
        .Method("Update", &Self::Update, RH::kOverride);
}
} // namespace Pennaro
