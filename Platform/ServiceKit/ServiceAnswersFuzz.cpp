// Any bytes as a service-answers file: refused with a reason or read into sections, each of
// which prints back as JSON.
#include "Platform/ServiceKit/ServiceAnswers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ServiceKit::SetServiceAnswers(text, error))
    {
        (void)ServiceKit::ServiceAnswersSection("gamekit");
        (void)ServiceKit::ServiceAnswersSection("");
    }
    return 0;
}
