/*
 * Edits a number through a slider and a text field that show the same value. Input from either is
 * stored in the setting value, and refresh then reads the value back and writes it to both
 * widgets, so they follow the value and not each other. Two conversions, linear or logarithmic,
 * translate between whole slider positions and numbers. They divide by the range or take
 * logarithms without checking, relying on the constructor to have rejected bounds for which that
 * has no result.
 */
#include "numbersettingeditor.h"

#include <core/services/failures/failures.h>
#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Kelvane::SettingsUi {

namespace {

const QLatin1String s_badRangeLeadIn("Bad number range '");
const QLatin1String s_badDecimalsLeadIn("Bad number of decimals '");
const QLatin1String s_close("'");
constexpr int s_fieldWidth = 30;

/// Selects the field's text each time it gains the focus, once the focus change has been
/// handled (a click would otherwise place the cursor over the selection).
class SelectOnFocus final : public QObject
{
public:
    explicit SelectOnFocus(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::FocusIn) {
            const QPointer<QLineEdit> field = m_field;
            QTimer::singleShot(0, m_field, [field] {
                if (field)
                    field->selectAll();
            });
        }
        // The event is only observed: returning true would keep the focus change from the field.
        return false;
    }

private:
    QLineEdit* m_field;
};

} // namespace

NumberSettingEditor::NumberSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                         int decimals, double minimum, double maximum,
                                         const QString& leadingText, const QString& trailingText,
                                         NumberEditorStyle style)
    : m_decimals(decimals)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_factor(1)
    , m_leadingText(leadingText)
    , m_trailingText(trailingText)
    , m_style(style)
{
    // Without these the positions and the factor are undefined (a division by zero, the
    // logarithm of a number not above 0).
    const bool logarithmic = style == NumberEditorStyle::LOGARITHMIC;
    // Equal bounds fail too: they would make the linear span 0 and the logarithmic factor 1, whose
    // logarithm is 0.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum)
        || (logarithmic && !(minimum > 0))) {
        throw Core::IllegalArgument(s_badRangeLeadIn + QString::number(minimum) + u' '
                                    + QString::number(maximum) + s_close);
    }
    if (decimals < 0)
        throw Core::IllegalArgument(s_badDecimalsLeadIn + QString::number(decimals) + s_close);
    // The ratio between neighbouring positions, chosen so that STEPS multiplications lead from the
    // minimum to the maximum. For 1 to 1000 it is about 1.0069.
    if (logarithmic)
        m_factor = std::pow(maximum / minimum, 1.0 / STEPS);
    setEditedValue(std::move(value));
}

NumberSettingEditor::~NumberSettingEditor() = default;

QWidget* NumberSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(3), row);

    m_scale = new QSlider(Qt::Horizontal, row);
    m_scale->setRange(0, STEPS);
    grid->add(m_scale, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 3));
    // refresh blocks this signal while it moves the slider, so storing here and then refreshing
    // does not start another round.
    QObject::connect(m_scale, &QSlider::valueChanged, m_scale, [this](int position) {
        value().set(QVariant(positionToValue(position)));
        refresh();
    });

    auto* leading = new QLabel(m_leadingText, row);
    grid->add(leading, Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));

    m_field = new QLineEdit(row);
    grid->add(m_field, Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, s_fieldWidth));
    // The filter is a child of the field and is deleted with it.
    new SelectOnFocus(m_field);
    // Only Enter stores the text. A number typed and then left without Enter stays out of the
    // value, and the next refresh replaces it.
    QObject::connect(m_field, &QLineEdit::returnPressed, m_field, [this] { storeTypedText(); });

    grid->add(new QLabel(m_trailingText, row));
    refresh();
    return row;
}

void NumberSettingEditor::refresh()
{
    if (!m_scale)
        return;
    const double current = value().get().toDouble();
    m_field->setText(format(current));
    // Showing the value must not store the number of the position it lands on.
    const QSignalBlocker blocker(m_scale);
    m_scale->setValue(valueToPosition(current));
}

void NumberSettingEditor::setEnabled(bool enabled)
{
    if (!m_scale)
        return;
    m_scale->setEnabled(enabled);
    m_field->setEnabled(enabled);
}

double NumberSettingEditor::positionToValue(int position) const
{
    switch (m_style) {
    case NumberEditorStyle::LINEAR:
        // From 10 to 60, position 500 gives 10 + 500 * 50 / 1000 = 35. The bounds are doubles, so
        // nothing is cut off by integer division.
        return m_minimum + position * (m_maximum - m_minimum) / STEPS;
    case NumberEditorStyle::LOGARITHMIC:
        // Equal distances on the slider multiply by equal ratios: from 1 to 100, position 500
        // gives 10, not the linear middle.
        return m_minimum * std::pow(m_factor, position);
    }
    // Both styles return above; this answers for a style that is neither.
    return m_minimum;
}

int NumberSettingEditor::valueToPosition(double value) const
{
    double position = 0;
    switch (m_style) {
    case NumberEditorStyle::LINEAR:
        // Adding 0.5 here and taking the floor at the end rounds to the nearest position. From 10
        // to 60, 35.02 gives 500.4 + 0.5 and lands on 500, while 35.03 gives 500.6 + 0.5 and lands
        // on 501.
        position = (value - m_minimum) * STEPS / (m_maximum - m_minimum) + 0.5;
        break;
    // Solves minimum * factor^position for the position: from 1 to 100, the value 10 gives 500
    // before rounding.
    case NumberEditorStyle::LOGARITHMIC:
        // A number not above 0 lies below every position: the log gives -inf or NaN.
        position = value > 0 ? std::log(value / m_minimum) / std::log(m_factor) + 0.5 : 0;
        break;
    }
    // Clamp before converting: a number far outside the range (or not finite) has no int.
    if (std::isnan(position))
        return 0;
    // The maximum itself arrives as about 1000.5, which the clamp brings back to STEPS.
    return static_cast<int>(std::floor(std::clamp(position, 0.0, double(STEPS))));
}

QString NumberSettingEditor::format(double value) const
{
    // Rounds only what is shown: with 2 decimals, 1.234 appears as 1.23 while the value keeps
    // 1.234. The C locale is also the one storeTypedText parses with, so the decimal point reads
    // back.
    return QLocale::c().toString(value, 'f', m_decimals);
}

void NumberSettingEditor::storeTypedText()
{
    bool parsed = false;
    const double typed = QLocale::c().toDouble(m_field->text().trimmed(), &parsed);
    // The range is not checked here: with bounds 0 and 10, a typed 25 is stored as 25 and the
    // slider stands at 1000. A text that is no finite number is not stored, and refresh puts the
    // current number back in its place.
    if (parsed && std::isfinite(typed))
        value().set(QVariant(typed));
    refresh();
    m_field->selectAll();
}

} // namespace Kelvane::SettingsUi
