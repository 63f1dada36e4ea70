#pragma once
// YPathVars: the path variables that every path of the code and the
// configuration is expanded with ("$(dir)\obj\").
//
// $(dir) is the program's directory unless "-def dir=..." redefines it;
// "-def name=value" on the command line adds further variables. A
// reference "$(name)" is replaced by the variable of that name (no letter
// case); a reference to no variable, or one not closed by ')', is left as
// it stands. Member of the application object; main thread only.

#include <string>

class YPathVars {
public:
    static constexpr size_t kMaxValue = 259;  ///< characters kept of a value

    YPathVars() = default;
    ~YPathVars() { Clear(); }
    YPathVars(const YPathVars&) = delete;
    YPathVars& operator=(const YPathVars&) = delete;

    /// Defines "dir" from tokens[0] (or the current directory) and every
    /// "-def name=value" of the tokens, which are taken off the list.
    void Init(int* count, char** tokens);
    /// Defines or redefines a variable; one trailing separator of the value
    /// is removed.
    void Add(const char* name, const char* value);
    /// Expands the references of text; the answer is overwritten by the
    /// next call, so callers copy it at once.
    const char* Expand(const char* text);
    /// Deletes every variable.
    void Clear();
    /// The value of a variable (no letter case; "dir" or "$(dir)" alike), or null.
    const char* Find(const char* name) const;

private:
    struct Var {
        char* name;   ///< owned, upper-cased
        char* value;  ///< owned
        Var* next;
    };
    Var* FindVar(const char* name) const;

    Var* m_head = nullptr;  ///< newest first
    std::string m_result;
};
