#pragma once
// WriteReferenceScope: while it lives, object references written with transfer flag 0x1 (the
// serialized-file form) are stored as the file being written refers to them: the write-side
// remapper answers in place of the persistent manager, and references into other files add
// those files to the writer's external references. Main thread; one scope at a time.

#include <cstdint>

class PersistentManager;
class SerializedFileWriter;
class WriteRemapper;

class WriteReferenceScope
{
public:
    WriteReferenceScope(const WriteRemapper& remapper, int32_t writingFile, SerializedFileWriter& writer);
    ~WriteReferenceScope();
    WriteReferenceScope(const WriteReferenceScope&) = delete;
    WriteReferenceScope& operator=(const WriteReferenceScope&) = delete;

private:
    PersistentManager* m_Manager;
    PersistentManager* m_Previous;
};
