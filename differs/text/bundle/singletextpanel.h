#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/compare/choice/contentcomparisonpanel.h>
#include <differs/text/view/textpanel.h>

#include <QPointer>

#include <memory>

class QAction;

namespace Kelvane::Text {
class TextInput;
}

namespace Kelvane::TextBundle {

struct SingleTextResult;

/// One text in an editable pane (TextView::TextPanel): typing marks the input dirty, undo
/// (Ctrl+Z) and redo (Ctrl+Y) step through the pane's one history, and saving writes the text
/// with the charset, mark and line ending it was read with.
class KELVANE_TEXT_BUNDLE_EXPORT SingleTextPanel : public Compare::ContentComparisonPanel
{
    Q_OBJECT

public:
    /// The image keys of the undo and redo actions in the core images.
    static const QString UNDO_IMAGE;
    static const QString REDO_IMAGE;

    SingleTextPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                    const Compare::DifferChoice& choice);
    ~SingleTextPanel() override;

    /// Input 0; IllegalArgument for any other index.
    const Core::FileItem& inputAt(int index) const;
    const std::shared_ptr<Text::TextInput>& input() const { return m_input; }
    /// The pane; null before the first load ended.
    TextView::TextPanel* textPanel() const { return m_textPanel; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    /// Undo is enabled exactly when the pane's history can undo, redo when it can redo.
    void updateUndoActions();

protected:
    void createContents(QWidget& contentArea) override;
    QString titleImage() const override;
    std::shared_ptr<Core::TaskBase> createLoader() override;
    void writeContent(QIODevice& stream, int index) override;
    void contentShown() override;
    /// Also remembers the pane's undo state when the text is its file's again, so that
    /// undoing back to it clears the mark.
    void setInputDirty(bool dirty, int index) override;

private:
    void historyStep(bool undo);

    std::shared_ptr<SingleTextResult> m_pending;
    std::shared_ptr<Text::TextInput> m_input;
    QPointer<TextView::TextPanel> m_textPanel;
    QPointer<QWidget> m_composite;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
};

} // namespace Kelvane::TextBundle
