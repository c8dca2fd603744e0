#pragma once
// The internal calls of TrelmEngine.AnimationCurve: the script object's first field holds the
// native curve it owns, made by Internal_Create and freed once by Internal_Destroy from its
// finaliser. Instance calls refuse a null receiver or a zero curve with ArgumentNullException
// "_trelm_self". Main thread (the destroy call: the finaliser pump).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAnimationCurveBindings();
