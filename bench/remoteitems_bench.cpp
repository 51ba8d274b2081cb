// Times remoteitems against curl, side by side on this machine: listing 10,000 keys from
// the S3 test server (pages of 200, as the S3 file system lists), and downloading 100 MB
// from the S3 test server and from a local HTTP server, and 1 GB (the largest body a
// download may have) from the HTTP server. The two programs take turns, seven runs each
// (three for the listing and the 1 GB); it prints the median wall times and the peak
// resident memory of each side. For a download curl writes the body to a file (-o) beside
// the temporary files of remoteitems, and the file is deleted within curl's time;
// remoteitems stores the body in a temporary file, prints it and deletes it. Both programs' fixed
// costs (start-up, a one-byte download) are measured too, and each 100 MB download is also given
// without them. Needs the S3 test server (scripts/install-deps.sh) and curl.
#include <filesystems/s3/tests/s3testserver.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr qint64 s_bigSize = 100 * 1024 * 1024;
// The largest body a download may have.
constexpr qint64 s_largestSize = qint64(1) << 30;
constexpr int s_keyCount = 10000;
// Runs of each side per download: medians steady the figures of a shared machine.
constexpr int s_downloadRounds = 7;
const char* s_emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Serves s_bigSize bytes to every GET (one byte to /one.bin, s_largestSize to /largest.bin),
// one connection at a time.
class BigFileServer
{
public:
    BigFileServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_socket, 4);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BigFileServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        const std::string chunk(1024 * 1024, 'w');
        for (;;) {
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            const qint64 size = request.rfind("GET /one.bin ", 0) == 0 ? 1
                : request.rfind("GET /largest.bin ", 0) == 0           ? s_largestSize
                                                                       : s_bigSize;
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size)
                + "\r\nConnection: close\r\n\r\n";
            bool ok = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            for (qint64 sent = 0; ok && sent < size; sent += qint64(chunk.size())) {
                const size_t piece = size_t(std::min<qint64>(qint64(chunk.size()), size - sent));
                size_t done = 0;
                while (ok && done < piece) {
                    const ssize_t n
                        = ::send(connection, chunk.data() + done, piece - done, MSG_NOSIGNAL);
                    ok = n > 0;
                    done += ok ? size_t(n) : 0;
                }
            }
            ::close(connection);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

