/*
 * Refuses the read-only query, its setter and moving by recording a not-supported error on the
 * entry, the source one for a move, and answering false.
 */
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

bool FileSystemHandler::IsReadOnly(FileSystemEntry& entry)
{
    entry.SetError(kFileSystemErrorNotSupported);
    return false;
}

bool FileSystemHandler::SetReadOnly(FileSystemEntry& entry, bool)
{
    entry.SetError(kFileSystemErrorNotSupported);
    return false;
}

bool FileSystemHandler::Move(FileSystemEntry& from, FileSystemEntry&)
{
    from.SetError(kFileSystemErrorNotSupported);
    return false;
}
