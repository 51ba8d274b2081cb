/*
 * Builds one page per store state at construction, stacks them, and afterwards only switches
 * between them. A page's button and Enter in the password field both lead to performAction, which
 * reads the store's state afresh and so acts on the store as it is now, not on the page that
 * happens to be visible. The action ends in the owner's callback, and the page changes only when
 * showPage is called again.
 */
#include "passwordpanel.h"

#include "passworddialogs.h"
#include "secretfield.h"
#include "securestoreuiconstants.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/settings/securestore/securestore.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace Kelvane::Settings {

namespace {

using namespace SecureStoreUiConstants;

const QString s_noPasswordCaption = QStringLiteral("The secure store has no password.");
const QString s_damagedCaption
    = QStringLiteral("The secure store could not be read. Set a password to start a new one.");
const QString s_unlockedCaption = QStringLiteral("The secure store is unlocked.");
const QString s_setText = QStringLiteral("Set...");
const QString s_unlockText = QStringLiteral("Unlock");
const QString s_lockText = QStringLiteral("Lock");
const QString s_optionsLink = QStringLiteral("<a href=\"options\">Options</a>");

} // namespace

// The order of the add calls is the order of the cells in the four-column grid: caption, link, an
// empty filler, button, or with a field caption, field, link, button. m_stack has to exist before
// the first makePage, which adds its page to it.
PasswordPanel::PasswordPanel(QWidget* parent, SecureStore& store, std::function<void()> onDone)
    : QWidget(parent)
    , m_store(store)
    , m_onDone(std::move(onDone))
    , m_stack(new QStackedLayout(this))
{
    using Ui::LayoutKind;
    using Ui::UiKit;

    m_noPasswordPage = makePage(s_noPasswordCaption);
    makeOptionsLink(m_noPasswordPage);
    static_cast<Ui::GridFlowLayout*>(m_noPasswordPage->layout())
        ->add(new QLabel(m_noPasswordPage), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    makeButton(m_noPasswordPage, s_setText);

    m_lockedPage = makePage(PASSWORD_CAPTION);
    m_passwordField = new SecretField(m_lockedPage);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    // Wide enough to see that something was typed.
    m_passwordField->setMinimumWidth(160);
    static_cast<Ui::GridFlowLayout*>(m_lockedPage->layout())
        ->add(m_passwordField, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    connect(m_passwordField->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { performAction(); });
    makeOptionsLink(m_lockedPage);
    makeButton(m_lockedPage, s_unlockText);
    // Why an unlock failed, below the field; hidden until one does.
    m_message = new QLabel(m_lockedPage);
    m_message->setObjectName(QStringLiteral("message"));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, QColor(Qt::red));
    m_message->setPalette(palette);
    // Its line is kept free, so that the window need not grow to show it.
    m_message->setMinimumHeight(m_message->fontMetrics().height());
    // The first four cells fill the first row, so the message, spanning all four columns, gets the
    // second.
    static_cast<Ui::GridFlowLayout*>(m_lockedPage->layout())
        ->add(m_message, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 4));

    m_unlockedPage = makePage(s_unlockedCaption);
    makeOptionsLink(m_unlockedPage);
    static_cast<Ui::GridFlowLayout*>(m_unlockedPage->layout())
        ->add(new QLabel(m_unlockedPage), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    makeButton(m_unlockedPage, s_lockText);

    // Needs all three pages, since any may be picked. Called from a constructor, it runs this
    // class's showPage even when a subclass overrides it.
    showPage();
}

PasswordPanel::~PasswordPanel() = default;

// Gives the page the GridFlowLayout that makeOptionsLink, makeButton and the constructor cast
// page->layout() to without a check.
QWidget* PasswordPanel::makePage(const QString& caption)
{
    auto* page = new QWidget(this);
    auto* layout = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(4), page);
    auto* label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("caption"));
    layout->add(label);
    m_stack->addWidget(page);
    return page;
}

QLabel* PasswordPanel::makeOptionsLink(QWidget* page)
{
    auto* link = new QLabel(s_optionsLink, page);
    link->setObjectName(QStringLiteral("optionsLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this, link] { openOptions(link); });
    static_cast<Ui::GridFlowLayout*>(page->layout())->add(link);
    return link;
}

QPushButton* PasswordPanel::makeButton(QWidget* page, const QString& text)
{
    auto* button = new QPushButton(text, page);
    button->setObjectName(QStringLiteral("actionButton"));
    // In a QDialog push buttons are auto-default: Enter in the password field would then click
    // this button on top of the field's returnPressed and run the action twice.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { performAction(); });
    static_cast<Ui::GridFlowLayout*>(page->layout())
        ->add(button,
              Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, Ui::ShellDialog::BUTTON_WIDTH));
    return button;
}

// The dialog opens at the link's lower left corner and gets its own copy of the callback, which
// can outlive this panel.
void PasswordPanel::openOptions(QLabel* link)
{
    openDialog(new PasswordOptionsDialog(window(), m_store, m_onDone),
               link->mapToGlobal(QPoint(0, link->height())));
}

QWidget* PasswordPanel::currentPage() const
{
    return m_stack->currentWidget();
}

void PasswordPanel::showPage()
{
    const StoreState state = m_store.state();
    switch (state) {
    case StoreState::NO_PASSWORD:
        // A damaged store also reports NO_PASSWORD, so the caption is set anew at each call to
        // tell the two apart.
        m_noPasswordPage->findChild<QLabel*>(QStringLiteral("caption"))
            ->setText(m_store.isDamaged() ? s_damagedCaption : s_noPasswordCaption);
        m_stack->setCurrentWidget(m_noPasswordPage);
        break;
    case StoreState::LOCKED:
        m_stack->setCurrentWidget(m_lockedPage);
        break;
    case StoreState::UNLOCKED:
        m_stack->setCurrentWidget(m_unlockedPage);
        break;
    default:
        throw Core::Checks::unhandledValue(state);
    }
    // The caption may have changed length: the parent layout is told, and this layout is redone at
    // once rather than on a later event.
    updateGeometry();
    if (layout())
        layout()->activate();
}

void PasswordPanel::performAction()
{
    const StoreState state = m_store.state();
    const auto onDone = m_onDone; // the panel may go while a dialog runs
    switch (state) {
    case StoreState::NO_PASSWORD: {
        // The owner hears of the outcome when the dialog has closed, even when this panel
        // is gone by then.
        auto* dialog = new PasswordDialog(window(), m_store, PasswordDialogMode::SET);
        // The application is the context because openDialog drops the callback when its context is
        // gone, which this panel could be. It runs however the dialog closes, so also when no
        // password was set.
        openDialog(dialog, mapToGlobal(QPoint(0, 0)), QCoreApplication::instance(), [onDone] {
            if (onDone)
                onDone();
        });
        return;
    }
    case StoreState::LOCKED:
        try {
            m_store.unlock(m_passwordField->text());
        } catch (const Core::CoreFailure& failure) {
            // A failed unlock leaves the page as it is, without onDone: the field is emptied and
            // focused for another try. Failures other than CoreFailure pass through to the caller.
            m_passwordField->clear();
            m_passwordField->setFocus();
            flashRed(m_passwordField);
            m_message->setText(failure.message());
            return;
        }
        // Field and message are emptied first: onDone may lead to this panel's deletion, so no
        // member is used after it.
        m_passwordField->clear();
        m_message->clear();
        if (onDone)
            onDone();
        return;
    case StoreState::UNLOCKED:
        m_store.lock();
        if (onDone)
            onDone();
        return;
    }
    throw Core::Checks::unhandledValue(state);
}

} // namespace Kelvane::Settings
