#pragma once

#include <differs/text/view/textview_export.h>

#include <core/compare/diffside.h>

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QWidget;

namespace Kelvane::CompareUi {
class ComparisonActionSet;
}

namespace Kelvane::Text {
class TextBlock;
class TextCompareModel;
class TextInput;
} // namespace Kelvane::Text

namespace Kelvane::Ui {
class HistoryActions;
}

namespace Kelvane::TextView {

class BlockCopier;
class DiffSourceViewer;
class DifferenceNavigator;
class FileInfoBar;
class Language;
class LineCompareStrip;
class OverviewBar;

/// The side-by-side view of a text comparison: both aligned documents in panes with their
/// line numbers and information bars, the overview bar at the far left, the strip of the
/// caret's line pair below. The panes scroll together; the caret in one moves the other's
/// and chooses the current block; difference blocks are copied across with undo and redo.
///
/// It may be made on a loading thread without controls and shown later: the controls are
/// made on the UI thread by createControl, or by setPaneComposite in composites of the
/// caller's. Everything else runs on the UI thread.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT TextCompareView : public QObject
{
    Q_OBJECT
public:
    /// No controls yet. `language` may be null (plain text).
    TextCompareView(bool showWhitespace, std::shared_ptr<const Language> language,
                    std::shared_ptr<Text::TextCompareModel> model);
    /// The same, then createControl(parent).
    TextCompareView(bool showWhitespace, std::shared_ptr<const Language> language,
                    std::shared_ptr<Text::TextCompareModel> model, QWidget& parent);
    ~TextCompareView() override;

    /// The standard layout in `parent`: the overview bar, the two panes, the strip.
    virtual void createControl(QWidget& parent);
    /// For a side, the composite of that side's pane; for none, the overview bar's. Once
    /// both panes are known, the view is built in them.
    virtual void setPaneComposite(std::optional<Compare::DiffSide> side, QWidget& composite);
    virtual OverviewBar* createOverviewBar(QWidget& composite);
    virtual LineCompareStrip* createStrip(QWidget& composite);
    /// Replaces the strip or the overview bar that follows the view (none to drop it).
    virtual void setStrip(LineCompareStrip* strip);
    virtual void setOverviewBar(OverviewBar* bar);

    QWidget* parentComposite() const;
    virtual Text::TextCompareModel& model() const { return *m_model; }
    const std::shared_ptr<const Language>& language() const { return m_language; }
    bool showWhitespace() const { return m_showWhitespace; }
    virtual DiffSourceViewer* viewerOf(Compare::DiffSide side) const;
    DiffSourceViewer* leftViewer() const { return viewerOf(Compare::DiffSide::LEFT); }
    DiffSourceViewer* rightViewer() const { return viewerOf(Compare::DiffSide::RIGHT); }
    FileInfoBar* infoBarOf(Compare::DiffSide side) const;
    DifferenceNavigator* navigator() const { return m_navigator.get(); }
    BlockCopier* copier() const { return m_copier.get(); }
    virtual CompareUi::ComparisonActionSet* actionSet() const { return m_actionSet; }
    /// Made on the UI thread, at the first request or with the controls.
    virtual Ui::HistoryActions& history() const;
    LineCompareStrip* strip() const;
    OverviewBar* overviewBar() const;

    Compare::DiffSide activeSide() const { return m_activeSide; }
    void setActiveSide(Compare::DiffSide side) { m_activeSide = side; }
    bool isLinkedScrolling() const { return m_linkedScrolling; }
    void setLinkedScrolling(bool linked) { m_linkedScrolling = linked; }
    const Text::TextBlock* lastEditedBlock() const { return m_lastEditedBlock; }
    void setLastEditedBlock(const Text::TextBlock* block) { m_lastEditedBlock = block; }

    /// Whether a side's input may be written. Unless told, it is asked of the input's file
    /// the first time (a loading thread should tell it, as that may block).
    bool isInputWritable(Compare::DiffSide side) const;
    void setInputWritable(Compare::DiffSide side, bool writable);
    /// Whether the input was read from a file whose entry allows writing. May block.
    static bool probeWritable(const Text::TextInput& input);

    /// Gives the keyboard focus to the active pane.
    virtual void focusActiveSide();
    /// A check-box action that switches linked scrolling; owned by the view.
    virtual QAction* createLinkScrollingAction();
    /// Sets the top pixel of both panes, then refreshDecorations.
    virtual void scrollBothTo(qint64 pixel);
    /// Of the left pane: its top pixel, its content height and its visible height.
    virtual qint64 topPixel() const;
    virtual qint64 contentHeight() const;
    virtual int visibleHeight() const;
    /// Updates both rulers and redraws the overview bar.
    virtual void refreshDecorations();

    /// Called by a block copy and its undo and redo: the block just edited becomes the last
    /// edited and the current one, and everything that shows blocks is redrawn.
    void blockEdited(int blockIndex);

    /// The serial number of a new edit of the history.
    int nextEditSerial() { return ++m_editSerial; }
    /// Called by a block copy as it is done or redone (`applied`) and undone. When the
    /// side's edits come back to those of its last save, its input is clean again and
    /// savedStateReached is emitted.
    void editApplied(Compare::DiffSide side, int serial, bool applied);
    /// The side's input now holds what its file holds (it was saved or taken from the file).
    void markSaved(Compare::DiffSide side);

Q_SIGNALS:
    /// An undo or redo brought the side's input back to the text of its last save.
    void savedStateReached(Compare::DiffSide side);

private:
    void initialise();
    void installScrollSync();
    void caretMoved(Compare::DiffSide side);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<Text::TextCompareModel> m_model;
    std::shared_ptr<const Language> m_language;
    bool m_showWhitespace;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_overviewComposite;
    QPointer<QWidget> m_stripComposite;
    std::array<QPointer<QWidget>, 2> m_paneComposites;
    std::array<QPointer<DiffSourceViewer>, 2> m_viewers;
    std::array<QPointer<FileInfoBar>, 2> m_infoBars;
    QPointer<OverviewBar> m_overviewBar;
    QPointer<LineCompareStrip> m_strip;
    std::unique_ptr<DifferenceNavigator> m_navigator;
    std::unique_ptr<BlockCopier> m_copier;
    CompareUi::ComparisonActionSet* m_actionSet = nullptr;
    mutable Ui::HistoryActions* m_history = nullptr;
    mutable std::array<std::optional<bool>, 2> m_writable;
    Compare::DiffSide m_activeSide = Compare::DiffSide::LEFT;
    const Text::TextBlock* m_lastEditedBlock = nullptr;
    bool m_linkedScrolling = true;
    bool m_initialised = false;
    // Per side, the serials of the edits in effect (oldest first) and the newest one in
    // effect at the last save (0: none). The history is linear, so equal serials mean equal
    // texts.
    std::array<std::vector<int>, 2> m_appliedEdits;
    std::array<int, 2> m_savedEdit {0, 0};
    int m_editSerial = 0;
};

} // namespace Kelvane::TextView
