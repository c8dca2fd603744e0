#include "Scripts/Engine/Animation/AnimationModuleRegistration.h"

#include "Scripts/Engine/Animation/Animation.h"

namespace TrelmEngine
{
void RegisterAnimationModule(Tarnix::Image* module)
{
    RegisterAnimation(module);
}
} // namespace TrelmEngine
