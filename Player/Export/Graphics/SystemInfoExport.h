#pragma once
// The internal calls of TrelmEngine.SystemInfo: the device's texts through the platform calls,
// the graphics answers (version, shader level, format support, default formats), the
// operating-system family and the device type.
// Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetSystemInfoBindings();
