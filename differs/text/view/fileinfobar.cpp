#include "fileinfobar.h"

#include "rulertextedit.h"

#include <algorithm>

#include <differs/text/textinput.h>

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace Kelvane::TextView {

const QString FileInfoBar::BOM_PRESENT = QStringLiteral("BOM");
const QString FileInfoBar::BOM_ABSENT = QStringLiteral("no BOM");
const QString FileInfoBar::MIXED_LINE_ENDINGS = QStringLiteral("mixed line endings");

FileInfoBar::FileInfoBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    const QStringList titles {QStringLiteral("Line:"),      QStringLiteral("Column:"),
                              QStringLiteral("Selection:"), QStringLiteral("Line ending:"),
                              QStringLiteral("Charset:"),   QString()};
    m_reserved = {20, 20, 20, 30, 60, 20};
    for (int i = 0; i < titles.size(); ++i) {
        layout->addWidget(new QLabel(titles[i], this), 0, 2 * i);
        auto* value = new QLabel(this);
        value->setMinimumWidth(m_reserved[i]);
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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
    // The reserved width keeps short values from shifting the bar; a longer text widens its
    // label instead of being cut off.
    QLabel* value = m_values[index];
    value->setText(text);
    value->setMinimumWidth(std::max(m_reserved[index], value->sizeHint().width()));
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
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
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
