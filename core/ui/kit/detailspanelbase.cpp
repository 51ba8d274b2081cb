/*
 * Keeps a borrowed pointer to the panel's host; a second setHost throws before the pointer
 * changes, even when it is given the same host.
 */
#include "detailspanelbase.h"

#include <core/services/failures/failures.h>

#include <QString>

namespace Kelvane::Ui {

const char* const DetailsPanelBase::HOST_ALREADY_SET = "The panel already has a host.";

DetailsPanelBase::~DetailsPanelBase() = default;

PanelHost* DetailsPanelBase::getHost() const
{
    return m_host;
}

void DetailsPanelBase::setHost(PanelHost& host)
{
    if (m_host)
        throw Core::UncheckedFailure(QString::fromLatin1(HOST_ALREADY_SET));
    m_host = &host;
}

} // namespace Kelvane::Ui
