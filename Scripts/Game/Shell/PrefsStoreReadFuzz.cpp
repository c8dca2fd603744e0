// libFuzzer target: the typed preference store's readers of a stored text. Byte 0 picks the
// reader, the rest is stored under its key as the text an array, vector or colour is kept in.
// Every reader answers a value or an array its stored bytes can hold; the only
// managed exceptions allowed out are the documented ones (a text that is no Base64, a negative
// bool-array count). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/Shell/PrefsStore.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Game::PrefsStore;
const char kKey[] = "Fuzzed";
constexpr uint8_t kReaders = 11;

// The reader's elements and what a stored text of `stored` bytes can hold: Base64 gives at most
// 3 bytes for 4 characters, each element takes at least one bit.
template<class Array>
void CheckBound(const Array* array, size_t stored)
{
    if (array == nullptr || size_t(array->GetLength()) > (stored / 4 + 1) * 3 * 8)
    {
        std::fprintf(stderr, "PrefsStoreReadFuzz: %s from a text of %zu bytes\n", array == nullptr ? "a null array" : "too many elements", stored);
        std::abort();
    }
}

void Read(uint8_t reader, Tarnix::String* key, size_t stored)
{
    switch (reader % kReaders)
    {
        case 0: CheckBound(PrefsStore::GetIntArray(key), stored); break;
        case 1: CheckBound(PrefsStore::GetFloatArray(key), stored); break;
        case 2: CheckBound(PrefsStore::GetBoolArray(key), stored); break;
        case 3: CheckBound(PrefsStore::GetStringArray(key), stored); break;
        case 4: CheckBound(PrefsStore::GetVector2Array(key), stored); break;
        case 5: CheckBound(PrefsStore::GetVector3Array(key), stored); break;
        case 6: CheckBound(PrefsStore::GetQuaternionArray(key), stored); break;
        case 7: CheckBound(PrefsStore::GetColorArray(key), stored); break;
        case 8: PrefsStore::GetVector2(key); PrefsStore::GetVector3(key); break;
        case 9: PrefsStore::GetQuaternion(key); PrefsStore::GetColor(key); break;
        default: PrefsStore::LogArrayKind(key); break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size < 1 || !StoreFuzzText(kKey, reinterpret_cast<const char*>(data + 1), size - 1))
        return 0;
    try
    {
        Read(data[0], Tarnix::String::New(kKey), size - 1);
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (e.As<Tarnix::FormatException>() == nullptr && e.As<Tarnix::ArgumentOutOfRangeException>() == nullptr)
        {
            std::fprintf(stderr, "PrefsStoreReadFuzz: an undocumented managed exception out of reader %d\n", data[0] % kReaders);
            std::abort();
        }
    }
    AfterFuzzInput();
    return 0;
}
