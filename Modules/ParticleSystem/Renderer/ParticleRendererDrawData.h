#pragma once
// What a camera pass's geometry set-up leaves in a particle renderer for its draw: where its
// vertices and indices lie in the pass's dynamic buffers and the geometry job that writes them.

#include "Runtime/GfxDevice/DynamicBufferChunk.h"

#include <cstdint>

class MeshVertexFormat;

struct ParticleRendererDrawData
{
    uint32_t particleCount = 0;
    uint16_t vertexStride = 0;
    // 0: billboards, drawn with the shared quad indices.
    int32_t meshCount = 0;
    // Mesh copies: their vertices and triangle indices, 32-bit indices or 16-bit.
    uint32_t meshVertexTotal = 0;
    uint32_t meshIndexTotal = 0;
    uint8_t meshIndices32 = 0;
    // Instanced meshes: one record per particle in the renderer's instance buffer (its ID),
    // mesh 0's particles first; the records are written by geometry-job slot instanceFillJob of
    // numbering round instanceFillRound (-1: none).
    uint8_t meshInstanced = 0;
    uint8_t meshHasColors = 0;
    int32_t instanceBufferID = 0;
    int32_t instanceFillJob = -1;
    uint32_t instanceFillRound = 0;
    uint32_t meshParticleCounts[4] = {};
    float uvShift[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    // Bytes into the pass's vertex and index chunks; a billboard renderer's indices are the
    // shared quad block (after every mesh's indices), quadBlockQuads quads long.
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    uint32_t quadBlockQuads = 0;
    // The pass's geometry-job slot; -1 when nothing was scheduled.
    int32_t geometryJob = -1;
    DynamicBufferChunk vertices;
    DynamicBufferChunk indices;
    // The layout's format, declared for the pass's channels.
    MeshVertexFormat* format = nullptr;
    // The texture ID the texture-sheet module records for the frame (UVModule::
    // UpdateRendererTextureData); 0 for none.
    uint32_t textureID = 0;
    // Sprite mode only (UVModule::PrepareSprites): the sprites' texture, drawn as "_MainTex" in
    // place of the material's, and the sprite list's key; both 0 otherwise. Nodes batch by both.
    uint32_t spriteTexture = 0;
    int32_t spriteKey = 0;
    // The system's trails: vertices in the pass's trail chunk (bytes from its start), 52-byte
    // lit vertices or 24-byte ones, the trail batch's geometry-job slot (-1: none).
    uint32_t trailVertexCount = 0;
    uint32_t trailVertexOffset = 0;
    uint8_t trailLighting = 0;
    int32_t trailGeometryJob = -1;
    DynamicBufferChunk trailVertices;
};
