/*
 * Keeps all settings as text in nested sections and converts them on the way in and out. Typed
 * reads and writes meet in m_scratch: a writer formats its value there and WriteKey stores it,
 * while a reader has the stored text copied there and scans it. A key that is missing on a read is
 * normally added with its default, so reading changes the store too. As the scratch text is
 * shared, a value must be used before the next call on the same object. The destructor saves what
 * has gathered.
 */
#include "core/YConfig.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YStr.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%d" / "%ld" of the runtime library: white space, sign, decimal digits;
// the value wraps to 32 bits. False when no digit was read.
bool ScanInt(const char*& p, int32_t& out)
{
    const char* s = p;
    while (IsSpace(*s))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    if (*s < '0' || *s > '9')
        return false;
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1. Negating as 0u - v
    // also reaches -2147483648.
    uint32_t v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10u + static_cast<uint32_t>(*s++ - '0');
    out = static_cast<int32_t>(neg ? 0u - v : v);
    p = s;
    return true;
}

// "%f" of the runtime library: white space, sign, digits with an optional
// point and exponent. Hexadecimal, infinity and not-a-number texts are not
// numbers here. False when no digit was read.
bool ScanFloat(const char*& p, float& out)
{
    const char* s = p;
    while (IsSpace(*s))
        ++s;
    const char* start = s;
    if (*s == '+' || *s == '-')
        ++s;
    int digits = 0;
    while (*s >= '0' && *s <= '9') {
        ++s;
        ++digits;
    }
    if (*s == '.') {
        ++s;
        while (*s >= '0' && *s <= '9') {
            ++s;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "." and "-" are not.
    if (!digits)
        return false;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        if (*e == '+' || *e == '-')
            ++e;
        // The exponent is taken only when a digit follows: "2e" reads as 2 and leaves p at the
        // "e".
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            s = e;
        }
    }
    // Only the span checked above goes to strtof. Given the whole of "0x10" it would read 16,
    // whereas the scan stops after the "0".
    std::string text(start, static_cast<size_t>(s - start));
    out = std::strtof(text.c_str(), nullptr);
    p = s;
    return true;
}

// Up to n floats; answers how many were read before the first failure.
int ScanFloats(const char* text, float* out, int n)
{
    int got = 0;
    // A failed scan writes nothing, so the entries from index got onwards keep what the caller put
    // there.
    while (got < n && ScanFloat(text, out[got]))
        ++got;
    return got;
}

// The writer's colour form: three zero-padded three-digit numbers. Such a
// text is bytes even where every number is at most 1.
bool IsWrittenColorForm(const char* text)
{
    for (int i = 0; i < 3; ++i) {
        while (IsSpace(*text))
            ++text;
        // "001 001 001" passes, "1 1 1" fails at its first blank. The zero byte is no digit
        // either, so a short text ends the loop before its end is passed.
        for (int d = 0; d < 3; ++d, ++text)
            if (*text < '0' || *text > '9')
                return false;
        if (*text && !IsSpace(*text))
            return false;
    }
    while (IsSpace(*text))
        ++text;
    return *text == '\0';
}

