#pragma once

#include <core/ui/ui_export.h>

#include <QIcon>
#include <QString>

#include <map>

namespace Kelvane::Core {
class FileEntry;
}

namespace Kelvane::Ui {

/// File icons by name extension, and byte counts as short texts. An instance keeps the
/// icons it has found for its whole life; the system is asked about an extension once per
/// instance. Icons on the UI thread only; formatByteSize on any thread.
class KELVANE_CORE_UI_EXPORT ResourceTools
{
public:
    /// The keys under which the fixed icons are held; none of them can be a name
    /// extension, since each holds a dot.
    static const QString FILE_KEY;
    static const QString FOLDER_KEY;
    static const QString ARCHIVE_KEY;

    /// Preloads the generic file, folder and archive icons of the core images.
    ResourceTools();
    ~ResourceTools();

    /// The icon of an entry: the folder icon for a folder, whatever its name; for a file,
    /// the icon the system's file types give its name extension (the text after the last
    /// dot of `name`), or the generic file icon when the name has no extension or the
    /// system none for it.
    QIcon iconFor(bool isFolder, const QString& name);
    /// The icon of a file entry, by its folder flag and the last name of its path.
    QIcon iconFor(const Core::FileEntry& entry);
    /// The icon held under a key, a null icon when none is held yet.
    QIcon icon(const QString& key) const;
    /// The extension of a name: the text after its last dot, empty without one.
    static QString nameExtension(const QString& name);

    /// The byte count as a short text in steps of 1000: "999 b", "1.0 KB", "99.9 KB",
    /// "100 KB", "2.5 MB", "120 GB". Below 100 units one decimal, from 100 units on a whole
    /// number, both rounded half up.
    /// Numbers follow the default locale.
    static QString formatByteSize(qint64 bytes);

private:
    QIcon systemIcon(const QString& extension) const;

    std::map<QString, QIcon> m_icons;
};

} // namespace Kelvane::Ui
