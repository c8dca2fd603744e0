#pragma once
// A controller's attitude and rotation rate derived from its gravity vector, for motion profiles
// that report neither: the attitude turns gravity onto (0, 0, -1) by the shortest rotation, and
// the rates are the Euler angles of the turn since the previous sample over the time between.

struct GCAcceleration;

class ControllerMotionDeriver
{
public:
    // attitude: x, y, z, w; rate: about x, y, z. now: seconds (the sample's time stamp). The
    // rates are 0 for the first sample and whenever no time passed since the previous one.
    void Derive(const GCAcceleration& gravity, double now, float attitude[4], float rate[3]);

private:
    float m_Previous[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    double m_PreviousTime = 0.0;
    bool m_HasPrevious = false;
};
