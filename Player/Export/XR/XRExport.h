#pragma once
// The internal calls of the XR subsystem manager's script side
// (TrelmEngine.Experimental.IntegratedSubsystem, TrelmEngine.Experimental.SubsystemManager): a
// script subsystem binding itself to its native instance, a descriptor's analytics report and
// the rebuild of the script-side descriptors. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetXRBindings();
