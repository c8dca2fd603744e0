#pragma once
// The back end's objects for vertex layouts (VertexChannelsInfo.h) and the cache that makes one
// declaration per distinct layout and keeps it for the cache's lifetime.

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>
#include <map>
#include <mutex>

class VertexDeclaration
{
public:
    explicit VertexDeclaration(const VertexChannelsInfo& channels);
    virtual ~VertexDeclaration() = default;
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;

    // 1 when a present channel reads that stream (0 to 3).
    uint8_t usesStream[kVertexStreamCount] = {};
};

class VertexDeclarationCache
{
public:
    // Thread-safe when the device threading mode is one of the threaded ones (2 to 5).
    explicit VertexDeclarationCache(bool threadSafe);
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The one declaration of the layout, made by CreateVertexDeclaration on first request.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    // Forgets every declaration after handing each to DestroyVertexDeclaration.
    void Clear();
    size_t GetCount() const { return m_Map.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelsInfo, VertexDeclaration*> m_Map;
    bool m_ThreadSafe;
    // The threaded modes look up from several threads: the map is then read under the lock.
    std::mutex m_Lock;
};
