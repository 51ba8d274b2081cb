#include "languagechooser.h"

#include "languagemenu.h"

#include <differs/text/view/languages/languageregistry.h>

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/actions/menusource.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace Kelvane::TextView {

namespace {

constexpr int s_arrowWidth = 12;

/// A push button whose text starts at its left edge, with a down arrow at the right that
/// says it opens a menu. The text is painted as it is: no mnemonic.
class MenuButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        QSize size = QPushButton::sizeHint();
        size.rwidth() += s_arrowWidth + margin();
        return size;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

        const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // Only the base options are drawn with.
        QStyleOption arrow = option; // NOLINT(cppcoreguidelines-slicing)
        arrow.rect = QRect(content.right() - s_arrowWidth + 1, content.top(), s_arrowWidth,
                           content.height());
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);

        const QRect textArea = content.adjusted(0, 0, -(s_arrowWidth + margin()), 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width());
        style()->drawItemText(&painter, textArea, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), shown, QPalette::ButtonText);
    }

private:
    int margin() const { return style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this); }
};

} // namespace

/// The menu's entries, made anew from the chooser's names each time it opens.
class LanguageChooser::Source : public Ui::MenuSource
{
public:
    explicit Source(LanguageChooser& chooser)
        : m_chooser(chooser)
    { }

    std::vector<std::unique_ptr<Link::MenuModel>> menuModels() override
    {
        LanguageMenu menu;
        QStringList names;
        try {
            names = m_chooser.m_names();
        } catch (const std::exception&) {
            // The menu opens empty; the failure is shown rather than lost in the event loop.
            Core::ProblemHook::report(std::current_exception());
        }
        for (const QString& name : names) {
            try {
                menu.add(name);
            } catch (const Core::IllegalArgument&) {
                // One odd name must not keep the user from every other language.
                Core::ProblemHook::report(std::current_exception());
            }
        }
        return menu.items();
    }

    void menuChosen(const Link::MenuModel& model) override
    {
        m_chooser.choose(LanguageMenu::chosenName(model));
    }

private:
    LanguageChooser& m_chooser;
};

const QString LanguageChooser::LABEL_TEXT = QStringLiteral("Language:");

LanguageChooser::LanguageChooser(NameSource names, QWidget* parent)
    : QWidget(parent)
    , m_names(std::move(names))
    , m_source(std::make_unique<Source>(*this))
{
    if (!m_names)
        throw Core::IllegalArgument(QStringLiteral("A language chooser needs its names"));
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), this);
    m_label = new QLabel(LABEL_TEXT, this);
    grid->add(m_label);
    m_button = new MenuButton(this);
    grid->add(m_button, Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));
    m_label->setBuddy(m_button);
    m_renderer = new Ui::MenuModelRenderer(this);
    m_renderer->createMenu(*m_source, m_button);
    connect(m_button, &QPushButton::clicked, this, &LanguageChooser::openMenu);
    setName(LanguageStore::DEFAULT_LANGUAGE_NAME);
}

LanguageChooser::LanguageChooser(LanguageRegistry& registry, QWidget* parent)
    : LanguageChooser([&registry] { return registry.languageNames(); }, parent)
{ }

LanguageChooser::~LanguageChooser()
{
    // The menu asks the source while it lives; it goes with the button, before the source.
    delete m_button;
}

QString LanguageChooser::name() const
{
    return m_button->text().mid(1);
}

void LanguageChooser::setName(const QString& name)
{
    m_button->setText(u' ' + name);
    m_button->setToolTip(name);
}

void LanguageChooser::addSelectionListener(std::function<void(const QString& name)> listener)
{
    connect(this, &LanguageChooser::languageSelected, this, std::move(listener));
}

void LanguageChooser::openMenu()
{
    m_renderer->showMenu(m_button->mapToGlobal(QPoint(0, m_button->height())));
}

void LanguageChooser::choose(const QString& name)
{
    setName(name);
    Q_EMIT languageSelected(name);
}

} // namespace Kelvane::TextView
