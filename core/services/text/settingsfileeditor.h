#pragma once

#include <core/services/services_export.h>

#include <QString>

namespace Kelvane::Core {

class ElementRecording;

/// Edits a settings file in place: reads its root element, lets the subclass change the
/// recording and writes it back atomically. A failure at any step leaves the file as it was.
class KELVANE_CORE_SERVICES_EXPORT SettingsFileEditor
{
public:
    virtual ~SettingsFileEditor();

    /// Changes the recorded root element.
    virtual void edit(ElementRecording& recording) = 0;
    /// Records the file's root element, edits it and writes it back to the same file.
    virtual void editFile(const QString& filePath);
};

} // namespace Kelvane::Core
