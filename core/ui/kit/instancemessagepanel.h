#pragma once

#include <core/ui/ui_export.h>

#include <QByteArrayView>
#include <QString>
#include <QWidget>

#include <memory>

class QPlainTextEdit;

namespace Kelvane::Ui {

class PanelOutputStream;

namespace Internal {
struct MessageSink;
}

/// A read-only, scrolling text that shows everything written to the panel's output stream.
/// Any thread may write: the bytes are decoded with the panel's character set by one decoder
/// that keeps an incomplete character for the next write, and the text is appended on the
/// UI thread. Appends that arrive while one is pending join it, so a burst of writes costs
/// the window one update. The text keeps the last MAX_LINES lines. Writes after the panel
/// or the application has gone do nothing.
class KELVANE_CORE_UI_EXPORT InstanceMessagePanel : public QWidget
{
    Q_OBJECT

public:
    /// The lines the text keeps; older ones are dropped.
    static constexpr int MAX_LINES = 10'000;
    /// The face of the text's font.
    static const QString FONT_FACE;

    /// Throws IllegalArgument for an empty character-set name and for one that is not
    /// supported (the name quoted).
    InstanceMessagePanel(QWidget* parent, const QString& charsetName);
    ~InstanceMessagePanel() override;

    /// The stream to hand to a writer; it may outlive the panel (writes then do nothing).
    std::shared_ptr<PanelOutputStream> outputStream() const { return m_stream; }
    /// The same as writing the bytes to the stream. Any thread.
    void write(QByteArrayView bytes);
    QPlainTextEdit* textControl() const { return m_text; }

private:
    QPlainTextEdit* m_text;
    std::shared_ptr<Internal::MessageSink> m_sink;
    std::shared_ptr<PanelOutputStream> m_stream;
};

} // namespace Kelvane::Ui
