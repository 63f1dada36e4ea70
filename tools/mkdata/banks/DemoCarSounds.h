#pragma once
// The waves of the demo car's sound ids in the effects bank: engines, gear
// clunks, rolling, screech, rattles, impacts, turbo, electric, pick-ups and
// fire, synthesised.

struct WaveSample;

/// The wave of a car sound id (false: not a car sound).
bool SynthesiseCarSound(int id, WaveSample& out);
