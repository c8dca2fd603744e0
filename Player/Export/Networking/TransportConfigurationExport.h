#pragma once
// The internal calls of the transport's four configuration records
// (TrelmEngine.Networking.ConnectionConfigInternal, HostTopologyInternal,
// ConnectionSimulatorConfigInternal, GlobalConfigInternal): create and destroy a native record,
// and write its fields, unchecked unless the record checks them itself. A call on a wrapper whose
// handle is zero raises ArgumentNullException "_trelm_self"; a zero configuration argument raises
// it for that argument. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTransportConfigurationBindings();
