/*
 * Asks for one language name and lets the dialog close with it only after it has passed the
 * checks. The constructor stores the mode, the current name and the predicate for taken names;
 * createContents builds the field and the verdict row. Each edit of the text and each press of OK
 * goes through validateName, which gets its verdict from the static refusal. The accepted text is
 * kept in m_result, which stays empty after Cancel, so the caller reads it once the dialog has
 * closed.
 */
#include "languagenamedialog.h"

#include <differs/text/view/languages/languageregistry.h>

#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Kelvane::TextView {

const QString LanguageNameDialog::EXISTS_MESSAGE
    = QStringLiteral("A language of this name exists already.");
const QString LanguageNameDialog::EMPTY_MESSAGE = QStringLiteral("Enter a name.");
const QString LanguageNameDialog::FIRST_CHARACTER_MESSAGE
    = QStringLiteral("The name must begin with a letter or a digit.");
const QString LanguageNameDialog::CHARACTERS_MESSAGE
    = QStringLiteral("Only letters, digits, blanks and - _ + . # (no \"..\", no blank at the "
                     "end, at most %1 characters).")
          .arg(LanguageStore::MAX_NAME_LENGTH);
const QString LanguageNameDialog::ACCEPTED_MESSAGE = QStringLiteral("The name is free.");
const QString LanguageNameDialog::ERROR_IMAGE = QStringLiteral("language-name-error.svg");
const QString LanguageNameDialog::ACCEPTED_IMAGE = QStringLiteral("language-name-ok.svg");

// The predicate is called on every check, the first one while the contents are built, so it must
// hold a callable: an empty std::function throws when called.
LanguageNameDialog::LanguageNameDialog(QWidget* parent, LanguageNameMode mode,
                                       const QString& currentName, KnownName isKnownName)
    : ShellDialog(parent, DEFAULT_STYLE)
    , m_mode(mode)
    , m_currentName(currentName)
    , m_isKnownName(std::move(isKnownName))
{ }

LanguageNameDialog::~LanguageNameDialog() = default;

// The tests run in order and the first that fails gives the message. For "_abc", if it is not a
// known name, the empty test passes, '_' is neither a letter nor a digit, and
// FIRST_CHARACTER_MESSAGE comes back before isValidName is asked.
std::optional<QString> LanguageNameDialog::refusal(const QString& name,
                                                   const KnownName& isKnownName)
{
    if (isKnownName(name))
        return EXISTS_MESSAGE;
    // Must stay ahead of the first character test, since front() may not be called on an empty
    // string.
    if (name.isEmpty())
        return EMPTY_MESSAGE;
    if (!name.front().isLetterOrNumber())
        return FIRST_CHARACTER_MESSAGE;
    // The name becomes a file name in the language folder: it must stay a plain one there.
    if (!LanguageStore::isValidName(name))
        return CHARACTERS_MESSAGE;
    return std::nullopt;
}

bool LanguageNameDialog::validateName(const QString& name)
{
    const std::optional<QString> refused = refusal(name, m_isKnownName);
    m_imageKey = refused ? ERROR_IMAGE : ACCEPTED_IMAGE;
    // The labels exist only after createContents; before that the verdict is still returned and
    // the image key still set. m_image is created before m_message, so testing the one pointer
    // covers both.
    if (m_message) {
        m_message->setText(refused ? *refused : ACCEPTED_MESSAGE);
        m_image->setPixmap(Ui::NamedResource::coreImage(m_imageKey));
    }
    return !refused;
}

void LanguageNameDialog::addButtons()
{
    addButton(QStringLiteral("OK"), [this] {
        // The text is checked again here because OK can be pressed while a refused name stands in
        // the field, such as the current name the dialog opens with.
        const QString name = m_field->text();
        if (!validateName(name))
            return; // the message says why; the dialog stays open
        m_result = name;
        close();
    });
    addButton(QStringLiteral("Cancel"), [this] {
        m_result.reset();
        close();
    });
}

std::optional<QSize> LanguageNameDialog::getInitialSize() const
{
    return std::nullopt;
}

QString LanguageNameDialog::getTitle() const
{
    switch (m_mode) {
    case LanguageNameMode::Rename:
        return QStringLiteral("Rename the Language %1").arg(m_currentName);
    case LanguageNameMode::Copy:
        return QStringLiteral("Copy the Language %1").arg(m_currentName);
    }
    // Reached only with a value outside the enum, as both modes return above.
    throw Core::Checks::unhandledValue(m_mode);
}

QString LanguageNameDialog::question() const
{
    switch (m_mode) {
    case LanguageNameMode::Rename:
        return QStringLiteral("Enter the new name of the language '%1':").arg(m_currentName);
    case LanguageNameMode::Copy:
        return QStringLiteral("Enter the name of the copy of the language '%1':")
            .arg(m_currentName);
    }
    throw Core::Checks::unhandledValue(m_mode);
}

void LanguageNameDialog::createContents(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setColumnStretch(1, 1);

    auto* label = new QLabel(question(), area);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Wide enough that the question and the verdicts read in a line or two.
    label->setMinimumWidth(360);
    grid->addWidget(label, 0, 0, 1, 2);

    m_field = new QLineEdit(m_currentName, area);
    m_field->setMinimumWidth(FIELD_WIDTH);
    m_field->selectAll();
    grid->addWidget(m_field, 1, 0, 1, 2);

    m_image = new QLabel(area);
    m_image->setFixedSize(16, 16);
    grid->addWidget(m_image, 2, 0);
    m_message = new QLabel(area);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // Room for two lines, so that a verdict that wraps once needs no more height than a short one.
    m_message->setMinimumHeight(2 * m_message->fontMetrics().lineSpacing());
    grid->addWidget(m_message, 2, 1);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { validateName(text); });
    // Enter acts as a click on button 0, so it passes the same check as OK; this relies on
    // addButtons adding OK first.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { getButton(0)->click(); });
    // The field got its text before textChanged was connected, so the first verdict has to be
    // asked for by hand.
    validateName(m_currentName);
    m_field->setFocus();
}

} // namespace Kelvane::TextView
