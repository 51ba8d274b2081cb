/*
 * Checks a section that folds its body away under a header, and a button that shows a colour
 * swatch on its face. The section tests collect each expansion notice in a vector and compare the
 * whole sequence, so extra or missing notices both show. The button tests grab its face as an
 * image and count the pixels that changed. Both kinds work on a window held by the fixture, which
 * owns the widgets made on it.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/kit/buttonfield.h>
#include <core/ui/kit/collapsiblesection.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/listenerlist.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Ui {
namespace {

class SectionTest : public Testing::UiTest
{
protected:
    /// Lays out the window after the posted re-layouts have run.
    void settle()
    {
        // Only for tests that have set a layout on the window, as it is used here without a check.
        QCoreApplication::processEvents();
        window.layout()->activate();
    }

    QWidget window;
    std::vector<bool> notifications;
    CollapsibleSection::ExpansionListener recorder()
    {
        // The listener writes into the fixture, so a section using it has to be a child of the
        // fixture's window and not outlive the test.
        return [this](CollapsibleSection&, bool expanded) {
            notifications.push_back(expanded);
        };
    }
};

TEST_F(SectionTest, StartsCollapsedWithOneNotificationAndNoBodyHeight)
{
    auto* layout = new QVBoxLayout(&window);
    auto* section = new CollapsibleSection(&window, recorder());
    layout->addWidget(section);
    section->bodyLayout()->add(new QLabel(QStringLiteral("Body text"), section->getBody()));
    window.resize(300, 300);
    window.show();
    settle();

    EXPECT_FALSE(section->isExpanded());
    // The constructor itself reports the collapsed state once, with no call to setExpanded.
    EXPECT_EQ(notifications, std::vector<bool> {false});
    EXPECT_EQ(section->getBody()->height(), 0);
    EXPECT_EQ(section->headerLabel()->text(), CollapsibleSection::DEFAULT_HEADER_TEXT);

    section->setExpanded(true);
    settle();
    // The window is 300 high and the header needs little of it, so a body that only took its
    // label's height would stay below this bound.
    EXPECT_GT(section->getBody()->height(), 100) << "an expanded body takes the free height";
}

TEST_F(SectionTest, NotifiesOncePerChangeOfState)
{
    auto* section = new CollapsibleSection(&window, recorder());
    // Drops the notice that the constructor sent, so that only changes are counted below.
    notifications.clear();

    section->setExpanded(true);
    // Asking for the state the section already has sends nothing.
    section->setExpanded(true);
    EXPECT_EQ(notifications, std::vector<bool> {true});

    notifications.clear();
    section->setExpanded(false);
    QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
    QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
    // One notice from the call that collapses it, then one from each click as it opens and closes
    // again.
    EXPECT_EQ(notifications, (std::vector<bool> {false, true, false}));
    EXPECT_FALSE(section->isExpanded());

    section->setHeaderText(QStringLiteral("Options"));
    EXPECT_EQ(section->headerLabel()->text(), QStringLiteral("Options"));
}

TEST_F(SectionTest, RefusesAMissingListener)
{
    // An empty std::function is refused at once, since the constructor already has a state to
    // report.
    EXPECT_THROW(CollapsibleSection(&window, {}), Core::IllegalArgument);
}

/// Counts the selection events it gets.
class CountingListener : public Listener
{
public:
    void handleEvent(Event& event) override
    {
        ++count;
        type = event.type;
    }
    int count = 0;
    int type = 0;
};

class ButtonFieldTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        field = new ButtonField(&window);
        // Placed by hand to make the pixel positions known: the face is exactly 40 by 24.
        field->button()->setGeometry(0, 0, 40, 24);
        // Blank text keeps letters out of the area whose pixels are compared.
        field->setText(QStringLiteral("   "));
        window.resize(60, 40);
        window.show();
    }

    QImage face() const { return field->button()->grab().toImage(); }

    /// The points where the two images differ.
    static int differingPixels(const QImage& a, const QImage& b, const QRect& area)
    {
        int count = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // bounds. The area must lie within both images.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
        return count;
    }

    QWidget window;
    ButtonField* field = nullptr;
};

TEST_F(ButtonFieldTest, PaintsAHalfTransparentSwatchInsideTheEdges)
{
    // A plain button of the same size and text, grabbed as the reference for a field without a
    // colour.
    QPushButton other(QStringLiteral("   "), &window);
    other.setGeometry(0, 0, 40, 24);
    const QImage plain = face();
    EXPECT_EQ(plain, other.grab().toImage()) << "without a colour the plain button shows";
    EXPECT_FALSE(field->color().isValid());
    EXPECT_EQ(field->inset(), 2);

    field->setColor(QColor(255, 0, 0), 128);
    const QImage swatched = face();
    // The inset of 2 on each side leaves 36 by 20 of the 40 by 24 face. All 720 pixels inside must
    // change, and the two rows above and below must not.
    const QRect inside(2, 2, 36, 20);
    EXPECT_EQ(differingPixels(plain, swatched, inside), inside.width() * inside.height());
    EXPECT_EQ(differingPixels(plain, swatched, QRect(0, 0, 40, 2)), 0);
    EXPECT_EQ(differingPixels(plain, swatched, QRect(0, 22, 40, 2)), 0);
    const QColor centre = swatched.pixelColor(20, 12);
    const QColor under = plain.pixelColor(20, 12);
    // An alpha of 128 out of 255 is about 0.502, so the result is close to the mean of red and the
    // button below. A background of 0.94 gives red 0.97 and green 0.47; the tolerance covers the
    // small excess over one half and the rounding to 8 bits.
    EXPECT_NEAR(centre.redF(), (1 + under.redF()) / 2, 0.01) << "half transparent";
    EXPECT_NEAR(centre.greenF(), under.greenF() / 2, 0.01);

    field->setInset(0);
    const QImage full = face();
    EXPECT_EQ(differingPixels(plain, full, QRect(0, 0, 40, 24)), 40 * 24);
}

TEST_F(ButtonFieldTest, ForwardsToItsButton)
{
    CountingListener listener;
    field->addListener(ButtonField::SELECTION, &listener);
    QTest::mouseClick(field->button(), Qt::LeftButton);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.type, ButtonField::SELECTION);
    // An event type other than selection is refused, not silently ignored.
    EXPECT_THROW(field->addListener(3, &listener), Core::IllegalArgument);

    field->setEnabled(false);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(field->button()->isEnabled());
    field->setEnabled(true);
    field->setText(QStringLiteral("Colour"));
    EXPECT_EQ(field->button()->text(), QStringLiteral("Colour"));
}

TEST_F(ButtonFieldTest, PreparesTheSharedColoursForEveryField)
{
    int prepared = 0;
    // The hook is shared by all fields and runs when one is constructed. The fixture's own field
    // was made earlier in SetUp, so only the two below count.
    ButtonField::setColorPreparation([&prepared] { ++prepared; });
    new ButtonField(&window);
    new ButtonField(&window);
    // Has to be cleared before the test returns, because the hook refers to a local counter and a
    // field made later would write to it.
    ButtonField::setColorPreparation({});
    EXPECT_EQ(prepared, 2);
}

} // namespace
} // namespace Kelvane::Ui
