#pragma once

#include <core/app/help/help_export.h>
#include <core/ui/problems/problemreport.h>

#include <QString>

namespace Kelvane::AppHelp {

/// Where problem reports go and how long a transfer may wait.
struct KELVANE_APP_HELP_EXPORT ReportSource
{
    /// The HTTPS address of the report server; empty: no report can be sent.
    QString address;
    /// A PEM file of certificates to trust instead of the system's (tests); empty for the
    /// system's.
    QString trustedCertificates;
    /// Seconds allowed for connecting, and again for the transfer.
    int timeoutSeconds = Ui::ReportChannel::DEFAULT_TIMEOUT_SECONDS;

    /// The core settings' reportAddress. UI thread.
    static ReportSource fromCoreSettings();
};

/// Sends problem reports over HTTPS through the program's HTTP client: certificates and
/// host names checked, time-outs set, the answer capped, a cancel honoured within about a
/// second.
class KELVANE_APP_HELP_EXPORT ReportSender
{
public:
    ReportSender() = delete;

    /// The channel of the source: its address and an HTTPS transport. Any thread.
    static Ui::ReportChannel channel(const ReportSource& source);
    /// Lets every problem dialog open the report dialog for the source; without a usable
    /// address (empty, or not an https address) the dialogs' Report button stays disabled.
    /// UI thread.
    static void install(const ReportSource& source);
    /// Whether the address is one that reports may go to: an https address with a host.
    static bool isUsableAddress(const QString& address);
};

} // namespace Kelvane::AppHelp
