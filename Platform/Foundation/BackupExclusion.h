#pragma once
// Keeping files out of device backups: a one-byte extended attribute on the file, which a
// backup tool reads. Any thread.

#include <cstdint>

// exclude: sets the attribute to the byte 1; else removes it. True when the call succeeded.
bool TrelmSetExcludedFromBackup(const char* path, bool exclude);

// The engine's file-flag words: when the mask has bit 0 or 3 (0x9) and (the flags have bit 0
// or 3, or the mask has bit 3), the file is excluded (flags with bit 0 or 3) or included again,
// answering whether that worked; else nothing changes and the answer is true.
bool IPhoneSetFileBackupFlag(const char* path, uint32_t mask, uint32_t flags);

// What sets the attribute. The default writes the Linux user extended attribute
// "user.com.apple.MobileBackup"; hosts whose file systems have no user attributes install
// TrelmBackupExclusionNoOp. Null restores the default. Set before the engine starts.
typedef bool (*BackupExclusionWriter)(const char* path, bool exclude);
void SetBackupExclusionWriter(BackupExclusionWriter writer);
// Changes nothing and reports success.
bool TrelmBackupExclusionNoOp(const char* path, bool exclude);
