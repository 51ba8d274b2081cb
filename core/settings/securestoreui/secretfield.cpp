/*
 * Wraps a password line edit and its Show button in one widget, and wipes the text when it is
 * cleared or destroyed. The masking lives in two places, the edit's echo mode and the button's
 * checked state, which setRevealed keeps equal. flashRed keeps its timer on the flashed field
 * itself.
 */
#include "secretfield.h"

#include <core/settings/securestore/secretbytes.h>

#include <QColor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

namespace Kelvane::Settings {

namespace {

const QString s_showText = QStringLiteral("Show");
const QString s_showToolTip = QStringLiteral("Show or hide the text");
const QString s_flashTimerName = QStringLiteral("redFlashTimer");

void setBase(QWidget* field, const QColor& color)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, color);
    field->setPalette(palette);
}

} // namespace

SecretField::SecretField(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_toggle(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_toggle);
    m_edit->setEchoMode(QLineEdit::Password);
    m_toggle->setText(s_showText);
    m_toggle->setToolTip(s_showToolTip);
    m_toggle->setCheckable(true);
    // Clicking the button leaves the cursor in the edit, which also takes the focus asked of the
    // whole widget.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { setRevealed(on); });
    setFocusProxy(m_edit);
}

// The child edit still exists here; QWidget's destructor deletes it afterwards.
SecretField::~SecretField()
{
    clear();
}

// The result shares its buffer with the edit: a caller still holding it when clear runs keeps the
// text from being wiped.
QString SecretField::text() const
{
    return m_edit->text();
}

void SecretField::setText(const QString& text)
{
    m_edit->setText(text);
}

void SecretField::clear()
{
    // The line edit frees its text unwiped when it lets go of it (the last holder being an
    // accessibility event of the clearing): a share held across the clearing is the last
    // holder instead, and wipes the buffer before it is freed.
    QString held = m_edit->text();
    m_edit->clear();
    wipe(held);
}

void SecretField::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

void SecretField::setRevealed(bool revealed)
{
    m_edit->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // setChecked emits toggled, which calls setRevealed again; the comparison ends that second
    // call.
    if (m_toggle->isChecked() != revealed)
        m_toggle->setChecked(revealed);
}

bool SecretField::isRevealed() const
{
    return m_edit->echoMode() == QLineEdit::Normal;
}

void flashRed(QWidget* field)
{
    if (!field)
        return;
    if (auto* secret = qobject_cast<SecretField*>(field))
        field = secret->lineEdit();
    setBase(field, QColor(Qt::red));
    auto* timer = field->findChild<QTimer*>(s_flashTimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        // As a child of the field the timer dies with it, so the pointer captured below stays
        // valid whenever it fires.
        timer = new QTimer(field);
        timer->setObjectName(s_flashTimerName);
        timer->setSingleShot(true);
        timer->setInterval(RED_FLASH_MILLISECONDS);
        QObject::connect(timer, &QTimer::timeout, field,
                         [field] { setBase(field, QColor(Qt::white)); });
    }
    // Restarts a running timer: with 250 ms, calls at 0 and 200 turn the field white at 450.
    timer->start();
}

} // namespace Kelvane::Settings
