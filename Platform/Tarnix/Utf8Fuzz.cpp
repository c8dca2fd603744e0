// libFuzzer target: UTF-8 from outside (text assets, strings in game data) into UTF-16 and back.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Utf8.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the given length is caught.
    std::unique_ptr<char[]> bytes(new char[size]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    const size_t units = Tarnix::Utf16LengthOfUtf8(bytes.get(), size);
    std::unique_ptr<char16_t[]> text(new char16_t[units]);
    if (Tarnix::DecodeUtf8(bytes.get(), size, text.get()) != units || units > size)
        __builtin_trap();

    // The decoded text is well-formed: encoding it and decoding again gives it back.
    const size_t encodedSize = Tarnix::Utf8LengthOfUtf16(text.get(), units);
    std::unique_ptr<char[]> encoded(new char[encodedSize]);
    if (Tarnix::EncodeUtf8(text.get(), units, encoded.get(), encodedSize) != encodedSize)
        __builtin_trap();
    if (Tarnix::Utf16LengthOfUtf8(encoded.get(), encodedSize) != units)
        __builtin_trap();
    std::unique_ptr<char16_t[]> again(new char16_t[units]);
    Tarnix::DecodeUtf8(encoded.get(), encodedSize, again.get());
    if (units != 0 && std::memcmp(again.get(), text.get(), units * sizeof(char16_t)) != 0)
        __builtin_trap();
    return 0;
}
