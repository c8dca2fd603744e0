// libFuzzer target: a plug-in manifest's text read as the scan reads it, the top level (name,
// version, library, managed-provider flag, typed properties) and one kind's array of descriptor
// entries. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>
#include <vector>

namespace
{
    class FuzzDescriptor final : public XRSubsystemDescriptor
    {
    public:
        static const char* GetTypeString() { return "XRSubsystemDescriptor"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

        XRSubsystem* CreateSubsystem() override { return nullptr; }
        XRJsonObject* ParseManifest(const char* text) override { return ParseKindManifest<FuzzDescriptor>(text, "displays"); }
        size_t GetDescriptorClassEntry() const override { return 0; }
        void RegisterPluginInterface() override {}
        const char* GetManifestKey() const override { return "displays"; }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    XRPluginManifest record;
    record.ParseTopLevel(text.data());
    FuzzDescriptor prototype;
    XRJsonObject* list = prototype.ParseManifest(text.data());
    for (uint32_t i = 0; i < list->GetCount(); ++i)
        (void)list->GetDescriptor(i)->id.size();
    TRELM_DELETE(list, kMemVR);
    return 0;
}
