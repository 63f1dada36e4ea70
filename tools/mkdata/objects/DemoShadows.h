#pragma once
// Shadow casters of the demo objects: the caster chunk of a mesh visual,
// its image rectangles measured from the mesh's own silhouette.

#include <vector>

#include "tools/mkdata/objects/ObjectWriter.h"

class TextureDbWriter;

/// Gives the visual a caster chunk: sphere level `level`, symmetry map A,
/// texture base name `name`, and for every image the rectangle that holds
/// the mesh's points projected along the image's direction.
void AddShadowCaster(ObjectVisual& v, const MeshSource& mesh, const char* name, int level = 1);

/// The shadow textures of the demo casters ("crate_sh0000", ...,
/// "tower_sh0000", ..., "democar_sh0000", ...): one 64 x 64 alpha frame per image, the caster's
/// box seen along the image's direction, filling the image's rectangle.
void AddShadowTextures(TextureDbWriter& db);
