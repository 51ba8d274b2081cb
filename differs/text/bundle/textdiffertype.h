#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/compare/differ.h>

namespace Kelvane::TextBundle {

/// The text comparison's differ type, contributed under the id the differ choice asks last:
/// it takes one or two files of at most MAX_FILE_SIZE bytes each, and shows two in the
/// side-by-side TextComparisonPanel and one in the editable SingleTextPanel.
class KELVANE_TEXT_BUNDLE_EXPORT TextDifferType : public Compare::DifferType
{
public:
    /// The largest file the text comparison takes, in bytes.
    static constexpr qint64 MAX_FILE_SIZE = 1000000;
    /// The settings file's name in the bundle's folder.
    static const QString SETTINGS_FILE_NAME;

    TextDifferType();
    ~TextDifferType() override;

    QString settingsFile() const override;
    /// New TextDifferSettings holding their defaults.
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    /// Null when canCompare refuses the inputs or a file holds a NUL byte (a binary file,
    /// unless a UTF-16 or UTF-32 mark begins it); otherwise a copy of the stored settings
    /// whose language is the one of the first input's extension (case kept), or plain text.
    /// Reads the files (at most MAX_FILE_SIZE bytes each, up to the first NUL).
    std::unique_ptr<Core::SettingsInterface>
    isApplicable(const Compare::FileEntries& entries) override;
    /// Why isApplicable refuses the inputs, naming the file: its size and the limit for a
    /// file too large, a NUL byte, a folder, a special file, a missing file.
    std::optional<QString> refusal(const Compare::FileEntries& entries) override;
    /// SingleTextPanel for one input, TextComparisonPanel for two; IllegalArgument otherwise.
    Compare::PanelClass panelClassFor(const Compare::FileItems& inputs) const override;
    /// One or two entries, each an existing file (no folder, nothing special) whose size is
    /// known and at most MAX_FILE_SIZE.
    bool canCompare(const Compare::FileEntries& entries) const override;
    /// True: the text comparison is offered by name in the file menus.
    bool offeredInMenus() const override;

    /// The extension of a file name: the text after its last '.', or the empty text.
    static QString extensionOf(const QString& fileName);
};

} // namespace Kelvane::TextBundle