// Truncated towards zero and clamped to 0..255. The clamp is done on the
// float: converting a float an int cannot hold ("1e10") is undefined.
uint8_t ClampByte(float v)
{
    if (!(v > 0.0f))  // also not-a-number
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

YConfig::YConfig()
{
    m_scratch[0] = '\0';
    for (auto& r : m_results)
        r[0] = '\0';
}

YConfig::~YConfig()
{
    // Save needs both the contents and the directory, so it runs before either is released.
    Save();
    ClearAll();
    FreeOwnedString(&m_directory);
}

void YConfig::ClearAll()
{
    // The root section itself stays, only its contents go, so the store can be filled again.
    m_root.children.Clear();
    m_root.keys.Clear();
    m_root.fileIndex = -1;
    m_files.clear();
}

char* YConfig::NextResult()
{
    char* r = m_results[m_nextResult];
    // The buffers are used in a circle: after kResultCount calls the same one is handed out again
    // and its old text is overwritten. Keep a result longer only as a copy.
    m_nextResult = m_nextResult >= kResultCount - 1 ? 0 : m_nextResult + 1;
    return r;
}

void YConfig::SetScratch(const char* text) { StrCopyBounded(m_scratch, sizeof m_scratch, text ? text : ""); }

void YConfig::FormatFloat(float v)
{
    std::snprintf(m_scratch, sizeof m_scratch, "%f", static_cast<double>(v));
    size_t n = std::strlen(m_scratch);
    // "0.500000" becomes "0.5" and "2.000000" becomes "2". The point stops the trimming, so the
    // zeros of "100.000000" before it survive as "100".
    while (n > 1 && m_scratch[n - 1] == '0')
        m_scratch[--n] = '\0';
    if (n > 1 && m_scratch[n - 1] == '.')
        m_scratch[--n] = '\0';
}

void YConfig::SetDirectory(const char* dir)
{
    // Given its own pointer, the code below would free the text before copying it.
    if (dir == m_directory)
        return;
    FreeOwnedString(&m_directory);
    m_directory = StrDup(dir);
}

// ---------------------------------------------------------------------------
// Key operations

YConfigHandle YConfig::OpenChild(YConfigHandle h, const char* name, int create)
{
    // A null handle passes through as null, so the two- and three-level opens can be nested
    // without testing each step.
    if (!h || !name)
        return nullptr;
    if (YConfigSection** found = h->children.Find(name))
        return *found;
    if (!create)
        return nullptr;
    YConfigSection empty;
    return *h->children.Insert(name, &empty);
}

YConfigHandle YConfig::OpenSection(const char* name, int create)
{
    // A null name means the root section, whatever create says.
    if (!name)
        return &m_root;
    return OpenChild(&m_root, name, create);
}

YConfigHandle YConfig::OpenSection2(const char* n1, const char* n2, int create)
{
    return OpenChild(OpenSection(n1, create), n2, create);
}

YConfigHandle YConfig::OpenSection3(const char* n1, const char* n2, const char* n3, int create)
{
    return OpenChild(OpenSection2(n1, n2, create), n3, create);
}

YConfigValue* YConfig::FindOrCreateKey(YConfigSection* s, const char* key)
{
    if (YConfigValue** found = s->keys.Find(key))
        return *found;
    YConfigValue empty;
    return *s->keys.Insert(key, &empty);
}

int YConfig::ReadKey(YConfigHandle h, const char* key)
{
    if (!h || !key)
        return 1;
    YConfigValue** v = h->keys.Find(key);
    // A key may exist with only a recorded default; without a value it counts as missing. Note the
    // answer: 0 means found here, while the write functions answer 1 for success.
    if (!v || !(*v)->value)
        return 1;
    SetScratch((*v)->value);
    return 0;
}

// Serves both texts of a key: field selects the value or the recorded default, and the other one
// is left as it is.
int YConfig::StoreScratch(YConfigHandle h, const char* key, char* YConfigValue::*field)
{
    if (!h || !key)
        return 0;
    YConfigValue* v = FindOrCreateKey(h, key);
    // The new text comes from m_scratch, so the old one can go first even when the caller passed
    // that very string to be written.
    FreeOwnedString(&(v->*field));
    v->*field = StrDup(m_scratch);
    return 1;
}

int YConfig::WriteKey(YConfigHandle h, const char* key) { return StoreScratch(h, key, &YConfigValue::value); }

int YConfig::WriteDefault(YConfigHandle h, const char* key)
{
    // One key read with two defaults is a fault of the code that reads it.
    if (h && key)
        if (YConfigValue** found = h->keys.Find(key))
            if (YConfigValue* v = *found; v && v->recordedDefault && std::strcmp(v->recordedDefault, m_scratch) != 0)
                m_defaultConflicts.push_back(std::string(key) + ": \"" + v->recordedDefault + "\" and \"" + m_scratch +
                                             "\"");
    // The newest default replaces the recorded one, so a later read is compared with the latest
    // default and not with the first.
    return StoreScratch(h, key, &YConfigValue::recordedDefault);
}

// AddChild and RemoveChild take a copy of the name first: the name may be
// the stored key itself, as NextChild hands it out, which the map frees
// before it is done comparing and copying.
int YConfig::AddChild(YConfigHandle h, const char* name)
{
    if (h && name) {
        const std::string own(name);
        YConfigSection empty;
        h->children.Insert(own.c_str(), &empty);
    }
    // Answers 1 even when a null handle or name made it do nothing.
    return 1;
}

int YConfig::RemoveChild(YConfigHandle h, const char* name)
{
    if (h && name) {
        const std::string own(name);
        h->children.Remove(own.c_str());
    }
    return 1;
}

int YConfig::FirstChild(YConfigChildIter* it, YConfigHandle h)
{
    it->section = h;
    it->returned = 0;
    // The position of the walk is kept in the section's map, not in the iterator. Two walks over
    // the same section at once would therefore move each other on.
    if (h)
        h->children.StartIteration();
    // A null section is accepted too; the first NextChild then answers 0.
    return 1;
}

int YConfig::NextChild(YConfigChildIter* it, const char** name)
{
    if (!it->section)
        return 0;
    const char* key = nullptr;
    YConfigSection* child = nullptr;
    if (!it->section->children.Next(&key, &child)) {
        // Clearing the section makes further calls answer 0 without asking the map again.
        it->section = nullptr;
        it->returned = 0;
        return 0;
    }
    ++it->returned;
    *name = key;
    return 1;
}

// ---------------------------------------------------------------------------
// At-handle layer

void YConfig::ReadValue(YConfigHandle h, const char* key, char* out, size_t outSize, const char* def)
{
    if (!def)
        def = "";
    // Without a section the default is handed out but stored nowhere.
    if (!h) {
        StrCopyBounded(out, outSize, def);
        return;
    }
    SetScratch(def);
    // On a miss the caller gets def itself and not the scratch copy, so the size of m_scratch does
    // not limit it.
    StrCopyBounded(out, outSize, ReadOrAddDefault(h, key) ? m_scratch : def);
}

// Expects the default as text in m_scratch. True means the key had a value, which has replaced the
// default there; false means the default was written as the value and the caller should return its
// own.
bool YConfig::ReadOrAddDefault(YConfigHandle h, const char* key)
{
    // This must come before ReadKey, which overwrites the default in m_scratch with the stored
    // value.
    if (m_recordDefaults)
        WriteDefault(h, key);
    const std::string def = m_scratch;
    if (ReadKey(h, key) == 0)
        return true;
    SetScratch(def.c_str());
    WriteKey(h, key);
    return false;
}

const char* YConfig::ReadValueRot(YConfigHandle h, const char* key, const char* def)
{
    char* out = NextResult();
    ReadValue(h, key, out, kResultSize, def);
    return out;
}

char* YConfig::ReadValueDup(YConfigHandle h, const char* key, const char* def)
{
    // The text passes through one of the rotating buffers, so it is limited to kResultSize and
    // uses up a slot. The copy belongs to the caller.
    return StrDup(ReadValueRot(h, key, def));
}

int32_t YConfig::ReadIntAt(YConfigHandle h, const char* key, int32_t def)
{
    if (!h)
        return def;
    std::snprintf(m_scratch, sizeof m_scratch, "%d", def);
    if (!ReadOrAddDefault(h, key))
        return def;
    const char* p = m_scratch;
    int32_t v;
    // Text after the number is ignored, so "12abc" gives 12. Text without a number gives def, but
    // stays in the store unchanged.
    return ScanInt(p, v) ? v : def;
}

int32_t YConfig::ReadLongAt(YConfigHandle h, const char* key, int32_t def)
{
    // "%ld" is 32 bits wide here, as the stored files expect.
    return ReadIntAt(h, key, def);
}

float YConfig::ReadFloatAt(YConfigHandle h, const char* key, float def)
{
    if (!h)
        return def;
    FormatFloat(def);
    if (!ReadOrAddDefault(h, key))
        return def;
    const char* p = m_scratch;
    float v;
    if (!ScanFloat(p, v))
        return def;
    // The number is stored back in FormatFloat's form, so even a successful read can change the
    // text: "1.50" becomes "1.5".
    WriteFloatAt(h, key, v);
    return v;
}

YColor3 YConfig::ReadColorAt(YConfigHandle h, const char* key, YColor3 def)
{
    if (!h)
        return def;
    // The zero padding matters: it is the form by which IsWrittenColorForm later knows the numbers
    // as bytes.
    std::snprintf(m_scratch, sizeof m_scratch, "%03d %03d %03d", def.r, def.g, def.b);
    if (!ReadOrAddDefault(h, key))
        return def;
    float c[3];
    if (ScanFloats(m_scratch, c, 3) != 3)
        return def;
    // Three numbers up to 1 are taken as fractions: "0.5 0.5 1" is scaled to 127.5 127.5 255 and
    // cut to 127 127 255. "001 001 001" was written as bytes and stays 1 1 1.
    if (c[0] <= 1.0f && c[1] <= 1.0f && c[2] <= 1.0f && !IsWrittenColorForm(m_scratch))
        for (float& x : c)
            x *= 255.0f;
    YColor3 out;
    out.r = ClampByte(c[0]);
    out.g = ClampByte(c[1]);
    out.b = ClampByte(c[2]);
    return out;
}

void YConfig::ReadColorFAt(YConfigHandle h, const char* key, float dx, float dy, float dz, float* out)
{
    // The defaults go in first, so each early return below leaves out filled.
    out[0] = dx;
    out[1] = dy;
    out[2] = dz;
    if (!h)
        return;
    // This reads the key directly instead of through ReadOrAddDefault, so its default is never
    // recorded or compared for conflicts.
    if (ReadKey(h, key) != 0) {
        std::snprintf(m_scratch, sizeof m_scratch, "%f %f %f", static_cast<double>(dx), static_cast<double>(dy),
                      static_cast<double>(dz));
        WriteKey(h, key);
        return;
    }
    float c[3];
    if (ScanFloats(m_scratch, c, 3) != 3)
        return;
    // One component above 1.5 marks all three as bytes: "255 128 0" becomes about 1, 0.502 and 0.
    // The margin above 1 leaves slightly overbright fractions such as "1.2 1 1" alone.
    if (c[0] > 1.5f || c[1] > 1.5f || c[2] > 1.5f)
        for (float& x : c)
            x *= 0.003921568859f;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

void YConfig::ReadVec3At(YConfigHandle h, const char* key, float dx, float dy, float dz, float* out)
{
    out[0] = dx;
    out[1] = dy;
    out[2] = dz;
    if (!h)
        return;
    if (ReadKey(h, key) != 0) {
        // out already holds the defaults, so it serves as the value to store.
        WriteVec3At(h, key, out);
        return;
    }
    ScanFloats(m_scratch, out, 3);  // components it cannot read keep their defaults
}

void YConfig::GetVec2(YConfigHandle h, const char* key, float dx, float dy, float* out)
{
    out[0] = dx;
    out[1] = dy;
    if (!h)
        return;
    if (ReadKey(h, key) != 0) {
        WriteVec2At(h, key, out);
        return;
    }
    // With defaults 1 and 2, the text "3" gives 3 and 2.
    ScanFloats(m_scratch, out, 2);
}

int YConfig::WriteIntAt(YConfigHandle h, const char* key, int32_t value)
{
    if (!h)
        return 0;
    std::snprintf(m_scratch, sizeof m_scratch, "%d", value);
    return WriteKey(h, key);
}

int YConfig::WriteLongAt(YConfigHandle h, const char* key, int32_t value) { return WriteIntAt(h, key, value); }

int YConfig::WriteFloatAt(YConfigHandle h, const char* key, float value)
{
    if (!h)
        return 0;
    FormatFloat(value);
    return WriteKey(h, key);
}

int YConfig::WriteColorAt(YConfigHandle h, const char* key, YColor3 value)
{
    if (!h)
        return 0;
    std::snprintf(m_scratch, sizeof m_scratch, "%03d %03d %03d", value.r, value.g, value.b);
    return WriteKey(h, key);
}

int YConfig::WriteVec3At(YConfigHandle h, const char* key, const float* value)
{
    if (!h)
        return 0;
    // Vectors keep all six decimals, unlike single floats: 1 is stored as "1.000000".
    std::snprintf(m_scratch, sizeof m_scratch, "%f %f %f", static_cast<double>(value[0]), static_cast<double>(value[1]),
                  static_cast<double>(value[2]));
    return WriteKey(h, key);
}

int YConfig::WriteVec2At(YConfigHandle h, const char* key, const float* value)
{
    if (!h)
        return 0;
    std::snprintf(m_scratch, sizeof m_scratch, "%f %f", static_cast<double>(value[0]), static_cast<double>(value[1]));
    return WriteKey(h, key);
}

// ---------------------------------------------------------------------------
// Typed interface

int YConfig::SetString(const char* sec, const char* key, const char* value)
{
    YConfigHandle h = OpenSection(sec, 1);
    if (!h)
        return 0;
    // A null value is stored as an empty text; the key is not removed.
    SetScratch(value);
    int r = WriteKey(h, key);
    Close(h);
    return r;
}

int YConfig::SetString2(const char* s1, const char* s2, const char* key, const char* value)
{
    YConfigHandle h = OpenSection2(s1, s2, 1);
    if (!h)
        return 0;
    SetScratch(value);
    int r = WriteKey(h, key);
    Close(h);
    return r;
}

int YConfig::SetInt(const char* sec, const char* key, int32_t value)
{
    return WriteIntAt(OpenSection(sec, 1), key, value);
}

int YConfig::SetInt2(const char* s1, const char* s2, const char* key, int32_t value)
{
    return WriteIntAt(OpenSection2(s1, s2, 1), key, value);
}

// Stored as a digit, so GetInt can read it back as 1 or 0.
int YConfig::SetBool(const char* sec, const char* key, uint8_t value) { return SetString(sec, key, value ? "1" : "0"); }

int YConfig::SetFloat(const char* sec, const char* key, float value)
{
    return WriteFloatAt(OpenSection(sec, 1), key, value);
}

int YConfig::SetFloat2(const char* s1, const char* s2, const char* key, float value)
{
    return WriteFloatAt(OpenSection2(s1, s2, 1), key, value);
}

void YConfig::GetStringInto(const char* sec, const char* key, char* out, size_t outSize, const char* def)
{
    // Opening with create set means that a mere question adds the section, and the read then adds
    // the key. The other getters by name do the same.
    ReadValue(OpenSection(sec, 1), key, out, outSize, def);
}

void YConfig::GetStringInto2(const char* s1, const char* s2, const char* key, char* out, size_t outSize,
                             const char* def)
{
    ReadValue(OpenSection2(s1, s2, 1), key, out, outSize, def);
}

const char* YConfig::GetString(const char* sec, const char* key, const char* def)
{
    // The result lies in a rotating buffer and not in the store, so later writes to the key do not
    // change it, but later string reads will reuse its place.
    return ReadValueRot(OpenSection(sec, 1), key, def);
}

const char* YConfig::GetString2(const char* s1, const char* s2, const char* key, const char* def)
{
    return ReadValueRot(OpenSection2(s1, s2, 1), key, def);
}

const char* YConfig::GetString3(const char* s1, const char* s2, const char* s3, const char* key, const char* def)
{
    return ReadValueRot(OpenSection3(s1, s2, s3, 1), key, def);
}

char* YConfig::GetStringDup(const char* sec, const char* key, const char* def)
{
    return ReadValueDup(OpenSection(sec, 1), key, def);
}

char* YConfig::GetStringDup2(const char* s1, const char* s2, const char* key, const char* def)
{
    return ReadValueDup(OpenSection2(s1, s2, 1), key, def);
}

int32_t YConfig::GetInt(const char* sec, const char* key, int32_t def)
{
    return ReadIntAt(OpenSection(sec, 1), key, def);
}

int32_t YConfig::GetInt2(const char* s1, const char* s2, const char* key, int32_t def)
{
    return ReadIntAt(OpenSection2(s1, s2, 1), key, def);
}

int32_t YConfig::GetLong(const char* sec, const char* key, int32_t def)
{
    return ReadLongAt(OpenSection(sec, 1), key, def);
}

float YConfig::GetFloat(const char* sec, const char* key, float def)
{
    return ReadFloatAt(OpenSection(sec, 1), key, def);
}

float YConfig::GetFloat2(const char* s1, const char* s2, const char* key, float def)
{
    return ReadFloatAt(OpenSection2(s1, s2, 1), key, def);
}

float YConfig::GetFloat3(const char* s1, const char* s2, const char* s3, const char* key, float def)
{
    return ReadFloatAt(OpenSection3(s1, s2, s3, 1), key, def);
}

YColor3 YConfig::GetColor(const char* sec, const char* key, YColor3 def)
{
    return ReadColorAt(OpenSection(sec, 1), key, def);
}

void YConfig::GetVec3(const char* s1, const char* s2, const char* key, float dx, float dy, float dz, float* out)
{
    // This takes the colour path: a vector with a component above 1.5 is divided by 255, so "10 20
    // 30" comes back as about 0.039 0.078 0.118. Use GetVec3At for plain coordinates.
    ReadColorFAt(OpenSection2(s1, s2, 1), key, dx, dy, dz, out);
}

void YConfig::GetVec3At(const char* s1, const char* s2, const char* key, float dx, float dy, float dz, float* out)
{
    // Components come back as written, without scaling, and one that cannot be read keeps its
    // default.
    ReadVec3At(OpenSection2(s1, s2, 1), key, dx, dy, dz, out);
}

// ---------------------------------------------------------------------------
// Saving at exit

int YConfig::Save()
{
    // Without a directory there is nowhere to write, and this counts as success.
    if (!m_directory || !*m_directory)
        return 1;
    int ok = 1;
    switch (m_storageMode) {
    case kConfigStoreText:
        // In text mode the binary form is written only when LoadForStartup found none it could
        // load.
        if (m_writeBinaryToo)
            ok &= SaveBinary(m_directory);
        // The &= does not cut the work short: a failed save leaves ok at 0, yet the next one is
        // still tried.
        ok &= SaveText(m_directory, 1);
        break;
    case kConfigStoreTextBinary:
        ok &= SaveText(m_directory, m_writeBinaryToo ? 1 : 0);
        ok &= SaveBinary(m_directory);
        break;
    default:
        break;
    }
    return ok;
}

void YConfig::SaveAndClear()
{
    Save();
    ClearAll();
    // The destructor calls Save again. Without this mode it would then write the emptied store.
    m_storageMode = kConfigStoreNothing;
}

int YConfig::LoadForStartup(const char* dir, const char** message)
{
    m_writeBinaryToo = 0;
    // The text files are required: when they cannot be loaded, startup fails before the binary
    // form is tried.
    if (!LoadTextDir(dir, 1)) {
        *message = "No .yi";
        return 0;
    }
    if (!LoadBinary(dir)) {
        // The flag is raised before the text is loaded again, so the next Save in text mode also
        // produces the binary form.
        m_writeBinaryToo = 1;
        if (!LoadTextDir(dir, 1)) {
            *message = "No config.yb and no *.yi";
            return 0;
        }
    }
    // Reached only after a successful load; both failures return earlier with a message, which is
    // a fixed text the caller must not free.
    BindUserState();
    *message = nullptr;
    return 1;
}

void YConfig::BindUserState()
{
    for (const char* name : {"menu", "level", "car", "mission"})
        BindSectionToFile(name);
}
