// YTextureManager: the texture database file (format in YTextureDatabase.h).
//
// Start-up reads the tables (OpenDatabase); each batch load opens the file
// for its block reads and rewrites header and tables when it is done. No
// block data is ever written here: the database is built by the data tools.
// A database that fails to read is refused and left as it is: its textures
// are the placeholder, and nothing is written over it. The tables are
// rewritten into a temporary file that replaces the database only when it
// is whole, so a failed write keeps the old file.
#include "render/YTextureManager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

#include <zlib.h>

#include "core/YConfig.h"
#include "core/YJpeg.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"
#include "render/YRendKeys.h"

namespace {

constexpr int kBlockGrowth = 200;  // growth steps of the tables once read
constexpr int kStringGrowth = 300;

uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

// Zero bytes succeed without touching the file, so an empty table may come with a null dest and
// any offset. The offset is compared with LONG_MAX because fseek takes a long, which is 32 bits
// wide on some platforms. A short read counts as failure.
bool ReadAt(FILE* f, uint64_t offset, void* dest, size_t bytes)
{
    if (bytes == 0)
        return true;
    if (offset > static_cast<uint64_t>(LONG_MAX) || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(dest, 1, bytes, f) == bytes;
}

// The writing twin of ReadAt, with the same rules for empty tables, large offsets and short
// transfers.
bool WriteAt(FILE* f, uint64_t offset, const void* src, size_t bytes)
{
    if (bytes == 0)
        return true;
    if (offset > static_cast<uint64_t>(LONG_MAX) || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fwrite(src, 1, bytes, f) == bytes;
}

}  // namespace

std::string YTextureManager::DatabasePath()
{
    const std::string name = Read(*m_host->Config(), rendkeys::kDatabase);
    return m_host->ExpandPath(name.c_str());
}

// Swapping with empty vectors gives the memory back, which clear() would not. The fresh header
// matters as well: OpenDatabaseForUpdate takes a zero first magic byte as the sign that no
// database was read.
void YTextureManager::DropDatabase()
{
    if (m_dbFile) {
        std::fclose(m_dbFile);
        m_dbFile = nullptr;
    }
    m_dbHeader = YTextureDbHeader();
    std::vector<YTextureDbBlock>().swap(m_dbBlocks);
    std::vector<YTextureDbEntry>().swap(m_dbTextures);
    std::vector<char>().swap(m_dbStrings);
    m_dbReadOnly = false;
    m_dbCreate = false;
}

// Needs ReadSettings first, for useYTX. A missing file is no error and is not logged. The file is
// closed again once the tables are in memory; block reads use the handle that
// OpenDatabaseForUpdate opens for each batch.
void YTextureManager::OpenDatabase()
{
    if (!m_settings.useYTX)
        return;
    const std::string path = DatabasePath();
    FILE* f = plat::OpenFile(path, "rb");
    if (!f)
        return;
    const int ok = ReadDatabaseHeader(f);
    std::fclose(f);
    if (ok)
        return;
    // ReadDatabaseHeader may fail after it has filled m_dbHeader. Without this reset the next
    // batch would see a magic, open the refused file and later rewrite its tables.
    DropDatabase();
    YLog("textures", "%s: texture database not read; the file is left as it is", MessagePath(path.c_str()).c_str());
}

// The tables are decoded into local vectors and moved into the members only after the last check,
// so a failure adds no records and leaves the member tables alone. Only m_dbHeader changes early.
int YTextureManager::ReadDatabaseHeader(FILE* file)
{
    m_dbHeader = YTextureDbHeader();
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return 0;
    const uint64_t length = static_cast<uint64_t>(end);

    uint8_t raw[ytx::kHeaderSize];
    if (std::fread(raw, 1, sizeof raw, file) != sizeof raw)
        return 0;
    m_dbHeader = DecodeTextureDbHeader(raw);
    const YTextureDbHeader& h = m_dbHeader;
    if (std::memcmp(h.magic, ytx::kMagic, 4) != 0 || h.version != ytx::kVersion)
        return 0;
    // The counts must fit the file before anything is sized by them.
    if (uint64_t(h.blockCount) * ytx::kBlockEntrySize > length ||
        uint64_t(h.textureCount) * ytx::kTextureEntrySize > length || h.stringPoolSize > length)
        return 0;

    std::vector<uint8_t> bytes(size_t(h.blockCount) * ytx::kBlockEntrySize);
    if (!ReadAt(file, h.blockTableOffset, bytes.data(), bytes.size()))
        return 0;
    std::vector<YTextureDbBlock> blocks;
    blocks.reserve(h.blockCount + kBlockGrowth);
    for (uint32_t i = 0; i < h.blockCount; ++i)
        blocks.push_back(DecodeTextureDbBlock(&bytes[size_t(i) * ytx::kBlockEntrySize]));

    bytes.assign(size_t(h.textureCount) * ytx::kTextureEntrySize, 0);
    if (!ReadAt(file, h.textureTableOffset, bytes.data(), bytes.size()))
        return 0;
    std::vector<YTextureDbEntry> textures;
    textures.reserve(h.textureCount);
    for (uint32_t i = 0; i < h.textureCount; ++i)
        textures.push_back(DecodeTextureDbEntry(&bytes[size_t(i) * ytx::kTextureEntrySize]));

    std::vector<char> pool(h.stringPoolSize);
    pool.reserve(h.stringPoolSize + kStringGrowth);
    if (!ReadAt(file, h.stringPoolOffset, pool.data(), pool.size()))
        return 0;

    // CheckTextureDb answers null for a good database, otherwise the reason. It must come before
    // AddDatabaseRecords, which follows each nameOffset into the string pool without a check of
    // its own.
    if (const char* why = CheckTextureDb(h, blocks, textures, pool, length)) {
        YLog("textures", "texture database refused: %s", why);
        return 0;
    }
    m_dbBlocks = std::move(blocks);
    m_dbTextures = std::move(textures);
    m_dbStrings = std::move(pool);
    AddDatabaseRecords();
    return 1;
}

void YTextureManager::AddDatabaseRecords()
{
    for (size_t i = 0; i < m_dbTextures.size(); ++i) {
        const YTextureDbEntry& e = m_dbTextures[i];
        const char* name = m_dbStrings.data() + e.nameOffset;
        // The record is not in the list yet, so RecordCount() is the index it is about to get:
        // with 10 records present the name maps to 10. Keep this ahead of the push_back. The map
        // stores pointers, hence the cast of the integer.
        m_nameIndex.Insert(name, reinterpret_cast<void*>(static_cast<intptr_t>(RecordCount())));
        YTextureRecord rec;
        rec.name = name;
        rec.time = e.time;
        rec.dbEntry = static_cast<int32_t>(i);
        m_records.push_back(std::move(rec));
        for (int d = 0; d < kDetailLevels; ++d) {
            if (!(e.flags & ytx::kDetailLimit[d]))
                continue;
            YDetailSize ds;
            // The limit is the stored edge shifted down: a width of 1024 with shift 2 gives 256. A
            // shift of 16 or more gives 0, which ComputeSkipLevels takes as no limit.
            ds.maxWidth = e.shift[d] < 16 ? e.width >> e.shift[d] : 0;
            ds.maxHeight = e.shift[d] < 16 ? e.height >> e.shift[d] : 0;
            ds.third = e.format;
            ds.noCompression = (e.flags & ytx::kCompressedChain) ? 0 : 1;
            m_detailSizes[d].Insert(name, &ds);
        }
    }
}

// Prepares one batch and leaves one of three states: a file open for reading blocks, m_dbCreate
// set for a new database, or neither. In the last state LoadFromDatabase answers 0 and
// WriteDatabaseTables does nothing.
void YTextureManager::OpenDatabaseForUpdate()
{
    if (m_dbFile) {
        std::fclose(m_dbFile);
        m_dbFile = nullptr;
    }
    m_dbReadOnly = false;
    m_dbCreate = false;
    if (!m_settings.useYTX)
        return;
    const std::string path = DatabasePath();
    if (m_dbHeader.magic[0] == 0) {
        // Nothing was read: a new, empty database is written at the end of
        // the batch, but never over a file that is there (one refused, or
        // one not read yet).
        m_dbCreate = !plat::FileExists(path);
        return;
    }
    // Blocks are only read through this handle. Asking for "rb+" finds out whether the file can be
    // written, which decides whether the tables are rewritten after the batch.
    m_dbFile = plat::OpenFile(path, "rb+");
    if (!m_dbFile) {
        // A database without write access still serves its blocks.
        m_dbFile = plat::OpenFile(path, "rb");
        m_dbReadOnly = m_dbFile != nullptr;
    }
}

// h must already carry the final counts and offsets, and m_dbFile must still be open, because the
// block data is copied from it. After a failure ok stays false, so the later writes are skipped
// and Commit is not reached.
bool YTextureManager::WriteDatabaseFile(const std::string& path, const YTextureDbHeader& h)
{
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "wb");
    if (!f)
        return false;
    uint8_t raw[ytx::kHeaderSize];
    EncodeTextureDbHeader(h, raw);
    bool ok = std::fwrite(raw, 1, sizeof raw, f) == sizeof raw;
    // The block data as it is, then the tables after it.
    if (ok && h.dataEnd > ytx::kHeaderSize) {
        // A header whose dataEnd is not past the header size skips this copy, so a newly created
        // database needs no open m_dbFile.
        ok = m_dbFile && std::fseek(m_dbFile, static_cast<long>(ytx::kHeaderSize), SEEK_SET) == 0;
        std::vector<uint8_t> chunk(64 * 1024);
        // Copied in pieces of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928. A short
        // read or write ends the loop with ok false.
        for (uint64_t left = h.dataEnd - ytx::kHeaderSize; ok && left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
            ok = std::fread(chunk.data(), 1, n, m_dbFile) == n && std::fwrite(chunk.data(), 1, n, f) == n;
            left -= n;
        }
    }
    std::vector<uint8_t> bytes(m_dbBlocks.size() * ytx::kBlockEntrySize);
    for (size_t i = 0; i < m_dbBlocks.size(); ++i)
        EncodeTextureDbBlock(m_dbBlocks[i], &bytes[i * ytx::kBlockEntrySize]);
    ok = ok && WriteAt(f, h.blockTableOffset, bytes.data(), bytes.size());
    bytes.assign(m_dbTextures.size() * ytx::kTextureEntrySize, 0);
    for (size_t i = 0; i < m_dbTextures.size(); ++i)
        EncodeTextureDbEntry(m_dbTextures[i], &bytes[i * ytx::kTextureEntrySize]);
    ok = ok && WriteAt(f, h.textureTableOffset, bytes.data(), bytes.size());
    ok = ok && WriteAt(f, h.stringPoolOffset, m_dbStrings.data(), m_dbStrings.size());
    return ok && out.Commit();
}

// Ends what OpenDatabaseForUpdate began and must follow the last block read, since it closes the
// file. The handle and both flags are reset even when the tables are not written or the write
// fails.
void YTextureManager::WriteDatabaseTables()
{
    if (!m_dbFile && !m_dbCreate)
        return;
    if (m_settings.useYTX && !m_dbReadOnly) {
        YTextureDbHeader h = m_dbCreate ? EmptyTextureDbHeader(Now()) : m_dbHeader;
        h.time = Now();
        h.blockCount = static_cast<uint32_t>(m_dbBlocks.size());
        h.textureCount = static_cast<uint32_t>(m_dbTextures.size());
        h.stringPoolSize = static_cast<uint32_t>(m_dbStrings.size());
        // The three tables follow the block data without gaps: blocks at dataEnd, then textures,
        // then strings. The counts above must be set first because the offsets are derived from
        // them.
        h.blockTableOffset = h.dataEnd;
        h.textureTableOffset = h.dataEnd + ytx::kBlockEntrySize * h.blockCount;
        h.stringPoolOffset = h.textureTableOffset + ytx::kTextureEntrySize * h.textureCount;
        const std::string path = DatabasePath();
        // The header in memory changes only after a successful write, so it keeps describing the
        // file on disk.
        if (WriteDatabaseFile(path, h))
            m_dbHeader = h;
        else
            YLog("textures", "%s: texture database tables could not be written; the file is left as it was",
                 MessagePath(path.c_str()).c_str());
    }
    if (m_dbFile)
        std::fclose(m_dbFile);
    m_dbFile = nullptr;
    m_dbReadOnly = false;
    m_dbCreate = false;
}

// Fills m_stored, which InflateBlock and DecodeJpegBlock share, so each call overwrites the
// previous block. The buffer may be larger than the block; the caller must use *size, not
// m_storedBytes, as the length. An empty block counts as failure.
bool YTextureManager::ReadStored(int block, size_t* size)
{
    if (!m_dbFile || block < 0 || static_cast<size_t>(block) >= m_dbBlocks.size())
        return false;
    const YTextureDbBlock& b = m_dbBlocks[static_cast<size_t>(block)];
    if (b.size == 0)
        return false;
    if (m_storedBytes < b.size) {
        m_stored.reset(new (std::nothrow) uint8_t[b.size]);
        m_storedBytes = m_stored ? b.size : 0;
        if (!m_stored)
            return false;
    }
    *size = b.size;
    return ReadAt(m_dbFile, b.offset, m_stored.get(), b.size);
}

// Needs no decoding, so it reads straight into dest without passing through m_stored. dest must
// have room for expected bytes.
int YTextureManager::ReadRawBlock(uint8_t* dest, int block, size_t expected)
{
    if (!m_dbFile || !dest || block < 0 || static_cast<size_t>(block) >= m_dbBlocks.size())
        return 0;
    const YTextureDbBlock& b = m_dbBlocks[static_cast<size_t>(block)];
    // A stored level of another size than its texture's is not read.
    if (b.size != expected)
        return 0;
    return ReadAt(m_dbFile, b.offset, dest, expected) ? 1 : 0;
}

int YTextureManager::InflateBlock(uint8_t* dest, int block, size_t expected)
{
    size_t size = 0;
    // The upper bound is there because zlib counts the output in a 32-bit field.
    if (!dest || expected == 0 || expected > 0xFFFFFFFFu || !ReadStored(block, &size))
        return 0;
    z_stream zs;
    // Zeroed fields make zlib use its own default allocators.
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return 0;
    zs.next_in = m_stored.get();
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = dest;
    zs.avail_out = static_cast<uInt>(expected);
    // The whole input and output are given at once, so a single call must reach the end of the
    // stream.
    const int result = inflate(&zs, Z_FINISH);
    const size_t produced = expected - zs.avail_out;
    const int end = inflateEnd(&zs);
    // With 1024 bytes expected, a stream of 1000 ends properly but fails the produced test, and
    // one of 2000 runs out of room and never reports Z_STREAM_END. inflateEnd has already run, so
    // the zlib state is freed on either outcome.
    return result == Z_STREAM_END && end == Z_OK && produced == expected ? 1 : 0;
}

int YTextureManager::DecodeJpegBlock(uint8_t* dest, int block, int width, int height, int bytesPerPixel)
{
    // Colour blocks decode blue first as every texture is stored; grey ones
    // serve one-byte textures.
    if (!dest || (bytesPerPixel != 1 && bytesPerPixel != 3) || width < 1 || height < 1)
        return 0;
    size_t size = 0;
    if (!ReadStored(block, &size))
        return 0;
    YJpegDecoder jpeg;
    if (!jpeg.Start(m_stored.get(), static_cast<uint32_t>(size),
                    bytesPerPixel == 3 ? YJpegColor::Bgr : YJpegColor::Grey, YJpegDct::FastInt, width, height))
        return 0;
    // Rows are packed without padding, matching the byte count LoadFromDatabase works out: 10
    // pixels at 3 bytes make a stride of 30, so row 2 starts at byte 60.
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    // A row that fails leaves dest partly filled; ReadLevelBlock then clears the whole level.
    for (int y = 0; y < height; ++y)
        if (!jpeg.ReadRow(dest + size_t(y) * stride))
            return 0;
    return jpeg.Finish() ? 1 : 0;
}
