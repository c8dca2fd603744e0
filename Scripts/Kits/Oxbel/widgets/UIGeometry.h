#pragma once
// UIGeometry: one widget's vertices. OnFill appends quadrangles (four vertices, one texture
// coordinate and one colour each) in the widget's local space; ApplyTransform keeps a copy in
// its panel's space, so a widget that only moved is re-transformed without a refill;
// WriteToBuffers appends that copy to a draw call's lists. The lists live as long as the widget
// (Clear keeps their storage). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
struct Matrix4x4;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

// (vertices, texture coordinates, colours, normals or null, tangents or null, second texture
// coordinates or null) -> nothing: called after the geometry wrote itself.
class UIGeometryOnCustomWrite : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIGeometryOnCustomWrite, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols, Tarnix::List<TE::Vector3>* normals,
                Tarnix::List<TE::Vector4>* tangents, Tarnix::List<TE::Vector4>* uv2);
};

class UIGeometry : public Tarnix::Object
{
    TARNIX_CLASS(UIGeometry, Tarnix::Object)
public:
    using OnCustomWrite = UIGeometryOnCustomWrite;
    // The four lists, empty.
    void Ctor();
    static UIGeometry* New();

    bool GetHasVertices();
    // The panel-space copy matches the vertices one for one.
    bool GetHasTransformed();
    // Empties the four lists; the normal and tangent stay.
    void Clear();
    // The vertices through the upper 3 x 4 part (no perspective divide); with normals, the
    // shared normal (0, 0, -1) and tangent (1, 0, 0) through its 3 x 3 part, normalised.
    void ApplyTransform(TE::Matrix4x4 widgetToPanel, bool generateNormals);
    // Appends the panel-space vertices with their coordinates and colours (normals and tangents
    // when those lists are given), the local x, y of each vertex to uv2 when given, then calls
    // onCustomWrite. Nothing before a transform.
    void WriteToBuffers(Tarnix::List<TE::Vector3>* v, Tarnix::List<TE::Vector2>* u, Tarnix::List<TE::Color>* c, Tarnix::List<TE::Vector3>* n,
                        Tarnix::List<TE::Vector4>* t, Tarnix::List<TE::Vector4>* u2);

    Tarnix::List<TE::Vector3>* verts;
    Tarnix::List<TE::Vector2>* uvs;
    Tarnix::List<TE::Color>* cols;
    OnCustomWrite* onCustomWrite;
    Tarnix::List<TE::Vector3>* transformedVerts;
    TE::Vector3 transformedNormal;
    TE::Vector4 transformedTangent;
};

void RegisterUIGeometry(Tarnix::Image* game);
} // namespace Oxbel
