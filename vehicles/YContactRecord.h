#pragma once
// YContactRecord: what the collision tests of one step leave for a rigid
// body: contact counts, impulse sums, the intersection points of its own
// tests and the best push-out. Every body keeps one (its owner); the level
// builds one with no owner on the stack for the partner side of a level
// test. It starts with the fields the scene walks read (YContactSide): the
// walks' mode word is 1 exactly when the record has an owner.
//
// The narrow phase adds one impulse per contact point to the sums; the
// body's collision pass averages its own contacts, and ApplyContacts turns
// everything into force, torque and a push-out at the start of the next
// integration, then resets the record. Main thread only.

#include <cstdint>

#include "scene/YSceneQueries.h"

class YRigidBody;

struct YContactRecord : YContactSide {
    YRigidBody* owner = nullptr;
    int32_t contactCount = 0;      ///< approaching level points, + n per Wake
    int32_t pointCount = 0;        ///< intersection points in pointSum (mover side)
    float pointSum[3] = {};        ///< world positions of those points
    float linearSum[3] = {};       ///< impulses given to the owner
    float angularSum[3] = {};      ///< r x J about the owner's position
    uint8_t isCar = 0;             ///< the owner is a car (type id 4)
    uint8_t averaged = 0;          ///< this step's contacts were converted
    uint8_t partnerTag = 0;        ///< low byte of the last partner's entity id
    float linearAverage[3] = {};   ///< own pass: linear sum / (count * step length)
    float angularAverage[3] = {};  ///< the same for the angular sum
    float pushOut[3] = {};         ///< correction of the best push-out candidate
    float pushDepth = 0.0f;        ///< its score; only read while > 0

    /// Owner = the body (and the mode word with it); current node, counts,
    /// sums, averages and pushDepth 0; is car from the owner; averaged and
    /// partner tag 0. The push-out vector keeps its value.
    void Reset(YRigidBody* body);
};
