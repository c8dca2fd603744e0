#pragma once
// The end of a test that loaded scenes through the scene manager over a persistent manager of
// its own. What the loads made must go before that manager does: a later one hands out the same
// instance IDs for its own files. Main thread.

#include <functional>
#include <initializer_list>

struct TypeRecord;

// Waits for the loads still running, unloads every scene but the active one and lets a single
// load's clean-up take the active one's objects; then destroyLeftovers destroys what the loads
// left outside the scenes (assets outlive their scene), the script objects' finalizers now due
// run, the build's scene list is emptied and the persistent manager unset.
void EndSceneLoadingTest(const std::function<void()>& destroyLeftovers);

// Destroys every persistent object (a loaded asset) of each of the types, in the order given.
void DestroyPersistentObjectsOf(std::initializer_list<const TypeRecord*> types);
