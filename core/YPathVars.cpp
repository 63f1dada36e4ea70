/*
 * Keeps named path values in a linked list and replaces "$(name)" references in a text with them.
 * Init adds the program's directory first and the -def variables after it, each new entry going to
 * the head. Find and Expand both look names up through FindVar, which ignores framing and letter
 * case and returns the newest match. Expand builds its answer in a member that its next call
 * overwrites.
 */
#include "core/YPathVars.h"

#include <cstring>

#include "core/YCommandLine.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace {

// The bare name of a variable: "$(NAME)" framing dropped.
std::string BareName(const char* name)
{
    size_t n = std::strlen(name);
    // "$(dir)" has n = 6 and gives the 3 characters from index 2; "$()" gives an empty name.
    if (n >= 3 && name[0] == '$' && name[1] == '(' && name[n - 1] == ')')
        return std::string(name + 2, n - 3);
    return std::string(name);
}

}  // namespace

YPathVars::Var* YPathVars::FindVar(const char* name) const
{
    std::string want = BareName(name);
    for (Var* v = m_head; v; v = v->next)
        if (CompareNoCase(BareName(v->name).c_str(), want.c_str()) == 0)
            return v;
    return nullptr;
}

const char* YPathVars::Find(const char* name) const
{
    Var* v = FindVar(name);
    return v ? v->value : nullptr;
}

void YPathVars::Init(int* count, char** tokens)
{
    std::string cwd = plat::CurrentDir();
    std::string progDir;
    if (*count > 0 && tokens[0]) {
        const char* t = tokens[0];
        // The quote must not become part of the directory; a closing one goes with the file name.
        if (*t == '"')
            ++t;
        std::string s(t);
        size_t cut = s.find_last_of("\\/");
        if (cut != std::string::npos)
            progDir = s.substr(0, cut);
    }
    if (progDir.empty())
        progDir = cwd;
    Add("dir", progDir.c_str());

    char def[1024];
    while (TakeOptionValue(tokens, count, "-def", def, sizeof def)) {
        char* eq = std::strchr(def, '=');
        // Both "name" and "name=" define nothing.
        if (!eq || !eq[1])
            continue;
        *eq = '\0';
        std::string name = "$(" + std::string(def) + ")";
        Add(name.c_str(), eq + 1);
    }
}

void YPathVars::Add(const char* name, const char* value)
{
    char buf[kMaxValue + 1];
    size_t n = StrCopyBounded(buf, sizeof buf, value);
    if (n > 0 && (buf[n - 1] == '\\' || buf[n - 1] == '/'))
        buf[n - 1] = '\0';

    // The same name in any letter case is one variable.
    for (Var* v = m_head; v; v = v->next) {
        // Framing counts here: "DIR" from Init and "$(DIR)" from -def stay separate entries. The
        // later one is nearer the head, so FindVar meets the -def value first.
        if (CompareNoCase(v->name, name) == 0) {
            FreeOwnedString(&v->value);
            v->value = StrDup(buf);
            return;
        }
    }
    Var* v = new Var;
    v->name = StrDup(name);
    for (char* p = v->name; *p; ++p)
        *p = static_cast<char>(ToUpperChar(static_cast<unsigned char>(*p)));
    v->value = StrDup(buf);
    v->next = m_head;
    m_head = v;
}

const char* YPathVars::Expand(const char* text)
{
    m_result = text ? text : "";
    size_t pos = 0;
    while ((pos = m_result.find("$(", pos)) != std::string::npos) {
        size_t close = m_result.find(')', pos + 2);
        if (close == std::string::npos)
            break;
        std::string name = m_result.substr(pos + 2, close - pos - 2);
        Var* v = FindVar(name.c_str());
        if (!v) {
            // Without this step the same "$(" would be found again forever.
            pos = close + 1;
            continue;
        }
        m_result.replace(pos, close + 1 - pos, v->value);
        pos += std::strlen(v->value);  // values are not expanded again
    }
    return m_result.c_str();
}

void YPathVars::Clear()
{
    while (Var* v = m_head) {
        m_head = v->next;
        FreeOwnedString(&v->name);
        FreeOwnedString(&v->value);
        delete v;
    }
}
