// The car's net-state reader: any bytes read into a car. A refused state
// changes nothing; an accepted one writes back a state that reads again
// and writes the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "vehicles/YCar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YCar car(nullptr);
    std::vector<uint8_t> before(car.NetStateSize());
    uint8_t* w = before.data();
    car.WriteNetState(w);

    const uint8_t* cursor = data;
    size_t left = size;
    if (!car.ReadNetState(cursor, left)) {
        std::vector<uint8_t> after(car.NetStateSize());
        w = after.data();
        car.WriteNetState(w);
        if (cursor != data || left != size || after != before)
            __builtin_trap();
        return 0;
    }
    if (cursor != data + car.NetStateSize() || left != size - car.NetStateSize())
        __builtin_trap();

    std::vector<uint8_t> first(car.NetStateSize());
    w = first.data();
    car.WriteNetState(w);
    YCar again(nullptr);
    const uint8_t* c = first.data();
    size_t n = first.size();
    if (!again.ReadNetState(c, n))
        __builtin_trap();
    std::vector<uint8_t> second(again.NetStateSize());
    w = second.data();
    again.WriteNetState(w);
    if (second != first)
        __builtin_trap();
    return 0;
}
