#pragma once
// The internal calls of TrelmEngine.Gizmos: debug shapes, which the player never shows. Every
// call takes its arguments and does nothing, so scripts that draw gizmos run unchanged.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGizmosBindings();
