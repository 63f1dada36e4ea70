// Text configuration files: "*.yi" with the shipped settings and their
// saved twins "*.yx", the file list, the parser, binding and the writer.
//
// Grammar, one item per line:
//   [a\b\c]            section path from the root; empty elements are skipped
//   "key" = "value" #c key line; inside quotes '\' protects the next
//                      character; the texts use the configuration escapes
//   anything else      a comment, kept as the key "____N" (N = line number)
//
// A section name that cannot stand bare in a header (it holds '\', ']',
// '"', a control character, or is empty) is written as a quoted, escaped
// element ("a\\b"), which the parser reads back as the same name.

#include "core/YConfig.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace {

// A longer line is not cut: the rest comes back as the next line and takes a line number of its
// own.
constexpr int kMaxLine = 9999;  // characters read per line
constexpr int kMaxText = 999;   // characters of a quoted text or path element
// ParseText compares exactly 8 characters, the length of this tag, so the two must change
// together.
constexpr const char* kHeaderTag = "#YI v1.0";
// The entries keep their line feeds because ParseText compares them with lines as read; the array
// size is also the bound of that test.
const char* const kHeader[7] = {
    "#YI v1.0\n",      "\n",  "###################################################\n", "#\n",
    "# config file\n", "#\n", "###################################################\n",
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one line as fgets does into a buffer of kMaxLine + 1 characters;
// a carriage return before the line feed is dropped.
bool ReadLine(FILE* f, std::string& line)
{
    line.clear();
    int c;
    // The size test stands first, so that no character is taken from the file and lost once the
    // line is full.
    while (static_cast<int>(line.size()) < kMaxLine && (c = std::fgetc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (line.empty())
        return false;
    size_t n = line.size();
    if (n >= 2 && line[n - 1] == '\n' && line[n - 2] == '\r')
        line.erase(n - 2, 1);
    else if (n >= 1 && line[n - 1] == '\r' && std::feof(f))
        line.pop_back();
    return true;
}

// Scans a quoted text starting after its opening quote. Answers the index
// after the closing quote, or npos when the line ends first. The raw text
// (escapes still in) is kept to kMaxText characters.
size_t ScanQuoted(const std::string& s, size_t i, std::string& raw)
{
    raw.clear();
    while (i < s.size()) {
        char c = s[i];
        if (c == '"')
            return i + 1;
        // An escape pair is stepped over as one, so an escaped quote does not end the text. The
        // pair is stored whole or not at all: with 998 characters kept it is dropped, since 1000
        // would pass the limit of 999. Scanning goes on past the limit to find the closing quote.
        if (c == '\\' && i + 1 < s.size()) {
            if (raw.size() + 2 <= static_cast<size_t>(kMaxText)) {
                raw.push_back(c);
                raw.push_back(s[i + 1]);
            }
            i += 2;
            continue;
        }
        if (raw.size() < static_cast<size_t>(kMaxText))
            raw.push_back(c);
        ++i;
    }
    return std::string::npos;
}

// Picks the names WriteSection must quote so that SplitSectionPath gives them back unchanged. An
// empty name would be skipped, and a backslash or ']' would end the element early. A double quote
// matters just at the front, where it would open a quoted element, so a"b stays bare. Bytes are
// tested unsigned, so those from 0x80 up do not count as control characters.
bool NeedsQuotedElement(const char* name)
{
    if (!*name)
        return true;
    if (name[0] == '"')
        return true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p == '\\' || *p == ']' || *p < 0x20)
            return true;
    return false;
}

// Splits a section header's path into its elements (quoted ones unescaped).
std::vector<std::string> SplitSectionPath(const std::string& s, size_t i)
{
    std::vector<std::string> out;
    std::string elem;
    // The end of the line closes the path as well as ']' does. For example, [a\"b\\c"\d] gives the
    // elements a, b\c and d.
    while (i < s.size() && s[i] != ']') {
        if (s[i] == '\\') {
            if (!elem.empty())
                out.push_back(elem);
            elem.clear();
            ++i;
            continue;
        }
        // A quote opens a quoted element just at the start of an element. If no closing quote
        // follows, the quote is taken as an ordinary character of a bare name.
        if (s[i] == '"' && elem.empty()) {
            std::string raw;
            size_t end = ScanQuoted(s, i + 1, raw);
            if (end != std::string::npos) {
                std::string name;
                UnescapeConfigText(name, raw.c_str());
                out.push_back(name);  // kept even when empty
                i = end;
                while (i < s.size() && s[i] != '\\' && s[i] != ']')
                    ++i;  // text between the quote and the separator is not used
                continue;
            }
        }
        if (elem.size() < static_cast<size_t>(kMaxText))
            elem.push_back(s[i]);
        ++i;
    }
    if (!elem.empty())
        out.push_back(elem);
    return out;
}

// Pairs a name with its entry while WriteSection sorts them. Both pointers are borrowed from the
// tree, so nothing is freed here.
struct KeyRef {
    const char* name;
    YConfigValue* value;
};

struct SectionRef {
    const char* name;
    YConfigSection* section;
};

}  // namespace

// Turns six characters into two-character escapes and copies the others as they are, so the result
// holds no line feed and no unprotected quote, and a value stays on its line. Since out is cleared
// first, text must not point into it. Null gives an empty result.
void EscapeConfigText(std::string& out, const char* text)
{
    out.clear();
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out.push_back(*p);
            break;
        }
    }
}

