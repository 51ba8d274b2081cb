// The preference dialog as the program builds it, over every bundle of the build: at the
// dialog's first size every page, and the file types page with each kind of rule shown, has
// its fields whole, inside the page's width and beside their captions.

#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/runningversion.h>
#include <core/settings/editors/preferencecontents.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/securestoreui.h>
#include <core/ui/problems/showproblem.h>

#include <platform/framework.h>
#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/preferencemanager.h>
#include <platform/workbench/preferencenode.h>
#include <platform/workbench/preferencepage.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvane {
namespace {

using namespace Qt::StringLiterals;
using Rule = Compare::FileAssociations::Rule;

/// A page by its path of node ids, and for the file types page the rule shown in it.
struct PageCase
{
    // Node ids joined by '/' from the root down, the form that manager.find() takes and that the
    // table test builds while it walks the tree.
    const char* path;
    // Null looks at the page as it opens. A case that names a rule names its differ too, because
    // ProgramParts adds the rule together with that differ.
    const char* rule = nullptr;
    const char* differ = nullptr;
};

// GoogleTest prints the parameter of a case through this operator and finds it by
// argument-dependent lookup, so it stays in the namespace of PageCase. The "*.txt" case prints as
// "kelvane.preferences.associations *.txt". The null checks matter, since a null char pointer must
// not be streamed.
std::ostream& operator<<(std::ostream& out, const PageCase& page)
{
    return out << page.path << (page.rule ? " " : "") << (page.rule ? page.rule : "");
}

// The table has three uses: it gives the parameters of the layout test, the rules that
// ProgramParts adds, and the list against which the last test holds the dialog's pages. A page new
// to the dialog needs an entry here or that last test fails. A path may occur more than once, as
// the file types page does, once bare and once for each rule.
const PageCase s_pages[] = {
    {"kelvane.core.general"},
    {"kelvane.preferences.differs"},
    {"kelvane.preferences.differs/kelvane.blockdiagram"},
    {"kelvane.preferences.differs/kelvane.folder"},
    {"kelvane.preferences.differs/kelvane.image"},
    {"kelvane.preferences.differs/kelvane.text"},
    {"kelvane.preferences.fileSystems"},
    {"kelvane.preferences.fileSystems/s3"},
    {"kelvane.preferences.fileSystems/web"},
    {"kelvane.preferences.associations"},
    {"kelvane.preferences.associations", "*.slx", "kelvane.blockdiagram"},
    {"kelvane.preferences.associations", "*.txt", "kelvane.text"},
    {"kelvane.preferences.associations", "*.png", "kelvane.image"},
    {"kelvane.preferences.secureStore"},
};

/// The program's bundles, file types and secure store, as the program starts them.
class ProgramParts
{
public:
    // The framework starts first, because the later steps ask the core bundle's activator for its
    // folder and for the version of the last run.
    ProgramParts()
        : m_framework(Platform::Framework::installedBundleFolder())
    {
        m_framework.start();
        Ui::installProblemHook();
        Choice::installChoiceUi();
        Choice::installAssociationEditors();
        Settings::installSecureStoreUi();
        // The parts keep their own reference beside the global one, since the rules are added
        // through it below and addPages() hands it to the pages.
        m_associations = std::make_shared<Compare::FileAssociations>(
            Core::CoreBundleActivator::coreFolder() + u'/' + Compare::FileAssociations::FILE_NAME,
            Core::CoreBundleActivator::lastRunVersion().previousVersion(),
            Core::RunningVersion::version());
        Compare::FileAssociations::setInstance(m_associations);
        Settings::SecureStore::setInstance(std::make_shared<Settings::SecureStore>(
            Core::CoreBundleActivator::coreFolder() + u'/' + Settings::SecureStore::FILE_NAME));
        for (const PageCase& page : s_pages) {
            if (!page.rule)
                continue;
            // The test parses the same text in the same way when it compares the rule that the
            // table shows, so both sides go through parseSettingText().
            const Rule rule = Rule::parseSettingText(QString::fromUtf8(page.rule));
            m_associations->addRule(
                rule, Compare::DifferChoice(
                          Compare::DifferRegistry::findDiffer(QString::fromUtf8(page.differ)),
                          nullptr));
        }
        // Stored as the program stores its rules: a cancelled dialog reads the file back.
        m_rulesStored = m_associations->storeSettings();
    }

