#pragma once
// The animator's internal calls: parameters by name hash (and triggers by name), state and
// transition queries, play requests, the parameter list, the manual update and the name hash.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAnimatorBindings();
