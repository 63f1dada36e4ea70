/*
 * Keeps owned descriptors of data files in three growing lists and checks that the files can be
 * opened. A descriptor builds its full path once, on construction, and a list deletes its
 * descriptors when it is emptied or destroyed. CheckFiles opens and closes each file without
 * reading it, and goes on after a failure.
 */
#include "core/YDataFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/YPathVars.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

YDataFile::YDataFile(YPathVars& vars, const char* name, uint32_t id15_, uint32_t id16_, uint32_t id24_)
    : id15(id15_), id16(id16_), id24(id24_)
{
    // The name is placed right behind the expanded directory and gets just the space left over.
    size_t n = StrCopyBounded(path, kPathSize, vars.Expand("$(dir)\\"));
    StrCopyBounded(path + n, kPathSize - n, name ? name : "");
}

uint32_t YDataFile::GetId(int32_t depth) const
{
    switch (depth) {
    case 15:
        return id15;
    case 24:
    case 32:
        return id24;
    default:
        return id16;
    }
}

YDataFileList::YDataFileList()
    : m_items(static_cast<YDataFile**>(std::calloc(kInitialCapacity, sizeof(YDataFile*)))), m_capacity(kInitialCapacity)
{}

YDataFileList::~YDataFileList()
{
    // Here -1 leaves the block in place, so it is freed once, by the next line.
    DeleteItems(-1);
    std::free(m_items);
}

int32_t YDataFileList::Add(YDataFile* file)
{
    m_items[m_count] = file;
    int32_t index = m_count++;
    // Growing after the store keeps a slot free for the next call: the tenth file fills the 10
    // slots and the block grows to 15 at once.
    if (m_count >= m_capacity) {
        auto* block = static_cast<YDataFile**>(std::calloc(size_t(m_capacity + kGrowth), sizeof(YDataFile*)));
        std::memcpy(block, m_items, sizeof(YDataFile*) * size_t(m_count));
        std::free(m_items);
        m_items = block;
        m_capacity += kGrowth;
    }
    return index;
}

void YDataFileList::DeleteItems(int32_t newCapacity)
{
    for (int32_t i = 0; i < m_count; ++i)
        delete m_items[i];
    m_count = 0;
    if (newCapacity != -1) {
        std::free(m_items);
        m_capacity = newCapacity > 0 ? newCapacity : 1;  // Add always needs one free slot
        m_items = static_cast<YDataFile**>(std::calloc(size_t(m_capacity), sizeof(YDataFile*)));
    }
}

int32_t YDataFiles::CheckFiles(char* out, size_t outSize) const
{
    int32_t all = 1;
    for (const YDataFileList* list : {&m_graphics, &m_waves, &m_music}) {
        for (int32_t i = 0; i < list->Count(); ++i) {
            const YDataFile* f = (*list)[i];
            if (FILE* fp = plat::OpenFile(f->path, "rb")) {
                std::fclose(fp);
            } else {
                all = 0;
                if (out && outSize)
                    StrCopyBounded(out, outSize, f->path);
            }
        }
    }
    return all;
}
