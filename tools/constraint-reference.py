#!/usr/bin/python3
"""Reference values for the constraint solver's kernel tests.

Usage: /usr/bin/python3 tools/constraint-reference.py

Computes, in double precision with numpy, what the five constraint kinds give on the scene of
Modules/Animation/Constraints/ConstraintSolveJobTests.cpp from its transforms alone: matrices for
the world values and their inverses, Hamilton products for the rotations, and for the aim a
look-at frame built from cross products (not the solver's shortest-arc construction). Prints the
expected values as C++ initialisers.
"""

import numpy as np


def axis_angle(axis, degrees):
    axis = np.array(axis, dtype=float)
    axis /= np.linalg.norm(axis)
    half = np.radians(degrees) / 2
    return np.append(axis * np.sin(half), np.cos(half))


def mul(a, b):  # a * b applies b first; (x, y, z, w)
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by,
                     aw * by + ay * bw + az * bx - ax * bz,
                     aw * bz + az * bw + ax * by - ay * bx,
                     aw * bw - ax * bx - ay * by - az * bz])


def conj(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def matrix(q):
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def from_matrix(m):
    w = np.sqrt(max(0.0, 1 + m[0, 0] + m[1, 1] + m[2, 2])) / 2
    x = np.copysign(np.sqrt(max(0.0, 1 + m[0, 0] - m[1, 1] - m[2, 2])) / 2, m[2, 1] - m[1, 2])
    y = np.copysign(np.sqrt(max(0.0, 1 - m[0, 0] + m[1, 1] - m[2, 2])) / 2, m[0, 2] - m[2, 0])
    z = np.copysign(np.sqrt(max(0.0, 1 - m[0, 0] - m[1, 1] + m[2, 2])) / 2, m[1, 0] - m[0, 1])
    return np.array([x, y, z, w])


def euler(degrees):  # rotation order 4: z first, then x, then y
    x, y, z = degrees
    return mul(axis_angle([0, 1, 0], y), mul(axis_angle([1, 0, 0], x), axis_angle([0, 0, 1], z)))


def unit(v):
    return v / np.linalg.norm(v)


class Node:
    def __init__(self, parent, position, rotation, scale=(1, 1, 1)):
        self.parent, self.t, self.q, self.s = parent, np.array(position, float), rotation, np.array(scale, float)

    def world(self):  # 4x4 local-to-world
        m = np.identity(4)
        m[:3, :3] = matrix(self.q) @ np.diag(self.s)
        m[:3, 3] = self.t
        return m if self.parent is None else self.parent.world() @ m

    def position(self):
        return self.world()[:3, 3]

    def rotation(self):
        return self.q if self.parent is None else mul(self.parent.rotation(), self.q)


P = Node(None, (1, 2, 3), axis_angle((0.3, 0.8, 0.5), 40), (2, 1.5, 0.5))
T = Node(P, (0.5, -1, 2), axis_angle((0, 0, 1), 30))
S1 = Node(None, (4, -2, 1), axis_angle((1, 0, 0), 70), (2, 3, 0.5))
R = Node(None, (-1, 0, 2), axis_angle((0, 1, 0), 90))
S2 = Node(R, (0, 1, 0), axis_angle((1, 1, 0), 50), (4, 1, 2))


def to_parent_point(p):
    return (np.linalg.inv(P.world()) @ np.append(p, 1))[:3]


def to_parent_rotation(q):
    return mul(conj(P.rotation()), q)


def fold(rotations, weights):
    q = rotations[0]
    for r, w in zip(rotations[1:], weights[1:]):
        if np.dot(q, r) < 0:
            r = -r
        q = unit(q + (r - q) * w)
    return q


def rest_blend(rest_degrees, q, weight):
    b = euler(rest_degrees)
    if np.dot(b, q) < 0:
        q = -q
    return unit(b + (q - b) * weight)


def show(name, v):
    if len(v) == 4 and v[3] < 0:
        v = -v
    print("%s{ %s }" % (name, ", ".join("%.7gf" % c for c in v)))


# Position: sources 0.25 / 0.75, weight 0.6, rest (0.1, 0.2, 0.3), offset (0.5, 0, -0.5).
rest = np.array([0.1, 0.2, 0.3])
t = to_parent_point(0.25 * S1.position() + 0.75 * S2.position()) + [0.5, 0, -0.5]
show("position ", rest + (t - rest) * 0.6)

# Rotation: the same sources, weight 0.8, rest (10, 20, 30), offset (0, 45, 0).
q = mul(to_parent_rotation(fold([S1.rotation(), S2.rotation()], [0.25, 0.75])), euler((0, 45, 0)))
show("rotation ", rest_blend((10, 20, 30), q, 0.8))

# Parent: 0.4 / 0.6, translation offsets (1, 0, 0) and (0, 0, 2), rotation offsets (0, 90, 0)
# and (30, 0, 0), weight 1, rest zero.
t = 0.4 * (S1.position() + matrix(S1.rotation()) @ [1, 0, 0]) + 0.6 * (S2.position() + matrix(S2.rotation()) @ [0, 0, 2])
show("parentPosition ", to_parent_point(t))
q = fold([mul(S1.rotation(), euler((0, 90, 0))), mul(S2.rotation(), euler((30, 0, 0)))], [0.4, 0.6])
show("parentRotation ", to_parent_rotation(q))

# Aim at S1: z towards it, y as close to the world's y as the aim allows.
forward = unit(S1.position() - T.position())
right = unit(np.cross([0, 1, 0], forward))
frame = np.column_stack([right, np.cross(forward, right), forward])
show("aim ", to_parent_rotation(from_matrix(frame)))

# Scale: sources of weight 1 and 3 (exponents 1/4 and 3/4), the parent's scale divided out,
# offset (1.5, 1, 1) to the power 2 sources / total weight 4.
s = np.abs(S1.s) ** 0.25 * np.abs(S2.s) ** 0.75 / P.s * np.array([1.5, 1, 1]) ** 0.5
show("scale ", s)

# Three rotation sources of equal weight fold in order: the first whole, the others at 1/3
# (the plain mean would differ): 0 and 90 degrees about y, 60 about x.
show("fold ", fold([axis_angle((0, 1, 0), 0), axis_angle((0, 1, 0), 90), axis_angle((1, 0, 0), 60)], [1 / 3] * 3))
