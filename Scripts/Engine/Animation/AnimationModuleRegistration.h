#pragma once
// The animation module "TrelmEngine.AnimationModule.dll": the legacy animation component and its
// states, the animator with its values and parameters, the animation playables, the animation
// event, the state-machine behaviour, and the controllers, avatars and constraints.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterAnimationModule(Tarnix::Image* module);
} // namespace TrelmEngine
