#pragma once
// The back end's objects for vertex layouts (VertexChannelsInfo.h) and the cache that makes one
// declaration per distinct layout and keeps it for the cache's lifetime.

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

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

// Declarations by layout in a GfxDoubleCache: lookups from any thread take no lock, a new
// layout is made once under the cache's mutex. The owner's destructor calls Clear.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The one declaration of the layout, made by CreateVertexDeclaration on first request.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    // Forgets every declaration after handing each to DestroyVertexDeclaration (no lookup may
    // run meanwhile).
    void Clear();
    size_t GetCount() const;

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    class Table;
    Table* m_Table;
};
