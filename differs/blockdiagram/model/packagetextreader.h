#pragma once

#include "modelread.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Kelvane::BlockDiagram {

/// Reads the package text form of a model file (see PACKAGE_TEXT_COMMENT): the parts it
/// writes one after another are split apart and read as the archive form reads a package's,
/// so that a model saved in either form reads the same. The short model section before the
/// parts only repeats what the parts hold, and is not read. Keeps no state between reads;
/// any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PackageTextReader
{
public:
    PackageTextReader() = delete;

    /// Whether the first bytes of a text-form file are those of the package text form: its
    /// comment line first, or a line of the package begin mark after no model's system (a
    /// whole nested model followed by a package of further parts is nested text).
    static bool isPackageText(const QByteArray& head);
    /// Reads the file from the stream's start. Throws CoreFailure when the stream cannot be
    /// read or holds more than the read limit, and what the archive form's read of the parts
    /// throws (IllegalArgument when there is no model part). The failures of single parts
    /// are in the result, as for the archive form.
    static ModelRead read(QIODevice& device, const QString& pathText);
};

} // namespace Kelvane::BlockDiagram
