#pragma once
// Subscribes a component's parameterless method to the event camera's screen-resize hook, or
// takes it off again (never subscribed twice). Main thread.
namespace TrelmEngine
{
class MonoBehaviour;
}

namespace Oxbel
{
void ListenToScreenSize(TrelmEngine::MonoBehaviour* component, const char* method, bool listen);
} // namespace Oxbel
