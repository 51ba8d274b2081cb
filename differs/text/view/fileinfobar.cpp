/*
 * Lays out six pairs of title and value in one grid row and shows only as many, from the left, as
 * the width allows. One index, 0 to 5, names a pair in the titles, in the values and in the calls
 * of showValue. Caret and selection changes of the attached viewer end in a queued update that
 * fills pairs 0 to 2, while setInput fills pairs 3 to 5. Both go through showValue, which fits the
 * pairs again when a text has changed, as resizing and font or style changes do.
 */
#include "fileinfobar.h"

#include "rulertextedit.h"

#include <algorithm>

#include <differs/text/textinput.h>

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>

namespace Kelvane::TextView {

const QString FileInfoBar::BOM_PRESENT = QStringLiteral("BOM");
const QString FileInfoBar::BOM_ABSENT = QStringLiteral("no BOM");
const QString FileInfoBar::MIXED_LINE_ENDINGS = QStringLiteral("mixed line endings");

namespace {

/// A value of the bar: as wide as its text when there is room, cut with an ellipsis when
/// there is not; `reserved` keeps short values from shifting the bar.
class ValueLabel : public QLabel
{
public:
    ValueLabel(int reserved, QWidget* parent)
        : QLabel(parent)
        , m_reserved(reserved)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        size.setWidth(std::max(m_reserved, size.width()));
        return size;
    }

    /// A short value (a number, a charset's name) stays whole; a longer one may be cut to
    /// about as wide.
    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        const QFontMetrics metrics = fontMetrics();
        // An empty value asks for 1 pixel and a long one for no more than the width of "UTF-16LE";
        // neededWidth counts the values by this hint.
        size.setWidth(std::min(metrics.horizontalAdvance(text()) + 1,
                               metrics.horizontalAdvance(QStringLiteral("UTF-16LE"))));
        return size;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        QPainter painter(this);
        const QRect area = contentsRect();
        // Only the drawn text is cut: text() still returns the full value, which values() hands
        // out and showValue compares with.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }

private:
    int m_reserved;
};

} // namespace

FileInfoBar::FileInfoBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    const QStringList titles {QStringLiteral("Line:"),      QStringLiteral("Column:"),
                              QStringLiteral("Selection:"), QStringLiteral("Line ending:"),
                              QStringLiteral("Charset:"),   QString()};
    const QList<int> reserved {20, 20, 20, 30, 60, 20};
    for (int i = 0; i < titles.size(); ++i) {
        auto* title = new QLabel(titles[i], this);
        // A title is shown whole or not at all; the values give way first.
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        layout->addWidget(title, 0, 2 * i);
        m_titles.append(title);
        auto* value = new ValueLabel(reserved[i], this);
        layout->addWidget(value, 0, 2 * i + 1);
        m_values.append(value);
    }
}

FileInfoBar::~FileInfoBar() = default;

void FileInfoBar::attach(QPlainTextEdit& viewer, FileLineOfRow fileLine)
{
    m_viewer = &viewer;
    m_fileLine = std::move(fileLine);
    connect(&viewer, &QPlainTextEdit::cursorPositionChanged, this, &FileInfoBar::postUpdate);
    connect(&viewer, &QPlainTextEdit::selectionChanged, this, &FileInfoBar::postUpdate);
    postUpdate();
}

void FileInfoBar::setInput(const Text::TextInput& input)
{
    // A file with several kinds of line ending is written back with each line's own.
    showValue(3,
              input.hasMixedLineEndings() ? Text::label(input.lineEnding()) + QStringLiteral(" (")
                      + MIXED_LINE_ENDINGS + u')'
                                          : Text::label(input.lineEnding()));
    // The tip is cleared for a uniform input, or one left from an earlier mixed input would stay.
    m_values[3]->setToolTip(input.hasMixedLineEndings() ? QStringLiteral(
                                "Saving keeps the ending of every line; a new line takes the "
                                "ending of the line before it.")
                                                        : QString());
    showValue(4, input.charset());
    showValue(5, input.hasByteOrderMark() ? BOM_PRESENT : BOM_ABSENT);
}

void FileInfoBar::showCaret(int line, int column, int selectionLength)
{
    showValue(0, line > 0 ? QString::number(line) : QString());
    showValue(1, QString::number(column));
    showValue(2, QString::number(selectionLength));
}

void FileInfoBar::showValue(int index, const QString& text)
{
    QLabel* value = m_values[index];
    if (value->text() == text)
        return;
    value->setText(text);
    fitPairs(width());
}

int FileInfoBar::neededWidth(int pairs) const
{
    const int spacing = std::max(0, static_cast<QGridLayout*>(layout())->horizontalSpacing());
    int width = 0;
    for (int i = 0; i < pairs; ++i) {
        if (i > 0)
            width += spacing;
        // Hints are added up here because a layout leaves hidden widgets out of its own sizes.
        // With titles of 30 and 45, values of 10 and 12 and a spacing of 6, one pair needs 46 and
        // two need 115.
        width += m_titles[i]->sizeHint().width() + spacing + m_values[i]->minimumSizeHint().width();
    }
    return width;
}

void FileInfoBar::fitPairs(int width)
{
    // Counting starts at 1, so the first pair stays visible even in a width too small for it.
    int fitting = 1;
    while (fitting < m_values.size() && neededWidth(fitting + 1) <= width)
        ++fitting;
    for (int i = 0; i < m_values.size(); ++i) {
        m_titles[i]->setHidden(i >= fitting);
        m_values[i]->setHidden(i >= fitting);
    }
}

QSize FileInfoBar::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    // The layout's own minimum would count the pairs now shown and so keep the bar from getting
    // narrow enough to hide some.
    size.setWidth(neededWidth(1));
    return size;
}

void FileInfoBar::resizeEvent(QResizeEvent* event)
{
    fitPairs(width());
    QWidget::resizeEvent(event);
}

void FileInfoBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitPairs(width());
    QWidget::changeEvent(event);
}

QStringList FileInfoBar::values() const
{
    QStringList texts;
    for (const QLabel* value : m_values)
        texts.append(value->text());
    return texts;
}

void FileInfoBar::postUpdate()
{
    // One move can emit both connected signals; the flag folds the requests made before the queued
    // call runs into a single update.
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a later change posts a new update. The viewer may
            // have been destroyed while the call waited, which leaves m_viewer null.
            m_updatePosted = false;
            if (!m_viewer)
                return;
            const QTextCursor cursor = m_viewer->textCursor();
            const int offset = cursor.selectionStart();
            const auto [row, start] = RulerTextEdit::lineAt(*m_viewer->document(), offset);
            showCaret((m_fileLine ? m_fileLine(row) : row) + 1, offset - start + 1,
                      cursor.selectionEnd() - cursor.selectionStart());
        },
        Qt::QueuedConnection);
}

} // namespace Kelvane::TextView
