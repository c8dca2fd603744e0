#pragma once
// How the update hub commits a queued text mesh: the text mesh's own ApplyPendingChanges, which
// applies its pending text, colour and layout changes in one rebuild. Reached by name, so the
// hub needs nothing else of the text mesh's class. Main thread.
namespace TrelmEngine
{
class MonoBehaviour;
}

namespace Pennaro
{
// Runs the nearest ApplyPendingChanges of the behaviour's class chain; its exceptions reach the
// caller. A behaviour without one raises MissingMethodException.
void ApplyPendingChanges(TrelmEngine::MonoBehaviour* textMesh);
} // namespace Pennaro
