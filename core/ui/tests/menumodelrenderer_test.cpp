/*
 * Checks how a MenuModelRenderer turns the models of a MenuSource into a QMenu and reports the
 * user's choice back to the source. A RecordingSource stands on the source side: it counts how
 * often models are requested and keeps the path of each chosen entry. The tests open the menu,
 * hide it again, and then inspect or trigger the actions that stay behind. They also cover one
 * menu shared by several controls, the refusal of unrelated controls, and a null model in the
 * middle of a rebuild.
 */
#include "uitestsupport.h"

#include <core/link/protocol/menumodel.h>
#include <core/services/failures/failures.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/actions/menusource.h>
#include <core/ui/resources/namedresource.h>

#include <tests/support/qtprinters.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace Kelvane::Ui {
namespace {

using Link::MenuModel;
using Models = std::vector<std::unique_ptr<MenuModel>>;

/// Builds its models anew each time it is asked and records the choices.
class RecordingSource : public MenuSource
{
public:
    explicit RecordingSource(std::function<Models()> build)
        : m_build(std::move(build))
    { }

    Models menuModels() override
    {
        // Counted before the builder runs, so the tests can tell that one opening of the menu
        // makes one request.
        ++asked;
        return m_build();
    }
    void menuChosen(const MenuModel& model) override
    {
        // The path joins the texts from the top entry down with commas, so C below A is recorded
        // as "A,C" and an entry at the top as its text alone.
        chosen << QString::fromStdU16String(model.path());
    }

    int asked = 0;
    QStringList chosen;

private:
    std::function<Models()> m_build;
};

const QString s_image = QStringLiteral("row-up.svg");

/// A with B (disabled) and C (with an image) below it, then a plain D.
Models sampleModels()
{
    Models models;
    auto a = MenuModel::create(u"A");
    a->addChild(u"B", false);
    a->addChild(u"C", s_image.toStdU16String());
    models.push_back(std::move(a));
    models.push_back(MenuModel::create(u"D & E"));
    return models;
}

QStringList textsOf(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* item : menu.actions())
        texts << item->text();
    return texts;
}

class MenuRendererTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        // The window owns the button, and the fixture owns the window, so no test deletes either.
        button = new QPushButton(QStringLiteral("Here"), &window);
        window.show();
    }

    /// Opens the menu as the user does and closes it again.
    static void openAndClose(MenuModelRenderer& renderer)
    {
        // Showing the menu fills it from the source, and hiding it leaves the actions in place for
        // the test to look at. A failed assertion here leaves only this helper, not the test that
        // called it.
        renderer.showMenu(QPoint(10, 10));
        ASSERT_TRUE(renderer.menu()->isVisible());
        renderer.menu()->hide();
    }

    QWidget window;
    QPushButton* button = nullptr;
};

TEST_F(MenuRendererTest, AnEmptySourceGivesAnEmptyMenu)
{
    RecordingSource source([] { return Models(); });
    MenuModelRenderer renderer;
    renderer.createMenu(source, button);
    openAndClose(renderer);
    EXPECT_EQ(source.asked, 1);
    EXPECT_TRUE(renderer.menu()->actions().isEmpty());
}

TEST_F(MenuRendererTest, RendersSubmenusDisabledEntriesAndImages)
{
    RecordingSource source(sampleModels);
    MenuModelRenderer renderer;
    renderer.createMenu(source, button);
    openAndClose(renderer);

    QMenu& menu = *renderer.menu();
    // Qt reads a single & in an action's text as the mark of a shortcut letter, so the renderer
    // doubles it. The path recorded on choosing the entry keeps the single one.
    ASSERT_EQ(textsOf(menu), (QStringList {QStringLiteral("A"), QStringLiteral("D && E")}));
    QMenu* submenu = menu.actions()[0]->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(menu.actions()[1]->menu(), nullptr);
    ASSERT_EQ(textsOf(*submenu), (QStringList {QStringLiteral("B"), QStringLiteral("C")}));

    QAction* b = submenu->actions()[0];
    QAction* c = submenu->actions()[1];
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->icon().isNull());
    EXPECT_TRUE(c->isEnabled());
    // The icon is asked for a pixmap of the image's own size, so that no scaling can make the two
    // images differ.
    const QPixmap image = NamedResource::coreImage(s_image);
    EXPECT_EQ(c->icon().pixmap(image.size()).toImage(), image.toImage());

    b->trigger();
    EXPECT_TRUE(source.chosen.isEmpty()) << "a disabled entry cannot be chosen";
    c->trigger();
    menu.actions()[0]->trigger(); // a cascade entry only opens its submenu
    menu.actions()[1]->trigger();
    EXPECT_EQ(source.chosen, (QStringList {QStringLiteral("A,C"), QStringLiteral("D & E")}));
}

