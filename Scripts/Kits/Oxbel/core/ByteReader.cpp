/*
 * Reads lines, key-value pairs and CSV rows from a byte array, moving forward through it. Each
 * read copies the position into a ByteText cursor, lets ByteText do the parsing, and stores the
 * advanced offset back, so calls of different kinds can be mixed and each goes on where the last
 * stopped. The CSV result is one static list shared by all readers.
 */
#include "Scripts/Kits/Oxbel/core/ByteReader.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/File.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Kits/Oxbel/core/ByteText.h"

#include <new>

namespace Oxbel
{
namespace
{
// The length is passed explicitly, so the text does not end at an embedded zero byte.
Tarnix::String* Decoded(const std::string& utf8)
{
    Tarnix::String* text = Tarnix::String::NewWithLength(utf8.data(), utf8.size());
    if (!text)
        throw std::bad_alloc();
    return text;
}

// The cursor is a copy, so a caller that advances it must write its offset back or the next read
// repeats the same bytes. Without a buffer, data and length keep the cursor's defaults.
ByteText::Cursor CursorOf(ByteReader* reader)
{
    ByteText::Cursor cursor;
    if (reader->buffer)
    {
        cursor.data = reader->buffer->Data();
        cursor.length = reader->buffer->GetLength();
    }
    cursor.offset = reader->offset;
    return cursor;
}
} // namespace

// The array is kept by reference, not copied, so later writes to it show up in the reads.
void ByteReader::CtorWithBytes(Tarnix::ArrayOf<uint8_t>* bytes)
{
    Tarnix::Collector::StoreReference(&buffer, bytes);
}

// The asset must not be null, as it is used at once.
void ByteReader::CtorWithAsset(TrelmEngine::TextAsset* asset)
{
    Tarnix::Collector::StoreReference(&buffer, asset->GetBytes());
}

ByteReader* ByteReader::New(Tarnix::ArrayOf<uint8_t>* bytes)
{
    auto* reader = static_cast<ByteReader*>(StaticClass()->NewObject());
    if (!reader)
        throw std::bad_alloc();
    reader->CtorWithBytes(bytes);
    return reader;
}

ByteReader* ByteReader::Open(Tarnix::String* path)
{
    return New(Tarnix::File::ReadAllBytes(path));
}

bool ByteReader::GetCanRead()
{
    return CursorOf(this).CanRead();
}

// Null means that nothing was read, while an empty line comes back as an empty string. The offset
// is stored in both cases.
Tarnix::String* ByteReader::ReadLine(bool skipEmptyLines)
{
    ByteText::Cursor cursor = CursorOf(this);
    std::string line;
    const bool read = ByteText::ReadLine(cursor, skipEmptyLines, line);
    offset = cursor.offset;
    return read ? Decoded(line) : nullptr;
}

// Returns a new map on each call, empty when no entries were found, never null. Pairs are set in
// the order ByteText delivers them.
ByteReader::StringMap* ByteReader::ReadDictionary()
{
    ByteText::Cursor cursor = CursorOf(this);
    std::vector<std::pair<std::string, std::string>> entries;
    ByteText::ReadDictionary(cursor, entries);
    offset = cursor.offset;
    StringMap* map = StringMap::New();
    for (const auto& [key, value] : entries)
        map->Set(Decoded(key), Decoded(value));
    return map;
}

// The returned list is reused: the next ReadCSV on any reader clears it, so a caller that keeps a
// row must copy it first. The clearing comes before the read, so a call that returns null also
// empties the earlier row.
ByteReader::StringList* ByteReader::ReadCSV()
{
    // The type initializer creates the shared list, so it must have run before fields is touched.
    StaticClass()->EnsureInitialized();
    fields->Clear();
    ByteText::Cursor cursor = CursorOf(this);
    std::vector<std::string> parts;
    const bool read = ByteText::ReadCSV(cursor, parts);
    offset = cursor.offset;
    if (!read)
        return nullptr;
    for (const std::string& part : parts)
        fields->Add(Tarnix::FromObject<Tarnix::Canon<0>*>(Decoded(part)));
    return fields;
}

// The list is made as an instance of the kit's own list definition with String as its one type
// argument.
void ByteReader::Cctor()
{
    Tarnix::Class* strings = Tarnix::String::StaticClass();
    Tarnix::Collector::StoreReference(&fields, StringList::New(Tarnix::MakeGenericInstance(GetOxbelListDefinition(), &strings, 1)));
}

// ReadLine and the constructor are each registered twice under one name; for ReadLine, the
// spelled-out signature picks the overload.
void RegisterByteReader(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    ClassBuilder<ByteReader>(game, "", "ByteReader")
        .Field("buffer", &ByteReader::buffer, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("offset", &ByteReader::offset, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .StaticField("fields", &ByteReader::fields, RH::kPrivateStatic)
        .TypeInitializer<&ByteReader::Cctor>()
        .Method(".ctor", &ByteReader::CtorWithBytes, RH::kConstructor)
        .Method(".ctor", &ByteReader::CtorWithAsset, RH::kConstructor)
        .Method("Open", &ByteReader::Open)
        .Method("get_canRead", &ByteReader::GetCanRead, RH::kAccessor)
        .Method("ReadLine", RH::Member<ByteReader, String*()>(&ByteReader::ReadLine))
        .Method("ReadLine", RH::Member<ByteReader, String*(bool)>(&ByteReader::ReadLine))
        .Method("ReadDictionary", &ByteReader::ReadDictionary)
        .Method("ReadCSV", &ByteReader::ReadCSV);
}
} // namespace Oxbel