// Reverses EscapeConfigText. The default case covers the escaped quote and backslash, and also
// drops the backslash before an unknown letter, so \q becomes q. A single backslash at the very
// end is kept. As above, text must not point into out.
void UnescapeConfigText(std::string& out, const char* text)
{
    out.clear();
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 'b':
            out.push_back('\b');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        default:
            out.push_back(*p);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// File list

int YConfig::FindFile(const char* name) const
{
    // Stored names begin with a backslash, as in \config.yi, so a search for a bare config.yi
    // finds nothing.
    for (size_t i = 0; i < m_files.size(); ++i)
        if (CompareNoCase(m_files[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Does not look for duplicates, so callers try FindFile first. The answer is the position in
// m_files, which sections and keys then store as their fileIndex.
int YConfig::AppendFile(const char* name, int isTwin)
{
    auto f = std::make_unique<YConfigFile>();
    f->name = StrDup(name);
    f->isTwin = isTwin;
    m_files.push_back(std::move(f));
    return static_cast<int>(m_files.size()) - 1;
}

// Moves later records down by one without adjusting the fileIndex values stored in the tree, so it
// suits just a last record that nothing refers to yet. The index must be valid.
void YConfig::RemoveFileAt(int index) { m_files.erase(m_files.begin() + index); }

// ---------------------------------------------------------------------------
// Loading

int YConfig::LoadTextDir(const char* dir, int readTwins)
{
    if (!dir || !*dir) {
        YLog("config", "no configuration directory given");
        return 0;
    }
    // Must come before LoadTextFiles, which builds its path from m_directory.
    SetDirectory(dir);
    int any = LoadTextFiles("", readTwins);
    // Text storage is selected even when no file could be read.
    m_storageMode = kConfigStoreText;
    return any;
}

int YConfig::LoadTextFiles(const char* prefix, int readTwins)
{
    std::vector<plat::DirEntry> entries;
    // The prefix is joined on without a separator; the backslash before a file name comes from the
    // record name below.
    std::string dir = std::string(m_directory ? m_directory : "") + (prefix ? prefix : "");
    if (!plat::ListDir(dir.empty() ? "." : dir, entries))
        return 0;

    // Every ".yi" first, then every ".yx": a saved twin always wins over the
    // shipped file, whatever order the file system lists them in.
    std::vector<std::string> yi, yx;
    for (const plat::DirEntry& e : entries) {
        if (e.isDir)
            continue;
        size_t dot = e.name.rfind('.');
        if (dot == std::string::npos)
            continue;
        const char* ext = e.name.c_str() + dot + 1;
        if (CompareNoCase(ext, "yi") == 0)
            yi.push_back(e.name);
        else if (readTwins && CompareNoCase(ext, "yx") == 0)
            yx.push_back(e.name);
    }
    yi.insert(yi.end(), yx.begin(), yx.end());

    int any = 0;
    for (const std::string& name : yi) {
        std::string record = "\\" + name;
        // Loading a file again reuses its record, so the indices already stored in the tree stay
        // valid.
        int index = FindFile(record.c_str());
        bool appended = index < 0;
        if (appended) {
            bool twin = CompareNoCase(name.c_str() + name.size() - 2, "yx") == 0;
            index = AppendFile(record.c_str(), twin ? 1 : 0);
        }
        FILE* f = plat::OpenFile(dir + record, "r");
        int ok = f ? ParseText(f, index) : 0;
        if (f)
            std::fclose(f);
        // ParseText fails just on an empty file or a wrong first line, before it stores a section
        // or key, so nothing refers to the record being removed. It was appended last, so its
        // removal shifts no other index. A record that existed before is kept.
        if (ok)
            any = 1;
        else if (appended)
            RemoveFileAt(index);
    }
    return any;
}

int YConfig::ParseText(FILE* file, int fileIndex)
{
    YConfigFile* rec =
        (fileIndex >= 0 && fileIndex < FileCount()) ? m_files[static_cast<size_t>(fileIndex)].get() : nullptr;
    std::string line;
    // Keys that come before the first section header belong to the root, which is also where
    // WriteSection puts root keys, without a header.
    YConfigSection* current = &m_root;
    int n = 0;
    for (; ReadLine(file, line); ++n) {
        // Only the start of the first line is checked. If more text follows the tag, the line
        // passes and is then kept as the comment "____0".
        if (n == 0 && line.compare(0, 8, kHeaderTag) != 0)
            return 0;
        // WriteTextFile writes these lines anew on each save; stored as comments, they would pile
        // up in the file. The comparison needs the line feed, which is therefore removed only
        // afterwards.
        if (n < 7 && line == kHeader[n])
            continue;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i]))
            ++i;

        if (i < line.size() && line[i] == '[') {
            // The path is walked from the root each time, never from the current section, so []
            // selects the root.
            YConfigSection* s = &m_root;
            for (const std::string& elem : SplitSectionPath(line, i + 1))
                s = OpenChild(s, elem.c_str(), 1);
            // The last file that has a header for this section becomes its owner, and AssignFiles
            // later moves the section's keys to that file.
            s->fileIndex = fileIndex;
            current = s;
            continue;
        }

        // If the key syntax fails, the comment code below keeps just the text from this position
        // on. For "a" = 5 the value's quote is missing at index 6, so "5" is kept. After an
        // unclosed quote the position is the line's end and nothing is kept.
        size_t stop = i;  // where a key line broke off
        if (i < line.size() && line[i] == '"') {
            std::string rawKey, rawValue;
            size_t p = ScanQuoted(line, i + 1, rawKey);
            bool ok = p != std::string::npos;
            if (ok) {
                while (p < line.size() && IsBlank(line[p]))
                    ++p;
                ok = p < line.size() && line[p] == '=';
                stop = p;
            } else {
                stop = line.size();
            }
            if (ok) {
                ++p;
                while (p < line.size() && IsBlank(line[p]))
                    ++p;
                ok = p < line.size() && line[p] == '"';
                stop = p;
            }
            if (ok) {
                p = ScanQuoted(line, p + 1, rawValue);
                ok = p != std::string::npos;
                if (!ok)
                    stop = line.size();
            }
            if (ok) {
                std::string key, value;
                UnescapeConfigText(key, rawKey.c_str());
                UnescapeConfigText(value, rawValue.c_str());
                while (p < line.size() && IsBlank(line[p]))
                    ++p;
                // One '#' is dropped and the rest, leading blanks included, is the comment, so
                // writing it back after a '#' gives the same text. Trailing text without a '#' is
                // taken as a comment too.
                if (p < line.size() && line[p] == '#')
                    ++p;
                YConfigValue* v = FindOrCreateKey(current, key.c_str());
                // A key read before is overwritten, which is how a twin, parsed later, wins. Its
                // old comment goes even when the new line has none.
                FreeOwnedString(&v->value);
                v->value = StrDup(value.c_str());
                FreeOwnedString(&v->comment);
                if (p < line.size())
                    v->comment = StrDup(line.c_str() + p);
                v->fileIndex = fileIndex;
                if (rec)
                    ++rec->keyCount;
                continue;
            }
        }

        // A comment line.
        bool hash = stop < line.size() && line[stop] == '#';
        if (hash)
            ++stop;
        // Blank lines are dropped, but a lone '#' is kept as a comment with empty text.
        if (stop >= line.size() && !hash)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "____%d", n);
        // The number n counts from 0 within the file. A comment at the same line number in the
        // same section of a file read later replaces the earlier text.
        YConfigValue* v = FindOrCreateKey(current, name);
        FreeOwnedString(&v->value);
        v->value = StrDup(line.c_str() + std::min(stop, line.size()));
        v->fileIndex = fileIndex;
        if (rec)
            ++rec->keyCount;
    }
    return n > 0 ? 1 : 0;  // an empty file has no header line
}

// ---------------------------------------------------------------------------
// Binding

void YConfig::BindSectionToFile(const char* name) { BindTree(OpenSection(name, 1)); }

// Points a section and its whole subtree at twin files, adding twin records where needed. The
// twin's name is the shipped name with its last letter replaced, so \config.yi becomes \config.yx;
// a section without a valid file goes to \config.yx. Keys keep their old index here and follow
// when SaveText runs AssignFiles.
void YConfig::BindTree(YConfigSection* s)
{
    if (!s)
        return;
    bool isTwin = s->fileIndex >= 0 && s->fileIndex < FileCount() && File(s->fileIndex)->isTwin;
    if (!isTwin) {
        std::string twin = "\\config.yx";
        if (s->fileIndex >= 0 && s->fileIndex < FileCount()) {
            twin = File(s->fileIndex)->name;
            if (!twin.empty())
                twin.back() = 'x';
        }
        int index = FindFile(twin.c_str());
        if (index < 0)
            index = AppendFile(twin.c_str(), 1);
        s->fileIndex = index;
    }
    s->children.ForEach([this](const char*, YConfigSection* child) { BindTree(child); });
}

// ---------------------------------------------------------------------------
// Writing

void YConfig::AssignFiles(YConfigSection* s, int inherited, bool isRoot)
{
    // A section without a valid file takes its parent's, and the root takes \config.yi. SaveText
    // makes sure that record exists; without it own would be -1, which the key loop below uses as
    // an index.
    if (s->fileIndex < 0 || s->fileIndex >= FileCount())
        s->fileIndex = (isRoot || inherited < 0) ? FindFile("\\config.yi") : inherited;
    int own = s->fileIndex;
    // Keys follow their section, so a section's own keys end up in a single file, even those that
    // were read from another one.
    s->keys.ForEach([&](const char*, YConfigValue* v) {
        if (v->fileIndex == own)
            return;
        if (v->fileIndex >= 0 && v->fileIndex < FileCount())
            --m_files[static_cast<size_t>(v->fileIndex)]->keyCount;
        v->fileIndex = own;
        ++m_files[static_cast<size_t>(own)]->keyCount;
    });
    s->children.ForEach([&](const char*, YConfigSection* child) { AssignFiles(child, own, false); });
}

// Adds to the counters instead of setting them, so they must be zero beforehand.
void YConfig::CountKeys(YConfigSection* s)
{
    s->keys.ForEach([&](const char*, YConfigValue* v) {
        if (v->fileIndex >= 0 && v->fileIndex < FileCount())
            ++m_files[static_cast<size_t>(v->fileIndex)]->keyCount;
    });
    s->children.ForEach([&](const char*, YConfigSection* child) { CountKeys(child); });
}

int YConfig::SaveText(const char* dir, int allFiles)
{
    if (!dir || !*dir) {
        YLog("config", "no configuration directory to save into");
        return 0;
    }
    // AssignFiles falls back on this record, so it has to exist first.
    if (FindFile("\\config.yi") < 0)
        AppendFile("\\config.yi", 0);
    AssignFiles(&m_root, -1, true);
    // Counts kept while reading can include keys read twice or replaced by
    // the binary file; a file is written only when keys really name it, so
    // a shipped file whose keys all moved to its twin is never emptied.
    for (auto& f : m_files)
        f->keyCount = 0;
    CountKeys(&m_root);
    int ok = 1;
    for (int i = 0; i < FileCount(); ++i) {
        const YConfigFile* f = File(i);
        // Without allFiles, keys that still belong to a shipped file are not written and the
        // answer can still be 1; BindSectionToFile is what moves them to a twin. One failed file
        // does not stop the others.
        if (f->keyCount > 0 && (f->isTwin || allFiles) && !WriteTextFile(i, dir))
            ok = 0;
    }
    return ok;
}

bool YConfig::WriteTextFile(int index, const char* dir)
{
    std::string path = std::string(dir ? dir : "") + File(index)->name;
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "w");
    if (!f) {
        YLog("config", "%s: cannot be written", MessagePath(path.c_str()).c_str());
        return false;
    }
    // ParseText rejects a file that does not start with the tag, so the header must come first.
    for (const char* line : kHeader)
        std::fputs(line, f);
    WriteSection(f, &m_root, std::string(), index);
    if (!out.Commit()) {
        YLog("config", "%s: write failed; the old file is kept", MessagePath(path.c_str()).c_str());
        return false;
    }
    return true;
}