TEST_F(MenuRendererTest, RebuildsTheEntriesEachTimeTheMenuOpens)
{
    RecordingSource source(sampleModels);
    MenuModelRenderer renderer;
    renderer.createMenu(source, button);
    openAndClose(renderer);
    // A QPointer turns null when its object is destroyed, which lets the test see that the second
    // opening deleted the old submenu and did not merely detach it.
    QPointer<QMenu> firstSubmenu = renderer.menu()->actions()[0]->menu();
    openAndClose(renderer);

    EXPECT_EQ(source.asked, 2);
    EXPECT_EQ(renderer.menu()->actions().size(), 2) << "the first set of entries is gone";
    EXPECT_TRUE(firstSubmenu.isNull());
    // Only the second set of entries is left, and triggering one of them must record the choice
    // once.
    renderer.menu()->actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(source.chosen, QStringList {QStringLiteral("A,C")});
}

TEST_F(MenuRendererTest, SharesOneMenuAmongSiblingControls)
{
    auto* other = new QPushButton(QStringLiteral("There"), &window);
    RecordingSource source(sampleModels);
    MenuModelRenderer renderer;
    renderer.attachMenu(source, {button, other});
    // The menu shared by two controls belongs to their common ancestor, here the window, whereas
    // createMenu() further down makes the single control itself the parent.
    EXPECT_EQ(renderer.menu()->parentWidget(), &window);
    EXPECT_EQ(renderer.menuSource(), &source);

    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(other)}) {
        // The request is sent straight to each control, the way Qt delivers a right click. Two
        // requests mean two openings, hence two questions to the source.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2),
                                  control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(control, &request);
        EXPECT_TRUE(renderer.menu()->isVisible());
        renderer.menu()->hide();
    }
    EXPECT_EQ(source.asked, 2);

    MenuModelRenderer single;
    single.createMenu(source, button);
    EXPECT_EQ(single.menu()->parentWidget(), button);
}

TEST_F(MenuRendererTest, RefusesControlsWithoutACommonAncestor)
{
    RecordingSource source(sampleModels);
    MenuModelRenderer renderer;
    EXPECT_THROW(renderer.attachMenu(source, {}), Core::IllegalArgument);
    // A second top-level widget shares no ancestor with the fixture's window, so no parent for a
    // common menu exists.
    QWidget elsewhere;
    auto* stranger = new QPushButton(&elsewhere);
    EXPECT_THROW(renderer.attachMenu(source, {button, stranger}), Core::IllegalArgument);
    // A refused attachMenu() leaves the renderer as it was, with neither menu nor source.
    EXPECT_EQ(renderer.menu(), nullptr);
    EXPECT_EQ(renderer.menuSource(), nullptr);
    renderer.showMenu(); // nothing to show, and nothing fails
}

TEST_F(MenuRendererTest, ANullModelStopsTheRebuildAfterTheEntriesBeforeIt)
{
    RecordingSource source([] {
        Models models;
        models.push_back(MenuModel::create(u"First"));
        models.push_back(nullptr);
        models.push_back(MenuModel::create(u"Never"));
        return models;
    });
    MenuModelRenderer renderer;
    renderer.createMenu(source, button);
    // The rebuild is called directly, without showing the menu, so that the exception comes
    // straight back to the test. The entry made before the null stays, and the one behind it is
    // not made.
    EXPECT_THROW(MenuModelRenderer::rebuildMenu(renderer), Core::IllegalArgument);
    EXPECT_EQ(textsOf(*renderer.menu()), QStringList {QStringLiteral("First")});
}

} // namespace
} // namespace Kelvane::Ui
