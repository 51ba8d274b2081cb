/*
 * Shows a colour setting as a coloured button beside its label and edits it through a colour
 * dialog. parseColor() and colorText() convert between the stored text and a QColor, and refresh()
 * keeps the parsed colour in m_color, which presets the dialog. A picked colour is stored as text
 * and read back by refresh(), so the button follows the value rather than the dialog.
 * createControl() must run before openDialog(), which uses m_row.
 */
#include "colorsettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/buttonfield.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>

namespace Kelvane::SettingsUi {

namespace {

constexpr int s_opaque = 255;
const QLatin1String s_dialogTitle("Choose a colour");

const QRegularExpression& blanks()
{
    // Built on the first call and then shared, so that the pattern is not compiled for each parse.
    static const QRegularExpression s_blanks(QStringLiteral("\\s+"));
    return s_blanks;
}

} // namespace

ColorSettingEditor::ColorSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                       const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

ColorSettingEditor::~ColorSettingEditor() = default;

QWidget* ColorSettingEditor::createControl(QWidget* parent)
{
    m_row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), m_row);
    m_button = new Ui::ButtonField(m_row);
    m_button->setInset(INSET);
    m_button->setLayoutData(Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, BUTTON_WIDTH));
    QObject::connect(m_button->button(), &QPushButton::clicked, m_button->button(),
                     [this] { openDialog(); });
    m_text = new QLabel(m_label, m_row);
    grid->add(m_text, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    refresh();
    return m_row;
}

void ColorSettingEditor::refresh()
{
    if (!m_button)
        return;
    const std::optional<QColor> parsed = parseColor(value().get().toString());
    m_color = parsed.value_or(QColor());
    m_button->setColor(m_color, m_color.isValid() ? s_opaque : 0);
    m_button->button()->update();
}

void ColorSettingEditor::setEnabled(bool enabled)
{
    if (!m_button)
        return;
    m_button->setEnabled(enabled);
    m_text->setEnabled(enabled);
}

std::optional<QColor> ColorSettingEditor::parseColor(const QString& text)
{
    // Trimmed first, since outer blanks would give empty pieces: " 12  0 255 " splits into three
    // numbers, while an empty text gives one empty piece and fails the count.
    const QStringList numbers = text.trimmed().split(blanks());
    if (numbers.size() != 3)
        return std::nullopt;
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool parsed = false;
        rgb[i] = numbers[i].toInt(&parsed, 10);
        // 256 and -1 are integers but fail the range; "1.5" already fails toInt().
        if (!parsed || rgb[i] < 0 || rgb[i] > 255)
            return std::nullopt;
    }
    return QColor(rgb[0], rgb[1], rgb[2], s_opaque);
}

QString ColorSettingEditor::colorText(const QColor& color)
{
    // Alpha is left out, so a colour reads back opaque: red 255, green 128, blue 0 gives "255 128
    // 0".
    return QStringLiteral("%1 %2 %3").arg(color.red()).arg(color.green()).arg(color.blue());
}

void ColorSettingEditor::openDialog()
{
    // Opened, not run: its answer comes back through the signal, with no event loop nested
    // in the button's click.
    auto* dialog
        = new QColorDialog(m_color.isValid() ? m_color : QColor(Qt::white), m_row->window());
    dialog->setWindowTitle(QString(s_dialogTitle));
    dialog->setWindowModality(Qt::ApplicationModal);
    // Each call makes a new dialog; without this, closed ones would stay with the window until it
    // is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With m_row as the context object, the slot no longer runs once the row is destroyed.
    QObject::connect(dialog, &QColorDialog::colorSelected, m_row, [this](const QColor& color) {
        value().set(QVariant(colorText(color)));
        refresh();
    });
    dialog->open();
}

} // namespace Kelvane::SettingsUi
