#pragma once
// The internal calls of TrelmEngine.Gradient: the script object's first field holds the native
// gradient it owns, made by Init and freed once by Cleanup from its finaliser. Instance calls
// refuse a null receiver or a zero gradient with ArgumentNullException "_trelm_self". Main
// thread (Cleanup: the finaliser pump).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGradientBindings();
