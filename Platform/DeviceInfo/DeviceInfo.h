#pragma once
// Device facts the engine asks of the platform layer: physical memory, processor count, the
// device identifier and the vendor identifier derived from it, the device's name, the processor
// architecture and the loaded images. Each is read once from the host and cached. Tests may
// override memory and processors.

// Physical memory in MiB. Chooses the job allocators' block size (256 KiB below 2,048 MiB).
int IPhoneGetPhysicalMemoryMB();

// Number of processors the process may run on (its affinity mask); 0 when the host query
// fails. The job queue uses it minus 1 as worker count.
int IPhoneGetProcessorCount();

// The device's identifier text, NUL-terminated and never null: the vendor identifier below.
// Any thread.
const char* IPhoneGetDeviceUniqueIdentifier();

// The next power of two at or above the physical memory, divided by 4 (MiB).
int IPhoneGetRecommendedMemoryMB();
// The same for a given physical memory (MiB); 0 for 0 or less.
int RecommendedMemoryMBFor(int physicalMB);
inline int IPhoneGetProcessorFrequencyStub() { return 0; }
inline bool IPhoneSupportsMultithreading() { return true; }
// Asked after a script call ended in an exception; true would end the process. Never here.
inline bool TrelmShouldAbortOnScriptException() { return false; }

// The identifier for this application's vendor: FormatVendorIdentifier of the host's machine id
// ("unknown-device" when /etc/machine-id cannot be read), stable across runs; the machine id
// itself is never handed out. Never null; any thread.
const char* TrelmHostVendorIdentifier();
// HMAC-SHA256 of the application's id keyed by machineId (its 16 bytes when it is 32 hex digits,
// else its text), the first 16 bytes as a version-4 UUID text ("8-4-4-4-12" upper-case hex).
void FormatVendorIdentifier(const char* machineId, char out[37]);
// The host's name (up to 255 bytes); null when the host has none.
const char* TrelmHostDeviceName();
// The processor architecture (uname's machine, such as "x86_64"); null when uname fails.
const char* TrelmHostProcessorArchName();
// True when the path of any image loaded into the process contains text.
bool TrelmAnyLoadedImagePathContains(const char* text);

namespace DeviceInfoOverride
{
    // Replace the cached values (a negative value restores the host reading). Not thread-safe:
    // call before the engine starts, or from a test's set-up.
    void SetPhysicalMemoryMB(int megabytes);
    void SetProcessorCount(int count);
}
