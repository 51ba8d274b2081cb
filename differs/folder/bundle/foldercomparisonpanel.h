#pragma once

#include <differs/folder/bundle/folderbundle_export.h>

#include <differs/folder/entrycache.h>
#include <differs/folder/foldersettings.h>

#include <core/compare/choice/filemenusource.h>
#include <core/compare/choice/inputcomparisonpanel.h>
#include <core/compare/diffside.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/treecompareview.h>

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace Kelvane::Folder {
class FolderChildren;
class FolderComparison;
class FolderComparisonTask;
} // namespace Kelvane::Folder

namespace Kelvane::TreeView {
class TreeCompareFindTarget;
class TreeCompareView;
} // namespace Kelvane::TreeView

namespace Kelvane::Ui {
class MenuModelRenderer;
}

namespace Kelvane::FolderBundle {

class FolderComparisonPanel;
class FolderLabelProvider;

/// Opens what a double-click or Enter picks in a folder comparison: a pair of files as a
/// comparison of the two, one item alone, a folder by toggling its row; a pair of folders
/// never. UI thread.
class KELVANE_FOLDER_BUNDLE_EXPORT PairOpener
{
public:
    /// Opens a comparison of the items, choosing the differ for them; a CoreFailure is
    /// shown. The application installs its own; by default the items' entries are read on a
    /// worker and the file associations choose (Choice::ItemOpening).
    using ComparisonOpener = std::function<void(const Compare::FileItems& items)>;
    static const QString ERROR_TITLE;
    static const QString ERROR_PREFIX;

    explicit PairOpener(FolderComparisonPanel& panel);

    /// The rows selected in the tree of `side`, opened as a default selection.
    void defaultSelected(Compare::DiffSide side);
    static void setComparisonOpener(ComparisonOpener opener);
    static void openComparison(const Compare::FileItems& items);

private:
    void openPair(const Tree::PairNode& node);
    void openOne(const Folder::CachedItem& item, Tree::Element element);

    FolderComparisonPanel& m_panel;
};

/// The file menu of a folder comparison's selection, in the comparison context: the items of
/// every selected row, both sides, in order.
class KELVANE_FOLDER_BUNDLE_EXPORT SelectedFilesHook : public Choice::FileMenuSource
{
public:
    explicit SelectedFilesHook(FolderComparisonPanel& panel);

protected:
    QList<Core::FileItem> selection() const override;

private:
    FolderComparisonPanel& m_panel;
};

/// Lets the selected rows be dragged out as the paths of their items (copy only). UI thread.
class KELVANE_FOLDER_BUNDLE_EXPORT PairDragSource : public QObject
{
    Q_OBJECT

public:
    /// Watches both trees of the panel's view.
    explicit PairDragSource(FolderComparisonPanel& panel);
    /// Collects the path texts of the selected rows' items; the drag starts only when there
    /// are some.
    bool dragStart();
    /// The collected items as file addresses (local items) and as text (every item).
    std::unique_ptr<QMimeData> dragData() const;
    const QStringList& paths() const { return m_paths; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FolderComparisonPanel& m_panel;
    QStringList m_paths;
    QList<Core::FileItem> m_items;
    QPoint m_pressed;
    bool m_armed = false;
};

/// Two folders as linked trees of their pairs, loaded on a background task, with their
/// differences coloured: a double-click opens a pair, the pop-up offers the file menu of the
/// selection, the selection can be dragged out. UI thread.
class KELVANE_FOLDER_BUNDLE_EXPORT FolderComparisonPanel : public Compare::InputComparisonPanel
{
    Q_OBJECT

public:
    /// The key of the panel's image among the core images.
    static const QString TITLE_IMAGE;

    FolderComparisonPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                          const Compare::DifferChoice& choice);
    ~FolderComparisonPanel() override;

    void activate() override;
    /// The view; null before the first load has ended.
    TreeView::TreeCompareView* view() const { return m_view.data(); }
    Folder::EntryCache* entryCache() const { return m_cache.get(); }
    Folder::FolderComparison* comparison() const { return m_comparison.get(); }
    SelectedFilesHook& menuHook() const { return *m_menuHook; }
    PairDragSource* dragSource() const { return m_dragSource; }
    /// The panel's folder settings (its own, else the differ's stored ones).
    const Folder::FolderDifferSettings& folderSettings() const;

    /// A folder comparison holds nothing to save: every input stays clean.
    void setInputDirty(bool dirty, int index) override;

protected:
    void createContents(QWidget& contentArea) override;
    QString titleImage() const override;
    std::shared_ptr<Core::TaskBase> createLoadingTask() override;
    void contentShown() override;

private:
    /// What the user made of the view, kept through a reload: pairs are known by the paths
    /// of their two items, since the new tree has new nodes.
    struct ViewState
    {
        bool hideUnchanged = false;
        Compare::DiffSide focusedSide = Compare::DiffSide::LEFT;
        QSet<QString> expanded;
        QStringList selected;
    };

    /// Takes the view's find target from the find command and deletes the view.
    void forgetView();
    /// The key of a pair of the shown comparison: its two paths below the compared folders.
    QString pairKey(const Tree::PairNode& node) const;
    ViewState viewState() const;
    void restoreView(const ViewState& state);

    std::unique_ptr<Folder::EntryCache> m_cache;
    std::shared_ptr<Folder::FolderComparisonTask> m_task;
    std::shared_ptr<Folder::FolderComparison> m_comparison;
    std::unique_ptr<Folder::FolderChildren> m_children;
    std::unique_ptr<FolderLabelProvider> m_labels;
    QPointer<TreeView::TreeCompareView> m_view;
    std::unique_ptr<PairOpener> m_opener;
    std::unique_ptr<SelectedFilesHook> m_menuHook;
    PairDragSource* m_dragSource = nullptr;
    Ui::MenuModelRenderer* m_menu = nullptr;
    // What earlier loads made, kept until the panel goes: their views may still point at
    // them while they are replaced.
    std::vector<std::unique_ptr<Folder::EntryCache>> m_oldCaches;
    std::optional<ViewState> m_keptView;
};

} // namespace Kelvane::FolderBundle
