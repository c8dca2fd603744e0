#pragma once
// The unused-asset collection: unloads every asset (an object that is neither a game object, a
// component nor a manager, and not marked to be kept) that no other object references, directly
// or through other objects. Roots are every object that is not such an asset, plus what the
// unused-asset-roots callbacks add. Assets read from files keep their instance IDs' file
// mapping, so a later reference loads them again; others are destroyed. Main thread.

// The two options of the engine's collection; this build's collection has no pass they steer.
void GarbageCollectSharedAssets(bool first, bool second);
