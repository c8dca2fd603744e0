#pragma once
// ByteReader: the bytes of a text asset or a file read line by line as UTF-8 (ByteText.h holds
// the formats): lines, key = value maps and comma-separated records. ReadCSV answers one shared
// list (`fields`) that the next call clears: main thread only.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class TextAsset;
}

namespace Oxbel
{
class ByteReader : public Tarnix::Object
{
    TARNIX_CLASS(ByteReader, Tarnix::Object)
public:
    using StringList = OxbelList<Tarnix::Canon<0>*>; // of strings
    using StringMap = Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>;

    void CtorWithBytes(Tarnix::ArrayOf<uint8_t>* bytes);
    void CtorWithAsset(TrelmEngine::TextAsset* asset);
    static ByteReader* New(Tarnix::ArrayOf<uint8_t>* bytes);
    // The whole file; one that cannot be read raises the file operations' exception.
    static ByteReader* Open(Tarnix::String* path);

    bool GetCanRead();
    Tarnix::String* ReadLine() { return ReadLine(true); }
    // None at the end of the data.
    Tarnix::String* ReadLine(bool skipEmptyLines);
    StringMap* ReadDictionary();
    // The shared list of the record's fields; none at the end of the data.
    StringList* ReadCSV();

    static void Cctor();

    Tarnix::ArrayOf<uint8_t>* buffer;
    int32_t offset;
    static inline StringList* fields = nullptr;
};

void RegisterByteReader(Tarnix::Image* game);
} // namespace Oxbel
