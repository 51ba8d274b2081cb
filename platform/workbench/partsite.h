#pragma once

#include <platform/workbench/workbench_export.h>

#include <QObject>
#include <QString>

namespace Kelvane::Workbench {

class WorkbenchPage;
class WorkbenchPart;
class WorkbenchWindow;

/// Where a part lives: the id it was opened under, its page and its window. A child of its
/// part: it lives exactly as long as the part.
class KELVANE_WORKBENCH_EXPORT PartSite : public QObject
{
    Q_OBJECT

public:
    PartSite(const QString& id, WorkbenchPage& page, WorkbenchPart* part);
    ~PartSite() override;

    /// The editor or view id the part was opened under.
    QString getId() const { return m_id; }
    WorkbenchPage& getPage() const { return m_page; }
    WorkbenchWindow& getWorkbenchWindow() const;

private:
    QString m_id;
    WorkbenchPage& m_page;
};

} // namespace Kelvane::Workbench
