// The binary snapshot "config.yb": the subtrees bound to twins as they stood
// at the last exit.
//
//   offset 0   8 bytes  "YConfig" and a zero byte
//   offset 8   u32      reserved (written 0, not checked)
//   offset 12  u32      version 100
//   offset 16  root section record
//
// Section record: key count, then name and value of each key that has a
// value; child count, then name and record of each subsection bound to a
// twin. A count is one byte 0..254, or 0xFF and a u16. A string is its
// length as a count and its bytes, each after the first XOR-ed with the
// plain byte before it. All integers little-endian.

#include "core/YConfig.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace {

constexpr char kSignature[8] = {'Y', 'C', 'o', 'n', 'f', 'i', 'g', '\0'};
constexpr uint32_t kVersion = 100;
constexpr int kMaxDepth = 200;  // deeper nesting is refused, not recursed into

void PutU32(FILE* f, uint32_t v)
{
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutCount(FILE* f, uint32_t n)
{
    if (n > 0xFFFF)
        n = 0xFFFF;  // callers never write more entries than this
    if (n <= 254) {
        std::fputc(static_cast<int>(n), f);
    } else {
        std::fputc(0xFF, f);
        std::fputc(static_cast<int>(n & 0xFF), f);
        std::fputc(static_cast<int>(n >> 8), f);
    }
}

bool GetCount(FILE* f, uint32_t& n)
{
    int c = std::fgetc(f);
    if (c == EOF)
        return false;
    if (c != 0xFF) {
        n = static_cast<uint32_t>(c);
        return true;
    }
    int lo = std::fgetc(f);
    int hi = std::fgetc(f);
    if (lo == EOF || hi == EOF)
        return false;
    n = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 8);
    return true;
}

}  // namespace

int YConfig::WriteConfigString(FILE* file, const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > 0xFFFF)
        n = 0xFFFF;  // the count holds at most 65535 bytes
    PutCount(file, static_cast<uint32_t>(n));
    unsigned char prev = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char plain = static_cast<unsigned char>(text[i]);
        std::fputc(i == 0 ? plain : (plain ^ prev), file);
        prev = plain;
    }
    return 1;
}

int YConfig::ReadConfigString(FILE* file, std::string& out)
{
    out.clear();
    uint32_t n;
    if (!GetCount(file, n))
        return 0;
    out.resize(n);
    if (n && std::fread(&out[0], 1, n, file) != n) {
        out.clear();
        return 0;
    }
    for (uint32_t i = 1; i < n; ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ static_cast<unsigned char>(out[i - 1]));
    // A zero byte inside would end the text early; the value is kept as a
    // C string, so cut it there.
    size_t z = out.find('\0');
    if (z != std::string::npos)
        out.resize(z);
    return 1;
}

int YConfig::LoadBinary(const char* dir)
{
    if (dir && !*dir)
        return 0;  // "" would name the file from the root
    if (dir) {
        SetDirectory(dir);
        m_storageMode = kConfigStoreTextBinary;
    } else if (m_storageMode != kConfigStoreTextBinary || !m_directory) {
        return 0;
    }
    std::string path = std::string(m_directory) + "\\config.yb";
    FILE* f = plat::OpenFile(path, "rb");
    if (!f)
        return 0;
    int ok = ReadBinaryHeader(f);
    std::fclose(f);
    if (!ok)
        YLog("config", "%s: not a complete configuration snapshot", MessagePath(path.c_str()).c_str());
    return ok;
}

int YConfig::ReadBinaryHeader(FILE* file)
{
    unsigned char h[16];
    if (std::fread(h, 1, 16, file) != 16)
        return 0;
    if (std::memcmp(h, kSignature, 8) != 0)
        return 0;
    uint32_t version = h[12] | (h[13] << 8) | (h[14] << 16) | (static_cast<uint32_t>(h[15]) << 24);
    if (version != kVersion)
        return 0;
    return ReadTree(&m_root, file);
}

// The file indices of a subtree, by section name, kept while a record of
// config.yb replaces that subtree (the replacement frees the old sections).
struct YConfig::FileShape {
    int32_t fileIndex = -1;
    std::vector<std::pair<std::string, FileShape>> children;

