/*
 * Lays out graphics, sound-effect and music banks as byte vectors and writes them to disk, and
 * encodes PCM to MP3 for the music. Each Build works out the offsets of the variable-sized data
 * first, then appends the tables and the data in exactly the order those offsets assume. Offsets
 * are summed in 64 bits and a bank that outgrows 32 bits comes back empty. An empty vector is the
 * failure signal throughout, and WriteBankFile turns it into false.
 */
#include "tools/mkdata/banks/BankWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <lame/lame.h>

#include "core/YLog.h"
#include "core/YMusicBank.h"
#include "core/YPixmap.h"
#include "platform/PlatFile.h"

namespace {

void Append(std::vector<uint8_t>& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }

void Append16(std::vector<uint8_t>& out, uint16_t v)
{
    uint8_t b[2];
    PutLe16(b, v);
    Append(out, b, 2);
}

void Pad(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

/// The size of a stored record once decoded to target, or 0 when it does
/// not decode.
uint64_t DecodedSize(const std::vector<uint8_t>& record, int target)
{
    if (record.size() < kPixmapCopySize)
        return 0;
    const uint64_t w = GetLe16(record.data() + kPixmapOffWidth);
    const uint64_t h = GetLe16(record.data() + kPixmapOffHeight);
    // Room for five bytes per pixel, more than a 32-bit pixel takes, plus allowances per row and
    // for the record itself. A 2 x 2 picture in a 30-byte record gets 64 + 16 + 20 + 60 = 160
    // bytes.
    std::vector<uint8_t> out(size_t(64 + 8 * h + 5 * w * h + 2 * record.size()));
    if (!DecodePixmap(record.data(), record.size(), out.data(), out.size(), target))
        return 0;
    // The decoded record starts with its own size, just as a stored one does.
    return GetLe32(out.data());
}

/// One Set block with its record filled in (all but the block offset).
bool BuildSetBlock(const BankSet& set, std::vector<uint8_t>& block, YSetRecord& rec)
{
    const auto frameCount = int32_t(set.frames.size());
    std::vector<const std::vector<uint8_t>*> images;
    // All colour images come before any alpha image, so frame k always has colour image k + 1.
    for (const BankFrame& f : set.frames)
        images.push_back(&f.colour);
    int32_t alphaImages = 0;
    for (const BankFrame& f : set.frames) {
        uint16_t alpha = 0;
        if (!f.alpha.empty()) {
            images.push_back(&f.alpha);
            // Image numbers start at 1 and 0 means no alpha. With three frames of which the first
            // and third have alpha, those two get images 4 and 5.
            alpha = uint16_t(frameCount + ++alphaImages);
        }
        Append16(block, 0);
        Append16(block, uint16_t(&f - set.frames.data() + 1));
        Append16(block, alpha);
    }
    for (const std::vector<uint16_t>& anim : set.animations) {
        // Each animation is eight zero bytes, a frame count and that many zero-based frame
        // indices.
        Pad(block, 8);
        Append16(block, uint16_t(anim.size()));
        for (uint16_t k : anim) {
            if (k >= frameCount)
                return false;
            Append16(block, k);
        }
    }
    // The frame and animation tables count towards the decoded size at every depth; only the
    // images differ in size.
    uint64_t sizes[3] = {block.size(), block.size(), block.size()};  // 16 (and 15), 24, 32
    for (const std::vector<uint8_t>* image : images) {
        // The first word of a stored image must equal its length, since the images are packed with
        // nothing else between them.
        if (image->size() < kPixmapCopySize || GetLe32(image->data()) != image->size())
            return false;
        const uint64_t d15 = DecodedSize(*image, 15), d16 = DecodedSize(*image, 16);
        const uint64_t d24 = DecodedSize(*image, 24), d32 = DecodedSize(*image, 32);
        if (!d15 || !d16 || !d24 || !d32)
            return false;
        // One field serves both 15 and 16 bits, so it takes the larger size image by image.
        sizes[0] += std::max(d15, d16);
        sizes[1] += d24;
        sizes[2] += d32;
        Append(block, image->data(), image->size());
    }
    rec.storedSize = uint32_t(block.size());
    rec.decodedSize16 = uint32_t(sizes[0]);
    // A 32-bit bank takes 4/3 of the 24-bit size (rounded down).
    rec.decodedSize24 = uint32_t(std::max(sizes[1], (3 * sizes[2] + 3) / 4));
    rec.firstPixmap = set.firstPixmap;
    rec.firstAnim = set.firstPixmap + set.NumberedFrames();
    // The end is exclusive. With firstPixmap 3100, 46 numbered frames and 5 animations, the
    // animations start at 3146 and the end is 3151.
    rec.endPixmap = rec.firstAnim + int32_t(set.animations.size());
    rec.frameCount = frameCount;
    rec.animCount = int32_t(set.animations.size());
    rec.imageCount = int32_t(images.size());
    return true;
}

}  // namespace

bool WriteBankFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A failed Build arrives here as an empty vector and is refused before the target is opened.
    if (bytes.empty())
        return false;
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "wb");
    if (!f)
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        out.Abort();
        return false;
    }
    return out.Commit();
}

