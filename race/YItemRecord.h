#pragma once
// The pick-up item's record in object files (class chunk 27) and the item
// kinds; shared by the item (race/YItemNode.h) and the demo-data builder.

#include <cstdint>
#include <vector>

#include "scene/YByteIO.h"

/// The item record as the object file stores it (92 bytes, little-endian).
struct YItemRecord {
    static constexpr int kBytes = 92;
    static constexpr int kNameBytes = 32;

    int32_t kind = 0;            ///< 0..20 (YItemKind)
    int32_t shape = 0;           ///< 0 sphere, anything else box
    char name[kNameBytes] = {};  ///< matched with level triggers (kind 3), no case
    uint16_t number = 0;         ///< checkpoint number (kind 0)
    uint16_t number2 = 0;        ///< kept and copied; nothing reads it
    float radius = 10.0f;
    float halfExtents[3] = {};    ///< box half sizes on the item's own axes
    char name2[kNameBytes] = {};  ///< kept and copied; nothing reads it

    /// Field by field from 92 bytes.
    void Read(const uint8_t* bytes)
    {
        YByteReader r(bytes, kBytes);
        kind = r.I32();
        shape = r.I32();
        r.Bytes(name, kNameBytes);
        name[kNameBytes - 1] = '\0';
        number = r.U16();
        number2 = r.U16();
        radius = r.F32();
        for (float& h : halfExtents)
            h = r.F32();
        r.Bytes(name2, kNameBytes);
        name2[kNameBytes - 1] = '\0';
    }
    /// Appends the 92 bytes.
    void Write(std::vector<uint8_t>& out) const
    {
        YByteWriter w(out);
        w.I32(kind);
        w.I32(shape);
        w.Bytes(name, kNameBytes);
        w.U16(number);
        w.U16(number2);
        w.F32(radius);
        for (float h : halfExtents)
            w.F32(h);
        w.Bytes(name2, kNameBytes);
    }
};

/// Item kinds (stored in files; their own numbering).
enum YItemKind : int32_t {
    kItemCheckpoint = 0,
    kItemStart = 1,
    kItemRandomStart = 2,
    kItemTriggerVolume = 3,
    kItemTurbo = 4,
    kItemHealth = 5,
    kItemDamageSphere = 6,
    kItemRescue = 7,
    kItemPick = 8,
    kItemGun = 9,
    kItemRocket = 10,
    kItemAutoRocket = 11,
    kItemBomb = 12,
    kItemInvisibility = 13,
    kItemGunTurret = 16,
    kItemRocketTurret = 17,
    kItemEnergyStation = 18,
    kItemElectric = 19,
    kItemArena = 20,
    kItemKindCount = 21,
};
