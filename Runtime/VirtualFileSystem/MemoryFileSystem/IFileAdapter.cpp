/*
 * Lets one IFile serve accessor calls made through entries. MakeFileEntryFromIFile wraps the file
 * in an adapter and binds that to an entry; Open stores the file pointer as the entry's handle,
 * and forwarded calls reach the file only while that handle matches. Close forgets the file, so a
 * later Open fails, while a separate count of entry references decides when the adapter itself is
 * deleted.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

IFileAdapter::IFileAdapter(MemLabelId label, IFile* file, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile), m_EntryReferences(0)
{
}

IFileAdapter::~IFileAdapter()
{
    DestroyFile();
}

void IFileAdapter::DestroyFile()
{
    // A file that is not owned is only forgotten. Clearing the pointer makes a second call, such
    // as the destructor's after Close, do nothing.
    if (m_OwnsFile && m_File != nullptr)
        TRELM_DELETE(m_File, m_Label);
    m_File = nullptr;
}

IFile* IFileAdapter::EntryFile(FileSystemEntry& entry)
{
    // Comparing with m_File rejects entries that were not opened and copies whose file was closed
    // through another entry.
    return m_File != nullptr && entry.Handle() == m_File ? m_File : nullptr;
}

bool IFileAdapter::Open(FileSystemEntry& entry, FileOpenMode, uint32_t)
{
    if (m_File == nullptr || !m_File->Open())
    {
        entry.SetError(kFileSystemErrorFailure);
        return false;
    }
    entry.SetHandle(m_File);
    return true;
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    // Looked up before the handle is cleared, because the lookup compares that handle.
    IFile* file = EntryFile(entry);
    entry.SetHandle(nullptr);
    if (file == nullptr)
        return true;
    bool result = true;
    if (m_OwnsFile)
    {
        result = m_File->Close();
        DestroyFile();
    }
    else
    {
        m_File = nullptr;
    }
    entry.SetError(kFileSystemErrorNone);
    return result;
}

uint64_t IFileAdapter::GetSize(FileSystemEntry& entry)
{
    IFile* file = EntryFile(entry);
    return file != nullptr ? file->GetSize() : 0;
}

void IFileAdapter::AddEntryReference()
{
    m_EntryReferences.fetch_add(1, std::memory_order_relaxed);
}

void IFileAdapter::DropEntryReference()
{
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference.
    if (m_EntryReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        IFileAdapter* self = this;
        TRELM_DELETE(self, m_Label);
    }
}

FileSystemEntry MakeFileEntryFromIFile(MemLabelId label, IFile* file, bool owns)
{
    FileSystemEntry entry;
    IFileAdapter* adapter = TRELM_NEW(IFileAdapter, label)(label, file, owns);
    if (adapter == nullptr)
    {
        // An owned file is destroyed on this failure too, so the caller has nothing left to free.
        if (owns)
            TRELM_DELETE(file, label);
        entry.SetError(kFileSystemErrorFailure);
        return entry;
    }
    entry.Bind(nullptr, adapter);
    return entry;
}

FileSystemEntry MakeMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* memory, uint64_t size, bool ownsMemory)
{
    MemoryFileData* data = TRELM_NEW(SingleBlockMemoryFileData, label)(label, memory, size, ownsMemory);
    // The file takes its own reference; it then holds the only one.
    MemoryFile* file = data != nullptr ? TRELM_NEW(MemoryFile, label)(label, data, mode) : nullptr;
    SharedObject::Release(data);
    // A null file still yields an entry; opening it then fails with kFileSystemErrorFailure.
    return MakeFileEntryFromIFile(label, file, true);
}
