#pragma once
// The script API's own low-level internal calls: freeing unmanaged memory by allocator, kicking
// batched jobs, and sorting-layer values. Main thread.

#include <cstdint>

struct InternalCallBindingTable;

const InternalCallBindingTable& GetUtilitiesBindings();
