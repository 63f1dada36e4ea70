/*
 * Checks a file stream whose one set of transfer calls either reads or writes, depending on how
 * the stream was opened. The tests use real files in a temporary folder and look at the bytes, the
 * position and the good flag. With an observer set, a transfer runs in chunks and reports each
 * completed one, and a remainder shorter than a chunk is moved without a report. Failure inside
 * that chunk loop makes the stream refuse later transfers, while failure outside it only answers
 * false.
 */
#include "core/YFileStream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class YFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "svstreamXXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the template must be a writable string
        // and is copied to m_dir only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const char* name) const { return (m_dir / name).string(); }

    // A file of n bytes, byte i = i * 7 + 3 (mod 256).
    std::string MakePattern(const char* name, size_t n) const
    {
        std::vector<uint8_t> bytes = Pattern(n);
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
        return PathOf(name);
    }

    // The cast keeps the low eight bits: byte 10 is 73, and byte 100 is 703 mod 256 = 191. Values
    // repeat only after 256 bytes, so data shifted by a smaller distance shows up as a mismatch.
    static std::vector<uint8_t> Pattern(size_t n)
    {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        return bytes;
    }

    // A file that cannot be opened gives an empty vector. Close a writing stream first, so that
    // its buffered bytes are in the file.
    static std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

// Records every report.
struct Reports : YProgressObserver {
    void TransferFailed() override { ++failures; }
    void Progress(int32_t bytesDone, int32_t reportValue) override
    {
        done.push_back(bytesDone);
        values.push_back(reportValue);
    }
    int failures = 0;
    std::vector<int32_t> done;
    std::vector<int32_t> values;
};

// A file stream that notes where in the caller's buffer each raw read and
// write lands, relative to base.
struct RecordingStream : YStdFileStream {
    // base must point to the start of the caller's buffer before the first transfer, since the
    // offset is measured from it. The block is noted before the read, so a failing one is recorded
    // too.
    bool RawRead(void* p, int32_t n) override
    {
        blocks.emplace_back(static_cast<const uint8_t*>(p) - base, n);
        return YStdFileStream::RawRead(p, n);
    }
    bool RawWrite(const void* p, int32_t n) override
    {
        blocks.emplace_back(static_cast<const uint8_t*>(p) - base, n);
        return YStdFileStream::RawWrite(p, n);
    }
    const uint8_t* base = nullptr;
    std::vector<std::pair<long, int32_t>> blocks;  // (offset, bytes)
};

using Blocks = std::vector<std::pair<long, int32_t>>;

TEST_F(YFileStreamTest, OpenCloseAndDirection)
{
    std::string path = MakePattern("a.bin", 16);
    YStdFileStream s;
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.Open(PathOf("missing.bin"), true));
    EXPECT_FALSE(s.IsGood());

    // Writing stream: Read is refused and moves nothing.
    ASSERT_TRUE(s.Open(PathOf("w.bin"), false));
    EXPECT_FALSE(s.IsReading());
    // The nines are a marker: a refused Read must leave them in place.
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(s.Read(buf, 4));
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_TRUE(s.IsGood());

    // Reading stream: Write is refused.
    ASSERT_TRUE(s.Open(path, true));
    EXPECT_TRUE(s.IsReading());
    EXPECT_FALSE(s.Write(buf, 4));
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_TRUE(s.Read(buf, 4));
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_TRUE(s.Seek(10));
    EXPECT_TRUE(s.Transfer8(buf));
    EXPECT_EQ(buf[0], Pattern(16)[10]);
    // A transfer of zero bytes succeeds on an open stream; after Close even one byte is refused.
    EXPECT_TRUE(s.Transfer(buf, 0));

    s.SetTag(42);
    s.Close();
    EXPECT_FALSE(s.IsGood());
    // The tag survives Close, unlike the position, which goes back to 0.
    EXPECT_EQ(s.GetTag(), 42);
    EXPECT_FALSE(s.Transfer(buf, 1));
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_FALSE(s.Seek(0));
}

