#pragma once
// How the update hub commits a queued text mesh: the text mesh's own ApplyPendingChanges, which
// applies its pending text, colour and layout changes in one rebuild. Reached by name, so the
// hub needs nothing else of the text mesh's class. Main thread.
namespace Tarnix
{
class Exception;
}

namespace TrelmEngine
{
class MonoBehaviour;
}

namespace Pennaro
{
// Runs the nearest ApplyPendingChanges of the behaviour's class chain; what it raises (or
// MissingMethodException for a behaviour without one) comes back in *raised, else null.
void ApplyPendingChanges(TrelmEngine::MonoBehaviour* textMesh, Tarnix::Exception** raised);
} // namespace Pennaro
