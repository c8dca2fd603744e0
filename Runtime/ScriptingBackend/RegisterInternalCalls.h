#pragma once
// Registration of the script API's internal calls (InternalCallList.h) at script-runtime start,
// before the runtime initialises. A subsystem that implements listed calls binds its native
// functions first; every listed name without one gets the runtime's placeholder, which raises
// System.NotImplementedException "<name> is not implemented yet" when script code calls it.
// Main thread, start-up only.

#include <cstddef>

// name: a listed name. False (reported) for a name that is not listed, for a null function and
// for a second binding of one name (the first stays), and after the list has registered.
bool BindInternalCall(const char* name, const void* function);

// Every listed name in list order, through AddInternalCall (observers see each). Once per
// process; later calls do nothing.
void RegisterStrippedInternalCalls();
void RegisterAllInternalCalls();

// Listed names with a bound native function; the others are placeholders.
size_t GetBoundInternalCallCount();
