#pragma once
// A group of events of one session and one group header, in memory and as one folder of the
// event archive: "<archive>/<identifier>.<session hash>/" holding
//   "e"  one line per event: "(<flags>)<text>" when its flags are not 0, else the text alone;
//   "s"  the session header; "g" the group header (when set); "p" how many events were
//        delivered (when any); "c" the event count; "d" (empty) delivered or dropped, to delete.
// The identifier is creation time (Unix seconds) x 100000 + a process-wide sequence, so the
// archive orders containers by the name's leading number. No lock: the cloud job worker alone
// creates, saves, loads and deletes containers. File results go to the caller, nothing is logged.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DataProducer;

class DataContainer
{
public:
    explicit DataContainer(const char* archiveFolder = "", DataProducer* owner = nullptr);

    // Appends the event (flag bit 0: one that closes its container); the first one stamps the
    // identifier.
    void AddEvent(const char* text, uint32_t flags);
    // Back to a fresh container; the archive folder and the owner stay.
    void Clear();
    // Names the container on its first save and writes its folder: false when the folder cannot
    // be made, or when neither the session header (when due) nor "e" with an event was written;
    // the dirty flags then stay for the next try.
    bool Save();
    // Reads the folder of that name with a buffer of bufferSize bytes ("e" is read in chunks of
    // it; a last line without its "\n" is not used): true when "s" or "e" was read.
    bool Load(const char* name, char* buffer, size_t bufferSize);
    // Records the delivered count in "p": false when it could not be written.
    bool WriteDispatchedPosition(uint64_t position);

    // The archive's markers, by container name.
    bool MarkDone(const char* name) const;
    bool IsMarkedDone(const char* name) const;
    bool Delete(const char* name) const;

    // "%llu.%08x": the identifier and the session hash (xxHash32 of the session header).
    static core::string MakeName(uint64_t identifier, const core::string& sessionHeader);
    // The leading decimal number of a container name: white space skipped, a minus gives 0.
    static uint64_t ParseIdentifier(const char* name);

    void SetArchiveFolder(const char* folder) { m_ArchiveFolder.assign(folder); }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    const core::string& GetName() const { return m_Name; }
    DataProducer* GetOwner() const { return m_Owner; }
    void SetOwner(DataProducer* owner) { m_Owner = owner; }
    void SetGroupHeader(const char* header);
    const core::string& GetGroupHeader() const { return m_GroupHeader; }
    void SetSessionHeader(const char* header);
    const core::string& GetSessionHeader() const { return m_SessionHeader; }
    size_t GetItemCount() const { return m_Items.size(); }
    const core::string& GetItem(size_t index) const { return m_Items[index]; }
    const std::vector<core::string>& GetItems() const { return m_Items; }
    const dynamic_array<uint32_t>& GetItemFlagList() const { return m_ItemFlags; }
    uint32_t GetItemFlags(size_t index) const { return m_ItemFlags[index]; }
    int32_t GetFlaggedCount() const { return m_FlaggedCount; }
    uint64_t GetIdentifier() const { return m_Identifier; }
    uint32_t GetCreationTime() const { return m_CreationTime; }
    uint16_t GetSequence() const { return m_Sequence; }
    // Never more than the item count.
    uint64_t GetDispatchedPosition() const { return m_DispatchedPosition; }
    void SetDispatchedPosition(uint64_t position) { m_DispatchedPosition = position; }

    bool IsItemsDirty() const { return m_ItemsDirty; }
    bool IsHeaderDirty() const { return m_HeaderDirty; }
    bool IsInUse() const { return m_InUse; }
    void SetInUse(bool inUse) { m_InUse = inUse; }
    bool IsHeldByDispatcher() const { return m_HeldByDispatcher; }
    void SetHeldByDispatcher(bool held) { m_HeldByDispatcher = held; }

private:
    void AssignIdentifier();
    void AddItem(const char* text, size_t length, uint32_t flags);
    core::string FolderPath(const char* name) const;
    core::string FilePath(const char* file) const;
    bool ReadEvents(char* buffer, size_t bufferSize);
    void ParseLine(const char* line, size_t length);

    core::string m_ArchiveFolder;
    core::string m_Name;
    DataProducer* m_Owner;
    core::string m_GroupHeader;   // a format number, optionally "|" and a URL
    core::string m_SessionHeader; // JSON text
    std::vector<core::string> m_Items;
    dynamic_array<uint32_t> m_ItemFlags;
    int32_t m_FlaggedCount = 0;
    bool m_InUse = false;
    bool m_ItemsDirty = false;
    bool m_HeaderDirty = false;
    bool m_HeldByDispatcher = false;
    uint64_t m_Identifier = 0;
    uint32_t m_CreationTime = 0;
    uint16_t m_Sequence = 0;
    uint64_t m_DispatchedPosition = 0;
};