TEST_F(YFileStreamTest, TransferBothWays)
{
    // One routine saves and loads the record.
    struct Rec {
        uint8_t a;
        uint16_t b;
        uint32_t c;
        float d;
    };
    // The stream's direction decides whether each field is saved or loaded, so both sides keep the
    // same field order. The chain stops at the first field that fails.
    auto transfer = [](YFileStream& s, Rec& r) {
        return s.Transfer8(&r.a) && s.Transfer16(&r.b) && s.Transfer32(&r.c) && s.Transfer32(&r.d);
    };

    Rec out{0x01, 0x0302, 0x07060504, 1.5f};
    YStdFileStream w;
    ASSERT_TRUE(w.Open(PathOf("rec.bin"), false));
    ASSERT_TRUE(transfer(w, out));
    w.Close();

    // Little-endian bytes in the file; 1.5f is 0x3FC00000.
    std::vector<uint8_t> expect = {1, 2, 3, 4, 5, 6, 7, 0x00, 0x00, 0xC0, 0x3F};
    // Fields are moved one by one, so struct padding does not reach the file: 1 + 2 + 4 + 4 = 11
    // bytes.
    EXPECT_EQ(ReadAll(PathOf("rec.bin")), expect);

    Rec in{};
    YStdFileStream r;
    ASSERT_TRUE(r.Open(PathOf("rec.bin"), true));
    ASSERT_TRUE(transfer(r, in));
    EXPECT_EQ(in.a, out.a);
    EXPECT_EQ(in.b, out.b);
    EXPECT_EQ(in.c, out.c);
    EXPECT_EQ(in.d, out.d);
    // The record used up all 11 bytes, so four more cannot be read.
    EXPECT_FALSE(r.Transfer32(&in.c));  // past the end
    EXPECT_TRUE(r.IsGood());            // outside the chunk loop
}

TEST_F(YFileStreamTest, ChunkedReadPositionsAndReports)
{
    std::string path = MakePattern("big.bin", 4000);
    RecordingStream s;
    Reports obs;
    ASSERT_TRUE(s.Open(path, true));
    // Set this after Open, which drops any observer. The count starts at 0 and a report is due
    // every 1000 bytes.
    s.SetProgress(&obs, 0, 1000);
    s.SetReportValue(7);

    std::vector<uint8_t> buf(3100);
    s.base = buf.data();
    ASSERT_TRUE(s.Read(buf.data(), 2500));
    // 2500 bytes split into two full chunks and a tail of 500, which is counted but not reported.
    EXPECT_EQ(s.blocks, (Blocks{{0, 1000}, {1000, 1000}, {2000, 500}}));
    EXPECT_EQ(obs.done, (std::vector<int32_t>{1000, 2000}));
    EXPECT_EQ(obs.values, (std::vector<int32_t>{7, 7}));

    s.blocks.clear();
    ASSERT_TRUE(s.Read(buf.data() + 2500, 600));
    // The 500 bytes carried over shorten the next block: 500 more complete the chunk at 3000 and
    // bring a report, then 100 are left as the new tail.
    EXPECT_EQ(s.blocks, (Blocks{{2500, 500}, {3000, 100}}));
    EXPECT_EQ(obs.done, (std::vector<int32_t>{1000, 2000, 3000}));

    std::vector<uint8_t> expect = Pattern(3100);
    EXPECT_EQ(buf, expect);
    EXPECT_EQ(obs.failures, 0);

    // Opening again drops the observer.
    ASSERT_TRUE(s.Open(path, true));
    ASSERT_TRUE(s.Read(buf.data(), 2500));
    EXPECT_EQ(obs.done.size(), 3u);
}

