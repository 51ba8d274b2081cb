#include "moduledependencies.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <vector>

namespace Kelvane::Platform {

namespace {

/// A module's file, mapped.
struct Bytes
{
    const uchar* data = nullptr;
    quint64 size = 0;
};

/// Reads a trivially copyable record at `offset` of `bytes`; false when it does not fit.
template<typename Record>
bool readAt(const Bytes& bytes, quint64 offset, Record& record)
{
    if (offset > bytes.size || bytes.size - offset < sizeof(Record))
        return false;
    std::memcpy(&record, bytes.data + offset, sizeof(Record));
    return true;
}

/// The file offset of the address `address` of a loaded segment, or -1.
qint64 fileOffset(const std::vector<Elf64_Phdr>& segments, quint64 address)
{
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr
            && address - segment.p_vaddr < segment.p_filesz)
            return qint64(address - segment.p_vaddr + segment.p_offset);
    }
    return -1;
}

/// The text at `offset` of the string table at `table`, or a null text when it runs off the
/// file.
QString stringAt(const Bytes& bytes, qint64 table, quint64 offset)
{
    if (table < 0 || quint64(table) >= bytes.size || offset >= bytes.size - quint64(table))
        return QString();
    const auto* start = reinterpret_cast<const char*>(bytes.data + table + offset);
    const quint64 left = bytes.size - quint64(table) - offset;
    const void* end = std::memchr(start, '\0', size_t(left));
    if (!end)
        return QString();
    return QFile::decodeName(QByteArray(start, static_cast<const char*>(end) - start));
}

QStringList pathFolders(const QString& path, const QString& origin)
{
    QStringList folders;
    for (QString folder : path.split(u':', Qt::SkipEmptyParts)) {
        folder.replace(QStringLiteral("${ORIGIN}"), origin);
        folder.replace(QStringLiteral("$ORIGIN"), origin);
        folders.append(folder);
    }
    return folders;
}

/// The file names of the objects loaded into the process, as the loader found them.
QSet<QString> loadedFileNames()
{
    QSet<QString> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QSet<QString>*>(data)->insert(
                    QFileInfo(QFile::decodeName(info->dlpi_name)).fileName());
            return 0;
        },
        &names);
    return names;
}

} // namespace

ModuleLinks ModuleLinks::read(const QString& modulePath)
{
    QFile file(modulePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return {};
    Bytes bytes;
    bytes.size = quint64(file.size());
    bytes.data = file.map(0, file.size());
    if (!bytes.data)
        return {};
    Elf64_Ehdr header {};
    if (!readAt(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB)
        || header.e_phentsize != sizeof(Elf64_Phdr))
        return {};
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!readAt(bytes, header.e_phoff + i * sizeof(Elf64_Phdr), segments[i]))
            return {};
    }
    std::vector<Elf64_Dyn> entries;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            if (!readAt(bytes, segment.p_offset + at, entry))
                return {};
            if (entry.d_tag == DT_NULL)
                break;
            entries.push_back(entry);
        }
    }
    qint64 table = -1;
    for (const Elf64_Dyn& entry : entries) {
        if (entry.d_tag == DT_STRTAB)
            table = fileOffset(segments, entry.d_un.d_ptr);
    }
    if (table < 0)
        return {};

    const QString origin = QFileInfo(modulePath).absolutePath();
    ModuleLinks links;
    QStringList oldRunPath;
    for (const Elf64_Dyn& entry : entries) {
        if (entry.d_tag != DT_NEEDED && entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH)
            continue;
        const QString text = stringAt(bytes, table, entry.d_un.d_val);
        if (text.isNull())
            return {};
        if (entry.d_tag == DT_NEEDED)
            links.needed.append(text);
        else if (entry.d_tag == DT_RUNPATH)
            links.runPath.append(pathFolders(text, origin));
        else
            oldRunPath.append(pathFolders(text, origin));
    }
    // The loader reads the old form only when the new one is missing.
    if (links.runPath.isEmpty() && !oldRunPath.isEmpty()) {
        links.runPath = oldRunPath;
        links.runPathBeforeEnvironment = true;
    }
    return links;
}

void loadModuleDependencies(const QString& modulePath)
{
    const ModuleLinks links = ModuleLinks::read(modulePath);
    // Searched as the loader searches for the module's own needs: the library path of the
    // environment and the module's run path in the loader's order, then the system's folders.
    const QStringList environment = pathFolders(qEnvironmentVariable("LD_LIBRARY_PATH"), QString());
    const QStringList folders = links.runPathBeforeEnvironment ? links.runPath + environment
                                                               : environment + links.runPath;
    // A library that is already loaded came with its tree: asking the loader for it again
    // would walk that whole tree once more.
    QSet<QString> loaded = loadedFileNames();
    for (const QString& name : links.needed) {
        if (loaded.contains(QFileInfo(name).fileName()))
            continue;
        QByteArray file = QFile::encodeName(name);
        if (!name.contains(u'/')) {
            for (const QString& folder : std::as_const(folders)) {
                const QString candidate = QDir(folder).filePath(name);
                if (QFileInfo(candidate).isFile()) {
                    file = QFile::encodeName(candidate);
                    break;
                }
            }
        }
        // Kept loaded for the process's life, as the bundles themselves are: the handle can
        // go at once.
        if (void* handle = ::dlopen(file.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE)) {
            ::dlclose(handle);
            loaded = loadedFileNames();
        }
    }
}

} // namespace Kelvane::Platform
