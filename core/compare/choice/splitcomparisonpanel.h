#pragma once

#include <core/compare/choice/contentcomparisonpanel.h>

namespace Kelvane::Compare {

/// A panel whose differ needs plain local files: after the inputs are read, each one's
/// content is copied into a local temporary file of its own (localCopy), which lives as
/// long as the panel or the next load. Never saveable.
class KELVANE_COMPARE_CHOICE_EXPORT SplitComparisonPanel : public ContentComparisonPanel
{
    Q_OBJECT
public:
    SplitComparisonPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice);
    ~SplitComparisonPanel() override;

    /// The local copy of input `index`; none before it was made.
    std::optional<Core::FileItem> localCopy(int index) const;
    /// The local path of input `index`'s copy; empty before it was made.
    QString localPath(int index) const;
    /// Copies the loaded content of input `index` into a new local file. Any thread.
    /// Throws CoreFailure.
    void makeLocalCopy(int index);

protected:
    /// The differ's loader, which reads the local copies.
    virtual std::shared_ptr<Core::TaskBase> createContentLoader() = 0;
    std::shared_ptr<Core::TaskBase> createLoader() override;
    void writeContent(QIODevice& stream, int index) override;

private:
    static void copyInto(PanelLoadState& state, const LoadedContents& contents, int index);
};

} // namespace Kelvane::Compare
