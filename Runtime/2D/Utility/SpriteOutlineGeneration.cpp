#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Outline/OutlineSet.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/SpriteUtility"

namespace SpriteUtility
{
    namespace
    {
        int32_t ClampExtrude(int32_t extrude)
        {
            if (extrude == 0)
                return 1;
            return extrude < 0 || extrude >= 32 ? 32 : extrude;
        }

        float MapDetail(float detail) { return detail < 0.f ? detail : 1.f - std::min(detail, 1.f); }

        // The opaque pixels of the crop, traced; false (logged) when the pixels cannot be read.
        bool TraceCrop(Texture2D& texture, const PixelRect& r, const OutlineRequest& request, OutlineSet& set)
        {
            const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
            dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
            pixels.resize_uninitialized(size_t(width) * size_t(height));
            TRELM_ERROR_FAIL_COND_V(!GetPixels32(texture, 0, pixels.data(), int(pixels.size())), false, "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?");
            const int32_t cropWidth = r.x1 - r.x0, cropHeight = r.y1 - r.y0;
            dynamic_array<ColorRGBA32> crop(kMemTempAlloc);
            crop.resize_uninitialized(size_t(cropWidth) * size_t(cropHeight));
            for (int32_t y = 0; y < cropHeight; ++y)
                memcpy(&crop[size_t(y) * cropWidth], &pixels[size_t(r.y0 + y) * width + r.x0], size_t(cropWidth) * sizeof(ColorRGBA32));
            set.Generate(reinterpret_cast<const uint8_t*>(crop.data()), cropWidth, cropHeight, request.alphaTolerance, request.holeDetection ? 1 : 0,
                ClampExtrude(request.extrude), request.simplificationMode, MapDetail(request.detail), 1.0f);
            return true;
        }

        void TakeGivenOutlines(const dynamic_array<dynamic_array<Vector2f> >& outlines, int32_t cropWidth, int32_t cropHeight, OutlineSet& set)
        {
            for (const dynamic_array<Vector2f>& given : outlines)
            {
                OutlineContour contour;
                contour.m_Points.resize_zeroed(given.size());
                for (size_t i = 0; i < given.size(); ++i)
                {
                    contour.m_Points[i].x = given[i].x + cropWidth * 0.5f;
                    contour.m_Points[i].y = given[i].y + cropHeight * 0.5f;
                }
                contour.SetSizeAndUpdateBounds(cropWidth, cropHeight);
                set.GetContours().push_back(contour);
            }
        }

        void BuildMesh(const OutlineSet& set, float pivotX, float pivotY, float pixelsPerUnit, bool tessellate, SharedMeshData& mesh)
        {
            dynamic_array<Vector2f> vertices(kMemTempAlloc);
            dynamic_array<uint16_t> indices(kMemTempAlloc);
            set.Tessellate(vertices, indices, !tessellate);
            if (indices.empty())
                return;
            const uint32_t vertexCount = uint32_t(vertices.size()), indexCount = uint32_t(indices.size());
            SetMeshVertexCount(mesh, vertexCount);
            SetMeshIndexCount(mesh, indexCount);
            VertexData& data = mesh.GetVertexData();
            uint8_t* position = data.GetChannelDataPtr(kShaderChannelVertex);
            const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
            for (const Vector2f& v : vertices)
            {
                const float p[3] = { (v.x - pivotX) / pixelsPerUnit, (v.y - pivotY) / pixelsPerUnit, 0.f };
                memcpy(position, p, sizeof(p));
                position += stride;
            }
            // Reversed end to end: the tessellator's winding is the other way round.
            std::reverse(indices.begin(), indices.end());
            memcpy(mesh.indexBuffer.data(), indices.data(), indices.size() * sizeof(uint16_t));
            SubMesh subMesh;
            subMesh.indexCount = indexCount;
            subMesh.topology = kPrimitiveTriangles;
            subMesh.vertexCount = vertexCount;
            subMesh.localAABB = AABB(Vector3f::zero, Vector3f::zero);
            mesh.subMeshes.clear();
            mesh.subMeshes.push_back(subMesh);
        }
    }

    void GenerateOutline(const OutlineRequest& request, dynamic_array<dynamic_array<Vector2f> >& outlines, SharedMeshData* mesh, Rectf* bounds, Vector4f* uvTransform)
    {
        Object* object = Object::IDToPointer(request.textureInstanceID);
        if (object == nullptr || !object->IsDerivedFrom(Texture2D::GetTypeStatic()))
            return;
        Texture2D& texture = static_cast<Texture2D&>(*object);
        const PixelRect r = GetClampedPixelRect(texture.GetDataWidth(), texture.GetDataHeight(), request.rect);
        if (r.invalid)
            return;
        const int32_t cropWidth = r.x1 - r.x0, cropHeight = r.y1 - r.y0;
        const float pivotX = cropWidth * 0.5f + request.pivot.x - (request.rect.x - float(r.x0));
        const float pivotY = cropHeight * 0.5f + request.pivot.y - (request.rect.y - float(r.y0));
        if (uvTransform != nullptr)
            *uvTransform = Vector4f(request.pixelsPerUnit, pivotX + request.rect.x, request.pixelsPerUnit, pivotY + request.rect.y);

        OutlineSet set;
        if (!outlines.empty())
            TakeGivenOutlines(outlines, cropWidth, cropHeight, set);
        else
        {
            if (!TraceCrop(texture, r, request, set))
                return;
            for (size_t i = 0; i < set.GetContours().size(); ++i)
            {
                const OutlineContour contour = set.CopyContour(i);
                dynamic_array<Vector2f> outline(kMemGeometry);
                outline.reserve(contour.m_Points.size());
                for (const OutlineVertex& point : contour.m_Points)
                    outline.push_back(Vector2f(point.x - pivotX, point.y - pivotY));
                outlines.push_back(outline);
            }
        }

        if (mesh != nullptr)
            BuildMesh(set, pivotX, pivotY, request.pixelsPerUnit, request.tessellate, *mesh);
        if (bounds != nullptr && !set.GetBounds(*bounds))
            *bounds = Rectf(0, 0, float(cropWidth), float(cropHeight));
    }
}
