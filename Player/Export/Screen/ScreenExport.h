#pragma once
// The internal calls of the script API's Screen (the main screen's size, density and
// orientation), Cursor (always visible here; the lock state is kept) and Display (each display's
// sizes from the platform layer by handle; the pointer's position relative to a display, which
// is always (0, 0) on display 0 here). Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetScreenBindings();
