/*
 * Keeps a batch of event texts, their flags and two headers in memory and mirrors them in a folder
 * of one-letter files: "s" and "g" for the headers, "e" for the events, one per line, "c" for
 * their count, "p" for the dispatched position and "d" as a done mark. The first event, or else
 * the first Save, fixes the identifier. Save then names the folder from it and a hash of the
 * session header, so that header should be set before. Load goes the other way, from a folder name
 * back to the identifier and the content.
 */
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFileFlags.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{
    constexpr uint32_t kSessionHashSeed = 0x8f37154b;
    // Wider than the sequence's 16 bits, whose largest value is 65535, so a sequence never spills
    // into the seconds and the identifier can be split again.
    constexpr uint64_t kSequenceSpan = 100000;

    // Shared by all containers, which keeps those made within one second apart; after 65535 it
    // wraps to 0.
    std::atomic<uint16_t> s_Sequence{0};

    // Creates the file when missing (not where a folder stands), excludes it from backup and
    // writes it anew: a damaged count read back and rewritten may be shorter than the old one.
    bool WriteContainerFile(const core::string& path, const char* bytes, size_t length)
    {
        if (!CreateFile(path.c_str()))
            return false;
        SetFileFlags(path.c_str(), kAnalyticsBackupExclusionFlags, kAnalyticsBackupExclusionFlags);
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenWrite))
        {
            file.Close();
            return false;
        }
        uint64_t written = 0;
        // A short write counts as a failure. Close stands first in the result so that it also runs
        // when the write failed.
        const bool wrote = length == 0 || (file.Write(length, bytes, &written) && written == length);
        return file.Close() && wrote;
    }

    // One level; an existing folder counts. Silent, unlike CreateDirectory.
    bool MakeFolder(const core::string& path)
    {
        FileSystemEntry entry(PathToAbsolutePath(path.c_str()).c_str());
        if (entry.Exists())
            return entry.IsDirectory();
        // When making it fails, a folder that has appeared since the check above is still
        // accepted.
        return entry.MakeDirectory() || entry.IsExistingDirectory();
    }

    // A small file whole, or false when it is missing, empty or unreadable.
    bool ReadWholeFile(const core::string& path, core::string& text)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ReadFromFile(path.c_str(), bytes) || bytes.empty())
            return false;
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }

    // Decimal digits after optional white space and one sign, as "%u"/"%lu" reads them: a minus
    // negates (wrapping), a value past 64 bits stays at the largest. False without a digit.
    bool ParseUnsigned(const char* text, size_t length, uint64_t& value)
    {
        size_t i = 0;
        while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < length && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        if (i >= length || text[i] < '0' || text[i] > '9')
            return false;
        value = 0;
        for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            const uint64_t digit = uint64_t(text[i] - '0');
            // The test is made before multiplying, so nothing overflows: at 1844674407370955161 a
            // further 5 still fits and gives the 64-bit maximum, while a 6 goes past it and is
            // held there.
            value = value > (std::numeric_limits<uint64_t>::max() - digit) / 10 ? std::numeric_limits<uint64_t>::max() : value * 10 + digit;
        }
        if (negative)
            value = uint64_t(0) - value;
        return true;
    }
}

DataContainer::DataContainer(const char* archiveFolder, DataProducer* owner)
    : m_ArchiveFolder(archiveFolder, kMemCloudService)
    , m_Name(kMemCloudService)
    , m_Owner(owner)
    , m_GroupHeader(kMemCloudService)
    , m_SessionHeader(kMemCloudService)
    , m_ItemFlags(kMemCloudService)
{
}

void DataContainer::AssignIdentifier()
{
    m_CreationTime = uint32_t(GetAnalyticsWallClockMs() / 1000);
    m_Sequence = s_Sequence.fetch_add(1, std::memory_order_relaxed);
    // Second 1,600,000,000 with sequence 7 gives 160000000000007; Load gets both back by division
    // and remainder.
    m_Identifier = uint64_t(m_CreationTime) * kSequenceSpan + m_Sequence;
}

void DataContainer::AddItem(const char* text, size_t length, uint32_t flags)
{
    m_Items.emplace_back(text, length, kMemCloudService);
    m_ItemFlags.push_back(flags);
    // Only the lowest bit is counted: flags 1 and 3 raise the count, 2 does not.
    if ((flags & 1u) != 0)
        ++m_FlaggedCount;
}

