#pragma once
// The internal call of TrelmEngine.Rendering.BatchRendererGroup: Destroy of the native group
// behind a script group's handle, which empties its registry slot. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetBatchRendererGroupBindings();
