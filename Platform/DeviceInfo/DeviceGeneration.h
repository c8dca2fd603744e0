#pragma once
// The device model the host plays and what the engine derives from it: the generation code,
// the screen's pixel density, the allowed orientations and stylus support. The machine name
// is the host's --device, else $TRELM_DEVICE, else "iPhone10,3" (the game's reference phone).
// Each answer is computed on first use and cached. Main thread.

// The longest machine name taken; a longer or unprintable one is refused.
constexpr int kMaxMachineNameLength = 64;

// True for a name the device tables can be asked about: 1 to kMaxMachineNameLength printable
// ASCII characters without blanks.
bool IsAcceptableMachineName(const char* name);

// The machine name ("iPhone10,3"); never null. Valid for the process.
const char* TrelmGetDeviceModel();

// The generation code of a machine name: the first matching row of the model table, else the
// kind's fallback (10001 iPhone, 10002 iPad, 10003 iPod, 0 otherwise). Any thread.
int TrelmDeviceGenerationForMachine(const char* machine);
// Pixels per inch of a generation code; 0 for codes of no known screen.
float TrelmScreenDPIForGeneration(int generation);

int TrelmDeviceGeneration();
float TrelmGetScreenDPI();
// Bits 1 << orientation (1 portrait, 2 upside down, 3 and 4 landscape): 26 (no upside down)
// for codes 39 to 42, else 30.
int TrelmAllowedOrientationMaskForDevice();
// True for the stylus-capable tablets (codes 27, 30, 35 and 36).
bool TrelmDeviceSupportsStylus();

namespace DeviceInfoHost
{
    // The host's --device. False, nothing changed, for a name IsAcceptableMachineName refuses.
    // Forgets the cached answers; before the engine starts, or from a test's set-up.
    bool SetMachineName(const char* name);
    // Back to $TRELM_DEVICE or the reference phone.
    void ResetMachineName();
}
