#pragma once
// The internal calls of TrelmEngine.GUIStyle and TrelmEngine.GUIStyleState: field access to the
// native style (its first field), its life cycle, and drawing and measuring content with it on
// the current GUI state. Instance calls refuse a null object or a zero record with
// ArgumentNullException "_trelm_self" before converting any content. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGUIStyleBindings();
