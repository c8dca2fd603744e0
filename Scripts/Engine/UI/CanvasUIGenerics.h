#pragma once
// The generic definitions of the canvas UI image ("InstancePool`1", "IndexedList`1",
// "TweenDriver`1", "TweenRoutine`1"); their instances are made per element type on first use.
namespace Tarnix
{
class Class;
class Image;
} // namespace Tarnix

namespace CanvasUI
{
Tarnix::Class* GetInstancePoolDefinition();
Tarnix::Class* GetIndexedListDefinition();
Tarnix::Class* GetTweenDriverDefinition();
Tarnix::Class* GetTweenRoutineDefinition();

// Before any instance is used.
void RegisterCanvasUIGenerics(Tarnix::Image* image);

// The raises of the generic bodies, out of line.
[[noreturn]] void RaiseIndexedListInsert();
[[noreturn]] void RaiseIndexedListEnumeration();
[[noreturn]] void RaiseTweenRoutineReset();
// Logs the pool's double-release error through the engine's error log.
void LogPoolDoubleRelease();
// Logs the tween driver's missing-container warning.
void LogTweenWithoutContainer();
} // namespace CanvasUI
