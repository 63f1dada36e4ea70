#pragma once
// The lens-flare textures of the demo data: the elements "lf_wheel",
// "lf_hallo", "lf_hallo2", "lf_rim" and the glow "lf_glow", white with
// their shapes in alpha (the flare pass tints them).

class TextureDbWriter;

void AddFlareTextures(TextureDbWriter& db);
