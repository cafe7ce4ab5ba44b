/*
 * Checks how a recording is written to and read from JSON, and the local timestamp type it uses.
 * Valid input has to survive the round trip apart from the duration, which is stored in whole
 * milliseconds. Malformed fields must throw RecordingFormatError, whereas an unreadable date on
 * its own makes LocalDateTime::parse return an empty optional.
 */
#include "models/custom_recording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Text that does not parse as a JSON object gives an empty object, not an error.
QJsonObject element(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// The starting point for the failure rows, each of which spoils a single key. It has to stay
// acceptable itself, or those rows would throw for another reason.
const char* valid = R"({"id":"recording_1","name":"Mea","filePath":"/r/recording_1.m4a",
    "durationMs":1999,"createdAt":"2025-03-14T09:26:53.589793","volumeGain":2})";
} // namespace

class TstCustomRecording : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEverything() {
        // QTime stops at milliseconds, so the remaining 793 microseconds are passed separately;
        // together they print as .589793.
        const LocalDateTime at(QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 589)), 793);
        // One microsecond short of two seconds, to show that the duration is cut to 1999 ms and
        // not rounded to 2000.
        const CustomRecording r("recording_1", "Mea", "/r/recording_1.m4a", 1999999us, at, 1.5);
        const QJsonObject json = r.toJson();
        QCOMPARE(json.value("durationMs").toInteger(), 1999);
        QCOMPARE(json.value("createdAt").toString(), QStringLiteral("2025-03-14T09:26:53.589793"));
        const CustomRecording back = CustomRecording::fromJson(json);
        QCOMPARE(back.duration(), 1999ms);
        QCOMPARE(back.createdAt(), at);
        QCOMPARE(back.volumeGain(), 1.5);
        QCOMPARE(back.copyWithName("Alt").name(), QStringLiteral("Alt"));
        QCOMPARE(back.copyWithName("Alt").id(), back.id());
    }

    void createdAtOmitsZeroMicroseconds() {
        const LocalDateTime at(QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 589)), 0);
        QCOMPARE(at.toIsoString(), QStringLiteral("2025-03-14T09:26:53.589"));
    }

    void volumeGain_data() {
        QTest::addColumn<QString>("gainJson");
        QTest::addColumn<double>("expected");
        // An empty fragment leaves the key out altogether, which must read the same as an explicit
        // null: gain 1.0.
        QTest::newRow("absent") << "" << 1.0;
        QTest::newRow("null") << R"(,"volumeGain":null)" << 1.0;
        QTest::newRow("integer") << R"(,"volumeGain":2)" << 2.0;
        QTest::newRow("float") << R"(,"volumeGain":0.75)" << 0.75;
    }
    void volumeGain() {
        QFETCH(QString, gainJson);
        QFETCH(double, expected);
        const QByteArray json = R"({"id":"recording_1","name":"Mea","filePath":"/p",)"
                                R"("durationMs":1000,"createdAt":"2025-03-14T09:26:53.589")" +
                                gainJson.toUtf8() + "}";
        QCOMPARE(CustomRecording::fromJson(element(json.constData())).volumeGain(), expected);
    }

    void invalidElementsFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("fractional duration") << "durationMs"
                                             << "1500.5";
        QTest::newRow("duration as text") << "durationMs"
                                          << R"("1500")";
        QTest::newRow("not a date") << "createdAt"
                                    << R"("yesterday")";
        // February 30 must be refused, not rolled over into March.
        QTest::newRow("impossible date") << "createdAt"
                                         << R"("2025-02-30T10:00:00")";
        QTest::newRow("id as number") << "id"
                                      << "5";
        QTest::newRow("name missing") << "name"
                                      << "";
        QTest::newRow("path null") << "filePath"
                                   << "null";
        QTest::newRow("gain as text") << "volumeGain"
                                      << R"("2")";
        // A whole number in form, but far beyond what a 64-bit integer can hold.
        QTest::newRow("huge duration") << "durationMs"
                                       << "1e300";
    }
    void invalidElementsFail() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QJsonObject json = element(valid);
        // An empty value means the key is removed. Otherwise the value is wrapped in an array,
        // because QJsonDocument takes only an object or array at the top level: 5 is parsed as [5]
        // and taken back out.
        if (value.isEmpty())
            json.remove(key);
        else
            json.insert(key, QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().at(0));
        QVERIFY_THROWS_EXCEPTION(RecordingFormatError, CustomRecording::fromJson(json));
    }

    void dateForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("utcMicros"); // 0: local time, compared separately
        QTest::addColumn<bool>("valid");
        QTest::newRow("utc") << "2025-03-14T09:26:53.589793Z" << qint64(1741944413589793) << true;
        // 11:26:53 at +02:00 is 09:26:53 UTC, the same second as the row above without its
        // fraction, hence the 000000 at the end.
        QTest::newRow("offset") << "2025-03-14T11:26:53+02:00" << qint64(1741944413000000) << true;
        QTest::newRow("basic offset")
            << "2025-03-14T11:26:53+0200" << qint64(1741944413000000) << true;
        QTest::newRow("date only") << "2025-03-14" << qint64(0) << true;
        QTest::newRow("space separator") << "2025-03-14 09:26:53" << qint64(0) << true;
        QTest::newRow("month 13") << "2025-13-14T09:26:53" << qint64(0) << false;
        // 24:00:00 is not accepted as midnight of the next day.
        QTest::newRow("hour 24") << "2025-03-14T24:00:00" << qint64(0) << false;
        QTest::newRow("trailing junk") << "2025-03-14T09:26:53xyz" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        // Has the shape of an offset, but the hours are out of range.
        QTest::newRow("offset hours 99") << "2025-03-14T09:26:53+99:00" << qint64(0) << false;
    }
    void dateForms() {
        QFETCH(QString, text);
        QFETCH(qint64, utcMicros);
        QFETCH(bool, valid);
        const auto parsed = LocalDateTime::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // Rows with 0 are checked for validity alone, since their moment depends on the time zone
        // of the machine. Invalid rows stop here too, as there is no value to dereference.
        if (valid && utcMicros != 0)
            QCOMPARE(parsed->microsecondsSinceEpoch(), utcMicros);
    }

    void localTimeWithoutZoneParsesBackToTheSameMoment() {
        // The text carries no zone, so parsing must read it as local time and keep the
        // microseconds for both sides to agree.
        const LocalDateTime now = LocalDateTime::now();
        const auto back = LocalDateTime::parse(now.toIsoString());
        QVERIFY(back);
        QCOMPARE(back->microsecondsSinceEpoch(), now.microsecondsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TstCustomRecording)
#include "tst_custom_recording.moc"
