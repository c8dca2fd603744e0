#pragma once
// Liveness walk: which script objects of a class are still reachable from given roots and from
// script statics, found precisely through the class metadata (registered fields, array
// elements). Used to find engine assets that scripts still reference. GC handles are not roots,
// so the wrappers the engine holds for its own objects do not count; thread stacks are not
// walked either. Objects reachable only through memory the metadata does not describe
// (coroutine frames) are not found. Main thread; no collection runs objects away meanwhile,
// since everything walked is reachable from the caller's roots.
#include <cstdint>

namespace Tarnix
{
class Class;
class Object;
class LivenessWalk;

// Receives found objects in batches of at most the walk's maximum count; the array is valid
// during the call only.
using LivenessReport = void (*)(Object** objects, int32_t count, void* userData);
using LivenessCallback = void (*)();

// Starts a walk reporting objects whose class is or derives from `filter` (interfaces count).
// onBegin (may be null) runs at once, onEnd when the walk ends.
LivenessWalk* LivenessBegin(Class* filter, int32_t maxCount, LivenessReport report, void* userData, LivenessCallback onEnd,
                            LivenessCallback onBegin);
// Reports every not yet reported object of the filter class reachable from `root` (itself included).
void LivenessFromRoot(Object* root, LivenessWalk* walk);
// The same from every static reference field of every registered class.
void LivenessFromStatics(LivenessWalk* walk);
// Runs onEnd and frees the walk.
void LivenessEnd(LivenessWalk* walk);
} // namespace Tarnix
