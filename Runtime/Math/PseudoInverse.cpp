#include "Runtime/Math/PseudoInverse.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>
#include <utility>

// The singular value decomposition with minimal branching: Jacobi eigen-analysis of A^T A
// with approximate Givens rotations in half-angle (quaternion) form gives V; B = A V has
// orthogonal columns, sorted by length; a Givens QR of B gives U and the singular values.
// Fixed work and no data-dependent loops, so the cost is the same for every matrix.

namespace
{
    const int kJacobiSweeps = 5;
    const float kGamma = 5.8284273f;  // 3 + 2 sqrt(2): beyond this the approximation is poor
    const float kCosPi8 = 0.9238795f;
    const float kSinPi8 = 0.38268343f;
    const float kQREpsilon = 1e-15f;
    const float kSingularEpsilon = 1e-6f;

    typedef float Rows3x3[3][3];  // [row][column]

    float ReciprocalLength(float a, float b)
    {
        return 1.0f / std::sqrt(a * a + b * b);
    }

    // M = M Q on columns p, q and/or M = Q^T M on rows p, q, with Q the plane rotation
    // Q(p,p) = Q(q,q) = c, Q(q,p) = s, Q(p,q) = -s.
    void RotateColumns(Rows3x3 m, int p, int q, float c, float s)
    {
        for (int row = 0; row < 3; ++row)
        {
            const float mp = m[row][p], mq = m[row][q];
            m[row][p] = c * mp + s * mq;
            m[row][q] = -s * mp + c * mq;
        }
    }

    void RotateRows(Rows3x3 m, int p, int q, float c, float s)
    {
        for (int column = 0; column < 3; ++column)
        {
            const float mp = m[p][column], mq = m[q][column];
            m[p][column] = c * mp + s * mq;
            m[q][column] = -s * mp + c * mq;
        }
    }

    // One Jacobi step on the pair (p, q) of the symmetric s, a rotation about the third axis.
    // The half-angle tangent sh/ch is a first-order guess; where it would be poor a fixed
    // pi/4 turn is taken instead, which still reduces the off-diagonal element.
    void JacobiStep(Rows3x3 s, Quaternionf& v, int p, int q, int axis)
    {
        float ch = 2.0f * (s[p][p] - s[q][q]);
        float sh = s[p][q];
        if (!(kGamma * sh * sh < ch * ch))
        {
            ch = kCosPi8;
            sh = kSinPi8;
        }
        const float w = ReciprocalLength(ch, sh);
        ch *= w;
        sh *= w;

        const float scale = ch * ch + sh * sh;
        const float c = (ch * ch - sh * sh) / scale;
        const float sn = 2.0f * sh * ch / scale;
        RotateColumns(s, p, q, c, sn);
        RotateRows(s, p, q, c, sn);

        Quaternionf turn(0.0f, 0.0f, 0.0f, ch);
        turn.GetPtr()[axis] = sh;
        v = v * turn;
    }

    // Exchange columns i and j of b and v, negating one so each keeps its determinant.
    void SwapColumnsNegated(Rows3x3 b, Rows3x3 v, int i, int j)
    {
        for (int row = 0; row < 3; ++row)
        {
            const float bi = b[row][i];
            b[row][i] = b[row][j];
            b[row][j] = -bi;
            const float vi = v[row][i];
            v[row][i] = v[row][j];
            v[row][j] = -vi;
        }
    }

    // Rotation of rows (i, j) that zeroes b[j][column] against the pivot b[i][column]
    // (also applied to the columns of u, so that u b stays the same product).
    void QRStep(Rows3x3 b, Rows3x3 u, int i, int j, int column)
    {
        const float a1 = b[i][column];
        const float a2 = b[j][column];
        const float rho = std::sqrt(a1 * a1 + a2 * a2);
        if (!(rho >= kQREpsilon))
            return;
        // Half-angle form: the pivot's sign picks the numerically safe of the two forms.
        float ch = std::fabs(a1) + rho;
        float sh = a2;
        if (a1 < 0.0f)
            std::swap(ch, sh);
        const float w = ReciprocalLength(ch, sh);
        ch *= w;
        sh *= w;
        const float c = 1.0f - 2.0f * sh * sh;
        const float s = 2.0f * ch * sh;
        RotateRows(b, i, j, c, s);
        RotateColumns(u, i, j, c, s);
    }
}

void PseudoInverse3x3(const Vector4f columns[3], Vector4f result[3])
{
    Rows3x3 a;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            a[row][column] = columns[column].GetPtr()[row];

    // S = A^T A, diagonalised by V = the accumulated rotations.
    Rows3x3 s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[i][j] = a[0][i] * a[0][j] + a[1][i] * a[1][j] + a[2][i] * a[2][j];
    Quaternionf vq = Quaternionf::identity;
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        JacobiStep(s, vq, 0, 1, 2);
        JacobiStep(s, vq, 1, 2, 0);
        JacobiStep(s, vq, 2, 0, 1);
    }
    Matrix3x3f vm;
    QuaternionToMatrix(vq, vm);
    Rows3x3 v;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            v[row][column] = vm.Get(row, column);

    // B = A V, columns sorted by decreasing length.
    Rows3x3 b;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            b[row][column] = a[row][0] * v[0][column] + a[row][1] * v[1][column] + a[row][2] * v[2][column];
    float rho[3];
    for (int column = 0; column < 3; ++column)
        rho[column] = b[0][column] * b[0][column] + b[1][column] * b[1][column] + b[2][column] * b[2][column];
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs)
    {
        if (rho[pair[0]] < rho[pair[1]])
        {
            SwapColumnsNegated(b, v, pair[0], pair[1]);
            std::swap(rho[pair[0]], rho[pair[1]]);
        }
    }

    // B = U R; R is diagonal up to rounding, its diagonal the singular values.
    Rows3x3 u = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    QRStep(b, u, 0, 1, 0);
    QRStep(b, u, 0, 2, 0);
    QRStep(b, u, 1, 2, 1);

    float inverseSigma[3];
    for (int k = 0; k < 3; ++k)
        inverseSigma[k] = std::fabs(b[k][k]) < kSingularEpsilon ? 0.0f : 1.0f / b[k][k];

    // A+ = V S+ U^T
    for (int column = 0; column < 3; ++column)
    {
        float* out = result[column].GetPtr();
        for (int row = 0; row < 3; ++row)
            out[row] = v[row][0] * inverseSigma[0] * u[column][0] + v[row][1] * inverseSigma[1] * u[column][1] + v[row][2] * inverseSigma[2] * u[column][2];
        out[3] = 0.0f;
    }
}