TEST_F(YFileStreamTest, ProgressChunkAndStartingCount)
{
    struct Case {
        int32_t chunk;
        int32_t start;
        std::vector<int32_t> reports;  // after moving 2100 bytes
    };
    // The starting count is added to the reports but does not move the chunk borders: from 500,
    // the first 1000 bytes give 1500. With 700, three chunks make exactly 2100, so the last byte
    // is reported as well.
    const Case cases[] = {
        {4096, 0, {1000, 2000}},  // capped at 1000
        {1000, 500, {1500, 2500}},
        {700, 0, {700, 1400, 2100}},
    };
    std::vector<uint8_t> data = Pattern(2100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        YStdFileStream s;
        Reports obs;
        ASSERT_TRUE(s.Open(PathOf("out.bin"), false));
        s.SetProgress(&obs, c.start, c.chunk);
        ASSERT_TRUE(s.Write(data.data(), 2100));
        s.Close();
        EXPECT_EQ(obs.done, c.reports);
        EXPECT_EQ(ReadAll(PathOf("out.bin")), data);
    }
}

TEST_F(YFileStreamTest, FailureInsideAndOutsideTheChunkLoop)
{
    // 1500 bytes: reading 2500 fails in the second chunk; reading 1200 fails
    // only in its tail.
    std::string path = MakePattern("short.bin", 1500);
    struct Case {
        int32_t n;
        bool goodAfter;
        int failures;
        std::vector<int32_t> reports;
    };
    // Of 1500 bytes, the first 1000 always arrive. Asking for 2500 makes the second full chunk
    // fail inside the loop, which calls TransferFailed and clears the good flag. Asking for 1800
    // leaves a tail of 800 outside the loop, which fails without either.
    const Case cases[] = {
        {2500, false, 1, {1000}}, {1800, true, 0, {1000}},  // 1000 read, tail of 800 fails
    };
    std::vector<uint8_t> buf(2500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        YStdFileStream s;
        Reports obs;
        ASSERT_TRUE(s.Open(path, true));
        s.SetProgress(&obs, 0, 1000);
        EXPECT_FALSE(s.Read(buf.data(), c.n));
        EXPECT_EQ(s.IsGood(), c.goodAfter);
        EXPECT_EQ(obs.failures, c.failures);
        EXPECT_EQ(obs.done, c.reports);
        // Not good: later transfers are refused even where data remains.
        ASSERT_TRUE(s.Seek(0));
        // Seek still works on a stream that is not good, but it does not restore the flag, so only
        // the 1800 case can read again.
        EXPECT_EQ(s.Read(buf.data(), 10), c.goodAfter);
    }

    // No observer: the failure answers false and leaves the stream good.
    YStdFileStream s;
    ASSERT_TRUE(s.Open(path, true));
    EXPECT_FALSE(s.Read(buf.data(), 2500));
    EXPECT_TRUE(s.IsGood());
}

TEST_F(YFileStreamTest, AttachRewinds)
{
    std::string path = MakePattern("att.bin", 8);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Leave the position at the end, so the read below succeeds only if Attach rewinds.
    std::fseek(f, 0, SEEK_END);
    YStdFileStream s;
    // The stream takes over the handle; the test does not close it itself.
    s.Attach(f);
    EXPECT_TRUE(s.IsGood());
    EXPECT_TRUE(s.IsReading());
    EXPECT_EQ(s.Tell(), 0);
    uint32_t v = 0;
    ASSERT_TRUE(s.Transfer32(&v));
    // The pattern's first bytes are 3, 10, 17 and 24, or 03 0A 11 18, read with the lowest byte
    // first.
    EXPECT_EQ(v, 0x18110A03u);

    std::ofstream(PathOf("empty.bin")).flush();
    FILE* e = std::fopen(PathOf("empty.bin").c_str(), "rb");
    ASSERT_NE(e, nullptr);
    s.Attach(e);  // closes the first file
    // An attached file with no bytes leaves the stream not good, even though the handle itself is
    // valid.
    EXPECT_FALSE(s.IsGood());
}

}  // namespace
