#pragma once
// The scene side of the damage record (core/YMath.h): its node follows the
// record's value through the node's threshold switches.

struct YScaledValue;

/// When the record's node is set, value * 100 goes to its switch value.
void ApplyToNode(const YScaledValue& v);
