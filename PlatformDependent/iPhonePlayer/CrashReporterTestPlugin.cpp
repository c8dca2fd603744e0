// A plug-in library for the crash tests: loaded after the reporter started, it faults inside
// itself, so the report must name it as the frame's image.
extern "C" __attribute__((visibility("default"), noinline)) void TrelmCrashTestFault()
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(0x10); // mapped by nothing
    *nowhere = 1;
}
