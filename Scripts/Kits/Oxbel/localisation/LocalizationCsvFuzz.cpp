// The localisation table's readers on any bytes: the bytes read as a replacing table, merged into
// it, and as a language's key = text resource, then every key read looked up (under each input
// scheme). Nothing may raise, and every look-up answers a text.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Oxbel/core/ByteReader.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
void RegisterKit()
{
    RegisterOxbelScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
}

// Reads the table fields directly, so no lazy load runs before the walk, and an absent table is
// passed over. Null and empty keys are skipped because Get answers null for an empty key by
// contract. For other keys a null is a failure: Get falls back to the key itself. The last scheme,
// Controller, stays current on return.
void LookUpEveryKey()
{
    using Oxbel::Localization;
    Localization::MultiTable* table = Localization::multiLanguageTable;
    Localization::SingleTable* single = Localization::singleLanguageTable;
    for (Oxbel::InputScheme scheme : {Oxbel::InputScheme::Mouse, Oxbel::InputScheme::Touch, Oxbel::InputScheme::Controller})
    {
        Oxbel::UICamera::SetCurrentScheme(scheme);
        if (table != nullptr)
            for (auto& entry : *table)
                if (entry.m_Key != nullptr && entry.m_Key->GetLength() > 0 && Localization::Get(entry.m_Key) == nullptr)
                    __builtin_trap();
        if (single != nullptr)
            for (auto& entry : *single)
                if (entry.m_Key != nullptr && entry.m_Key->GetLength() > 0 && Localization::Get(entry.m_Key) == nullptr)
                    __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartObjectModel(&ScriptKitTest::RegisterScriptKitTypes);
    static const ScriptKitTest::TestProgram s_Program{"the localisation fuzzer's", &RegisterKit};
    ScriptKitTest::StartScriptKitRuntime(s_Program);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1,048,576 bytes are skipped, which also keeps the int32_t casts of the size
    // exact.
    if (size > (1u << 20))
        return 0;
    using Oxbel::Localization;
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(size));
    if (bytes == nullptr)
        return 0;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    // The tables are static, so without this reset an input would meet the previous one's
    // languages and keys, and a failure could not be repeated from its own bytes.
    Oxbel::ResetLocalization();
    if (Localization::LoadCsv(bytes, false))
    {
        LookUpEveryKey();
        // Merging the same bytes finds every language and key already present, so this takes the
        // overwriting path rather than the adding one.
        Localization::LoadCsv(bytes, true);
        LookUpEveryKey();
    }
    // Drops the CSV tables, so the look-ups below are answered from the key = text reading alone.
    Oxbel::ResetLocalization();
    Localization::SetLanguageTable(Tarnix::String::New("Fuzz"), Oxbel::ByteReader::New(bytes)->ReadDictionary());
    LookUpEveryKey();
    // The walk ends under Controller; the next input has to start from the same scheme as the
    // first did.
    Oxbel::UICamera::SetCurrentScheme(Oxbel::InputScheme::Mouse);
    return 0;
}
