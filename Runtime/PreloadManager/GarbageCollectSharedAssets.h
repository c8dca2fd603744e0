#pragma once
// The unused-asset collection: a mark-and-sweep over the object registry. Roots are the scene's
// run-time components, objects whose hide flags say "don't unload", the global managers, what
// the unused-asset-roots callbacks add (the asset reference storage among them) and, with the
// second option, every object not read from a file. Everything else that no root reaches,
// directly or through other objects, is deleted in batches; an object read from a file keeps
// its ID's file mapping, so a later reference loads it again. Objects loaded during the call are
// not in its snapshot and survive. Main thread; calls are serialised.

// scanScriptObjects: also keep what live script objects reference (this build's script runtime
// offers no walk of its live objects yet, so nothing more is kept). Answers the number of
// objects unloaded.
int GarbageCollectSharedAssets(bool scanScriptObjects, bool nonPersistentAreRoots);