void DataContainer::AddEvent(const char* text, uint32_t flags)
{
    AddItem(text, std::strlen(text), flags);
    // Zero means not yet assigned, so the creation time is that of the first event and later ones
    // leave it alone.
    if (m_Identifier == 0)
        AssignIdentifier();
    m_ItemsDirty = true;
}

// Readies the object for another batch; the archive folder and the owner stay, and the files on
// disk are not touched. With the identifier back at 0 the next event starts a new one.
void DataContainer::Clear()
{
    m_Name.assign("", 0);
    m_GroupHeader.assign("", 0);
    m_SessionHeader.assign("", 0);
    m_Items.clear();
    m_ItemFlags.clear();
    m_FlaggedCount = 0;
    m_InUse = false;
    m_ItemsDirty = false;
    m_HeaderDirty = false;
    m_HeldByDispatcher = false;
    m_Identifier = 0;
    m_CreationTime = 0;
    m_Sequence = 0;
    m_DispatchedPosition = 0;
}

void DataContainer::SetGroupHeader(const char* header)
{
    m_GroupHeader.assign(header);
    m_HeaderDirty = true;
}

void DataContainer::SetSessionHeader(const char* header)
{
    m_SessionHeader.assign(header);
    m_HeaderDirty = true;
}

core::string DataContainer::MakeName(uint64_t identifier, const core::string& sessionHeader)
{
    const uint32_t hash = XXH32(sessionHeader.c_str(), sessionHeader.size(), kSessionHashSeed);
    return Format("%llu.%08x", static_cast<unsigned long long>(identifier), hash);
}

// Reads the digits up to the dot that MakeName puts in, and gives 0, the unassigned value, for a
// name without them. A minus is refused here because ParseUnsigned would wrap it into a huge
// number.
uint64_t DataContainer::ParseIdentifier(const char* name)
{
    uint64_t value = 0;
    const size_t length = std::strlen(name);
    size_t i = 0;
    while (i < length && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r')))
        ++i;
    if (i < length && name[i] == '-')
        return 0;
    return ParseUnsigned(name, length, value) ? value : 0;
}

core::string DataContainer::FolderPath(const char* name) const
{
    core::string path(m_ArchiveFolder);
    path.append("/");
    path.append(name);
    return path;
}

core::string DataContainer::FilePath(const char* file) const
{
    core::string path = FolderPath(m_Name.c_str());
    path.append("/");
    path.append(file);
    return path;
}

bool DataContainer::Save()
{
    // The name is made once. A session header changed after that is written to "s", but the folder
    // keeps the name with the earlier hash.
    if (m_Name.empty())
    {
        if (m_Identifier == 0)
            AssignIdentifier();
        m_Name = MakeName(m_Identifier, m_SessionHeader);
    }
    if (!MakeFolder(FolderPath(m_Name.c_str())))
        return false;

    bool header = true;
    if (m_HeaderDirty)
    {
        header = WriteContainerFile(FilePath("s"), m_SessionHeader.c_str(), m_SessionHeader.size());
        if (!m_GroupHeader.empty())
            WriteContainerFile(FilePath("g"), m_GroupHeader.c_str(), m_GroupHeader.size());
    }
    // Position 0 needs no file, as Load takes a missing "p" for 0.
    if (m_DispatchedPosition != 0)
        WriteDispatchedPosition(m_DispatchedPosition);
    const core::string count = Format("%lu", static_cast<unsigned long>(m_Items.size()));
    WriteContainerFile(FilePath("c"), count.c_str(), count.size());

    core::string lines(kMemTempAlloc);
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        // An event "x" with flags 3 becomes the line "(3)x"; without flags it is the bare text,
        // which ParseLine reads back as flags 0.
        if (m_ItemFlags[i] != 0)
            lines.append(Format("(%u)", m_ItemFlags[i]));
        lines.append(m_Items[i]);
        lines.append("\n");
    }
    // With no items the file is still rewritten, so old events do not linger, but it does not
    // count as saved events.
    const bool events = WriteContainerFile(FilePath("e"), lines.c_str(), lines.size()) && !m_Items.empty();

    if (!header && !events)
        return false;
    m_ItemsDirty = false;
    m_HeaderDirty = false;
    return true;
}

bool DataContainer::WriteDispatchedPosition(uint64_t position)
{
    // Memory moves on before the file does: if the write fails the new position still holds here,
    // and the next Save writes it again when it is not 0.
    m_DispatchedPosition = position;
    const core::string text = Format("%lu", static_cast<unsigned long>(position));
    return WriteContainerFile(FilePath("p"), text.c_str(), text.size());
}

