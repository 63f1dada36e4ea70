#pragma once
// YRigidBody (type id 2): a game entity that moves under forces: every car
// and every level object whose parameter block marks it as a body. It
// keeps its integrated state (rotation R, position p, velocity v, angular
// momentum L), its mass properties, force and torque accumulators, the
// parameters read from the level and the contact record that the collision
// pass fills. It owns one scene node, whose matrix it drives.
//
// Conventions: z is up; vectors in world axes except the body-axis inertia;
// R is row-major and is the transpose of the 3x3 part of the node's
// YMatrix34 (R's columns are the body axes in world space). Angular
// momentum is the state: omega = W L with W = R I^-1 R^T, and whoever sets
// omega sets L with it; W is recomputed whenever R is rewritten.
//
// Per world step the race world gives every stepped body Step (forces and
// collision pass) before any body gets Update (integration, node update,
// rest test); what other bodies leave in this body's contact record during
// the step is applied by the integration. The first-order integration runs
// one step length of simulated time (1/150 s) per step with one
// orthonormalisation. No allocation in any per-step operation.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "scene/YNodeAttachment.h"
#include "vehicles/YContactRecord.h"
#include "vehicles/YGameEntity.h"

/// Mass properties: body-axis inertia and its inverse, mass and inverse
/// mass, and the scale of the last pose matrix set.
struct YMassProps {
    float inertia[9];
    float invInertia[9];
    float mass;
    float invMass;
    float scale;
};

/// The integrated state (72 bytes in a net state).
struct YBodyState {
    float rot[9];     ///< R
    float pos[3];     ///< p
    float vel[3];     ///< v
    float angMom[3];  ///< L

    /// Identity rotation, zero position, velocity and angular momentum.
    void Reset();
};

/// Derived from the state: R^T, W = R I^-1 R^T and omega = W L.
struct YBodyDerived {
    float rotT[9];
    float worldInvInertia[9];
    float omega[3];
};

class YRigidBody : public YGameEntity {
public:
    static constexpr int32_t kTypeId = 2;

    /// The twelve words of a node's parameter attachment (YBodyParams of
    /// the object file), named; the constructor's defaults.
    struct Params {
        float mass = 500.0f;
        float inertia[3] = {1.0f, 1.0f, 1.0f};  ///< diagonal inertia per unit mass
        float reserved = 1.0f;                  ///< used by the car only
        float friction = 0.8f;
        float elasticity = 0.0f;
        float damageFactor = 1.0f;
        uint32_t flags = 0;
        float activationThreshold = 1000.0f;
        float holdRate = 1.0f;  ///< percent of the way per step
        float launchSpeed = 0.0f;

        /// The words of a parameter block, in order (the last word's bits
        /// are the launch speed's float).
        static Params FromBlock(const YBodyParams& block);
    };

    // Body flags (parameter word 9).
    static constexpr uint32_t kMakeBody = 0x1;
    static constexpr uint32_t kNoCollision = 0x4;
    static constexpr uint32_t kStartAsleep = 0x10;
    static constexpr uint32_t kStrongPushWakes = 0x40;
    static constexpr uint32_t kNoImpulseToCar = 0x80;
    static constexpr uint32_t kNoImpulseWhileMoving = 0x100;
    static constexpr uint32_t kHeld = 0x200;
    // Wake flags.
    static constexpr uint32_t kWakeNeedsPush = 0x1;
    static constexpr uint32_t kWakeKeepVelocity = 0x2;

    /// Mass 1 and inertia identity / 12 until SetupMass; default
    /// parameters; flags dormant.
    explicit YRigidBody(YPhysicsHost* app);
    /// Clears the node's owner and forgets the node.
    ~YRigidBody() override;

    // Entity slots.
    void AttachNode(YSceneNode* node) override;
    bool IsKindOf(int32_t type) const override { return type == 1 || type == kTypeId || type == TypeId(); }
    int32_t TypeId() const override { return kTypeId; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    void GetPoseMatrix(YMatrix34& out) const override;
    void SetPoseMatrix(const YMatrix34& m) override;
    size_t NetStateSize() const override { return 88; }
    void WriteNetState(uint8_t*& cursor) const override;
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;
    size_t SizeOf() const override { return sizeof(YRigidBody); }

    // Body slots.
    virtual void Step(int32_t step, int32_t first, int32_t last, int32_t mode);
    virtual void SetPosition(const float p[3]);
    virtual const float* GetPosition() const { return state.pos; }
    virtual void SetRotation(const float r[9]);
    virtual void AddForce(const float f[3]);
    /// Writes the node's registry index, R and p (52 bytes) at
    /// buffer + offset and advances the offset; nothing without an index.
    virtual void WritePoseRecord(uint8_t* buffer, int32_t& offset) const;
    virtual bool Reserved26(int32_t, int32_t) { return true; }
    /// The node takes the pose matrix (with the scale); forces untouched.
    virtual void UpdateNodeTransform();
    /// The node takes R and p (without the scale); forces cleared.
    virtual void SyncNode();
    /// The car's impact response to a step's contacts; nonzero when the
    /// node's damage state must follow. Plain bodies are no car.
    virtual int32_t ImpactResponse(float partnerImpact, float ownImpact);

    // Non-virtual operations.
    /// Copies the parameters (null keeps them), resets the state, then
    /// SetupMass and ResetDynamics.
    void LoadParams(const Params* params);
    /// The same from a node's parameter block.
    void LoadParams(const YBodyParams& block);
    void SetupMass();
    /// SetupMass, then the world inverse inertia and omega from it; the
    /// state, forces and contacts are kept.
    void UpdateMassProps();
    void ResetDynamics();
    void ClearForces();
    void Integrate(float dt);
    /// Smooths the last integration's motion (stepVelocity) and the angular
    /// velocity and requests rest when both have died out. The motion is
    /// measured over the step: the grid position follows the body's node
    /// every step, so it cannot tell a falling body from a lying one.
    void UpdateRestState();
    /// The collision pass of one step against the level.
    void Collide();
    /// Turns the step's contacts into force, torque and push-out.
    void ApplyContacts();
    /// Counts n contacts; a dormant body whose count was 0 joins the race
    /// world's contacted list.
    void Wake(int32_t n);
    /// Sets omega and the angular momentum that gives it (L = W^-1 omega is
    /// not formed: omega is taken through the body inertia, L = R I R^T omega).
    void SetAngularVelocity(const float omega[3]);

    uint32_t wakeFlags = 0;
    float smoothedDisp[3] = {10.0f, 10.0f, 10.0f};
    float smoothedAngVel[3] = {};
    int32_t stepNumber = 0;
    YMassProps massProps{};
    YBodyState state{};
    float heldRot[9] = {};
    float heldPos[3] = {};
    float gridPos[3] = {};
    /// Position change of the last Integrate (push-out included) over its
    /// step length: what the rest test smooths.
    float stepVelocity[3] = {};
    float startVel[3] = {};
    float startAngMom[3] = {};
    YBodyDerived derived{};
    float force[3] = {};
    float torque[3] = {};
    Params params;
    void* view = nullptr;
    YContactRecord contact;
    float lastContactTime = 0.0f;
    YRigidBody* contactedNext = nullptr;

private:
    void UpdateDerived();
    void ApplyHold();
    void PlayCollisionSound();
};

/// The body's velocity at world point P, and r = P - its position.
void PointVelocity(const YRigidBody& b, const float P[3], float r[3], float vP[3]);