struct Measure
{
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

// Runs the program with standard output to /dev/null; wall time and peak RSS.
Measure runOnce(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    Measure measure;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        measure.status = -1;
        return measure;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    measure.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKb = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Pair
{
    Measure ours;
    Measure curl;
    bool ok = true;
};

// Runs the two commands in turns, `rounds` times each: the median wall time and the peak
// RSS of each. `curlOutput`, when given, is the file curl writes; it is deleted after
// every run of curl.
Pair sideBySide(const std::vector<std::string>& ours, const std::vector<std::string>& curl,
                int rounds, const std::string& curlOutput = std::string())
{
    Pair pair;
    std::vector<double> oursTimes;
    std::vector<double> curlTimes;
    for (int i = 0; i < rounds && pair.ok; ++i) {
        for (const auto* command : {&ours, &curl}) {
            Measure one = runOnce(*command);
            if (command == &curl && !curlOutput.empty()) {
                // remoteitems deletes its temporary file before it ends: curl's file goes
                // within curl's time.
                const auto start = std::chrono::steady_clock::now();
                std::remove(curlOutput.c_str());
                one.seconds
                    += std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                           .count();
            }
            if (one.status != 0) {
                std::fprintf(stderr, "%s failed with status %d\n", (*command)[0].c_str(),
                             one.status);
                pair.ok = false;
                break;
            }
            Measure& side = command == &ours ? pair.ours : pair.curl;
            (command == &ours ? oursTimes : curlTimes).push_back(one.seconds);
            side.peakKb = std::max(side.peakKb, one.peakKb);
        }
    }
    if (pair.ok) {
        pair.ours.seconds = median(oursTimes);
        pair.curl.seconds = median(curlTimes);
    }
    return pair;
}

void report(const char* task, const Pair& pair)
{
    if (!pair.ok) {
        std::printf("%-30s failed\n", task);
        return;
    }
    std::printf("%-30s %9.3f s %9.3f s %7.2fx %9.1f MB %9.1f MB\n", task, pair.ours.seconds,
                pair.curl.seconds, pair.ours.seconds / pair.curl.seconds, pair.ours.peakKb / 1024.0,
                pair.curl.peakKb / 1024.0);
}

// The download's time without each program's fixed costs (the one-byte download).
void reportNet(const char* task, const Pair& download, const Pair& fixed)
{
    if (!download.ok || !fixed.ok)
        return;
    const double ours = download.ours.seconds - fixed.ours.seconds;
    const double curl = download.curl.seconds - fixed.curl.seconds;
    std::printf("%-30s %9.3f s %9.3f s %7.2fx\n", task, ours, curl, ours / curl);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    using Kelvane::Testing::S3TestServer;
    const std::string remoteitems
        = QString(QCoreApplication::applicationDirPath() + QStringLiteral("/remoteitems"))
              .toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is not installed\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());

    std::fprintf(stderr, "seeding the S3 test server (10,000 keys and 100 MB)...\n");
    const QJsonObject bucket {
        {QStringLiteral("name"), QStringLiteral("bench")},
        {QStringLiteral("generated"),
         QJsonArray {QJsonObject {{QStringLiteral("prefix"), QStringLiteral("keys/k")},
                                  {QStringLiteral("count"), s_keyCount},
                                  {QStringLiteral("size"), 1}}}},
        {QStringLiteral("sized"),
         QJsonObject {{QStringLiteral("big.bin"), double(s_bigSize)},
                      {QStringLiteral("one.bin"), 1}}}};
    std::unique_ptr<S3TestServer> server;
    try {
        server = std::make_unique<S3TestServer>(
            QJsonObject {{QStringLiteral("buckets"), QJsonArray {bucket}}});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    BigFileServer web;
    const std::string endpoint = server->endpoint().toStdString();
    qputenv("KELVANE_S3_ENDPOINT", server->endpoint().toLocal8Bit());
    qputenv("KELVANE_S3_ACCESS_KEY_ID", S3TestServer::keyId().toLocal8Bit());
    qputenv("KELVANE_S3_SECRET_ACCESS_KEY", S3TestServer::secret().toLocal8Bit());
    const std::string user
        = QString(S3TestServer::keyId() + u':' + S3TestServer::secret()).toStdString();
    const std::vector<std::string> curlS3 {
        "curl",   "-sSf", "--aws-sigv4", "aws:amz:us-east-1:s3",
        "--user", user,   "-H",          std::string("x-amz-content-sha256: ") + s_emptyHash};

    std::printf("%-30s %11s %11s %8s %12s %12s\n", "task (median)", "remoteitems", "curl", "ratio",
                "peak RSS", "curl RSS");

    // The listing: our pages of 200 against curl fetching the same 50 pages in one process.
    std::vector<std::string> curlList = curlS3;
    for (int first = 0; first < s_keyCount; first += 200) {
        // Parameters in sorted order: curl signs the query as it is written.
        std::string url = endpoint + "/bench?delimiter=%2F";
        if (first > 0) {
            char marker[32];
            std::snprintf(marker, sizeof(marker), "keys%%2Fk%05d", first - 1);
            url += std::string("&marker=") + marker;
        }
        curlList.push_back(url + "&max-keys=200&prefix=keys%2F");
    }
    report("S3 list 10,000 keys",
           sideBySide({remoteitems, "--list", "s3|bench/keys"}, curlList, 3));

    // Downloads: curl stores the body in a file on the same disk as our temporary files.
    const std::string curlFile = QString(home.path() + QStringLiteral("/curl.out")).toStdString();
    const auto curlTo = [&curlFile](std::vector<std::string> command, const std::string& url) {
        command.insert(command.end(), {"-o", curlFile, url});
        return command;
    };
    const std::vector<std::string> curlPlain {"curl", "-sSf"};
    const std::string webUrl = "http://127.0.0.1:" + std::to_string(web.port());

    const Pair s3Fixed
        = sideBySide({remoteitems, "s3|bench/one.bin"}, curlTo(curlS3, endpoint + "/bench/one.bin"),
                     s_downloadRounds, curlFile);
    const Pair s3Big
        = sideBySide({remoteitems, "s3|bench/big.bin"}, curlTo(curlS3, endpoint + "/bench/big.bin"),
                     s_downloadRounds, curlFile);
    const Pair webFixed
        = sideBySide({remoteitems, "web|" + webUrl + "/one.bin"},
                     curlTo(curlPlain, webUrl + "/one.bin"), s_downloadRounds, curlFile);
    const Pair webBig
        = sideBySide({remoteitems, "web|" + webUrl + "/big.bin"},
                     curlTo(curlPlain, webUrl + "/big.bin"), s_downloadRounds, curlFile);
    report("S3 download 1 byte", s3Fixed);
    report("S3 download 100 MB", s3Big);
    report("web download 1 byte", webFixed);
    report("web download 100 MB", webBig);
    // The largest body, whose time the fixed costs hardly change; fewer turns (1 GB each).
    report("web download 1 GB",
           sideBySide({remoteitems, "web|" + webUrl + "/largest.bin"},
                      curlTo(curlPlain, webUrl + "/largest.bin"), 3, curlFile));
    std::printf("without the 1-byte download's time:\n");
    reportNet("S3 download 100 MB", s3Big, s3Fixed);
    reportNet("web download 100 MB", webBig, webFixed);
    return 0;
}
