#pragma once

#include <differs/text/view/textview_export.h>

#include <QPointer>

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace Kelvane::Text {
class TextInput;
}

namespace Kelvane::TextView {

/// The bar under a pane: the caret's line and column, the selection length, and the input's
/// line ending, charset and byte-order mark.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT FileInfoBar : public QWidget
{
    Q_OBJECT
public:
    static const QString BOM_PRESENT;
    static const QString BOM_ABSENT;
    /// Shown beside the line ending of a text that held more than one kind.
    static const QString MIXED_LINE_ENDINGS;

    explicit FileInfoBar(QWidget* parent = nullptr);
    ~FileInfoBar() override;

    /// The line of the file shown on a row of the viewer, counted from 0; -1 for a row that
    /// shows no line of the file (padding).
    using FileLineOfRow = std::function<int(int row)>;

    /// Caret and selection changes of the viewer update the bar (after the change's event).
    /// With `fileLine`, the bar shows the caret's line in the file rather than its row.
    void attach(QPlainTextEdit& viewer, FileLineOfRow fileLine = {});
    void setInput(const Text::TextInput& input);
    /// A line of 0 or less shows no line number (a padding row).
    void showCaret(int line, int column, int selectionLength);

    /// The six value texts, in order: line, column, selection, line ending, charset, mark.
    QStringList values() const;
    /// The width of the first pair, its value cut short: a narrow pane shows fewer pairs
    /// (those whose titles fit whole beside their values cut short), never a title cut
    /// short, and the bar never makes the window wider.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void postUpdate();
    void showValue(int index, const QString& text);
    /// The width the first `pairs` pairs need at least.
    int neededWidth(int pairs) const;
    /// Shows as many pairs as fit in `width`.
    void fitPairs(int width);

    QList<QLabel*> m_titles;
    QList<QLabel*> m_values;
    QPointer<QPlainTextEdit> m_viewer;
    FileLineOfRow m_fileLine;
    bool m_updatePosted = false;
};

} // namespace Kelvane::TextView
