// libFuzzer target: URI texts from outside (a response's Location, a script's URL) parsed as
// each kind, resolved against a fixed base and read back; refusals are script exceptions.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Tarnix::Initialize();
    if (!s_Started)
        __builtin_trap();
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const Tarnix::UriKind kKinds[] = {Tarnix::UriKind::RelativeOrAbsolute, Tarnix::UriKind::Absolute, Tarnix::UriKind::Relative};
    for (Tarnix::UriKind kind : kKinds)
    {
        try
        {
            Tarnix::Uri* uri = Tarnix::Uri::New(text, kind);
            if (!uri->GetIsAbsoluteUri())
                uri = Tarnix::Uri::New(Tarnix::Uri::New(std::string("http://a/b/c/d;p?q"), Tarnix::UriKind::Absolute), uri);
            // Every absolute form this class writes parses again to itself.
            const std::string absolute = uri->AbsoluteUriText();
            if (Tarnix::Uri::New(absolute, Tarnix::UriKind::Absolute)->AbsoluteUriText() != absolute)
                __builtin_trap();
            uri->PathAndQueryText();
            uri->FragmentText();
            uri->GetIsLoopback();
        }
        catch (const Tarnix::ManagedException&)
        {
        }
    }
    return 0;
}
