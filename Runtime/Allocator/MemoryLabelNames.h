#pragma once
// Names of the memory labels as printed in reports.

#include "Runtime/Allocator/MemoryLabels.h"

// The built-in label's name; "Custom" for identifiers 156 and above (and anything out of range).
const char* GetMemLabelName(MemLabelId label);
