/*
 * Wraps the Box2D calls that would reset a body's mass, so that they run while its fixtures have
 * zero density. The guard saves and clears the densities, the library call runs, and the guard's
 * destructor puts them back; the caller must then set the mass data.
 */
#include "Modules/Physics2D/Public/Physics2DBox2D.h"

#include <box2d/b2_fixture.h>

Body2DMassResetGuard::Body2DMassResetGuard(b2Body& body)
    : m_Body(body), m_Saved(kMemTempAlloc)
{
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (fixture->GetDensity() != 0.0f)
        {
            m_Saved.push_back(Saved { fixture, fixture->GetDensity() });
            fixture->SetDensity(0.0f);
        }
}

// A destroyed fixture's pointer is only compared, not followed. With A, B, C saved and B
// destroyed, A matches entry 0, then C skips entry 1 and matches entry 2.
Body2DMassResetGuard::~Body2DMassResetGuard()
{
    // The fixtures left keep their order: each saved one is found from where the last was.
    size_t next = 0;
    for (b2Fixture* fixture = m_Body.GetFixtureList(); fixture != nullptr && next < m_Saved.size(); fixture = fixture->GetNext())
        for (size_t i = next; i < m_Saved.size(); ++i)
            if (m_Saved[i].fixture == fixture)
            {
                fixture->SetDensity(m_Saved[i].density);
                next = i + 1;
                break;
            }
}

b2Fixture* CreateFixture2D(b2Body& body, const b2FixtureDef& def)
{
    // Only a fixture with a density makes the library reset the mass.
    b2FixtureDef massless = def;
    massless.density = 0.0f;
    b2Fixture* fixture = body.CreateFixture(&massless);
    // SetDensity does not touch the body's mass. CreateFixture returns null while the world is
    // locked.
    if (fixture != nullptr)
        fixture->SetDensity(def.density);
    return fixture;
}

void DestroyFixture2D(b2Body& body, b2Fixture* fixture)
{
    // Must be declared before the call: its destructor then runs after the fixture is gone.
    Body2DMassResetGuard guard(body);
    body.DestroyFixture(fixture);
}

void SetBody2DType(b2Body& body, b2BodyType type)
{
    Body2DMassResetGuard guard(body);
    body.SetType(type);
}

void SetBody2DFixedRotation(b2Body& body, bool fixed)
{
    Body2DMassResetGuard guard(body);
    body.SetFixedRotation(fixed);
}
