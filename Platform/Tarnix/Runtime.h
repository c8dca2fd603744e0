#pragma once
// Start-up of the runtime: the collector, the core library and the metadata check.
namespace Tarnix
{
class Class;

// Starts the collector on the calling (main) thread, registers the core library and checks its
// metadata. Idempotent. Engine and script images register after it, parents before children.
bool Initialize();
bool IsInitialized();

// Checks every class registered so far: each C++ data member of a registered class is
// registered, in declaration order, at its real offset and with a type of its size, and no
// registration fault was reported. Logs each finding; false when there is any.
bool VerifyMetadata();
// For test and tool start-up: VerifyMetadata, or "<what> failed the metadata check" on stderr
// and abort.
void RequireVerifiedMetadata(const char* what);
// The same check for one class (without the registration faults of others).
bool VerifyClass(const Class* klass);
} // namespace Tarnix
