/*
 * Marks files through a replaceable writer function; the flag-word call decides whether there is
 * anything to do and then uses the same writer.
 */
#include "Platform/Foundation/BackupExclusion.h"

#include <atomic>
#include <sys/xattr.h>

namespace
{
    // Linux keeps unprivileged attributes in the "user." namespace.
    const char kAttributeName[] = "user.com.apple.MobileBackup";

    bool WriteAttribute(const char* path, bool exclude)
    {
        if (exclude)
        {
            const unsigned char value = 1;
            return setxattr(path, kAttributeName, &value, 1, 0) == 0;
        }
        return removexattr(path, kAttributeName) == 0;
    }

    // The release store and acquire load let a caller see whatever the host prepared before
    // installing its writer.
    std::atomic<BackupExclusionWriter> s_Writer{WriteAttribute};
}

bool TrelmSetExcludedFromBackup(const char* path, bool exclude)
{
    return s_Writer.load(std::memory_order_acquire)(path, exclude);
}

bool IPhoneSetFileBackupFlag(const char* path, uint32_t mask, uint32_t flags)
{
    const uint32_t kBackupBits = 0x1 | 0x8;
    if ((mask & kBackupBits) == 0)
        return true;
    // Mask 0x1 with flags 0 stops here, while mask 0x8 with flags 0 goes on and removes the
    // attribute.
    if ((flags & kBackupBits) == 0 && (mask & 0x8) == 0)
        return true;
    return TrelmSetExcludedFromBackup(path, (flags & kBackupBits) != 0);
}

void SetBackupExclusionWriter(BackupExclusionWriter writer)
{
    s_Writer.store(writer != nullptr ? writer : WriteAttribute, std::memory_order_release);
}

bool TrelmBackupExclusionNoOp(const char*, bool)
{
    return true;
}
