#include "Tools/DataBuilder/LightProbesWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

#include <libqhull_r/qhull_ra.h>
#include <libqhull_r/merge_r.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace
{
    using Vector3d = std::array<double, 3>;

    Vector3d ToDouble(const Vector3f& v) { return { v.x, v.y, v.z }; }
    Vector3d Sub(const Vector3d& a, const Vector3d& b) { return { a[0] - b[0], a[1] - b[1], a[2] - b[2] }; }
    Vector3d Cross(const Vector3d& a, const Vector3d& b) { return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] }; }
    double Dot(const Vector3d& a, const Vector3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    double Det(const Vector3d& a, const Vector3d& b, const Vector3d& c) { return Dot(a, Cross(b, c)); }

    // Tetrahedra of four probe indices each, with the cell across the face opposite each corner
    // (-1: the hull).
    struct Delaunay
    {
        std::vector<std::array<int, 4>> corners;
        std::vector<std::array<int, 4>> neighbors;
    };

    using Triangle = std::array<int, 3>;

    Triangle Sorted(int a, int b, int c)
    {
        Triangle t = { a, b, c };
        std::sort(t.begin(), t.end());
        return t;
    }

    // A regular grid's Delaunay regions are cubes (eight points on a sphere), which a plain
    // triangulation splits with flat cells. Each region is cut instead by pulling: every face
    // polygon is fanned from its lowest probe, every region coned from its lowest probe over
    // its faces that do not hold it. Neighbouring regions then cut their shared face alike.
    bool PullRegions(qhT* qh, size_t probeCount, Delaunay& out, std::string& error)
    {
        facetT* facet;
        FORALLfacets
        {
            if (facet->upperdelaunay)
                continue;
            qh_makeridges(qh, facet);
            int apex = -1;
            vertexT *vertex, **vertexp;
            FOREACHvertex_(facet->vertices)
            {
                const int id = qh_pointid(qh, vertex->point);
                if (id < 0 || size_t(id) >= probeCount)
                {
                    error = "a Delaunay cell of the light probes names a point that is no probe";
                    return false;
                }
                apex = apex < 0 ? id : std::min(apex, id);
            }
            // The region's faces: its ridges grouped by the region across them.
            std::map<facetT*, std::vector<Triangle>> faces;
            ridgeT *ridge, **ridgep;
            FOREACHridge_(facet->ridges)
            {
                facetT* other = ridge->top == facet ? ridge->bottom : ridge->top;
                Triangle t = { -1, -1, -1 };
                int k = 0;
                FOREACHvertex_(ridge->vertices)
                {
                    if (k < 3)
                        t[size_t(k)] = qh_pointid(qh, vertex->point);
                    ++k;
                }
                faces[other].push_back(t);
            }
            for (const auto& [other, ridges] : faces)
            {
                // The polygon's outline: the ridge edges used once.
                std::map<std::pair<int, int>, int> edges;
                int lowest = -1;
                for (const Triangle& t : ridges)
                    for (int e = 0; e < 3; ++e)
                    {
                        const int a = t[size_t(e)], b = t[size_t((e + 1) % 3)];
                        ++edges[{ std::min(a, b), std::max(a, b) }];
                        lowest = lowest < 0 ? a : std::min(lowest, a);
                    }
                bool holdsApex = false;
                for (const Triangle& t : ridges)
                    holdsApex = holdsApex || t[0] == apex || t[1] == apex || t[2] == apex;
                if (holdsApex)
                    continue;
                for (const auto& [edge, uses] : edges)
                {
                    if (uses != 1 || edge.first == lowest || edge.second == lowest)
                        continue;
                    out.corners.push_back({ lowest, edge.first, edge.second, apex });
                }
            }
        }
        // Cells meet across the triangles they share; a triangle of one cell is on the hull.
        std::map<Triangle, std::vector<std::pair<int, int>>> byFace;
        for (size_t c = 0; c < out.corners.size(); ++c)
        {
            const std::array<int, 4>& v = out.corners[c];
            for (int k = 0; k < 4; ++k)
            {
                const int a = v[size_t((k + 1) % 4)], b = v[size_t((k + 2) % 4)], d = v[size_t((k + 3) % 4)];
                byFace[Sorted(a, b, d)].push_back({ int(c), k });
            }
        }
        out.neighbors.assign(out.corners.size(), { -1, -1, -1, -1 });
        for (const auto& [face, cells] : byFace)
        {
            if (cells.size() > 2)
            {
                error = "the light probes' cells overlap";
                return false;
            }
            if (cells.size() == 2)
            {
                out.neighbors[size_t(cells[0].first)][size_t(cells[0].second)] = cells[1].first;
                out.neighbors[size_t(cells[1].first)][size_t(cells[1].second)] = cells[0].first;
            }
        }
        return true;
    }

    bool RunQhull(const std::vector<Vector3f>& positions, Delaunay& out, std::string& error)
    {
        std::vector<coordT> points;
        points.reserve(positions.size() * 3);
        for (const Vector3f& p : positions)
        {
            points.push_back(p.x);
            points.push_back(p.y);
            points.push_back(p.z);
        }
        qhT context;
        qhT* qh = &context;
        FILE* errors = std::tmpfile();
        qh_zero(qh, errors != nullptr ? errors : stderr);
        // Delaunay regions (not triangulated: cospherical probes stay one region), the lifted
        // coordinate scaled to the box, and a point at infinity (its regions are upper
        // Delaunay, left out): probes all on one sphere, such as a cube's eight, would
        // otherwise lift into one flat hyperplane, which Qhull refuses.
        char options[] = "qhull d Qbb Qz";
        const int code = qh_new_qhull(qh, 3, int(positions.size()), points.data(), False, options, nullptr, errors != nullptr ? errors : stderr);
        if (code == 0)
            PullRegions(qh, positions.size(), out, error);
        else
            error = "Qhull could not triangulate the light probes (code " + std::to_string(code) + ")";
        qh_freeqhull(qh, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(qh, &curlong, &totlong);
        if (errors != nullptr)
            std::fclose(errors);
        return error.empty();
    }

    void InnerCellMatrix(const std::vector<Vector3f>& positions, LightProbeTetrahedron& cell)
    {
        const Vector3d p3 = ToDouble(positions[size_t(cell.indices[3])]);
        Vector3d c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = Sub(ToDouble(positions[size_t(cell.indices[k])]), p3);
        // The inverse of the matrix of columns c: rows (c1 x c2, c2 x c0, c0 x c1) / det.
        const double det = Det(c[0], c[1], c[2]);
        const Vector3d rows[3] = { Cross(c[1], c[2]), Cross(c[2], c[0]), Cross(c[0], c[1]) };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                cell.matrix[col * 3 + row] = float(rows[row][size_t(col)] / det);
        for (int row = 0; row < 3; ++row)
            cell.matrix[9 + row] = 0.0f;
    }

    // det(P0 + t R0 - p, P1 + t R1 - p, P2 + t R2 - p) by powers of t, from t^3 down.
    std::array<double, 4> ExtrusionPolynomial(const Vector3d p[3], const Vector3d r[3], const Vector3d& at)
    {
        const Vector3d a[3] = { Sub(p[0], at), Sub(p[1], at), Sub(p[2], at) };
        return { Det(r[0], r[1], r[2]), Det(a[0], r[1], r[2]) + Det(r[0], a[1], r[2]) + Det(r[0], r[1], a[2]),
                 Det(a[0], a[1], r[2]) + Det(a[0], r[1], a[2]) + Det(r[0], a[1], a[2]), Det(a[0], a[1], a[2]) };
    }

    double QuadraticRoot(double a, double b, double c)
    {
        if (std::fabs(a) < 0.00001)
            return std::fabs(b) > 0.00001 ? -c / b : 0.0;
        const double d = b * b - 4.0 * a * c;
        return d < 0.0 ? 0.0 : (std::sqrt(d) - b) / (2.0 * a);
    }

    void OuterCellCoefficients(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& rays, LightProbeTetrahedron& cell)
    {
        Vector3d p[3], r[3];
        for (int k = 0; k < 3; ++k)
        {
            p[k] = ToDouble(positions[size_t(cell.indices[k])]);
            r[k] = ToDouble(rays[size_t(cell.indices[k])]);
        }
        // The coefficients are affine in the position: their value at the origin and along
        // each axis.
        const std::array<double, 4> origin = ExtrusionPolynomial(p, r, { 0.0, 0.0, 0.0 });
        std::array<double, 4> along[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            Vector3d unit = { 0.0, 0.0, 0.0 };
            unit[size_t(axis)] = 1.0;
            along[axis] = ExtrusionPolynomial(p, r, unit);
        }
        const double scale = std::max({ std::fabs(origin[1]), std::fabs(origin[2]), std::fabs(origin[3]), 1e-30 });
        const bool cubic = std::fabs(origin[0]) > 1e-6 * scale;
        // Monic cubic; or the quadratic, its sign chosen so that the runtime's root is the
        // distance of a known point: the centroid moved one unit along the mean ray.
        double divisor = cubic ? origin[0] : scale;
        if (!cubic)
        {
            Vector3d probe;
            for (int i = 0; i < 3; ++i)
                probe[size_t(i)] = (p[0][size_t(i)] + p[1][size_t(i)] + p[2][size_t(i)] + r[0][size_t(i)] + r[1][size_t(i)] + r[2][size_t(i)]) / 3.0;
            const std::array<double, 4> q = ExtrusionPolynomial(p, r, probe);
            if (std::fabs(QuadraticRoot(q[1] / divisor, q[2] / divisor, q[3] / divisor) - 1.0) > std::fabs(QuadraticRoot(-q[1] / divisor, -q[2] / divisor, -q[3] / divisor) - 1.0))
                divisor = -divisor;
        }
        for (int row = 0; row < 3; ++row)
        {
            for (int axis = 0; axis < 3; ++axis)
                cell.matrix[axis * 3 + row] = float((along[axis][size_t(row + 1)] - origin[size_t(row + 1)]) / divisor);
            cell.matrix[9 + row] = float(origin[size_t(row + 1)] / divisor);
        }
        cell.indices[3] = cubic ? -1 : -2;
    }
}

bool TetrahedralizeLightProbes(const std::vector<Vector3f>& positions, LightProbeData& out, std::string& error)
{
    out = LightProbeData();
    if (positions.size() < 4)
    {
        error = "light probes need at least four probes to make cells";
        return false;
    }
    Delaunay delaunay;
    if (!RunQhull(positions, delaunay, error))
        return false;
    if (delaunay.corners.empty())
    {
        error = "the light probes lie in one plane";
        return false;
    }

    std::vector<LightProbeTetrahedron> cells;
    for (size_t c = 0; c < delaunay.corners.size(); ++c)
    {
        LightProbeTetrahedron cell = {};
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = delaunay.corners[c][size_t(k)];
            cell.neighbors[k] = delaunay.neighbors[c][size_t(k)];
        }
        InnerCellMatrix(positions, cell);
        cells.push_back(cell);
    }

    // An outer cell on every hull face: its triangle ordered so that the inner cell lies behind.
    std::vector<Vector3f> rays(positions.size(), Vector3f(0.0f, 0.0f, 0.0f));
    std::map<std::pair<int, int>, std::vector<int>> outerByEdge;
    const size_t innerCount = cells.size();
    for (size_t c = 0; c < innerCount; ++c)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (cells[c].neighbors[k] >= 0)
                continue;
            int face[3];
            for (int i = 0, n = 0; i < 4; ++i)
                if (i != k)
                    face[n++] = cells[c].indices[i];
            const Vector3d p0 = ToDouble(positions[size_t(face[0])]);
            const Vector3d inside = ToDouble(positions[size_t(cells[c].indices[k])]);
            Vector3d normal = Cross(Sub(ToDouble(positions[size_t(face[2])]), p0), Sub(ToDouble(positions[size_t(face[1])]), p0));
            if (Dot(Sub(inside, p0), normal) > 0.0)
            {
                std::swap(face[1], face[2]);
                normal = { -normal[0], -normal[1], -normal[2] };
            }
            const double length = std::sqrt(Dot(normal, normal));
            for (int corner : face)
                rays[size_t(corner)] = rays[size_t(corner)] + Vector3f(float(normal[0] / length), float(normal[1] / length), float(normal[2] / length));
            LightProbeTetrahedron outer = { { face[0], face[1], face[2], -1 }, { -1, -1, -1, int32_t(c) }, {} };
            const int index = int(cells.size());
            cells[c].neighbors[k] = index;
            for (int e = 0; e < 3; ++e)
            {
                const int a = face[(e + 1) % 3], b = face[(e + 2) % 3];
                outerByEdge[{ std::min(a, b), std::max(a, b) }].push_back(index);
            }
            cells.push_back(outer);
        }
    }
    for (Vector3f& ray : rays)
    {
        const float length = std::sqrt(::Dot(ray, ray));
        if (length > 0.0f)
            ray = ray / length;
    }
    // Outer cells meet along the hull's edges: across the edge opposite each corner.
    for (size_t c = innerCount; c < cells.size(); ++c)
    {
        LightProbeTetrahedron& outer = cells[c];
        for (int e = 0; e < 3; ++e)
        {
            const int a = outer.indices[(e + 1) % 3], b = outer.indices[(e + 2) % 3];
            for (int other : outerByEdge[{ std::min(a, b), std::max(a, b) }])
                if (size_t(other) != c)
                    outer.neighbors[e] = other;
        }
        OuterCellCoefficients(positions, rays, outer);
    }
    for (const LightProbeTetrahedron& cell : cells)
        for (int32_t neighbor : cell.neighbors)
            if (neighbor < 0)
            {
                error = "the light probes' hull is not closed";
                return false;
            }

    for (const Vector3f& p : positions)
        out.m_Positions.push_back(p);
    for (const Vector3f& r : rays)
        out.m_HullRays.push_back(r);
    for (const LightProbeTetrahedron& cell : cells)
        out.m_Tetrahedra.push_back(cell);
    return true;
}

LightProbes* CreateLightProbes(const char* name, const std::vector<Vector3f>& positions, const dynamic_array<SphericalHarmonicsL2>& coefficients,
                               const dynamic_array<LightProbeOcclusion>& occlusion, std::string& error)
{
    if (coefficients.size() != positions.size() || (!occlusion.empty() && occlusion.size() != positions.size()))
    {
        error = "light probes need one set of coefficients (and of occlusion) per probe";
        return nullptr;
    }
    LightProbeData data;
    if (!TetrahedralizeLightProbes(positions, data, error))
        return nullptr;
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    probes->SetName(name);
    probes->SetData(data, coefficients, occlusion);
    return probes;
}
