#pragma once
// XRPreInit: the one library the boot option "xrsdk-pre-init-library" names runs before the
// graphics device exists. On the before-graphics-device event the pre-init interface is
// published and the library's exported XRSDKPreInit called with the plug-in interface registry;
// its provider answers the pre-init queries (IXRPreInit). Only a plain file name found in the
// bundle's "Frameworks" folder is opened: a path or a name holding ".." is refused with
// "Plugins: Couldn't open %s, error: not a plug-in of this application" and nothing is loaded,
// so no data file chooses native code from elsewhere. The library is never closed. The provider
// and the queries are guarded by one recursive mutex, held during a provider's query (queries may
// come from any thread; a provider may register again from inside one).

#include "Modules/XR/PreInit/XRPreInitInterface.h"
#include "Runtime/Interfaces/IXRPreInit.h"

#include <cstdint>
#include <mutex>

class XRPreInit final : public IXRPreInit
{
public:
    static constexpr const char* kBootOption = "xrsdk-pre-init-library";

    // Made on first use: registers the trigger on the before-graphics-device event and stands as
    // the engine's IXRPreInit.
    static XRPreInit& Get();
    static void Destroy();

    // The event's work: publish the interface, open the library, call XRSDKPreInit.
    void Trigger();
    // Null is ignored; a second registration replaces the first.
    void RegisterProvider(const XRPreInitProvider* provider);

    int32_t QueryValue(uint64_t* value) override;
    int32_t QueryValueForPair(uint64_t first, uint64_t second, uint64_t* value) override;
    int32_t QueryFirstText(uint32_t capacity, uint32_t* count, char* buffer) override;
    int32_t QuerySecondText(uint32_t capacity, uint32_t* count, char* buffer) override;

    XRPreInit();
    ~XRPreInit() override;

private:
    XRPreInitProvider m_Provider = {};
    std::recursive_mutex m_Mutex;
};
