#pragma once
// The internal calls of TrelmEngine.Time over the time manager: the active and fixed clock
// records, the time scale, the frame count and the real time. The engine counts in doubles;
// scripts read floats. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTimeBindings();
