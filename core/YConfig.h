#pragma once
// YConfig: the configuration store.
//
// A tree of named sections holding keys whose values are kept as text, read
// and written through a typed interface that takes the code's default with
// every read. Reading a missing key creates it with the default, so the
// files written at exit list every setting the program asked for. The store
// is filled from the text files of the configuration directory ("*.yi" and
// their saved twins "*.yx") and from the binary snapshot "config.yb", and
// writes them back at exit according to its storage mode.
//
// Names of keys and sections are compared without regard to letter case.
// A section handle stays good while its section exists. Values pass through
// a 2000-byte scratch text; string getters answer one of 16 rotating
// 512-byte buffers, so a caller keeping a result beyond 15 further string
// reads must copy it. Main thread only; nothing here is reentrant.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/YConfigItem.h"

/// A section handle; null stands for a path that could not be opened.
using YConfigHandle = YConfigSection*;

/// Walk state over the subsections of one section.
struct YConfigChildIter {
    YConfigHandle section = nullptr;
    int32_t returned = 0;  ///< subsections handed out so far
};

/// A colour as the store answers it: three bytes, blue first.
struct YColor3 {
    uint8_t b = 0, g = 0, r = 0;
};

/// One text configuration file of the file list.
struct YConfigFile {
    char* name = nullptr;  ///< owned; "\" + file name with extension
    int32_t keyCount = 0;  ///< keys currently assigned to this file
    int32_t isTwin = 0;    ///< 1 for a ".yx" file
    ~YConfigFile() { FreeOwnedString(&name); }
};

/// The key operations every store offers.
class YConfigBase {
public:
    virtual ~YConfigBase() = default;
    virtual YConfigHandle OpenChild(YConfigHandle h, const char* name, int create) = 0;
    virtual YConfigHandle OpenSection3(const char* n1, const char* n2, const char* n3, int create) = 0;
    virtual YConfigHandle OpenSection2(const char* n1, const char* n2, int create) = 0;
    virtual YConfigHandle OpenSection(const char* name, int create) = 0;
    virtual int ReadKey(YConfigHandle h, const char* key) = 0;
    virtual int WriteKey(YConfigHandle h, const char* key) = 0;
    virtual int WriteDefault(YConfigHandle h, const char* key) = 0;
    virtual void Close(YConfigHandle h) = 0;
    virtual int AddChild(YConfigHandle h, const char* name) = 0;
    virtual int RemoveChild(YConfigHandle h, const char* name) = 0;
    virtual int FirstChild(YConfigChildIter* it, YConfigHandle h) = 0;
    virtual int NextChild(YConfigChildIter* it, const char** name) = 0;
};

/// Storage modes: what the save at exit writes.
enum YConfigStorageMode : int32_t {
    kConfigStoreNothing = 0,
    kConfigStoreText = 3,        ///< text files
    kConfigStoreTextBinary = 4,  ///< text files and "config.yb"
};

class YConfig : public YConfigBase {
public:
    static constexpr int kScratchSize = 2000;
    static constexpr int kResultCount = 16;
    static constexpr int kResultSize = 512;

    YConfig();
    /// Saves by storage mode, then clears the tree and the file list.
    ~YConfig() override;

    // Key operations (the store's slots).
    YConfigHandle OpenChild(YConfigHandle h, const char* name, int create) override;
    YConfigHandle OpenSection3(const char* n1, const char* n2, const char* n3, int create) override;
    YConfigHandle OpenSection2(const char* n1, const char* n2, int create) override;
    /// A null name answers the root's handle.
    YConfigHandle OpenSection(const char* name, int create) override;
    /// 0 when the key exists with a value (copied into the scratch text),
    /// 1 when it is missing or has no value.
    int ReadKey(YConfigHandle h, const char* key) override;
    /// The key (created when missing) gets the scratch text as its value.
    int WriteKey(YConfigHandle h, const char* key) override;
    /// The key (created when missing) gets the scratch text as its default.
    int WriteDefault(YConfigHandle h, const char* key) override;
    void Close(YConfigHandle) override {}
    int AddChild(YConfigHandle h, const char* name) override;
    int RemoveChild(YConfigHandle h, const char* name) override;
    int FirstChild(YConfigChildIter* it, YConfigHandle h) override;
    int NextChild(YConfigChildIter* it, const char** name) override;

