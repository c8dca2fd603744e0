#pragma once
// The internal calls of the script API's Screen (the main screen's size, density and
// orientation) and Cursor (always visible here; the lock state is kept). Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetScreenBindings();
