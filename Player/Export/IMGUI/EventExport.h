#pragma once
// The internal calls of TrelmEngine.Event and TrelmEngine.GUISettings. An Event holds its native
// record (InputEvent, GUI label) in its first field: Internal_Create makes it, Internal_Destroy
// frees it. Instance calls, and PopEvent's target, refuse a null object or a zero record with
// ArgumentNullException "_trelm_self" before any work. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetEventBindings();
