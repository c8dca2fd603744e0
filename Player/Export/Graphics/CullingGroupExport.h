#pragma once
// The internal calls of TrelmEngine.CullingGroup: Dispose and the finaliser's report, over the
// native group the script object's first field holds. A null receiver or a zero field raises
// ArgumentNullException "_trelm_self". Dispose runs on the main thread; the finaliser's call
// runs on the finaliser thread and leaves the destruction to the main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetCullingGroupBindings();
