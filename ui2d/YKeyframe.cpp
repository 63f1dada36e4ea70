/*
 * Gives indexed access to the interpolated values of a key and stores or loads the whole key as a
 * flat record. Write and Read must list the fields in the same order, since position alone tells
 * them apart.
 */
#include "ui2d/YKeyframe.h"

#include <initializer_list>

float* YKeyframe::Field(int i)
{
    // The index is not checked and must be 0 to 15.
    float* const fields[kInterpolated] = {&x,       &y,         &scaleX,     &scaleY,   &angle, &offsetA,
                                          &offsetB, &red,       &green,      &blue,     &alpha, &clipLeft,
                                          &clipTop, &clipRight, &clipBottom, &blinkRate};
    return fields[i];
}

void YKeyframe::Write(YStateWriter& w) const
{
    // These 17 floats, loopCount and loopTime make 19 four-byte values, the 76 of kStateSize.
    for (float v : {x, y, scaleX, scaleY, angle, offsetA, offsetB, red, green, blue, alpha, time, clipLeft, clipTop,
                    clipRight, clipBottom, blinkRate})
        w.F32(v);
    w.I32(loopCount);
    w.F32(loopTime);
}

void YKeyframe::Read(YStateReader& r)
{
    for (float* v : {&x, &y, &scaleX, &scaleY, &angle, &offsetA, &offsetB, &red, &green, &blue, &alpha, &time,
                     &clipLeft, &clipTop, &clipRight, &clipBottom, &blinkRate})
        *v = r.F32();
    loopCount = r.I32();
    loopTime = r.F32();
}
