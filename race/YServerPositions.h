#pragma once
// YServerPositions: the block of the server's position answer in a network
// race (8192 bytes at most), little-endian:
//
//   offset size  field
//        0    4  server step counter
//        4    4  server dropped steps
//        8    4  reserved, 0
//       12    4  n, cars that follow
//       16  116  per car: u32 session id of its player, u8 local index, the
//                car's snapshot packed by the schema codec (111 bytes)
//
// The writer writes only the cars that fit; the reader checks the whole
// block (n at most the race's cars, 16 + n x 116 within the bytes
// received) before it hands out any record. No allocation. Main thread only.

#include <cstddef>
#include <cstdint>

#include "vehicles/YCarSnapshot.h"

class YCar;
struct YNetPlayerInfo;

struct YServerPositions {
    static constexpr size_t kBlockBytes = 8192;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kCarBytes = 4 + 1 + snapshot::kBytes;

    int32_t step = 0;
    int32_t droppedSteps = 0;
    uint32_t cars = 0;

    /// The header and, for each record with a car, that car's fresh
    /// snapshot, as many as fit into capacity; answers the bytes written.
    static size_t Write(uint8_t* block, size_t capacity, int32_t step, int32_t droppedSteps,
                        YNetPlayerInfo* const* players, size_t count);

    /// Reads the header of a block of len bytes; false (nothing read) when it
    /// is short, names more than maxCars cars or more than it holds, or a
    /// step or dropped-step count is negative.
    bool ReadHeader(const uint8_t* block, size_t len, size_t maxCars);
    /// Car record i of a block whose header was read: its player and the
    /// packed snapshot (snapshot::kBytes at record).
    static void CarAt(const uint8_t* block, uint32_t i, uint32_t& sessionId, uint8_t& localIndex,
                      const uint8_t*& record);
};