    // The global references are dropped before the bundles stop, in the reverse order of their
    // setting. The member m_associations still holds the file types through stop(); as it is
    // declared after m_framework, it is released before the framework object.
    ~ProgramParts()
    {
        Settings::SecureStore::setInstance(nullptr);
        Compare::FileAssociations::setInstance(nullptr);
        m_framework.stop();
    }

    bool started() const { return Core::CoreBundleActivator::bundleContext() != nullptr; }
    bool rulesStored() const { return m_rulesStored; }

    /// Fills `manager` with the program's pages.
    void addPages(Workbench::PreferenceManager& manager)
    {
        SettingsUi::PreferenceSources sources;
        for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
            // The settings are given as a callable, so descriptor->differ() runs when that is
            // called and not while the list is built. The descriptor is captured by value, because
            // the loop's reference ends with its iteration.
            sources.differTypes.push_back({descriptor->id(),
                                           [descriptor]() -> Core::SettingsInterface& {
                                               return descriptor->differ().settings();
                                           },
                                           descriptor->name()});
        }
        // These are plain pointers whose owners are this object and the global secure store. A
        // manager filled here must therefore be gone before the parts are deleted; the tests keep
        // theirs as local variables.
        sources.fileAssociations = m_associations.get();
        sources.secureStore = Settings::SecureStore::instance().get();
        SettingsUi::PreferenceContents::addContributedPages(
            manager, *Core::CoreBundleActivator::bundleContext());
        SettingsUi::PreferenceContents::createPreferenceContents(manager, sources);
    }

private:
    Platform::Framework m_framework;
    std::shared_ptr<Compare::FileAssociations> m_associations;
    bool m_rulesStored = false;
};