// ---- Graphics banks --------------------------------------------------------------

std::vector<uint8_t> GraphicsBankWriter::Build() const
{
    // Every Set is built before any offset is worked out, because a block's position depends on
    // the sizes of those before it. One bad Set fails the whole bank.
    std::vector<std::vector<uint8_t>> blocks(sets.size());
    std::vector<YSetRecord> records(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
        if (!BuildSetBlock(sets[i], blocks[i], records[i]))
            return {};

    YGraphicsBankHeader h;
    h.version = YGraphicsBankHeader::kVersion;
    h.metaSetCount = int32_t(metaSets.size());
    h.setCount = int32_t(sets.size());
    h.paletteCount = int32_t(palettes.size());
    h.fontCount = int32_t(fonts.size());
    h.skipWords = skipWords;
    h.skipBytes = skipBytes;
    h.metaSetBase = metaSetBase;
    h.setBase = setBase;
    h.firstPalette = firstPalette;
    h.fontBase = fontBase;
    for (const BankMetaSet& m : metaSets)
        if (m.parent)
            h.inheritSets = 1;
    // The range runs from the lowest number to the highest and includes any gaps. Sets covering
    // 3100 to 3150 and 3200 to 3299 give a count of 200.
    if (!records.empty()) {
        int32_t first = records.front().firstPixmap, end = records.front().endPixmap;
        for (const YSetRecord& r : records) {
            first = std::min(first, r.firstPixmap);
            end = std::max(end, r.endPixmap);
        }
        h.firstPixmap = first;
        h.pixmapCount = end - first;
    }

    // The font table's offset is computed from the header's own fields, so they have to be filled
    // in before this line.
    const uint64_t setTable = uint64_t(h.FontTableOffset()) + YFontRecord::kSize * fonts.size();
    uint64_t blockAt = setTable + YSetRecord::kSize * sets.size();
    for (size_t i = 0; i < sets.size(); ++i) {
        records[i].blockOffset = uint32_t(blockAt);
        blockAt += blocks[i].size();
    }
    // Offsets cast to 32 bits above may have wrapped by now, but in that case the records are
    // dropped here.
    if (blockAt > UINT32_MAX)
        return {};

    std::vector<uint8_t> out(YGraphicsBankHeader::kSize);
    h.Store(out.data());
    Pad(out, 4 * size_t(skipWords) + size_t(skipBytes));
    for (const BankMetaSet& m : metaSets) {
        YMetaSetRecord r;
        // A MetaSet with a parent stores 0; all the others point at the one shared table.
        r.setTableOffset = m.parent ? 0 : uint32_t(setTable);
        r.pixelDepth = m.pixelDepth;
        r.parent = m.parent;
        uint8_t b[YMetaSetRecord::kSize];
        r.Store(b);
        Append(out, b, sizeof b);
    }
    for (const auto& p : palettes)
        Append(out, p.data(), p.size());
    for (const YFontRecord& f : fonts) {
        uint8_t b[YFontRecord::kSize];
        f.Store(b);
        Append(out, b, sizeof b);
    }
    for (const YSetRecord& r : records) {
        uint8_t b[YSetRecord::kSize];
        r.Store(b);
        Append(out, b, sizeof b);
    }
    // Blocks go last and in Set order, matching the offsets given out above.
    for (const std::vector<uint8_t>& b : blocks)
        Append(out, b.data(), b.size());
    return out;
}

bool GraphicsBankWriter::Write(const std::string& path) const { return WriteBankFile(path, Build()); }

// ---- Sound-effect banks ------------------------------------------------------------

std::vector<uint8_t> WaveBankWriter::Build() const
{
    YWaveBankHeader h;
    h.setCount = int32_t(sets.size());
    h.sampleCount = int32_t(samples.size());
    h.recordCount = int32_t(samples.size());
    h.firstSample = firstSample;
    h.firstSet = firstSet;
    std::vector<uint8_t> out(YWaveBankHeader::kSize);
    h.Store(out.data());
    for (const YWaveSetEntry& s : sets) {
        uint8_t b[YWaveSetEntry::kSize];
        PutLe32(b, uint32_t(s.first));
        PutLe32(b + 4, uint32_t(s.end));
        Append(out, b, sizeof b);
    }
    // The header and set table are already in the output, so the sample data starts after its
    // current size plus all the sample records. Two samples of 100 and 50 bytes get this offset
    // and this offset + 100.
    uint64_t dataAt = out.size() + YSampleRecord::kSize * samples.size();
    for (const WaveSample& s : samples) {
        YSampleRecord r;
        r.sampleRate = s.sampleRate;
        r.bitsPerSample = s.bitsPerSample;
        r.channels = s.channels;
        r.dataOffset = uint32_t(dataAt);
        r.dataSize = uint32_t(s.pcm.size());
        dataAt += s.pcm.size();
        uint8_t b[YSampleRecord::kSize];
        r.Store(b);
        Append(out, b, sizeof b);
    }
    if (dataAt > UINT32_MAX)
        return {};
    for (const WaveSample& s : samples)
        Append(out, s.pcm.data(), s.pcm.size());
    return out;
}

bool WaveBankWriter::Write(const std::string& path) const { return WriteBankFile(path, Build()); }

// ---- Music banks -------------------------------------------------------------------

std::vector<uint8_t> MusicBankWriter::Build() const
{
    YMusicBankHeader h;
    h.auxCount = int32_t(tracks.size());
    h.trackCount = int32_t(tracks.size());
    h.recordCount = int32_t(tracks.size());
    h.firstTrack = firstTrack;
    std::vector<uint8_t> out(YMusicBankHeader::kSize);
    h.Store(out.data());
    // The auxiliary table is kept by the reader but not used: one entry per
    // track holding its number.
    for (size_t i = 0; i < tracks.size(); ++i) {
        uint8_t b[8] = {};
        // The number fills the first four bytes of the entry and the other four stay zero.
        PutLe32(b, uint32_t(firstTrack + int32_t(i)));
        Append(out, b, sizeof b);
    }
    // Must be taken after the auxiliary table is appended, as its size is part of the offset.
    uint64_t dataAt = out.size() + YTrackRecord::kSize * tracks.size();
    for (const std::vector<uint8_t>& t : tracks) {
        YTrackRecord r;
        r.dataOffset = uint32_t(dataAt);
        r.dataSize = uint32_t(t.size());
        dataAt += t.size();
        uint8_t b[YTrackRecord::kSize];
        r.Store(b);
        Append(out, b, sizeof b);
    }
    if (dataAt > UINT32_MAX)
        return {};
    for (const std::vector<uint8_t>& t : tracks)
        Append(out, t.data(), t.size());
    return out;
}

bool MusicBankWriter::Write(const std::string& path) const { return WriteBankFile(path, Build()); }

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& pcm, int bitRate)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        return {};
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_in_samplerate(gf, 44100);
    lame_set_out_samplerate(gf, 44100);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, bitRate);
    lame_set_quality(gf, 5);
    // Otherwise LAME would put an information frame ahead of the audio.
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    std::vector<uint8_t> out;
    // Parameters take effect here, so all the setters have to come before this call. From here on
    // every exit closes the encoder.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    constexpr int kChunk = 8192;
    // LAME's worst case for a call is 1.25 times the samples plus 7200 bytes, here 17440.
    std::vector<unsigned char> buf(kChunk + kChunk / 4 + 7200);
    for (size_t at = 0; at < pcm.size(); at += kChunk) {
        int n = int(std::min<size_t>(kChunk, pcm.size() - at));
        // Both channel pointers name the same mono data. The result may be 0 while the encoder is
        // still gathering a full frame.
        int got = lame_encode_buffer(gf, pcm.data() + at, pcm.data() + at, n, buf.data(), int(buf.size()));
        if (got < 0) {
            lame_close(gf);
            return {};
        }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // Gets out the samples still held in the encoder; without it the end of the tune would be
    // missing. The result is checked after closing, so a failure here frees the encoder too.
    int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
    lame_close(gf);
    if (got < 0)
        return {};
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    return out;
}