    // Typed interface: opens the section path (creating it), works at the
    // handle, closes it. Every getter takes the code's default.
    int SetString(const char* sec, const char* key, const char* value);
    int SetString2(const char* s1, const char* s2, const char* key, const char* value);
    int SetInt(const char* sec, const char* key, int32_t value);
    int SetInt2(const char* s1, const char* s2, const char* key, int32_t value);
    int SetBool(const char* sec, const char* key, uint8_t value);
    int SetFloat(const char* sec, const char* key, float value);
    int SetFloat2(const char* s1, const char* s2, const char* key, float value);
    /// Copies the value (or the default) into out of outSize bytes.
    void GetStringInto(const char* sec, const char* key, char* out, size_t outSize, const char* def);
    void GetStringInto2(const char* s1, const char* s2, const char* key, char* out, size_t outSize, const char* def);
    const char* GetString(const char* sec, const char* key, const char* def);
    const char* GetString2(const char* s1, const char* s2, const char* key, const char* def);
    const char* GetString3(const char* s1, const char* s2, const char* s3, const char* key, const char* def);
    /// An owned copy (StrDup) of the value or the default.
    char* GetStringDup(const char* sec, const char* key, const char* def);
    char* GetStringDup2(const char* s1, const char* s2, const char* key, const char* def);
    int32_t GetInt(const char* sec, const char* key, int32_t def);
    int32_t GetInt2(const char* s1, const char* s2, const char* key, int32_t def);
    int32_t GetLong(const char* sec, const char* key, int32_t def);
    float GetFloat(const char* sec, const char* key, float def);
    float GetFloat2(const char* s1, const char* s2, const char* key, float def);
    float GetFloat3(const char* s1, const char* s2, const char* s3, const char* key, float def);
    YColor3 GetColor(const char* sec, const char* key, YColor3 def);
    /// Colour text scaled to 0..1, into out[3].
    void GetVec3(const char* s1, const char* s2, const char* key, float dx, float dy, float dz, float* out);
    /// "%f %f %f", into out[3].
    void GetVec3At(const char* s1, const char* s2, const char* key, float dx, float dy, float dz, float* out);

    // At-handle layer.
    /// With the default's text in the scratch text: records it (when
    /// defaults are recorded) and reads the key into the scratch text; true
    /// when it has a value, else the key gets the default and false.
    bool ReadOrAddDefault(YConfigHandle h, const char* key);
    void ReadValue(YConfigHandle h, const char* key, char* out, size_t outSize, const char* def);
    const char* ReadValueRot(YConfigHandle h, const char* key, const char* def);
    char* ReadValueDup(YConfigHandle h, const char* key, const char* def);
    int32_t ReadIntAt(YConfigHandle h, const char* key, int32_t def);
    int32_t ReadLongAt(YConfigHandle h, const char* key, int32_t def);
    float ReadFloatAt(YConfigHandle h, const char* key, float def);
    YColor3 ReadColorAt(YConfigHandle h, const char* key, YColor3 def);
    void ReadColorFAt(YConfigHandle h, const char* key, float dx, float dy, float dz, float* out);
    void ReadVec3At(YConfigHandle h, const char* key, float dx, float dy, float dz, float* out);
    void GetVec2(YConfigHandle h, const char* key, float dx, float dy, float* out);
    int WriteIntAt(YConfigHandle h, const char* key, int32_t value);
    int WriteLongAt(YConfigHandle h, const char* key, int32_t value);
    int WriteFloatAt(YConfigHandle h, const char* key, float value);
    int WriteColorAt(YConfigHandle h, const char* key, YColor3 value);
    int WriteVec3At(YConfigHandle h, const char* key, const float* value);
    int WriteVec2At(YConfigHandle h, const char* key, const float* value);

    // Text files.
    /// Reads every "*.yi" (and with readTwins every "*.yx") of the
    /// directory; 1 when at least one file was read. Storage mode 3. A null
    /// or empty directory is refused (0, nothing changed): its files would
    /// be named from the file system's root.
    int LoadTextDir(const char* dir, int readTwins);
    int LoadTextFiles(const char* prefix, int readTwins);
    /// 1, or 0 when the file is not a configuration file (an empty file
    /// is none).
    int ParseText(FILE* file, int fileIndex);
    /// Binds a section (created) and its subsections to their twins.
    void BindSectionToFile(const char* name);
    /// Writes the twins, or with allFiles every file that has keys; 1 when
    /// every file could be written, 0 for a null or empty directory.
    int SaveText(const char* dir, int allFiles);

