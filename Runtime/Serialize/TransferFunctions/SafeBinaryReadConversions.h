#pragma once
// The conversions of stored basic values that the checked reader has from start-up.

void RegisterBuiltinConversionFunctions();
