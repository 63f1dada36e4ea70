#pragma once
// YBodyWorld: the race world's services that the bodies of the vehicles
// layer call: its physics constants, releasing a body's node from the
// level hierarchy, moving a body's object-grid registration, the contacted
// list and the object grid of loose bodies. The race world (race/)
// implements it; the physics host passes it on. Main thread only.

class YObjectGrid;
class YRigidBody;
struct YPhysicsConstants;

class YBodyWorld {
public:
    /// The race world's physics constants.
    virtual const YPhysicsConstants& Physics() = 0;
    /// Releases the body's node from the level hierarchy when it has a
    /// parent (keeping its world transform, registered with the level);
    /// body flag 0x100 then adds 0x80.
    virtual void DetachBodyNode(YRigidBody& body) = 0;
    /// Moves the body's registration in the race world's first object grid
    /// from the old position to the new one; a body that is not filed is
    /// left alone.
    virtual void MoveObject(YRigidBody& body, const float oldPosition[3], const float newPosition[3]) = 0;
    /// Head of the race world's contacted list (linked through the bodies).
    virtual YRigidBody*& ContactedHead() = 0;
    /// The grid of loose bodies (car contacts, explosions), or null.
    virtual YObjectGrid* BodyGrid() { return nullptr; }

protected:
    ~YBodyWorld() = default;
};
