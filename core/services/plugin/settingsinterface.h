#pragma once

#include <core/services/services_export.h>

#include <memory>

class QString;

namespace Kelvane::Core {

class StructuredReader;
class StructuredWriter;

/// What the rest of the program knows of a group of settings: it reads and writes itself
/// in the tagged text format and is bound to a file. It knows no widgets: the editors of
/// settings are a separate interface of the settings library (SettingsEditors).
/// Preference pages and plug-in types hold settings only through this interface.
/// Not synchronised: settings are loaded, edited and stored on the UI thread.
class KELVANE_CORE_SERVICES_EXPORT SettingsInterface
{
public:
    virtual ~SettingsInterface();

    /// Reads the settings at the reader's position. Throws ParseProblem.
    virtual void read(StructuredReader& reader) = 0;
    /// Writes the settings. Throws ParseProblem.
    virtual void write(StructuredWriter& writer) = 0;
    /// True when a file is bound.
    virtual bool isBound() const = 0;
    /// Reads the bound file; a damaged file is reported, never thrown. Throws
    /// IllegalArgument when no file is bound or no file is at the path.
    virtual void loadSettings() = 0;
    /// Writes the bound file atomically; false (and reported) when the write failed, the
    /// old file then being kept. Throws IllegalArgument when no file is bound.
    [[nodiscard]] virtual bool storeSettings() = 0;
    /// Binds the settings to a file.
    virtual void bindFile(const QString& file) = 0;
    /// An independent copy, which can be edited and dropped without touching these.
    virtual std::unique_ptr<SettingsInterface> copy() const = 0;
};

} // namespace Kelvane::Core
