#include "instancemessagepanel.h"

#include "paneloutputstream.h"

#include <core/services/failures/failures.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>

#include <mutex>

namespace Kelvane::Ui {

using namespace Qt::StringLiterals;

const QString InstanceMessagePanel::FONT_FACE = u"Monospace"_s;

namespace Internal {

/// What the panel and its stream share: the decoder, the text waiting for the UI thread,
/// and the text control while it lives.
struct MessageSink
{
    std::mutex mutex;
    QStringDecoder decoder; // guarded by mutex
    QString pending; // guarded by mutex
    bool posted = false; // guarded by mutex
    bool closed = false; // guarded by mutex
    QPointer<QPlainTextEdit> text; // read on the UI thread only

    void write(QByteArrayView bytes, const std::shared_ptr<MessageSink>& self);
    void flushToText();
};

void MessageSink::write(QByteArrayView bytes, const std::shared_ptr<MessageSink>& self)
{
    QCoreApplication* application = QCoreApplication::instance();
    const std::lock_guard lock(mutex);
    if (closed || !application)
        return;
    // Decoded on its own first: appending the decoder's result directly reserves exactly the
    // new length, so every write would copy all the text still waiting for the window.
    const QString decoded = decoder.decode(bytes);
    pending += decoded;
    if (posted || pending.isEmpty())
        return;
    posted = true;
    // The sink goes along: a post that arrives after the panel has gone finds no text.
    QMetaObject::invokeMethod(
        application, [self] { self->flushToText(); }, Qt::QueuedConnection);
}

void MessageSink::flushToText()
{
    QString arrived;
    {
        const std::lock_guard lock(mutex);
        arrived.swap(pending);
        posted = false;
    }
    QPlainTextEdit* control = arrived.isEmpty() ? nullptr : text.data();
    if (!control)
        return;
    QScrollBar* bar = control->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor cursor(control->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(arrived);
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace Internal

InstanceMessagePanel::InstanceMessagePanel(QWidget* parent, const QString& charsetName)
    : QWidget(parent)
    , m_text(new QPlainTextEdit(this))
    , m_sink(std::make_shared<Internal::MessageSink>())
{
    if (charsetName.isEmpty())
        throw Core::IllegalArgument(u"A character set must be named."_s);
    // A decoder that keeps state carries a character split between two writes over.
    m_sink->decoder = QStringDecoder(charsetName.toLatin1().constData());
    if (!m_sink->decoder.isValid())
        throw Core::IllegalArgument(
            u"The character set \"%1\" is not supported."_s.arg(charsetName));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMaximumBlockCount(MAX_LINES);
    // The lines are read like any other text of the window: the fixed face at the size of
    // the application's own font, never smaller.
    QFont font(FONT_FACE);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(QApplication::font().pointSizeF());
    font.setBold(true);
    m_text->setFont(font);
    m_sink->text = m_text;
    m_stream = std::make_shared<PanelOutputStream>(m_sink);
}

InstanceMessagePanel::~InstanceMessagePanel()
{
    const std::lock_guard lock(m_sink->mutex);
    m_sink->closed = true;
    m_sink->pending.clear();
}

void InstanceMessagePanel::write(QByteArrayView bytes)
{
    m_sink->write(bytes, m_sink);
}

PanelOutputStream::PanelOutputStream(std::shared_ptr<Internal::MessageSink> sink)
    : m_sink(std::move(sink))
{ }

PanelOutputStream::~PanelOutputStream() = default;

qint64 PanelOutputStream::writeData(const char* data, qint64 size)
{
    m_sink->write(QByteArrayView(data, size), m_sink);
    return size;
}

} // namespace Kelvane::Ui
