// libFuzzer target: JSON text read into every kind of field the JSON reader converts and every
// JSON value form, at the top level, nested and in arrays, parsed both in place and read-only,
// then written back out. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueFormFields.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    struct Fields
    {
        bool b = false;
        int8_t i8 = 0;
        uint8_t u8 = 0;
        uint8_t flag = 0;
        int16_t i16 = 0;
        uint16_t u16 = 0;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        int64_t hex = 0;
        float f = 0.0f;
        double d = 0.0;
        core::string s { kMemTempAlloc };
        dynamic_array<int32_t> ints { kMemTempAlloc };
        dynamic_array<core::string> strings { kMemTempAlloc };
        dynamic_array<uint8_t> flags { kMemTempAlloc };
        JSONValueFormFields forms;
        PPtr<Object> ref;
        dynamic_array<Gradient> gradients { kMemTempAlloc };

        static const char* GetTypeString() { return "JSONReadFuzzFields"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::kIsReading)
                transfer.GetDataVersion();
            transfer.Transfer(b, "b");
            transfer.Transfer(i8, "i8");
            transfer.Transfer(u8, "u8");
            transfer.Transfer(flag, "flag", kTreatIntegerValueAsBoolean);
            transfer.Transfer(i16, "i16");
            transfer.Transfer(u16, "u16");
            transfer.Transfer(i32, "i32");
            transfer.Transfer(u32, "u32", kTreatIntegerValueAsBoolean);
            transfer.Transfer(i64, "i64");
            transfer.Transfer(u64, "u64");
            transfer.Transfer(hex, "hex", kTransferHex64);
            transfer.Transfer(f, "f");
            transfer.Transfer(d, "d");
            transfer.Transfer(s, "s");
            transfer.Transfer(ints, "ints");
            transfer.Transfer(strings, "strings");
            transfer.Transfer(flags, "flags", kTreatIntegerValueAsBoolean);
            forms.Transfer(transfer); // beside the scalars, not nested
            transfer.Transfer(ref, "ref");
            transfer.Transfer(gradients, "gradients");
        }
    };

    struct Document
    {
        Fields top;
        Fields nested;
        dynamic_array<Fields> list { kMemTempAlloc };

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            top.Transfer(transfer);
            transfer.Transfer(nested, "nested");
            transfer.Transfer(list, "list");
        }
    };

    void ReadAndWriteBack(JSONRead& reader)
    {
        Document document;
        document.Transfer(reader);
        // What was read writes out again.
        JSONWrite writer(0);
        document.Transfer(writer);
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, true);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    {
        JSONRead reader(text.data(), 0, kMemTempAlloc);
        ReadAndWriteBack(reader);
    }
    JSONRead inPlace(text.data(), 2, kMemTempAlloc, true);
    ReadAndWriteBack(inPlace);
    return 0;
}
