#pragma once
// Subscribes a component's parameterless method (of its class `klass`, which script subclasses
// inherit) to the event camera's screen-resize hook, or takes it off again (never subscribed
// twice). Main thread.
namespace Tarnix
{
class Class;
}

namespace TrelmEngine
{
class MonoBehaviour;
}

namespace Oxbel
{
void ListenToScreenSize(TrelmEngine::MonoBehaviour* component, Tarnix::Class* klass, const char* method, bool listen);
} // namespace Oxbel
