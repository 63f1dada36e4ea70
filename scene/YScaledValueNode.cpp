/*
 * Passes the record's value to its node as a percentage, 0.25 arriving as 25.
 */
#include "scene/YScaledValueNode.h"

#include "core/YMath.h"
#include "scene/YSceneNode.h"

void ApplyToNode(const YScaledValue& v)
{
    if (v.node)
        v.node->SetSwitchValue(v.value * 100.0f);
}
