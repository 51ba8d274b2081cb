#pragma once

#include <core/settings/securestoreui/securestoreui_export.h>

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace Kelvane::Settings {

/// A single-line field for a password or a secret: masked by default, with a toggle beside
/// it that shows the text while it is pressed in. The text is cleared when the field goes,
/// so that no secret stays in a closed dialog, and clearing wipes the buffer the text was
/// in. UI thread only.
class KELVANE_SECURE_STORE_UI_EXPORT SecretField : public QWidget
{
    Q_OBJECT

public:
    explicit SecretField(QWidget* parent);
    ~SecretField() override;

    QString text() const;
    void setText(const QString& text);
    void clear();
    void setReadOnly(bool readOnly);
    /// Shows or masks the text, as the toggle does.
    void setRevealed(bool revealed);
    bool isRevealed() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* showToggle() const { return m_toggle; }

private:
    QLineEdit* m_edit;
    QToolButton* m_toggle;
};

/// Gives the field a red background that turns white again 250 ms later. The timer belongs
/// to the field: when the field goes first, nothing touches it afterwards. A second flash
/// within the 250 ms starts the time again.
KELVANE_SECURE_STORE_UI_EXPORT void flashRed(QWidget* field);

/// The time the red of flashRed lasts, in milliseconds.
inline constexpr int RED_FLASH_MILLISECONDS = 250;

} // namespace Kelvane::Settings
