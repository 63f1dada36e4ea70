// The weapon services' explosions, apart from the vehicles' headers: the
// effects manager's contact record shares a name with the bodies' one.

#include "race/YWeaponWorld.h"

#include "fx/YEffectsManager.h"

void YWeaponWorld::SpawnExplosion(int32_t kind, const float velocity[3], const float normal[3],
                                  const float position[3], int32_t material, float scale)
{
    if (!effects)
        return;
    float dir[3] = {velocity[0], velocity[1], velocity[2]};
    effects->SpawnExplosion(kind, dir, normal, position, material, scale);
}