// Undoes the line form of Save: "(3)x" gives "x" with flags 3. A bracket without digits or without
// its closing partner is taken as event text, so "(a)x" is kept whole with flags 0. Empty lines
// add nothing.
void DataContainer::ParseLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    if (line[0] == '(')
    {
        const char* close = static_cast<const char*>(std::memchr(line, ')', length));
        uint64_t flags = 0;
        if (close != nullptr && ParseUnsigned(line + 1, size_t(close - line - 1), flags))
        {
            const size_t offset = size_t(close - line) + 1;
            AddItem(line + offset, length - offset, uint32_t(flags));
            return;
        }
    }
    AddItem(line, length, 0);
}

// Reads through the caller's buffer, which may be smaller than a line. With 4 bytes and
// "ab\ncdef\n" the first chunk yields "ab" and leaves "c" in partial; the second completes it to
// "cdef". A last line without its newline is not added.
bool DataContainer::ReadEvents(char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return false;
    FileAccessor file;
    if (!file.Open(FilePath("e").c_str(), kFileOpenRead))
    {
        file.Close();
        return false;
    }
    const uint64_t size = file.GetSize();
    if (size == 0)
    {
        file.Close();
        return false;
    }
    // Reached once the file is open and has content; the returns above leave the items as they
    // were.
    m_Items.clear();
    m_ItemFlags.clear();
    m_FlaggedCount = 0;
    // The start of a line a chunk ended inside of: never more than the file's bytes.
    core::string partial(kMemTempAlloc);
    uint64_t offset = 0;
    bool ok = true;
    while (offset < size)
    {
        uint64_t read = 0;
        const uint64_t want = std::min<uint64_t>(bufferSize, size - offset);
        if (!file.Read(want, buffer, &read) || read == 0)
        {
            // The lines parsed so far stay in the container although the result is false, and Load
            // can still succeed through the session header.
            ok = false;
            break;
        }
        offset += read;
        size_t start = 0;
        for (size_t i = 0; i < size_t(read); ++i)
        {
            if (buffer[i] != '\n')
                continue;
            if (partial.empty())
                ParseLine(buffer + start, i - start);
            else
            {
                partial.append(buffer + start, i - start);
                ParseLine(partial.c_str(), partial.size());
                partial.assign("", 0);
            }
            start = i + 1;
        }
        partial.append(buffer + start, size_t(read) - start);
    }
    file.Close();
    return ok;
}

// Meant for a cleared container, since a missing file leaves the matching member as it was. The
// buffer is working space for the events. Succeeds when either the session header or the events
// could be read.
bool DataContainer::Load(const char* name, char* buffer, size_t bufferSize)
{
    m_Identifier = ParseIdentifier(name);
    m_CreationTime = uint32_t(m_Identifier / kSequenceSpan);
    m_Sequence = uint16_t(m_Identifier % kSequenceSpan);
    // Must come before the reads below, as FilePath builds their paths from m_Name.
    m_Name.assign(name);

    const bool events = ReadEvents(buffer, bufferSize);
    const bool session = ReadWholeFile(FilePath("s"), m_SessionHeader);
    ReadWholeFile(FilePath("g"), m_GroupHeader);
    core::string position(kMemTempAlloc);
    uint64_t dispatched = 0;
    if (!ReadWholeFile(FilePath("p"), position) || !ParseUnsigned(position.c_str(), position.size(), dispatched))
        dispatched = 0;
    // A position past the events (a damaged "p") delivers nothing twice and nothing past them.
    m_DispatchedPosition = std::min<uint64_t>(dispatched, m_Items.size());

    if (!session && !events)
        return false;
    m_ItemsDirty = false;
    m_HeaderDirty = false;
    return true;
}

// The file's existence is the whole message; it has no content. Taking a name lets a container
// mark a folder that it has not loaded.
bool DataContainer::MarkDone(const char* name) const
{
    core::string path = FolderPath(name);
    path.append("/d");
    return CreateFile(path.c_str());
}

bool DataContainer::IsMarkedDone(const char* name) const
{
    core::string path = FolderPath(name);
    path.append("/d");
    return IsFileCreated(path.c_str());
}

// Works by name and leaves the members alone, so a loaded batch stays in memory after its folder
// is gone.
bool DataContainer::Delete(const char* name) const
{
    return DeleteFileOrDirectory(FolderPath(name).c_str(), true);
}
