#pragma once

#include <core/ui/ui_export.h>

#include <core/services/streams/outputstream.h>

#include <memory>

namespace Kelvane::Ui {

namespace Internal {
struct MessageSink;
}

/// The output stream of an InstanceMessagePanel: what is written is decoded and appended to
/// the panel's text on the UI thread; writing never waits for that thread. Flush and close do
/// nothing. Writes from several threads must be serialised by the caller (a
/// Core::RedirectableOutput does); each write's text stays whole and in order.
class KELVANE_CORE_UI_EXPORT PanelOutputStream : public Core::OutputStream
{
public:
    explicit PanelOutputStream(std::shared_ptr<Internal::MessageSink> sink);
    ~PanelOutputStream() override;

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::shared_ptr<Internal::MessageSink> m_sink;
};

} // namespace Kelvane::Ui
