#include "Scripts/Game/Screens/EffectAnimation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

namespace Game
{
void EffectAnimation::OnEnable()
{
    Pennaro::pnroSpriteAnimator* animator = GetComponent<Pennaro::pnroSpriteAnimator>();
    if (!TrelmEngine::Object::op_Implicit(animator) || !animator->GetEnabled())
        return;
    // A clip still running from the last spawn would only take its rate again: halted, it starts
    // over from its first frame.
    animator->Halt();
    animator->Run(animator->ClipById(animator->get_startClipIndex()));
}

void RegisterEffectAnimation(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<EffectAnimation>(game, GameNames::kNamespace, "EffectAnimation")
        .Method("OnEnable", &EffectAnimation::OnEnable, Tarnix::MethodAttributes::Private);
}
} // namespace Game