/// Lets the posted layout requests and paints run.
void settlePages()
{
    // Five rounds of 20 ms run the event loop for about 100 ms in all, because handling one layout
    // request can post further ones.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}

// Names a widget in a fault by its real class and the text it shows, such as QLabel "Name:". A
// spin box is none of the four kinds asked for, so it gives its class and empty quotes.
QString describe(const QWidget* widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        text = field->text();
    else if (const auto* list = qobject_cast<const QComboBox*>(widget))
        text = list->currentText();
    return QString::fromUtf8(widget->metaObject()->className()) + u" \"" + text + u'"';
}

/// Where `widget` lies in `area`'s coordinates.
QRect rectIn(const QWidget* widget, const QWidget* area)
{
    // Both corners are mapped to the window and subtracted, so neither widget has to contain the
    // other, but both must be in the same window. With the widget at (30, 120) and the area at
    // (20, 100) the result starts at (10, 20); a control scrolled above the area gets a negative
    // top.
    return QRect(widget->mapTo(area->window(), QPoint(0, 0))
                     - area->mapTo(area->window(), QPoint(0, 0)),
                 widget->size());
}

/// The faults a user sees on the page shown in `viewport`: a control reaching out of the
/// page's width or out of its own group, a caption, button or list narrower than its text, a
/// field showing neither its whole value nor its beginning, and a caption beside fields that
/// lines up with none of them.
QStringList layoutFaults(const QWidget* viewport)
{
    // Works in two passes: the first judges each control alone and collects the fields and
    // captions, the second compares each caption with the fields, which needs the complete list.
    QStringList faults;
    std::vector<const QWidget*> fields;
    std::vector<const QLabel*> captions;
    for (const QWidget* widget : viewport->findChildren<QWidget*>()) {
        // Hidden controls have no layout worth judging. A control that is merely scrolled out of
        // sight still counts as visible to Qt, so the lower part of a long page is examined too.
        if (!widget->isVisible())
            continue;
        const bool text = qobject_cast<const QLabel*>(widget)
            || qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
            || qobject_cast<const QComboBox*>(widget)
            || qobject_cast<const QAbstractSpinBox*>(widget);
        if (!text)
            continue;
        const QRect own = rectIn(widget, viewport);
        // Climbs from the parent up to and including the viewport. Only left and right are
        // compared, as a page may scroll downwards. QRect::right() is left + width - 1, so in a
        // group 200 wide a control at 10 may be 190 wide (right edge 199), while 191 is a fault.
        // The break leaves one fault for each control, naming the innermost widget that cuts it.
        for (const QWidget* up = widget->parentWidget(); up && up != viewport->parentWidget();
             up = up->parentWidget()) {
            const QRect outer = rectIn(up, viewport);
            if (own.left() < outer.left() || own.right() > outer.right()) {
                faults << describe(widget) + u" is cut by "
                        + QString::fromUtf8(up->metaObject()->className());
                break;
            }
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Without word wrap the size hint is the width of the text. A wrapping label may be
            // narrow, so it is judged below by the height it needs at its present width.
            if (!label->wordWrap() && label->width() < label->sizeHint().width())
                faults << describe(widget) + u" is narrower than its text";
            if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                faults << describe(widget) + u" is lower than its text";
            // A wrapping label of 100 characters or more is taken for a paragraph and is not held
            // against the fields; one of 99 still counts as a caption, and so does a label without
            // wrapping, whatever its length.
            if (!label->wordWrap() || label->text().size() < 100)
                captions.push_back(label);
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            // The frame is taken off on both sides and 4 pixels more: a field 200 wide with a
            // frame of 2 has room for 192 pixels of text.
            const int room = field->width() - 2 * field->style()->pixelMetric(
                                 QStyle::PM_DefaultFrameWidth, nullptr, field)
                - 4;
            const bool whole = field->fontMetrics().horizontalAdvance(field->text()) <= room;
            // A value longer than its field is allowed as long as its beginning shows. QLineEdit
            // scrolls to keep the cursor in view, so a cursor at 0 means that the beginning is
            // shown. The field with the focus is exempt, since its cursor may stand anywhere.
            if (!whole && !field->hasFocus() && field->cursorPosition() != 0)
                faults << describe(widget) + u" shows the end of its value, not its beginning";
            fields.push_back(widget);
        } else if (widget->width() < widget->minimumSizeHint().width()) {
            // Buttons, lists and spin boxes get here; labels and line edits have taken their own
            // branches above.
            faults << describe(widget) + u" is narrower than its text";
        }
        // Stands outside the chain above so that a list or spin box is collected whether or not it
        // was too narrow. Line edits were collected in their branch, and buttons do not count as
        // fields.
        if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
            fields.push_back(widget);
    }
    // A caption with fields to its right, in its band of rows, has its middle inside one of
    // them.
    for (const QLabel* caption : captions) {
        const QRect own = rectIn(caption, viewport);
        // The band reaches one caption height above and below. A caption at rows 100 to 119 has
        // the band 80 to 139 and its middle at 109: a field at rows 100 to 125 lines up with it,
        // while one at 130 to 159 is beside it but does not.
        const QRect band = own.adjusted(0, -own.height(), 0, own.height());
        bool beside = false;
        bool lined = false;
        for (const QWidget* field : fields) {
            const QRect other = rectIn(field, viewport);
            if (other.left() < own.right() || other.bottom() < band.top()
                || other.top() > band.bottom())
                continue;
            beside = true;
            // One field that lines up is enough, because the band can also touch fields of the
            // rows above and below.
            lined = lined
                || (own.center().y() >= other.top() && own.center().y() <= other.bottom());
        }
        // A caption with no field to its right, such as a heading, is no fault.
        if (beside && !lined)
            faults << describe(caption) + u" lines up with none of the fields beside it";
    }
    return faults;
}

/// Where the page's text begins: the left edge of its leftmost control.
int leftEdge(const QWidget* viewport)
{
    // The viewport's width is also the answer when no such control is visible. Group boxes count
    // here, unlike in layoutFaults(), since a page can begin with the frame of one.
    int left = viewport->width();
    for (const QWidget* widget : viewport->findChildren<QWidget*>()) {
        const bool text = qobject_cast<const QLabel*>(widget)
            || qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
            || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QGroupBox*>(widget);
        if (text && widget->isVisible())
            left = std::min(left, rectIn(widget, viewport).left());
    }
    return left;
}

/// The scroll area that shows the node's page in the dialog.
QScrollArea* shownPage(Workbench::PreferenceDialog& dialog, Workbench::PreferenceNode* node)
{
    // The page is shown and settled before its control is asked for. The search then climbs from
    // the control to the nearest scroll area. The result is null if the node has no page or
    // control, if no scroll area is around it, or if the dialog stayed on another node.
    dialog.showNode(node);
    settlePages();
    QWidget* control = node->getPage() ? node->getPage()->getControl() : nullptr;
    QScrollArea* scroller = nullptr;
    for (QWidget* up = control; up && !scroller; up = up->parentWidget())
        scroller = qobject_cast<QScrollArea*>(up);
    return dialog.currentNode() == node ? scroller : nullptr;
}

class PreferencePagesTest : public testing::TestWithParam<PageCase>
{
protected:
    // GoogleTest makes two suites of this class, the parameterised one and the plain one, and runs
    // this once for each. The cases of a suite share one set of started bundles.
    static void SetUpTestSuite() { s_parts = new ProgramParts(); }
    static void TearDownTestSuite()
    {
        // Deleting the parts here stops the bundles at the end of the suite and not during the
        // destruction of static objects.
        delete s_parts;
        s_parts = nullptr;
    }

    static ProgramParts* s_parts;
};

ProgramParts* PreferencePagesTest::s_parts = nullptr;

TEST_P(PreferencePagesTest, FieldsAreWholeAndLinedUpAtTheFirstSize)
{
    ASSERT_TRUE(s_parts->started());
    ASSERT_TRUE(s_parts->rulesStored());
    Workbench::PreferenceManager manager;
    s_parts->addPages(manager);
    Workbench::PreferenceDialog dialog(nullptr, manager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The checks below speak of the first size only, so a dialog that opens at another size ends
    // the case.
    ASSERT_EQ(dialog.size(), Workbench::PreferenceDialog::INITIAL_SIZE);
    // The general page sets the edge where every page's text begins.
    const QScrollArea* general = shownPage(dialog, manager.find(u"kelvane.core.general"_s));
    ASSERT_NE(general, nullptr);
    // Measured before the case's own page is shown. For the first entry of the table the general
    // page is compared with itself.
    const int edge = leftEdge(general->viewport());
    Workbench::PreferenceNode* node = manager.find(QString::fromUtf8(GetParam().path));
    ASSERT_NE(node, nullptr);
    QScrollArea* scroller = shownPage(dialog, node);
    ASSERT_NE(scroller, nullptr);
    QWidget* control = node->getPage()->getControl();

    if (GetParam().rule) {
        auto* table = control->findChild<Choice::AssociationTable*>();
        ASSERT_NE(table, nullptr);
        const QString text = QString::fromUtf8(GetParam().rule);
        QModelIndex found;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // The row is found by the text in column 0, so the test does not depend on where the
            // table places a rule.
            const QModelIndex index = table->model()->index(row, 0);
            if (index.data().toString() == text)
                found = index;
        }
        ASSERT_TRUE(found.isValid()) << text.toStdString();
        table->ruleList()->selectionModel()->setCurrentIndex(
            found, QItemSelectionModel::ClearAndSelect);
        settlePages();
        // Makes sure that the fields measured below belong to the wanted rule and not to the one
        // shown before.
        ASSERT_EQ(table->shownRule(), Rule::parseSettingText(text));
    }

    // A page can be too wide while its controls still lie inside the viewport, which
    // layoutFaults() would not notice.
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible())
        << "the page is wider than the dialog gives it";
    EXPECT_EQ(leftEdge(scroller->viewport()), edge) << "the page's text begins elsewhere";
    const QStringList faults = layoutFaults(scroller->viewport());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PreferencePagesTest, testing::ValuesIn(s_pages));

