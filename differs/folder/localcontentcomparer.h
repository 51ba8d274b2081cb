#pragma once

#include <differs/folder/folder_export.h>

#include <QByteArray>
#include <QString>

namespace Kelvane::Folder::Internal {

/// Compares the bytes of two files of local folders as `diff` does: each file opened by its
/// name relative to its open folder (one folder kept open per side, so that the pairs of a
/// folder, which follow one another, walk no path), the sizes of the open files compared
/// before any byte is read, then the bytes read to the end of both. One thread at a time.
class KELVANE_DIFFERS_FOLDER_EXPORT LocalContentComparer
{
public:
    LocalContentComparer();
    ~LocalContentComparer();
    LocalContentComparer(const LocalContentComparer&) = delete;
    LocalContentComparer& operator=(const LocalContentComparer&) = delete;

    /// Whether the files `leftName` in the folder at the local path `leftFolder` and
    /// `rightName` in `rightFolder` hold the same bytes; `leftKey` and `rightKey` stand for
    /// their folders (equal keys, equal folders). Throws CoreFailure when a folder or a file
    /// cannot be opened or read, or a name is not a regular file.
    bool sameBytes(const void* leftKey, const QString& leftFolder, const QString& leftName,
                   const void* rightKey, const QString& rightFolder, const QString& rightName);

    /// Lets go of the folders kept open; the next comparison opens them again.
    void closeFolders();

private:
    struct OpenFolder
    {
        const void* key = nullptr;
        int descriptor = -1;
    };
    /// The open descriptor of the folder of that key in the slot, opened on first use.
    int folderDescriptor(OpenFolder& slot, const void* key, const QString& path);
    static void close(OpenFolder& slot);

    OpenFolder m_folders[2];
    QByteArray m_bufferA;
    QByteArray m_bufferB;
};

} // namespace Kelvane::Folder::Internal
