#pragma once

#include "httpclient.h"

#include <core/net/net_export.h>

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace Kelvane::Net::Internal {

/// libcurl, opened on the first request instead of with every library that links the HTTP
/// client: it and the score of libraries it needs (TLS, Kerberos, LDAP, SSH, ...) would
/// otherwise be mapped and relocated at every start, though most runs make no request.
/// Opened once and never closed: curl_global_init's state lives in it for the process's
/// life. Immutable after construction; any thread.
class KELVANE_CORE_NET_EXPORT CurlLibrary
{
public:
    /// Opens the library of that file name and looks up the functions the client calls.
    explicit CurlLibrary(const QByteArray& fileName);
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    /// The library this build was linked against, opened by the first caller.
    static const CurlLibrary& shared();

    /// Why the library cannot be used; empty when it can.
    const QString& failure() const { return m_failure; }

    // Set only when failure() is empty. Called through pointers, setopt and getinfo are not
    // checked against their options' types as curl's own macros would.
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;

private:
    QString m_failure;
};

/// HttpClient::send through the given library rather than the shared one.
KELVANE_CORE_NET_EXPORT HttpResponse sendThrough(const CurlLibrary& library,
                                                 const HttpRequest& request, QByteArray& body);

} // namespace Kelvane::Net::Internal
