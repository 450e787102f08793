// 200 MB to the HTTPS stand-in on 127.0.0.1: one upload job against the curl
// command line sending the same file to the same stand-in, with the peak
// memory of this process.

#include "bench/benchsupport.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/handlerupload.h"
#include "network/networkexchange.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "support/standin.h"
#include "support/uploadservers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// 200 × 1048576 = 209,715,200 bytes; mb below is 200, so the printed MB/s figures are in units of
// 1048576 bytes.
constexpr qint64 kSize = 200 * 1048576LL;

// VmHWM is the process's peak resident size, which never falls, so later readings include every
// earlier job.
long peakRssKb() { return pryx::bench::statusKb("VmHWM:"); }

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, because the platform plugin is picked when the application
    // object starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    pryx::test::StandIn standIn;
    if (!standIn.start(1 << 20)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standIn.error()));
        return 1;
    }
    const QString file = pryx::test::makeDataFile(dir.filePath(QStringLiteral("big.bin")), kSize);
    UploadModel model;
    pryx::setServiceHostOverride(pryx::Service::Api, standIn.host());
    pryx::net::services().appTitle = [] { return QStringLiteral("Pryx bench"); };
    pryx::net::services().isAuth = [] { return false; };
    // Captures model by reference; the model must outlive every upload that asks for it.
    pryx::net::services().uploadModel = [&] { return &model; };
    Setting::instance()->setValue(QStringLiteral("useProxy"), QStringLiteral("false"));
    // Set to twice the file's size, well above the 200 MB being sent.
    Setting::instance()->setValue(QStringLiteral("max_post_size"), QString::number(kSize * 2));
    const long rssBefore = peakRssKb();

    NetworkExchange ex;
    // One upload job, from the call to its end (create request and transfer).
    auto runJob = [&]() -> double {
        QEventLoop loop;
        bool ok = false;
        QMetaObject::Connection c1 =
            QObject::connect(&model, &UploadModel::uploadComplete, &loop, [&] { ok = true; loop.quit(); });
        // An error quits the loop without setting ok, so runJob returns -1 and main exits with 1.
        QMetaObject::Connection c2 = QObject::connect(&ex, &NetworkExchange::error, &loop, [&](QString e) {
            std::fprintf(stderr, "error: %s\n", qPrintable(e));
            loop.quit();
        });
        QElapsedTimer t;
        t.start();
        ex.uploadFiles({file});
        loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        // elapsed() is in milliseconds; dividing by 1000 gives seconds, which both rate and ratio
        // use.
        return ok ? t.elapsed() / 1000.0 : -1;
    };
    const int rounds = 5;
    std::vector<double> ratios, jobs, curls;
    const double mb = kSize / 1048576.0;
    for (int r = 0; r < rounds; ++r) {
        double job = 0, cu = 0;
        // Both contenders run once per round, and inTurns is given the round number.
        pryx::bench::inTurns(r, [&] { job = runJob(); }, [&] { cu = pryx::bench::curlPut(standIn, file); });
        // A failed job or curl run ends the benchmark with exit code 1, printing no summary.
        if (job <= 0 || cu <= 0)
            return 1;
        jobs.push_back(mb / job);
        curls.push_back(mb / cu);
        // Equals the job's throughput over curl's: curl taking 2 s and the job 2.5 s gives 0.8.
        ratios.push_back(cu / job);
        std::printf("round %d: job %.1f MB/s, curl %.1f MB/s\n", r + 1, mb / job, mb / cu);
        std::fflush(stdout);
    }
    using pryx::bench::median;
    // Peak after all five jobs; compared with rssBefore, it shows how much the uploads raised the
    // high-water mark.
    const long rssAfter = peakRssKb();
    std::printf("upload job: median %.1f MB/s\n", median(jobs));
    std::printf("curl:       median %.1f MB/s\n", median(curls));
    std::printf("median ratio job/curl throughput: %.2f (target at least 0.9)\n", median(ratios));
    std::printf("peak RSS: %ld kB before the jobs, %ld kB after %d jobs of %.0f MB\n", rssBefore, rssAfter,
                rounds, mb);
    Setting::instance()->flush();
    return 0;
}
