#include "theme/cam16.h"
#include "theme/color_space.h"
#include "theme/hct.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class TstHct : public QObject {
    Q_OBJECT
private slots:
    // Published CAM16 coordinates of the sRGB primaries and white in the default viewing
    // conditions, and their CIE L*.
    void referenceColors_data() {
        QTest::addColumn<QRgb>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("j");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 46.445 << 53.233;
        QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 79.332 << 87.737;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 25.466 << 32.303;
        QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0 << 100.0;
    }

    void referenceColors() {
        QFETCH(QRgb, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, j);
        QFETCH(double, tone);
        const Cam16 cam = Cam16::fromArgb(argb);
        const Hct hct = Hct::fromArgb(argb);
        QVERIFY2(std::abs(cam.hue() - hue) < 0.01, qPrintable(QString::number(cam.hue())));
        QVERIFY2(std::abs(cam.chroma() - chroma) < 0.01, qPrintable(QString::number(cam.chroma())));
        QVERIFY2(std::abs(cam.j() - j) < 0.01, qPrintable(QString::number(cam.j())));
        QVERIFY2(std::abs(hct.tone() - tone) < 0.01, qPrintable(QString::number(hct.tone())));
        QCOMPARE(hct.hue(), cam.hue());
        QCOMPARE(hct.chroma(), cam.chroma());
    }

    void greysHaveNoChromaAndToneIsLstar_data() {
        QTest::addColumn<QRgb>("grey");
        QTest::addColumn<double>("tone");
        // L* of sRGB greys from the CIE definition: 0x80 is Y 21.586, L* 53.585.
        QTest::newRow("black") << 0xFF000000u << 0.0;
        QTest::newRow("0x80") << 0xFF808080u << 53.585;
        QTest::newRow("0x77") << 0xFF777777u << 50.034;
    }

    void greysHaveNoChromaAndToneIsLstar() {
        QFETCH(QRgb, grey);
        QFETCH(double, tone);
        const Hct hct = Hct::fromArgb(grey);
        QVERIFY2(std::abs(hct.tone() - tone) < 0.01, qPrintable(QString::number(hct.tone())));
        // The viewing conditions adapt incompletely to white, so greys keep a trace of chroma.
        QVERIFY(hct.chroma() < 2.0);
        QCOMPARE(ColorSpace::argbFromLstar(hct.tone()), grey);
    }

    // sRGB -> HCT -> sRGB gives the colour back: the forward and inverse CAM16 agree and the
    // solver finds J for the tone. One channel step of slack for rounding.
    void roundTrip_data() {
        QTest::addColumn<QRgb>("argb");
        const QRgb fixed[] = {0xFFB31033, 0xFFD4920B, 0xFF0D7377, 0xFF1A5276,
                              0xFF5B7BA6, 0xFF0253D6, 0xFF6B46C1, 0xFFDF73FF,
                              0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                              0xFF00FFFF, 0xFFFF00FF, 0xFF010101, 0xFFFEFEFE};
        for (QRgb c : fixed)
            QTest::addRow("%08X", c) << c;
        QRandomGenerator rng(20240611);
        for (int i = 0; i < 200; ++i) {
            const QRgb c = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
            QTest::addRow("random %08X", c) << c;
        }
    }

    void roundTrip() {
        QFETCH(QRgb, argb);
        const Hct hct = Hct::fromArgb(argb);
        const QRgb back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
        QVERIFY2(
            channelDistance(back, argb) <= 1,
            qPrintable(QStringLiteral("%1 came back as %2").arg(argb, 8, 16).arg(back, 8, 16)));
    }

    // A chroma that sRGB lacks gives the most chromatic colour of that hue and tone: it lies
    // on the gamut boundary (a channel at 0 or 255), and asking for even more changes nothing.
    void outOfGamutChromaIsClampedToTheBoundary_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("tone");
        for (double hue : {0.0, 27.0, 90.0, 142.0, 200.0, 282.0, 330.0}) {
            for (double tone : {10.0, 40.0, 80.0, 95.0})
                QTest::addRow("hue %g tone %g", hue, tone) << hue << tone;
        }
    }

    void outOfGamutChromaIsClampedToTheBoundary() {
        QFETCH(double, hue);
        QFETCH(double, tone);
        const Hct hct = Hct::from(hue, 150.0, tone);
        QVERIFY2(std::abs(hct.tone() - tone) < 0.5, qPrintable(QString::number(hct.tone())));
        // Near white or black little chroma is left, and 8-bit rounding then moves the hue more.
        QVERIFY2(hueDistance(hct.hue(), hue) < std::max(2.0, 30.0 / hct.chroma()),
                 qPrintable(QString::number(hct.hue())));
        QVERIFY(hct.chroma() < 150.0);
        const QRgb c = hct.toArgb();
        const bool onBoundary = std::min({qRed(c), qGreen(c), qBlue(c)}) <= 1 ||
                                std::max({qRed(c), qGreen(c), qBlue(c)}) >= 254;
        QVERIFY2(onBoundary, qPrintable(QString::number(c, 16)));
        QCOMPARE(Hct::from(hue, 1000.0, tone).toArgb(), c);
    }

    void inGamutRequestKeepsHueChromaAndTone_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        // Moderate chroma at middle tones, well inside sRGB. One 8-bit step moves the hue by
        // about 30 / chroma degrees.
        QTest::newRow("violet") << 290.0 << 36.0 << 40.0;
        QTest::newRow("green") << 142.0 << 30.0 << 60.0;
        QTest::newRow("red") << 27.0 << 20.0 << 50.0;
        QTest::newRow("warm grey") << 75.0 << 6.0 << 50.0;
        QTest::newRow("cyan") << 200.0 << 16.0 << 30.0;
    }

    void inGamutRequestKeepsHueChromaAndTone() {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct hct = Hct::from(hue, chroma, tone);
        // Rounding to 8-bit channels moves the colour slightly.
        QVERIFY2(std::abs(hct.tone() - tone) < 0.5, qPrintable(QString::number(hct.tone())));
        QVERIFY2(std::abs(hct.chroma() - chroma) < 1.5, qPrintable(QString::number(hct.chroma())));
        QVERIFY2(hueDistance(hct.hue(), hue) < std::max(1.0, 30.0 / chroma),
                 qPrintable(QString::number(hct.hue())));
    }

    void extremeTonesAreBlackAndWhite() {
        QCOMPARE(Hct::from(120.0, 50.0, 0.0).toArgb(), 0xFF000000u);
        QCOMPARE(Hct::from(120.0, 50.0, 100.0).toArgb(), 0xFFFFFFFFu);
    }
};

QTEST_APPLESS_MAIN(TstHct)
#include "tst_hct.moc"
