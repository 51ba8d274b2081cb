#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/services/vfs/fileitem.h>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace Kelvane::Choice {

/// Where the change dialogs ask the user for a file to save a version in ("save as" of an
/// input row, "save a copy" before a version is lost): the program's own save chooser, which
/// sits above this library and installs itself here when the program starts. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT SaveTargetChooser
{
public:
    /// Gets the chosen file, or none when the user chose nothing.
    using Done = std::function<void(const std::optional<Core::FileItem>& target)>;
    /// Opens a save chooser under the parent, starting at `start`, for the content of
    /// `source`, without waiting; calls `done` once when it closes.
    using Chooser = std::function<void(QWidget* parent, const Core::FileItem& start,
                                       const Core::FileItem& source, Done done)>;

    SaveTargetChooser() = delete;

    static void install(Chooser chooser);
    static bool isInstalled();
    /// Asks for a file through the installed chooser. Throws CoreFailure when none is
    /// installed.
    static void choose(QWidget* parent, const Core::FileItem& start, const Core::FileItem& source,
                       Done done);
    /// "Save a copy": asks for a file, starting at the input, and copies `version` (the
    /// version about to be lost) into it through the file's own output, off the UI thread.
    /// `done` gets the copy, or none when the user chose nothing; a failed copy goes to
    /// `failed` instead and leaves the chosen file as it was. Neither runs once `parent` is
    /// gone.
    static void saveCopy(QWidget* parent, const Core::FileItem& input,
                         const Core::FileItem& version, Done done,
                         std::function<void(std::exception_ptr)> failed);
};

} // namespace Kelvane::Choice
