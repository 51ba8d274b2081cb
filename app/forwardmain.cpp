// Kelvane-forward: hands its files and command to the running Kelvane, or starts
// Kelvane-desktop with them and relays its answer. Exit status 0 when the command was
// handled, 1 when it failed or was refused, 255 for a command line it could not use.

#include <core/link/forwardingentry.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments {QStringLiteral("Kelvane-forward")};
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    try {
        Kelvane::Link::ForwardingEntry entry;
        return entry.run(arguments);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Kelvane-forward: %s\n", failure.what());
    }
    return 1;
}
