#pragma once

#include <core/compare/choice/inputcomparisonpanel.h>
#include <core/compare/contentequality.h>

class QLabel;
class QTableWidget;

namespace Kelvane::Compare {

/// The built-in default's comparison: whether the inputs' contents are equal byte for byte.
/// Two inputs get one result line; three or more also the upper triangle of the pair matrix,
/// numbered from 1, each cell equal, different or unreadable (a missing, special or
/// unreadable input) in its colour. Folders are never equal to anything.
class KELVANE_COMPARE_CHOICE_EXPORT ContentEqualityPanel : public InputComparisonPanel
{
    Q_OBJECT
public:
    /// The texts of the matrix cells and of the result line.
    static const QString EQUAL_CELL;
    static const QString DIFFERENT_CELL;
    static const QString UNREADABLE_CELL;
    static const QString ALL_EQUAL_TEXT;
    static const QString NOT_EQUAL_TEXT;
    static const QString UNREADABLE_TEXT;
    static const QString ONE_INPUT_TEXT;

    ContentEqualityPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice);
    ~ContentEqualityPanel() override;

    /// The result of the last load; none before it ended well.
    const std::optional<PairTable>& table() const { return m_table; }
    bool allEqual() const { return m_table && m_table->allEqual(); }
    /// The result line; null with fewer than two inputs.
    QLabel* resultLabel() const { return m_result; }
    /// The pair matrix; null with fewer than three inputs or when all are equal.
    QTableWidget* matrix() const { return m_matrix; }

    /// n × (n − 1) / 2 for n ≥ 2, else 0.
    static int pairCount(int inputCount) { return PairTable::pairCount(inputCount); }

protected:
    void createContents(QWidget& contentArea) override;
    QString titleImage() const override;
    std::shared_ptr<Core::TaskBase> createLoadingTask() override;

private:
    std::shared_ptr<ContentEqualityTask> m_task;
    std::optional<PairTable> m_table;
    QLabel* m_result = nullptr;
    QTableWidget* m_matrix = nullptr;
};

/// The comparison of a differ that is not installed: the byte-equality result, and below it
/// the missing differ's id with the settings stored for it, kept untouched.
class KELVANE_COMPARE_CHOICE_EXPORT MissingDifferPanel : public ContentEqualityPanel
{
    Q_OBJECT
public:
    MissingDifferPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice);
    ~MissingDifferPanel() override;

    /// The bordered area holding the stored settings' editor.
    QWidget* settingsArea() const { return m_settingsArea; }

protected:
    void createContents(QWidget& contentArea) override;

private:
    QWidget* m_settingsArea = nullptr;
};

/// Makes the two panels the built-in types' panels. Called once at start-up.
KELVANE_COMPARE_CHOICE_EXPORT void installEqualityPanels();

} // namespace Kelvane::Compare
