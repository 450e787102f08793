// The whole upload path as a user takes it: `pryx FILE` handed to the
// running program, which creates the file on the HTTPS stand-in and sends
// it, timed from the command to the last byte the stand-in received,
// against the curl command line sending the same file to the same stand-in.
// 96 MB, the two taking turns, at least five rounds; throughput ratio
// (curl's time over Pryx's) printed as min / median / max.
//   build/bench/bench_uploadpath [rounds]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/benchsupport.h"
#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/uploadservers.h"

namespace {

constexpr qint64 kSize = 96 * 1000 * 1000LL;

// PUTs of the whole file the stand-in has received.
int wholePuts(const pryx::test::StandIn &standIn)
{
    int n = 0;
    for (const auto &r : standIn.requests())
        n += r.method == "PUT" && r.size == kSize;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    pryx::test::StandIn standIn;
    if (!standIn.start(0)) {   // bodies only hashed
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standIn.error()));
        return 1;
    }
    const QString file = pryx::test::makeDataFile(dir.filePath(QStringLiteral("big.bin")), kSize);
    Setting *s = Setting::instance();
    s->setValue(QStringLiteral("token"), QStringLiteral("bench-token"));
    s->setValue(QStringLiteral("max_post_size"), QString::number(kSize * 2));
    if (!s->flush())
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("PRYX_API_HOST"), standIn.host());
    env.insert(QStringLiteral("PRYX_EXTRA_CA_FILE"), standIn.caFile());
    pryx::test::RunningChild running;
    if (!running.start(pryx::test::programPath(), {}, env) || !pryx::test::waitUntil([&] {
            return QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Pryx/pryx.socket"));
        }, 15000)) {
        std::fprintf(stderr, "pryx did not start: %s\n", running.output().constData());
        return 1;
    }
    QThread::msleep(1500);   // past its start

    auto runPryx = [&]() -> double {
        const int before = wholePuts(standIn);
        QElapsedTimer t;
        t.start();
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(pryx::test::programPath(), {file});
        if (!pryx::test::waitUntil([&] { return wholePuts(standIn) > before; }, 120000, 2))
            return -1;
        const double seconds = t.nsecsElapsed() / 1e9;
        second.waitForFinished(10000);
        return seconds;
    };
    auto runCurl = [&]() -> double {
        QProcess curl;
        curl.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer t;
        t.start();
        curl.start(QStringLiteral("curl"),
                   {"-sS", "-o", "/dev/null", "--cacert", standIn.caFile(), "-X", "PUT", "-T", file,
                    "https://" + standIn.host() + "/upload/drive/v1/files/bench?fields=id"});
        curl.waitForFinished(600000);
        return curl.exitCode() == 0 ? t.nsecsElapsed() / 1e9 : -1;
    };

    std::vector<double> pryxRates, curlRates, ratios;
    const double mb = kSize / 1e6;
    for (int r = 0; r < rounds; ++r) {
        double p = 0, c = 0;
        if (r % 2 == 0) {
            p = runPryx();
            c = runCurl();
        } else {
            c = runCurl();
            p = runPryx();
        }
        if (p <= 0 || c <= 0) {
            std::fprintf(stderr, "round %d failed\n", r + 1);
            return 1;
        }
        pryxRates.push_back(mb / p);
        curlRates.push_back(mb / c);
        ratios.push_back(c / p);
        std::printf("round %d: pryx FILE %.3f s (%.0f MB/s), curl %.3f s (%.0f MB/s)\n", r + 1, p, mb / p, c, mb / c);
        std::fflush(stdout);
    }
    using pryx::bench::spread;
    std::printf("min / median / max over %d rounds of %.0f MB\n", rounds, mb);
    std::printf("pryx FILE to the running program, command to last byte: %s MB/s\n", spread(pryxRates, 0).constData());
    std::printf("curl: %s MB/s\n", spread(curlRates, 0).constData());
    std::printf("throughput ratio pryx / curl: %s (target at least 1.0)\n", spread(ratios).constData());
    running.stop();
    return 0;
}