TEST_F(PreferencePagesTest, TheTableHoldsEveryPageOfTheDialog)
{
    ASSERT_TRUE(s_parts->started());
    Workbench::PreferenceManager manager;
    s_parts->addPages(manager);
    QStringList paths;
    // The lambda calls itself, so it needs a named std::function that it captures by reference.
    const std::function<void(const QString&, const std::vector<Workbench::PreferenceNode*>&)>
        walk = [&](const QString& above, const std::vector<Workbench::PreferenceNode*>& nodes) {
            for (const Workbench::PreferenceNode* node : nodes) {
                const QString path = above.isEmpty() ? node->getId() : above + u'/' + node->getId();
                paths << path;
                walk(path, node->getSubNodes());
            }
        };
    walk(QString(), manager.getRootSubNodes());
    // Checks the walk itself: a node that it missed would otherwise never be looked up in the
    // table.
    EXPECT_EQ(paths.size(), manager.getElementsPreOrder().size());
    // Looks only for pages missing from the table. An entry without a page fails in the layout
    // test, where find() returns null.
    for (const QString& path : paths) {
        bool listed = false;
        for (const PageCase& page : s_pages)
            listed = listed || QString::fromUtf8(page.path) == path;
        EXPECT_TRUE(listed) << path.toStdString();
    }
}

} // namespace
} // namespace Kelvane
