#pragma once
// The internal calls of TrelmEngine.JsonUtility over the JSON module's conversions. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetJsonUtilityBindings();
