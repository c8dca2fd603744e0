#pragma once
// The internal calls of the script API's Application: quitting, the playing state, the
// platform, the paths, the versions, URL opening and the target frame rate. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetApplicationBindings();
