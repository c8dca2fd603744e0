#pragma once
// The internal calls of TrelmEngine.Input: keys, mouse buttons, axes and buttons, the mouse and
// composition state of the input manager, and the platform's published touches.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetInputBindings();