    // Binary file.
    /// 1 when "config.yb" of the directory (or of the stored directory when
    /// dir is null and the mode is 4) was read completely. An empty
    /// directory is refused (0, nothing changed).
    int LoadBinary(const char* dir);
    int ReadBinaryHeader(FILE* file);
    int ReadTree(YConfigSection* section, FILE* file);
    /// 1, or 0 when the file cannot be written or dir is null or empty.
    int SaveBinary(const char* dir);
    int WriteBinaryHeader(FILE* file);
    int WriteTree(YConfigSection* section, FILE* file);
    static int WriteConfigString(FILE* file, const char* text);
    /// Reads one string into out; 0 when the file ends first.
    static int ReadConfigString(FILE* file, std::string& out);

    /// The save at exit by storage mode; 1 unless a file could not be written.
    int Save();
    /// Saves, empties the tree and the file list, storage mode 0.
    void SaveAndClear();

    /// The start-up order of the loaders: text files, binary file, the text
    /// files again when the binary one is missing or bad, then the user-state
    /// sections bound to their twins. 0 with the start-up message in
    /// *message when the program cannot go on.
    int LoadForStartup(const char* dir, const char** message);
    /// Binds the user-state sections ("menu", "level", "car", "mission")
    /// and their subsections to their twins, as the start-up does last.
    void BindUserState();

    // State.
    YConfigHandle Root() { return &m_root; }
    int32_t RecordDefaults() const { return m_recordDefaults; }
    void SetRecordDefaults(int32_t on) { m_recordDefaults = on; }
    /// While defaults are recorded: each key read with a default other than
    /// the one recorded before ("key: \"a\" and \"b\"").
    const std::vector<std::string>& DefaultConflicts() const { return m_defaultConflicts; }
    int32_t StorageMode() const { return m_storageMode; }
    void SetStorageMode(int32_t mode) { m_storageMode = mode; }
    int32_t WriteBinaryToo() const { return m_writeBinaryToo; }
    void SetWriteBinaryToo(int32_t on) { m_writeBinaryToo = on; }
    const char* Directory() const { return m_directory; }
    int FileCount() const { return static_cast<int>(m_files.size()); }
    const YConfigFile* File(int i) const { return m_files[static_cast<size_t>(i)].get(); }
    /// Index of the file record of that name (no case), or -1.
    int FindFile(const char* name) const;
    /// The scratch text passed between the typed layer and the key operations.
    char* Scratch() { return m_scratch; }

private:
    char* NextResult();
    void SetScratch(const char* text);
    void FormatFloat(float v);
    YConfigValue* FindOrCreateKey(YConfigSection* s, const char* key);
    int AppendFile(const char* name, int isTwin);
    void CountKeys(YConfigSection* s);
    /// Copies the scratch text into a field of the key (created when missing).
    int StoreScratch(YConfigHandle h, const char* key, char* YConfigValue::*field);
    void RemoveFileAt(int index);
    void SetDirectory(const char* dir);
    void AssignFiles(YConfigSection* s, int inherited, bool isRoot);
    void BindTree(YConfigSection* s);
    bool WriteTextFile(int index, const char* dir);
    void WriteSection(FILE* f, YConfigSection* s, const std::string& path, int index);
    struct FileShape;
    bool ReadTreeAt(YConfigSection* section, FILE* file, int depth, const FileShape* shape);
    void ClearAll();

    char m_scratch[kScratchSize];
    char m_results[kResultCount][kResultSize];
    int32_t m_nextResult = 0;
    int32_t m_recordDefaults = 0;
    std::vector<std::string> m_defaultConflicts;
    char* m_directory = nullptr;
    int32_t m_storageMode = kConfigStoreNothing;
    int32_t m_writeBinaryToo = 0;
    YConfigSection m_root;
    std::vector<std::unique_ptr<YConfigFile>> m_files;
};

/// Writes text into out with the configuration escapes (\b \t \n \r \" \\).
void EscapeConfigText(std::string& out, const char* text);
/// Turns the escapes back; a backslash before any other character yields it.
void UnescapeConfigText(std::string& out, const char* text);
