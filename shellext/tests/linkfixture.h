#pragma once

// The real link server on 127.0.0.1 for the library's tests, with a provider of nested
// entries that records what it runs, and helpers to wait while this thread serves the
// commands the server hands to it.

#include <core/link/lineoutput.h>
#include <core/link/linkserver.h>
#include <core/link/menunames.h>
#include <core/link/tests/linkdoubles.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Kelvane::ShellEx::Testing {

/// Adds "Compare" (with an image) holding "Side by side" and "Nested" > "Deep A", "Deep B",
/// then a disabled "Locked", or, when asked for a number of entries, that many flat ones.
class NestedProvider : public Link::MenuProvider
{
public:
    void setFlatEntries(int count) { m_flatEntries = count; }

    std::vector<const Link::MenuModel*> menus(Link::MenuModel& root,
                                              const std::vector<Core::FileItem>&) override
    {
        std::vector<const Link::MenuModel*> entries;
        if (m_flatEntries > 0) {
            for (int i = 0; i < m_flatEntries; ++i)
                entries.push_back(
                    &root.addChild(u"Entry " + Link::MenuNames::toU16(QString::number(i))));
            return entries;
        }
        Link::MenuModel& compare = root.addChild(u"Compare", u"images\\AppIcon.bmp");
        entries.push_back(&compare.addChild(u"Side by side"));
        Link::MenuModel& nested = compare.addChild(u"Nested");
        entries.push_back(&nested.addChild(u"Deep A"));
        entries.push_back(&nested.addChild(u"Deep B"));
        entries.push_back(&root.addChild(u"Locked", false));
        return entries;
    }

    void run(const Link::MenuModel& entry, const std::vector<Core::FileItem>& files,
             Link::LineOutput&) override
    {
        QStringList paths;
        for (const Core::FileItem& file : files)
            paths.append(file.path().innerText());
        const std::lock_guard lock(m_mutex);
        m_runs.append(Link::MenuNames::toQString(entry.path()) + QStringLiteral(" for ")
                      + paths.join(u'|'));
    }

    QStringList runs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_runs;
    }

private:
    int m_flatEntries = 0;
    mutable std::mutex m_mutex;
    QStringList m_runs;
};

/// A link server in this process, its port file in a temporary data folder.
class LinkFixture
{
public:
    LinkFixture()
    {
        m_server = std::make_unique<Link::LinkServer>(m_out, m_err, portFile(), &m_application);
        m_server->addProvider(m_provider);
        m_server->startService();
        m_server->waitUntilUp();
    }
    ~LinkFixture()
    {
        m_server->stopServer();
        m_server.reset();
    }

    QString dataFolder() const { return m_home.filePath(QStringLiteral(".kelvane")); }
    QString home() const { return m_home.path(); }
    QString portFile() const
    {
        QDir().mkpath(dataFolder());
        return dataFolder() + QStringLiteral("/.lock");
    }
    int port() const { return m_server->port(); }
    NestedProvider& provider() { return m_provider; }
    Link::Testing::ApplicationDouble& application() { return m_application; }
    Link::CapturedLines& out() { return m_out; }
    Link::CapturedLines& err() { return m_err; }

private:
    QTemporaryDir m_home;
    Link::CapturedLines m_out;
    Link::CapturedLines m_err;
    Link::Testing::ApplicationDouble m_application;
    NestedProvider m_provider;
    std::unique_ptr<Link::LinkServer> m_server;
};

/// Serves hand-overs to this thread until `done` holds or `limit` passes.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace Kelvane::ShellEx::Testing
