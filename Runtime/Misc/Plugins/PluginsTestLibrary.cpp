// Opened by the plug-in tests.
extern "C" __attribute__((visibility("default"))) int TrelmTestPluginAnswer()
{
    return 42;
}
