#pragma once
// Device facts the engine core asks of the platform layer: physical memory, processor count and
// the device identifier. Each is read once from the host and cached. Tests may override the
// first two.

// Physical memory in MiB. Chooses the job allocators' block size (256 KiB below 2,048 MiB).
int IPhoneGetPhysicalMemoryMB();

// Number of processors; 0 when the host query fails. The job queue uses it minus 1 as worker count.
int IPhoneGetProcessorCount();

// The device's identifier text, NUL-terminated and never null: the host's machine id, or
// "unknown-device" when it cannot be read. Any thread.
const char* IPhoneGetDeviceUniqueIdentifier();

namespace DeviceInfoOverride
{
    // Replace the cached values (a negative value restores the host reading). Not thread-safe:
    // call before the engine starts, or from a test's set-up.
    void SetPhysicalMemoryMB(int megabytes);
    void SetProcessorCount(int count);
}
