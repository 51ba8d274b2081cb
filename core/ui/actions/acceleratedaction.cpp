/*
 * Keeps a Qt action's text, shortcut and tool tip in step and passes its trigger on to the
 * subclass. The constructor connects both signals and then builds the first tool tip. Later text
 * changes, through setText or QAction itself, reach refreshToolTip, which hands the text to
 * setToolTipText for the bracketed ending. The stored m_tipText tells a text change from the other
 * changes that QAction reports.
 */
#include "acceleratedaction.h"

#include "keystroke.h"
#include "keystroketext.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Ui {

const QString AcceleratedAction::MISSING_TEXT = QStringLiteral("(unnamed)");

namespace {

/// The text without Qt's mnemonic marks ("&Open" is "Open", "&&" is "&").
QString withoutMnemonics(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && E&xit" gives "Save & Exit"; a single mark at the very end is dropped.
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                plain += text.at(++i);
            continue;
        }
        plain += text.at(i);
    }
    return plain;
}

} // namespace

AcceleratedAction::AcceleratedAction(const QString& text, int accelerator, QObject* parent)
    : AcceleratedAction(text, Style::Push, accelerator, parent)
{ }

AcceleratedAction::AcceleratedAction(const QString& text, Style style, int accelerator,
                                     QObject* parent)
    : QAction(text, parent)
    , m_accelerator(accelerator)
{
    setCheckable(style == Style::CheckBox);
    connect(this, &QAction::triggered, this, [this] { run(); });
    // Also a text set through QAction itself rebuilds the tool tip.
    connect(this, &QAction::changed, this, [this] {
        if (this->text() != m_tipText)
            refreshToolTip();
    });
    refreshToolTip();
}

AcceleratedAction::~AcceleratedAction() = default;

void AcceleratedAction::setText(const QString& text)
{
    QAction::setText(text);
    // An equal text makes QAction send no changed signal; this call still replaces a tip set
    // through setToolTipText.
    refreshToolTip();
}

void AcceleratedAction::setToolTipText(const QString& tip)
{
    const QString shown = withoutMnemonics(tip.isEmpty() ? MISSING_TEXT : tip);
    // QAction tells its listeners (changed) only when the tool tip really changes.
    setToolTip(shown + QStringLiteral(" [") + KeyStrokeText::formatKeyStroke(m_accelerator)
               + QLatin1Char(']'));
}

void AcceleratedAction::setAccelerator(int /*accelerator*/)
{
    throw Core::Checks::unsupported();
}

void AcceleratedAction::refreshToolTip()
{
    // Stored first: the setters below can emit changed, and the constructor's handler would call
    // this method again while the two texts differ.
    m_tipText = text();
    setShortcut(KeyStroke::toKeySequence(m_accelerator));
    setToolTipText(m_tipText);
}

} // namespace Kelvane::Ui
