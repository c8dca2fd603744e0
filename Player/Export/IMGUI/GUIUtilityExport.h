#pragma once
// The internal calls of TrelmEngine.GUI, GUIClip, GUILayoutUtility and GUIUtility: all static,
// on the current GUI state (the display whose event is handled, else display 0): colours and
// the changed flag, hot and keyboard controls, control identifiers, windows, the visible
// rectangle, the default skin and the system pasteboard. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGUIUtilityBindings();