    explicit FileShape(YConfigSection* s) : fileIndex(s->fileIndex)
    {
        s->children.ForEach(
            [this](const char* name, YConfigSection* child) { children.emplace_back(name, FileShape(child)); });
    }
    const FileShape* Child(const char* name) const
    {
        for (const auto& c : children)
            if (CompareNoCase(c.first.c_str(), name) == 0)
                return &c.second;
        return nullptr;
    }
};

int YConfig::ReadTree(YConfigSection* section, FILE* file) { return ReadTreeAt(section, file, 0, nullptr) ? 1 : 0; }

// shape: the files of the subtree this section replaced, or null when it
// replaced none (the tree above the first replaced section).
bool YConfig::ReadTreeAt(YConfigSection* section, FILE* file, int depth, const FileShape* shape)
{
    if (depth > kMaxDepth)
        return false;
    uint32_t count;
    if (!GetCount(file, count))
        return false;
    std::string name, value;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadConfigString(file, name) || !ReadConfigString(file, value))
            return false;
        YConfigValue item;
        item.value = StrDup(value.c_str());
        section->keys.Insert(name.c_str(), &item);
    }
    if (!GetCount(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadConfigString(file, name))
            return false;
        // The new subtree replaces the old one but each of its sections
        // stays bound to the file of the section it replaces, at every
        // depth, so its keys are saved back where they came from. A section
        // the old subtree did not have takes its parent's file, as the save
        // would give it.
        std::unique_ptr<FileShape> replaced;
        const FileShape* childShape = nullptr;
        if (shape) {
            childShape = shape->Child(name.c_str());
        } else if (YConfigSection** old = section->children.Find(name.c_str())) {
            replaced = std::make_unique<FileShape>(*old);
            childShape = replaced.get();
        }
        YConfigSection empty;
        empty.fileIndex = childShape ? childShape->fileIndex : (depth > 0 ? section->fileIndex : -1);
        YConfigSection* child = *section->children.Insert(name.c_str(), &empty);
        if (!ReadTreeAt(child, file, depth + 1, childShape))
            return false;
    }
    return true;
}

int YConfig::SaveBinary(const char* dir)
{
    if (!dir || !*dir) {
        YLog("config", "no configuration directory to save into");
        return 0;
    }
    std::string path = std::string(dir) + "\\config.yb";
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "wb");
    if (!f) {
        YLog("config", "%s: cannot be written", MessagePath(path.c_str()).c_str());
        return 0;
    }
    WriteBinaryHeader(f);
    if (!out.Commit()) {
        YLog("config", "%s: write failed; the old file is kept", MessagePath(path.c_str()).c_str());
        return 0;
    }
    return 1;
}

int YConfig::WriteBinaryHeader(FILE* file)
{
    std::fwrite(kSignature, 1, 8, file);
    PutU32(file, 0);
    PutU32(file, kVersion);
    return WriteTree(&m_root, file);
}

int YConfig::WriteTree(YConfigSection* section, FILE* file)
{
    std::vector<std::pair<const char*, YConfigValue*>> keys;
    section->keys.ForEach([&](const char* n, YConfigValue* v) {
        if (v->value && keys.size() < 0xFFFF)
            keys.emplace_back(n, v);
    });
    PutCount(file, static_cast<uint32_t>(keys.size()));
    for (auto& k : keys) {
        WriteConfigString(file, k.first);
        WriteConfigString(file, k.second->value);
    }
    std::vector<std::pair<const char*, YConfigSection*>> children;
    section->children.ForEach([&](const char* n, YConfigSection* c) {
        if (c->fileIndex >= 0 && c->fileIndex < FileCount() && File(c->fileIndex)->isTwin && children.size() < 0xFFFF)
            children.emplace_back(n, c);
    });
    PutCount(file, static_cast<uint32_t>(children.size()));
    for (auto& c : children) {
        WriteConfigString(file, c.first);
        WriteTree(c.second, file);
    }
    return 1;
}
