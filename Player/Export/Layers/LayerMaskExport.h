#pragma once
// The internal calls of TrelmEngine.LayerMask: layer numbers and names through the tag manager.
// Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetLayerMaskBindings();
