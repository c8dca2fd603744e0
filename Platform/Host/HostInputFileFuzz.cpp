// libFuzzer target: input files from outside (--replay) through the parser. An accepted file
// writes back to lines that read again to the same events, its pad lines drive the fake
// controllers without a refusal (the parser checked them), its texts survive the keyboard's
// UTF-16 round trip unchanged and are typed into a text field, its keyboard lines act on it,
// and its accelerations are finite and within 100 g. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/UIKit/UITextField.h"

#include <cmath>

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

    UITextField* field = new UITextField();
    for (const HostInputEvent& event : file.events)
    {
        if (event.kind == HostInputEvent::Kind::kAccel &&
            !(std::fabs(event.x) <= 100 && std::fabs(event.y) <= 100 && std::fabs(event.z) <= 100))
            __builtin_trap();
        if (event.kind == HostInputEvent::Kind::kText && UTF16ToUTF8(UTF8ToUTF16(event.url)) != event.url)
            __builtin_trap(); // an accepted text is well-formed UTF-8
        if (event.kind == HostInputEvent::Kind::kText || event.kind == HostInputEvent::Kind::kKeyboard)
        {
            field->becomeFirstResponder(); // a hide resigns it
            if (!DeliverHostInputEvent(event))
                __builtin_trap();
        }
    }
    field->resignFirstResponder();
    if (UITextInputControl::firstResponder() != nullptr || UTF16ToUTF8(UTF8ToUTF16(UTF16ToUTF8(field->text()))) != UTF16ToUTF8(field->text()))
        __builtin_trap();
    field->release();
    return 0;
}
