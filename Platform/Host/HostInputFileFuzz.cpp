// libFuzzer target: input files from outside (--replay) through the parser. An accepted file
// writes back to lines that read again to the same events, and its pad lines drive the fake
// controllers without a refusal (the parser checked them). Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    HostInputFile file;
    std::string error;
    if (!ParseHostInputFile(text, file, error))
    {
        if (error != "empty file" && error.rfind("line ", 0) != 0)
            __builtin_trap(); // a refusal names its line, or says the file is empty
        return 0;
    }
    std::string written = FormatHostInputHeader(file.screen) + "\n";
    for (const HostInputEvent& event : file.events)
        written += FormatHostInputEvent(event) + "\n";
    HostInputFile again;
    if (!ParseHostInputFile(written, again, error) || again.events.size() != file.events.size())
        __builtin_trap();
    for (size_t i = 0; i < file.events.size(); ++i)
        if (FormatHostInputEvent(again.events[i]) != FormatHostInputEvent(file.events[i]))
            __builtin_trap();
    InstallHostFakeControllers();
    for (const HostInputEvent& event : file.events)
        if (event.kind == HostInputEvent::Kind::kPad && !DeliverHostPadEvent(event))
            __builtin_trap();
    RemoveHostFakeControllers();
    if (!GCController::controllers().empty())
        __builtin_trap();
    return 0;
}
