/*
 * Runs a read, edit and write cycle on one file, holding the element in memory between the steps.
 */
#include "settingsfileeditor.h"

#include "elementrecording.h"
#include "structuredreader.h"
#include "structuredwriter.h"

namespace Kelvane::Core {

SettingsFileEditor::~SettingsFileEditor() = default;

void SettingsFileEditor::editFile(const QString& filePath)
{
    ElementRecording recording;
    {
        StructuredReader reader(filePath);
        recording.recordElement(reader);
        reader.close();
    }
    edit(recording);
    // Constructed only after edit() returns, so an exception there never reaches the writing.
    StructuredWriter writer(filePath);
    recording.writeElement(writer);
    writer.close();
}

} // namespace Kelvane::Core
