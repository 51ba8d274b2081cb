#include "curllibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace Kelvane::Net::Internal {

namespace {

const QLatin1String s_notLoaded("the network library %1 could not be loaded: %2");
const QLatin1String s_noFunction("the network library %1 has no function %2");
const QLatin1String s_notSetUp("the network library %1 could not be set up: %2");

} // namespace

CurlLibrary::CurlLibrary(const QByteArray& fileName)
{
    const QString name = QString::fromLocal8Bit(fileName);
    // dlopen rather than QLibrary: exactly this run-time name is opened, with no variants of
    // it tried. RTLD_NOW binds libcurl and everything it brings at once, so that a symbol
    // missing from one of them fails this load, which a request reports, instead of ending
    // the process at the first call that needs it. RTLD_LOCAL keeps their symbols out of
    // the lookups of libraries loaded later.
    void* handle = ::dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* cause = ::dlerror();
        m_failure = QString(s_notLoaded).arg(name, QString::fromLocal8Bit(cause ? cause : ""));
        return;
    }
    const auto resolve = [&](auto& function, const char* symbol) {
        if (!m_failure.isEmpty())
            return;
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            ::dlsym(handle, symbol));
        if (!function)
            m_failure = QString(s_noFunction).arg(name, QLatin1String(symbol));
    };
    decltype(&::curl_global_init) globalInit = nullptr;
    resolve(globalInit, "curl_global_init");
    resolve(easyInit, "curl_easy_init");
    resolve(easyCleanup, "curl_easy_cleanup");
    resolve(slistAppend, "curl_slist_append");
    resolve(slistFreeAll, "curl_slist_free_all");
    resolve(easySetopt, "curl_easy_setopt");
    resolve(easyGetinfo, "curl_easy_getinfo");
    resolve(easyPerform, "curl_easy_perform");
    resolve(easyStrerror, "curl_easy_strerror");
    if (!m_failure.isEmpty())
        return;
    if (const CURLcode result = globalInit(CURL_GLOBAL_DEFAULT); result != CURLE_OK)
        m_failure = QString(s_notSetUp).arg(name, QString::fromUtf8(easyStrerror(result)));
}

const CurlLibrary& CurlLibrary::shared()
{
    // Made once, by the first request of any thread; the others wait for it.
    static const CurlLibrary library(QByteArrayLiteral(KELVANE_CURL_LIBRARY));
    return library;
}

} // namespace Kelvane::Net::Internal
