/*
 * Keeps a registry in two text files, one for the machine and one for the user. A handle holds
 * just a hive and a path, so each operation resolves it, loads the whole hive into a tree of
 * Nodes, walks to the key and, if it changed something, saves the whole tree again. s_lock is held
 * across these steps, so that threads of one process do not overwrite each other's changes.
 * Because no handle points into a tree, a key deleted through one handle is simply not found
 * through another.
 */
#include "registry.h"

#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Hive { Machine, User };

} // namespace

// What a registry handle points to: a hive and the path from its root, with an empty path for the
// root itself. It does not keep the key in existence.
struct Win32Key
{
    Hive hive;
    std::u16string path;
};

namespace {

/// A key: its name as written and the keys and values below it, each found by its name in
/// upper case.
struct Node
{
    // The spelling given when the key was first made; later lookups in other case do not change
    // it.
    std::u16string name;
    std::map<std::u16string, Node> children;
    // Maps the folded name to the pair of name as written and value. The default value has an
    // empty name.
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> values;
};

std::u16string folded(std::u16string_view name)
{
    std::u16string out(name);
    // Only ASCII letters are folded, so "Shell" and "SHELL" are one key, while accented letters
    // must match exactly.
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

// Empty parts are dropped, so leading, doubled and trailing backslashes make no difference:
// "\a\\b\" gives "a" and "b".
std::vector<std::u16string> segments(std::u16string_view path)
{
    std::vector<std::u16string> parts;
    std::u16string current;
    for (const char16_t c : path) {
        if (c == u'\\') {
            if (!current.empty())
                parts.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied explicitly before the
            // next part.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// Rebuilds `sub` from its parts, so the stored path has single backslashes. A null or empty `sub`
// gives the base path itself.
std::u16string joined(const std::u16string& base, LPCWSTR sub)
{
    std::u16string path = base;
    for (const std::u16string& part : segments(sub ? sub : u"")) {
        if (!path.empty())
            path += u'\\';
        path += part;
    }
    return path;
}

// Removes raw tabs and line ends from a field, since these separate fields and records in the
// file. Working on UTF-8 bytes is possible because the bytes of a multi-byte character are never
// ASCII.
std::string escaped(std::u16string_view text)
{
    std::string out;
    for (const char c : narrowUtf8(text)) {
        switch (c) {
        case '\\':
            out += "\\\\";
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
        default:
            out += c;
        }
    }
    return out;
}

std::u16string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // A character without a special meaning stands for itself, which also turns a doubled
        // backslash back into one.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return widenUtf8(out);
}

// Splits before unescaping, so a tab inside a name is still written as an escape and cannot split
// it. Empty fields are kept: a default value has an empty third field, and its line must still
// count four.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

// Follows the path from the root, adding the missing keys when `create` is set and giving null at
// the first gap otherwise. An empty path gives the root. The pointer lives only as long as the
// tree it leads into.
Node* walk(Node& root, const std::u16string& path, bool create)
{
    Node* node = &root;
    for (const std::u16string& part : segments(path)) {
        const std::u16string key = folded(part);
        auto found = node->children.find(key);
        if (found == node->children.end()) {
            if (!create)
                return nullptr;
            found = node->children.emplace(key, Node {part, {}, {}}).first;
        }
        node = &found->second;
    }
    return node;
}

// Writes a key before its values and children. Keys have a line of their own so that one without
// values survives a reload; the root has none, and its values are written with an empty path.
void write(const Node& node, const std::u16string& path, std::string& out)
{
    if (!path.empty())
        out += "K\t" + escaped(path) + "\n";
    for (const auto& [key, value] : node.values)
        out += "V\t" + escaped(path) + "\t" + escaped(value.first) + "\t" + escaped(value.second)
            + "\n";
    for (const auto& [key, child] : node.children)
        write(child, path.empty() ? child.name : path + u'\\' + child.name, out);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one.
    return home && *home ? std::string(home) : std::string("/");
}

std::string hivePath(Hive hive)
{
    return hive == Hive::Machine ? machineHivePath() : userHivePath();
}

Node load(Hive hive)
{
    Node root;
    // A file that does not exist reads as an empty hive, which is how the first key can be
    // created.
    std::ifstream file(hivePath(hive));
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> parts = fields(line);
        if (parts.size() == 2 && parts[0] == "K") {
            walk(root, unescaped(parts[1]), true);
        } else if (parts.size() == 4 && parts[0] == "V") {
            // The key is created if no line named it before, so the order of lines does not
            // matter. Of two lines for the same value, the later one wins.
            Node* node = walk(root, unescaped(parts[1]), true);
            const std::u16string name = unescaped(parts[2]);
            node->values[folded(name)] = {name, unescaped(parts[3])};
        }
    }
    return root;
}

bool makeFolder(const std::string& path, mode_t mode)
{
    // Makes each parent in turn, the search starting at 1 to skip the leading slash: "/a/b" tries
    // "/a", then "/a/b". Folders that exist already are no error.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

/// Writes the hive beside its file and renames it over; false, the old file kept, on any
/// failure.
bool save(Hive hive, const Node& root)
{
    const std::string path = hivePath(hive);
    const std::size_t slash = path.rfind('/');
    // The user's hive is kept to its owner, while the machine's can be read by others. mkstemp
    // makes the file for its owner alone, so the mode is set explicitly after it.
    const mode_t folderMode = hive == Hive::User ? 0700 : 0755;
    if (slash != std::string::npos && slash > 0 && !makeFolder(path.substr(0, slash), folderMode))
        return false;
    std::string text;
    write(root, {}, text);
    // The temporary file lies in the same folder because a rename replaces the old file in one
    // step only within one file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, hive == Hive::User ? 0600 : 0644);
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is closed even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::mutex s_lock;
std::unique_ptr<Win32Key> s_classesOverride; // guarded by s_lock

Win32Key s_classesRoot {Hive::Machine, u"Software\\Classes"};
Win32Key s_currentUser {Hive::User, u""};
Win32Key s_localMachine {Hive::Machine, u""};

/// The key a handle stands for, with predefined keys resolved; called under s_lock.
bool resolve(HKEY key, Win32Key& out)
{
    if (!key)
        return false;
    if (key == HKEY_CLASSES_ROOT) {
        // The override is looked up at each use, so it affects the predefined handle at once. Keys
        // opened earlier carry their resolved hive and path and stay where they were.
        out = s_classesOverride ? *s_classesOverride : s_classesRoot;
        return true;
    }
    out = *key;
    return true;
}

} // namespace

// These handles are the addresses of static objects, and comparing addresses is how a predefined
// key is recognised.
HKEY const HKEY_CLASSES_ROOT = &s_classesRoot;
HKEY const HKEY_CURRENT_USER = &s_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &s_localMachine;

std::string machineHivePath()
{
    const char* path = std::getenv("KELVANE_MACHINE_REGISTRY");
    return path && *path ? std::string(path) : std::string("/etc/kelvane/registry");
}

std::string userHivePath()
{
    return homeFolder() + "/.kelvane/registry";
}

LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    const std::u16string path = joined(base.path, subKey);
    Node root = load(base.hive);
    // The file is written only when something is missing, so opening an existing key this way
    // needs no write access. Missing parents are made too.
    if (!walk(root, path, false)) {
        walk(root, path, true);
        if (!save(base.hive, root))
            return ERROR_ACCESS_DENIED;
    }
    *result = new Win32Key {base.hive, path};
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    const std::u16string path = joined(base.path, subKey);
    Node root = load(base.hive);
    if (!walk(root, path, false))
        return ERROR_FILE_NOT_FOUND;
    *result = new Win32Key {base.hive, path};
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Predefined keys are static objects and must not reach delete.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // `size` counts bytes, so an odd one cannot hold whole UTF-16 units.
    if (type != REG_SZ || (!data && size > 0) || size % 2 != 0)
        return ERROR_INVALID_PARAMETER;
    std::u16string value(size / 2, u'\0');
    if (size > 0)
        std::memcpy(value.data(), data, size);
    // Callers may count the closing zero or not: "ab" sent as 6 bytes or as 4 is stored as the
    // same two characters.
    while (!value.empty() && value.back() == 0)
        value.pop_back();
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    Node root = load(base.hive);
    // The key is not created again if it was deleted after the handle was opened.
    Node* node = walk(root, base.path, false);
    if (!node)
        return ERROR_FILE_NOT_FOUND;
    const std::u16string valueName = name ? name : u"";
    node->values[folded(valueName)] = {valueName, value};
    return save(base.hive, root) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    const std::vector<std::u16string> parts = segments(joined(base.path, subKey));
    // An empty path is the root of a hive, which has no parent to be removed from and is refused.
    if (parts.empty())
        return ERROR_ACCESS_DENIED;
    Node root = load(base.hive);
    Node* parent = &root;
    // Stops one part short, at the parent, because a key is removed by erasing it from its
    // parent's map. The nodes below go with it.
    for (std::size_t i = 0; i + 1 < parts.size() && parent; ++i) {
        const auto found = parent->children.find(folded(parts[i]));
        parent = found == parent->children.end() ? nullptr : &found->second;
    }
    if (!parent || parent->children.erase(folded(parts.back())) == 0)
        return ERROR_FILE_NOT_FOUND;
    return save(base.hive, root) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegOverridePredefKey(HKEY key, HKEY replacement)
{
    if (key != HKEY_CLASSES_ROOT)
        return ERROR_INVALID_HANDLE;
    const std::lock_guard lock(s_lock);
    if (!replacement) {
        s_classesOverride.reset();
        return ERROR_SUCCESS;
    }
    Win32Key target;
    // Classes cannot stand in for themselves.
    if (replacement == HKEY_CLASSES_ROOT || !resolve(replacement, target))
        return ERROR_INVALID_HANDLE;
    // Keeps a copy of the target, so the caller may close `replacement` afterwards.
    s_classesOverride = std::make_unique<Win32Key>(target);
    return ERROR_SUCCESS;
}

LSTATUS registryValue(HKEY key, LPCWSTR subKey, LPCWSTR name, std::u16string& value)
{
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    Node root = load(base.hive);
    const Node* node = walk(root, joined(base.path, subKey), false);
    if (!node)
        return ERROR_FILE_NOT_FOUND;
    const auto found = node->values.find(folded(name ? name : u""));
    if (found == node->values.end())
        return ERROR_FILE_NOT_FOUND;
    // Assigned only on success; on an error `value` keeps what the caller had in it.
    value = found->second.second;
    return ERROR_SUCCESS;
}

LSTATUS registrySubkeys(HKEY key, LPCWSTR subKey, std::vector<std::u16string>& names)
{
    const std::lock_guard lock(s_lock);
    Win32Key base;
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    Node root = load(base.hive);
    const Node* node = walk(root, joined(base.path, subKey), false);
    if (!node)
        return ERROR_FILE_NOT_FOUND;
    names.clear();
    // Names come as they were written, but in the order of their upper-case forms.
    for (const auto& [folded, child] : node->children)
        names.push_back(child.name);
    return ERROR_SUCCESS;
}
