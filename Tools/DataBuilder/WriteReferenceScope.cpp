/*
 * Swaps the global persistent manager for one that turns instance IDs into file-local references
 * through a WriteRemapper. The scope's constructor installs it and the destructor puts the earlier
 * manager back. In between, each InstanceIDToFileAndLocalID call goes to ToFileLocal, which may
 * add an external reference to the writer, so a lookup can change the writer's state.
 */
#include "Tools/DataBuilder/WriteReferenceScope.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataBuilder/WriteRemapper.h"

namespace
{
    // Answers only where objects are written; the data tool loads nothing.
    class WritingPersistentManager final : public PersistentManager
    {
    public:
        // The remapper and writer are held by reference, so both must outlive the scope. The
        // writer must be the one for writingFile, or external indices would land in the wrong
        // file's table.
        WritingPersistentManager(const WriteRemapper& remapper, int32_t writingFile, SerializedFileWriter& writer)
            : m_Remapper(remapper), m_WritingFile(writingFile), m_Writer(writer) {}

        LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t instanceID) override
        {
            return m_Remapper.ToFileLocal(instanceID, m_WritingFile, m_Writer);
        }
        Object* LoadObject(int32_t) override { return nullptr; }
        Object* ReadObject(int32_t, int) override { return nullptr; }
        Object* FindPendingObject(int32_t) override { return nullptr; }
        int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
        int32_t GetInstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
        bool IsObjectAvailable(int32_t) override { return false; }
        void MakeObjectUnpersistent(int32_t, int) override {}
        void LoadObjects(const int32_t*, size_t) override {}
        int LoadFileCompletely(const char*) override { return 1; }

    private:
        const WriteRemapper& m_Remapper;
        int32_t m_WritingFile;
        SerializedFileWriter& m_Writer;
    };
}

WriteReferenceScope::WriteReferenceScope(const WriteRemapper& remapper, int32_t writingFile, SerializedFileWriter& writer)
    : m_Manager(TRELM_NEW(WritingPersistentManager, kMemSerialization)(remapper, writingFile, writer))
    , m_Previous(&GetPersistentManager())
{
    SetPersistentManager(m_Manager);
}

WriteReferenceScope::~WriteReferenceScope()
{
    // The earlier manager goes back before the delete, so the global never points at a destroyed
    // object.
    SetPersistentManager(m_Previous);
    TRELM_DELETE(m_Manager, kMemSerialization);
}
