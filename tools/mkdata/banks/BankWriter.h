#pragma once
// Writers of the data banks: graphics banks (".bmb"), the sound-effect bank
// (".wmw") and the music bank (".dmd"), with the same field layouts the
// readers in core/ use (core/YGraphicsBank.h, core/YWaveBank.h,
// core/YMusicBank.h). The writer classes build any bank (tests make their
// fixtures with them); the Write*Bank functions write the demo banks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YGraphicsBank.h"
#include "core/YWaveBank.h"

// ---- Demo banks ----------------------------------------------------------------
// Each writes one bank into dataDir (created when missing) and answers true
// on success.

/// "sv_menu.bmb": MetaSets 3100 (24 bits), 3101 (16 bits) and 3102 (15
/// bits), the latter two sharing 3100's Set table; Set 3101 (menu and HUD
/// art: frames 3100-3145, animations 3146-3150, 3150 the mouse pointer),
/// Sets 3102-3125 (level pictures, Pixmaps 3151-3174), Sets 3126-3128
/// (glyphs of fonts 320-322, Pixmaps from 3200, 3500 and 3800); palette 1
/// (colours), 2 (grey, menu art) and 3-5 (each font's own grey palette);
/// fonts 320 (texts, 18-pixel lines), 321 (titles, 28) and 322 (message
/// bar, 22) over every printable Windows-1250 byte.
bool WriteMenuBank(const std::string& dataDir);
/// "sv_splash.bmb": MetaSets 2200 (24 bits), 2201 (16), 2202 (15); Set
/// 2201 holds Pixmap 2200 (the title) and Sets 2202-2207 Pixmaps 2201-2206
/// (the splash pictures), Sets 2208-2217 Pixmaps 2207-2216 (the closing and
/// the four final pictures), one picture each.
bool WriteSplashBank(const std::string& dataDir);
/// "sv_effects.wmw": samples 100-339 (8- and 16-bit PCM, synthesised); sound
/// set 100 (race, ids 100-299) and 101 (menu, ids 300-339, 318 the click).
bool WriteEffectsBank(const std::string& dataDir);
/// "sv_tracks_demo.dmd": tracks 200, 201, 202, synthesised tunes encoded as
/// MPEG audio layer III (mono, 44100 Hz, constant bit rate, no tags).
bool WriteMusicBank(const std::string& dataDir);

// ---- Graphics banks --------------------------------------------------------------

/// One frame of a Set: its stored colour record and, optionally, a stored
/// alpha record (empty for none).
struct BankFrame {
    std::vector<uint8_t> colour;
    std::vector<uint8_t> alpha;
};

/// A Set: its frames, of which the first numberedFrames have Pixmap numbers
/// firstPixmap + k (the rest are reached through animations), and its
/// animations, numbered from firstPixmap + numberedFrames on.
struct BankSet {
    int32_t firstPixmap = 0;
    int32_t numberedFrames = -1;  ///< -1: every frame
    std::vector<BankFrame> frames;
    std::vector<std::vector<uint16_t>> animations;  ///< frame indices of each

    int32_t NumberedFrames() const { return numberedFrames < 0 ? int32_t(frames.size()) : numberedFrames; }
};

struct BankMetaSet {
    int32_t number = 0;
    uint32_t pixelDepth = 32;
    int32_t parent = 0;  ///< 0: own Set table; else the parent's is used
};

/// Builds a graphics bank. Sets are numbered setBase + 1 on in order; the
/// Set table is shared by every MetaSet (one without a parent points at it,
/// one with a parent stores offset 0 and takes its parent's).
class GraphicsBankWriter {
public:
    int32_t metaSetBase = 0;
    int32_t setBase = 0;
    int32_t firstPalette = 1;
    int32_t fontBase = 0;
    int32_t skipWords = 0;  ///< size of the skipped block after the header
    int32_t skipBytes = 0;
    std::vector<BankMetaSet> metaSets;
    std::vector<std::array<uint8_t, 768>> palettes;  ///< 256 x red, green, blue
    std::vector<YFontRecord> fonts;
    std::vector<BankSet> sets;

    /// The whole file; empty when a Set cannot be laid out (an image that
    /// does not decode, a frame index out of range).
    std::vector<uint8_t> Build() const;
    bool Write(const std::string& path) const;
};

// ---- Sound-effect banks ------------------------------------------------------------

struct WaveSample {
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;
    uint16_t channels = 1;
    std::vector<uint8_t> pcm;  ///< 8-bit unsigned or 16-bit signed little-endian
};

class WaveBankWriter {
public:
    int32_t firstSample = 1;
    int32_t firstSet = 1;
    std::vector<YWaveSetEntry> sets;
    std::vector<WaveSample> samples;  ///< numbered firstSample on

    std::vector<uint8_t> Build() const;
    bool Write(const std::string& path) const;
};

// ---- Music banks ---------------------------------------------------------------------

class MusicBankWriter {
public:
    int32_t firstTrack = 1;
    std::vector<std::vector<uint8_t>> tracks;  ///< MPEG audio streams, numbered firstTrack on

    std::vector<uint8_t> Build() const;
    bool Write(const std::string& path) const;
};

/// Encodes mono 16-bit PCM at 44100 Hz as MPEG audio layer III at a
/// constant bit rate (kbit/s), without any tag frame. Empty on failure.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& pcm, int bitRate);

/// Writes bytes to path through a temporary file; false on failure.
bool WriteBankFile(const std::string& path, const std::vector<uint8_t>& bytes);
