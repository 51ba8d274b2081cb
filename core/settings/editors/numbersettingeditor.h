#pragma once

#include "settingeditor.h"

#include <core/services/failures/enums.h>
#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLabel;
class QLineEdit;
class QSlider;

namespace Kelvane::SettingsUi {

/// How the scale of a NumberSettingEditor maps its positions to values.
KELVANE_ENUM(NumberEditorStyle, LINEAR, LOGARITHMIC)

/// A number between a minimum and a maximum: a scale of 1000 steps over the whole row, and
/// below it a leading text, a field for the exact number and a trailing text. Moving the
/// scale stores the number of its position; Enter in the field stores the typed number,
/// which may lie outside the range (the scale then shows the nearest end).
class KELVANE_SETTINGS_EDITORS_EXPORT NumberSettingEditor final : public SettingEditor
{
public:
    /// The scale's positions run from 0 to STEPS.
    static constexpr int STEPS = 1000;

    /// Takes a value of doubles. Throws IllegalArgument for a maximum that is not above
    /// the minimum, a LOGARITHMIC minimum that is not above 0, a bound that is not finite,
    /// or a negative number of decimals.
    NumberSettingEditor(std::unique_ptr<Settings::SettingValue> value, int decimals, double minimum,
                        double maximum, const QString& leadingText, const QString& trailingText,
                        NumberEditorStyle style);
    ~NumberSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    /// The number at a scale position (0 to STEPS).
    double positionToValue(int position) const;
    /// The scale position that shows the number, clamped to 0 to STEPS; NaN shows 0.
    int valueToPosition(double value) const;
    /// The number as the field shows it.
    QString format(double value) const;

    QSlider* scale() const { return m_scale; }
    QLineEdit* field() const { return m_field; }

private:
    void storeTypedText();

    int m_decimals;
    double m_minimum;
    double m_maximum;
    double m_factor;
    QString m_leadingText;
    QString m_trailingText;
    NumberEditorStyle m_style;
    QSlider* m_scale = nullptr;
    QLineEdit* m_field = nullptr;
};

} // namespace Kelvane::SettingsUi
