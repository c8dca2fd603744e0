#pragma once
// The internal calls of TrelmEngine.TouchScreenKeyboard: the handle's keyboard record (made by
// the constructor call, released at the end of the frame its destroy call runs in, on the main
// thread) and the platform's one on-screen keyboard behind every handle.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTouchScreenKeyboardBindings();
// Records made and not yet released (tests).
int GetLiveKeyboardRecordCount();
