#pragma once
// The internal calls of TrelmEngine.Canvas (instance calls on the canvas; the two default
// material calls are static), TrelmEngine.CanvasGroup, TrelmEngine.CanvasRenderer (a negative
// material count raises an argument-out-of-range exception) and TrelmEngine.UISystemProfilerApi,
// whose calls do nothing.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetUIBindings();
