#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QColor>
#include <QString>

#include <optional>

class QLabel;

namespace Kelvane::Ui {
class ButtonField;
}

namespace Kelvane::SettingsUi {

/// A colour stored as the text "red green blue" (decimal 0 to 255, one blank between): a
/// button showing the colour, which opens the colour dialog, and the label. A text that is
/// not three such numbers shows the plain button (no colour) and stays until the user
/// picks one.
class KELVANE_SETTINGS_EDITORS_EXPORT ColorSettingEditor final : public SettingEditor
{
public:
    /// The width of the colour button.
    static constexpr int BUTTON_WIDTH = 70;
    /// How far the colour lies inside the button's edges.
    static constexpr int INSET = 5;

    /// Takes a value of texts.
    ColorSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~ColorSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    /// The colour of a colour text; none unless it is exactly three numbers 0 to 255.
    static std::optional<QColor> parseColor(const QString& text);
    /// The colour text of a colour.
    static QString colorText(const QColor& color);
    /// Opens the colour dialog, preset with the colour shown; choosing stores the colour.
    void openDialog();

    Ui::ButtonField* button() const { return m_button; }
    /// The colour shown; invalid when the text holds none.
    QColor color() const { return m_color; }

private:
    QString m_label;
    QWidget* m_row = nullptr;
    Ui::ButtonField* m_button = nullptr;
    QLabel* m_text = nullptr;
    QColor m_color;
};

} // namespace Kelvane::SettingsUi
