/*
 * Runs two SingleInstance objects with the same key in one process to play a first and a second
 * start. The first claims the key; the second's claim fails and passes its request, with any
 * files, to the first, which emits raiseRequested and filesOpened. A last test claims a key whose
 * socket file was left without a listener.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TstSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirst() {
        // A fresh key per test keeps leftovers and parallel runs from meeting on one socket.
        const QString key = "velamor-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QSignalSpy opened(&first, &SingleInstance::filesOpened);

        SingleInstance second(key);
        QVERIFY(!second.claim());
        // The request reaches the first instance through the event loop, which wait keeps running
        // for up to 2 s.
        QVERIFY(raised.wait(2000));
        QCOMPARE(raised.count(), 1);
        QCOMPARE(opened.count(), 0);
    }

    // Paths may hold anything but a NUL, line breaks included.
    void secondStartHandsItsFilesOver() {
        const QString key = "velamor-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QSignalSpy opened(&first, &SingleInstance::filesOpened);

        // Spaces, diacritics, a line break and the characters %, # and ? must all arrive unchanged
        // and in order.
        const QStringList files{"/home/ana/Muzică/formula de la profesor.mp3",
                                "/tmp/două\nrânduri.ogg", "/tmp/100% #1?.wav"};
        SingleInstance second(key);
        QVERIFY(!second.claim(files));
        QVERIFY(opened.wait(2000));
        QCOMPARE(raised.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toStringList(), files);
    }

    void staleSocketOfADeadInstanceIsTakenOver() {
        const QString key = "velamor-test-" + QUuid::createUuid().toString(QUuid::Id128);
        // A killed instance leaves its socket file behind, bound but not listening.
        const QByteArray path = QDir(QDir::tempPath()).filePath(key).toLocal8Bit();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
        // Closing the descriptor does not remove the file; this makes sure the claim below really
        // meets a leftover.
        QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

        SingleInstance next(key);
        QVERIFY(next.claim());
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
