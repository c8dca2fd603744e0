#pragma once
// The internal calls of TrelmEngine.RectOffset: four integer margins in a native record that
// the script handle's first field points at. A handle made by script code owns its record
// (InternalCreate, freed by InternalDestroy from its finaliser); one made for a GUI style shares
// the style's. Instance calls refuse a null receiver or a zero record with ArgumentNullException
// "_trelm_self". Main thread (InternalDestroy: the finaliser pump).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetRectOffsetBindings();
