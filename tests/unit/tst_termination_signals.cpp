/*
 * Raises real signals in the test process and checks that TerminationSignals turns them into
 * received() emissions in the owner's event loop, in order and without merging equal ones, and
 * that the earlier handlers return when it is destroyed. A test creates the watch first, raises
 * while it exists and then lets the event loop run. A signal such as SIGTERM raised with no
 * handler in place would end the test process.
 */
#include "platform/termination_signals.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>
#include <thread>

namespace {

// A type that a signal handler may write and normal code may read. 0 stands for no signal, since
// signal numbers start at 1.
volatile sig_atomic_t g_caughtBefore = 0;

void catchBefore(int number) {
    g_caughtBefore = number;
}

} // namespace

class TstTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void eachSignalIsToldOnTheOwnersThread_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fromAnotherThread");
        for (const int number : TerminationSignals::handled) {
            const QByteArray name = sigabbrev_np(number);
            QTest::newRow(name + " on the main thread") << number << false;
            QTest::newRow(name + " on another thread") << number << true;
        }
    }

    // The handler runs on whichever thread the signal hits; what it asks for runs in the owner's
    // event loop, and the signal no longer ends the process.
    void eachSignalIsToldOnTheOwnersThread() {
        QFETCH(int, number);
        QFETCH(bool, fromAnotherThread);
        TerminationSignals watch;
        QThread* toldOn = nullptr;
        connect(&watch, &TerminationSignals::received, this,
                [&toldOn] { toldOn = QThread::currentThread(); });
        QSignalSpy received(&watch, &TerminationSignals::received);

        // raise() signals the calling thread and returns after the handler has run, so after the
        // join the signal has already been handled on the other thread.
        if (fromAnotherThread)
            std::thread([number] { raise(number); }).join();
        else
            raise(number);
        // No event loop has run since the raise, so an emission seen here would have come from
        // inside the signal handler.
        QVERIFY(received.isEmpty());

        QVERIFY(received.wait());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), number);
        QCOMPARE(toldOn, thread());
    }

    void signalsThatComeTogetherAreEachToldInOrder() {
        TerminationSignals watch;
        QSignalSpy received(&watch, &TerminationSignals::received);
        raise(SIGHUP);
        raise(SIGTERM);
        raise(SIGTERM);

        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(received.at(1).at(0).toInt(), SIGTERM);
        QCOMPARE(received.at(2).at(0).toInt(), SIGTERM);
    }

    void theDispositionsFromBeforeComeBack() {
        // A handler of the test's own, rather than the default action, makes the restored state
        // visible without ending the process. It must be installed before the watch is created.
        struct sigaction before = {};
        before.sa_handler = &catchBefore;
        sigemptyset(&before.sa_mask);
        for (const int number : TerminationSignals::handled)
            QCOMPARE(sigaction(number, &before, nullptr), 0);

        {
            TerminationSignals watch;
            QSignalSpy received(&watch, &TerminationSignals::received);
            raise(SIGINT);
            QVERIFY(received.wait());
            // The watch replaces catchBefore instead of calling it as well.
            QCOMPARE(g_caughtBefore, 0);
        }
        for (const int number : TerminationSignals::handled) {
            raise(number);
            QCOMPARE(g_caughtBefore, number);
        }

        // Handlers belong to the whole process, so catchBefore is taken out again before the test
        // ends.
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        for (const int number : TerminationSignals::handled)
            sigaction(number, &byDefault, nullptr);
    }
};

QTEST_GUILESS_MAIN(TstTerminationSignals)
#include "tst_termination_signals.moc"
