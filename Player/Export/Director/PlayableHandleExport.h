#pragma once
// The playable handle's internal calls: validity and the script type of the playable behind a
// handle, their exceptions raised into the caller.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPlayableHandleBindings();
