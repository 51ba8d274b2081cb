#pragma once

#include <differs/image/image_export.h>

#include <core/compare/differ.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Image {

/// Which inputs the image comparison takes.
class KELVANE_DIFFERS_IMAGE_EXPORT ImageFormats
{
public:
    /// The accepted extensions: lower case, without the dot.
    static const QStringList EXTENSIONS;

    /// One or two inputs, each a file whose name's extension (the text after its last dot,
    /// compared case-insensitively) is one of EXTENSIONS.
    static bool accepts(const Compare::FileEntries& entries);
    /// The extension of a name: after its last dot; empty without one.
    static QString extension(const QString& name);
};

} // namespace Kelvane::Image
