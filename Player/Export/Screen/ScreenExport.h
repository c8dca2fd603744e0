#pragma once
// The internal calls of the script API's Screen (the main screen's size, density and
// orientation), Cursor (always visible here; the lock state is kept) and Display's relative
// position (one display here, with no positions of its own). Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetScreenBindings();
