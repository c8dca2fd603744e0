#pragma once
// The internal calls of TrelmEngine.Transform and TrelmEngine.RectTransform: every call is an
// instance call on the transform, value types cross by address.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTransformBindings();
