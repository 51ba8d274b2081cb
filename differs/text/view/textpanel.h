#pragma once

#include <differs/text/view/textview_export.h>

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QPlainTextEdit;

namespace Kelvane::Text {
class TextInput;
}

namespace Kelvane::TextView {

class FileInfoBar;
class Language;
class LineNumberTextEdit;

/// One text in a pane of its own: a line-number ruler, the caret's line lit, the partner of a
/// bracket beside the caret outlined, and the information bar below. Unless made read-only,
/// the pane is editable and every edit goes into the input's lines at once (the input is then
/// dirty and saves what the pane shows); the pane's own undo history is the one that typing,
/// Ctrl+Z and Ctrl+Y and the undo and redo actions share. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT TextPanel : public QWidget
{
    Q_OBJECT

public:
    /// The colour of the caret's line.
    static const QColor CARET_LINE_COLOR;
    /// The image keys of the clipboard actions in the core images.
    static const QString COPY_IMAGE;
    static const QString CUT_IMAGE;
    static const QString PASTE_IMAGE;

    explicit TextPanel(QWidget* parent, bool readOnly = false);
    ~TextPanel() override;

    /// Shows the input (its document's mirror, made now unless a loading thread made it):
    /// highlighted by `language` (null for plain text), spaces and tabs marked when asked.
    /// The panel keeps the input alive while it shows it.
    void setInput(bool showWhitespace, std::shared_ptr<const Language> language,
                  std::shared_ptr<Text::TextInput> input);
    const std::shared_ptr<Text::TextInput>& input() const { return m_input; }

    QPlainTextEdit* viewer() const;
    FileInfoBar* infoBar() const { return m_infoBar; }
    bool isReadOnly() const { return m_readOnly; }

    /// New actions bound to the panel, owned by `parent`: copy the selection, cut it, paste
    /// the clipboard's text at the caret.
    QAction* copyAction(QObject* parent);
    QAction* cutAction(QObject* parent);
    QAction* pasteAction(QObject* parent);

    /// Whether the pane's history can undo or redo a step.
    bool canUndo() const;
    bool canRedo() const;
    /// One step of the pane's history.
    void undo();
    void redo();

    /// Gives the focus to the pane's text.
    void setFocus();

    /// Outlines, in dark grey, the partner of a bracket ({}, (), <>, []) beside the caret.
    static void installBracketMatching(QPlainTextEdit& viewer);

Q_SIGNALS:
    /// The text changed through the pane (typing, cut, paste, undo, redo); the input's lines
    /// hold the change.
    void textEdited();
    /// The history's undo or redo availability changed.
    void historyChanged();

private:
    void carryChange(int position, int removed, int added);

    bool m_readOnly;
    LineNumberTextEdit* m_viewer;
    FileInfoBar* m_infoBar;
    std::shared_ptr<Text::TextInput> m_input;
};

} // namespace Kelvane::TextView
