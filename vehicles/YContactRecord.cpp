/*
 * Empties a contact record and binds it to a body, or to none when null.
 */
#include "vehicles/YContactRecord.h"

#include "vehicles/YRigidBody.h"

void YContactRecord::Reset(YRigidBody* body)
{
    owner = body;
    mode = body ? 1 : 0;
    node = nullptr;
    contactCount = 0;
    pointCount = 0;
    for (int k = 0; k < 3; ++k) {
        pointSum[k] = 0.0f;
        linearSum[k] = 0.0f;
        angularSum[k] = 0.0f;
        linearAverage[k] = 0.0f;
        angularAverage[k] = 0.0f;
    }
    // A zero depth alone retires the old pushOut vector.
    pushDepth = 0.0f;
    isCar = body && body->IsKindOf(4) ? 1 : 0;
    averaged = 0;
    partnerTag = 0;
}
