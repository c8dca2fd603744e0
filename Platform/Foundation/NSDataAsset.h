#pragma once
// The data assets of the application's asset catalog: named byte blobs that ship with the
// application. The catalog is a folder (each file below it is an asset named by its path
// relative to the folder, default "<bundle>/DataAssets") and an in-memory table consulted first.
// Names are relative: empty, ".", ".." and absolute names find nothing. Any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class NSDataAsset
{
public:
    // The asset of that name, with one reference the caller releases; null when absent.
    static NSDataAsset* InitWithName(const char* name);

    void Retain();
    void Release();

    // The asset's bytes (never null: an empty asset has data of length 0); read whole when the
    // asset is found. A file over 1 GiB, or one that is not a regular file, is no asset.
    const uint8_t* Data() const;
    size_t Length() const { return m_Bytes.size(); }

private:
    explicit NSDataAsset(std::string bytes) : m_Bytes(std::move(bytes)) {}
    ~NSDataAsset() = default;

    std::string m_Bytes;
    std::atomic<int> m_References{1};
};

namespace DataAssetCatalog
{
    // The catalog folder; null restores the default.
    void SetFolder(const char* folder);
    // An in-memory asset (a copy of the bytes), replacing one of the same name.
    void Add(const char* name, const void* bytes, size_t length);
    // Forgets the in-memory assets and restores the default folder.
    void Reset();
}
