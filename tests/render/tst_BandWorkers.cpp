// Built with the thread sanitizer, together with its own copy of the band workers.

#include "BandWorkers.h"

#include <QTest>
#include <atomic>
#include <stdexcept>
#include <vector>

class BandWorkersTest : public QObject
{
    Q_OBJECT
private slots:
    void everyBandOnceOneSlotAtATime_data();
    void everyBandOnceOneSlotAtATime();
    void failureIsRethrownAfterAllBands_data();
    void failureIsRethrownAfterAllBands();
    void unspreadJobStaysOnCaller();
};

void BandWorkersTest::everyBandOnceOneSlotAtATime_data()
{
    QTest::addColumn<int>("helpers");
    QTest::newRow("no helper") << 0;
    QTest::newRow("one helper") << 1;
    QTest::newRow("three helpers") << 3;
}

void BandWorkersTest::everyBandOnceOneSlotAtATime()
{
    QFETCH(int, helpers);
    TBandWorkers workers(helpers);
    QCOMPARE(workers.slotCount(), helpers + 1);
    // Many short jobs back to back, of growing and shrinking size: a helper still finishing
    // one must never take a band of the next, nor run while the caller believes the job done.
    // The largest is more than one job's worth of bands.
    for (int count : {0, 1, 2, 3, 17, 136, 1000, 5, 70000, 2}) {
        for (int round = 0; round < (count > 10000 ? 2 : 40); ++round) {
            std::vector<int> runs(std::size_t(count), 0); // plain ints: the sanitizer checks them
            std::vector<std::atomic<int>> busy(std::size_t(workers.slotCount()));
            std::atomic<bool> overlap{false};
            std::atomic<bool> badSlot{false};
            workers.run(count, [&](int band, int slot) {
                if (slot < 0 || slot >= workers.slotCount()) {
                    badSlot = true;
                    return;
                }
                if (busy[std::size_t(slot)].fetch_add(1) != 0)
                    overlap = true;
                ++runs[std::size_t(band)];
                busy[std::size_t(slot)].fetch_sub(1);
            });
            QVERIFY(!badSlot);
            QVERIFY(!overlap);
            for (int band = 0; band < count; ++band)
                if (runs[std::size_t(band)] != 1)
                    QFAIL(qPrintable(QStringLiteral("%1 bands, round %2: band %3 ran %4 times")
                                         .arg(count)
                                         .arg(round)
                                         .arg(band)
                                         .arg(runs[std::size_t(band)])));
        }
    }
}

void BandWorkersTest::failureIsRethrownAfterAllBands_data()
{
    everyBandOnceOneSlotAtATime_data();
}

void BandWorkersTest::failureIsRethrownAfterAllBands()
{
    QFETCH(int, helpers);
    TBandWorkers workers(helpers);
    for (int failing : {0, 31, 63}) {
        std::vector<int> runs(64, 0);
        try {
            workers.run(64, [&](int band, int) {
                ++runs[std::size_t(band)];
                if (band == failing || band == 40)
                    throw std::runtime_error("band " + std::to_string(band));
            });
            QFAIL("no exception");
        } catch (const std::runtime_error& e) {
            const QByteArray what = e.what();
            QVERIFY2(what == "band 40" || what == "band " + QByteArray::number(failing), what);
        }
        for (int band = 0; band < 64; ++band)
            QCOMPARE(runs[std::size_t(band)], 1);
        // The next job is not disturbed by the last one's failure.
        std::atomic<int> sum{0};
        workers.run(10, [&](int band, int) { sum += band; });
        QCOMPARE(sum.load(), 45);
    }
}

void BandWorkersTest::unspreadJobStaysOnCaller()
{
    TBandWorkers workers(2);
    std::vector<int> taken;
    workers.run(
        50, [&](int, int slot) { taken.push_back(slot); }, false);
    QCOMPARE(taken, std::vector<int>(50, 0));
}

QTEST_GUILESS_MAIN(BandWorkersTest)
#include "tst_BandWorkers.moc"
