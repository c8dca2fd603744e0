/*
 * Builds single light-probe cells from the positions and hull rays in a LightProbeData. The inner
 * builder inverts the tetrahedron's edge matrix. The outer one evaluates ExtrusionPolynomial at
 * the origin and one unit along each axis and reads its matrix off the differences. The arithmetic
 * runs in double and narrows to float on storing. Neighbours stay -1, so the caller must link the
 * cells before LightProbes::SetData will keep them.
 */
#include "Runtime/Rendering/Probes/LightProbeTestSupport.h"

namespace
{
    double Det(const double a[3], const double b[3], const double c[3])
    {
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }

    // The coefficients of det(P0 + t R0 - p, P1 + t R1 - p, P2 + t R2 - p) from t^3 down.
    void ExtrusionPolynomial(const LightProbeData& data, const int corners[3], const Vector3f& p, double out[4])
    {
        double a[3][3], r[3][3];
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& position = data.m_Positions[corners[k]];
            const Vector3f& ray = data.m_HullRays[corners[k]];
            a[k][0] = double(position.x) - p.x;
            a[k][1] = double(position.y) - p.y;
            a[k][2] = double(position.z) - p.z;
            r[k][0] = ray.x;
            r[k][1] = ray.y;
            r[k][2] = ray.z;
        }
        // Det is linear in each row, so det(a + t r) splits by how many rows come from r: three
        // give t^3, two t^2, one t, none the constant. p enters only through a, so out[0] does not
        // depend on it; in out[2] and out[3] the products of p with itself cancel, which keeps
        // them affine in p.
        out[0] = Det(r[0], r[1], r[2]);
        out[1] = Det(a[0], r[1], r[2]) + Det(r[0], a[1], r[2]) + Det(r[0], r[1], a[2]);
        out[2] = Det(a[0], a[1], r[2]) + Det(a[0], r[1], a[2]) + Det(r[0], a[1], a[2]);
        out[3] = Det(a[0], a[1], a[2]);
    }
}

LightProbeTetrahedron MakeInnerCell(const LightProbeData& data, int i0, int i1, int i2, int i3)
{
    LightProbeTetrahedron cell = { { i0, i1, i2, i3 }, { -1, -1, -1, -1 }, {} };
    const Vector3f& p3 = data.m_Positions[i3];
    const Vector3f c[3] = { data.m_Positions[i0] - p3, data.m_Positions[i1] - p3, data.m_Positions[i2] - p3 };
    // The inverse of the matrix whose columns are c[0..2], column-major.
    double m[3][3];
    for (int col = 0; col < 3; ++col)
    {
        m[0][col] = c[col].x;
        m[1][col] = c[col].y;
        m[2][col] = c[col].z;
    }
    // Every entry of the inverse is divided by det, so the four probes must not be coplanar.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double inv[3][3];
    inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // The last column, matrix[9..11], keeps the zeros of the initialiser: corner 3 is subtracted
    // from the position instead.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            cell.matrix[col * 3 + row] = float(inv[row][col]);
    return cell;
}

LightProbeTetrahedron MakeOuterCell(const LightProbeData& data, int i0, int i1, int i2)
{
    LightProbeTetrahedron cell = { { i0, i1, i2, -1 }, { -1, -1, -1, -1 }, {} };
    const int corners[3] = { i0, i1, i2 };
    // The coefficients are affine in p: their value at the origin and along each axis.
    double origin[4];
    ExtrusionPolynomial(data, corners, Vector3f(0.0f, 0.0f, 0.0f), origin);
    const Vector3f axes[3] = { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) };
    for (int col = 0; col < 3; ++col)
    {
        double along[4];
        ExtrusionPolynomial(data, corners, axes[col], along);
        // A unit step along an axis changes an affine function by its slope, which is this column.
        // Dividing by the t^3 coefficient, the same for every p, makes the cubic monic, as the -1
        // in indices[3] says; the three hull rays must be linearly independent for that.
        for (int row = 0; row < 3; ++row)
            cell.matrix[col * 3 + row] = float((along[row + 1] - origin[row + 1]) / origin[0]);
    }
    for (int row = 0; row < 3; ++row)
        cell.matrix[9 + row] = float(origin[row + 1] / origin[0]);
    return cell;
}