void YConfig::WriteSection(FILE* f, YConfigSection* s, const std::string& path, int index)
{
    // The whole tree is walked once per file, and just the keys carrying this file's index are
    // taken. Sorting makes the output order independent of the order in which ForEach visits names
    // that differ.
    std::vector<KeyRef> keys;
    s->keys.ForEach([&](const char* name, YConfigValue* v) {
        if (v->fileIndex == index)
            keys.push_back({name, v});
    });
    std::stable_sort(keys.begin(), keys.end(),
                     [](const KeyRef& a, const KeyRef& b) { return CompareNoCase(a.name, b.name) < 0; });
    // A section without keys in this file gets no header, but its children are still visited, and
    // their headers carry the full path.
    if (!path.empty() && !keys.empty())
        std::fprintf(f, "\n\n[%s]\n\n", path.c_str());

    std::string name, value, line;
    for (const KeyRef& k : keys) {
        if (std::strncmp(k.name, "____", 4) == 0) {
            std::fprintf(f, "#%s\n", k.value->value ? k.value->value : "");
            continue;
        }
        if (!k.value->value)
            continue;
        // A value equal to its recorded default, ignoring case, is left out: with the default
        // "On", "ON" is not written.
        if (m_recordDefaults && k.value->recordedDefault &&
            CompareNoCase(k.value->recordedDefault, k.value->value) == 0)
            continue;
        EscapeConfigText(name, k.name);
        EscapeConfigText(value, k.value->value);
        line = "\"" + name + "\"=\"" + value + "\"";
        // Pads the key text to 60 characters so that comments line up: "a"="1" has 7 characters
        // and gets 53 blanks. Longer text is not cut and pushes its comment to the right.
        if (k.value->comment)
            std::fprintf(f, "%-60s #%s\n", line.c_str(), k.value->comment);
        else
            std::fprintf(f, "%s\n", line.c_str());
    }

    std::vector<SectionRef> children;
    s->children.ForEach([&](const char* n, YConfigSection* c) { children.push_back({n, c}); });
    std::stable_sort(children.begin(), children.end(),
                     [](const SectionRef& a, const SectionRef& b) { return CompareNoCase(a.name, b.name) < 0; });
    for (const SectionRef& c : children) {
        std::string elem;
        if (NeedsQuotedElement(c.name)) {
            EscapeConfigText(elem, c.name);
            elem = "\"" + elem + "\"";
        } else {
            elem = c.name;
        }
        // The path is passed down already quoted and escaped: a child named x\y below a gives
        // a\"x\\y".
        WriteSection(f, c.section, path.empty() ? elem : path + "\\" + elem, index);
    }
}
