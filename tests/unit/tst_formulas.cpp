/*
 * Checks the formula catalogue and the title shown for a selected id, which may name a catalogue
 * formula or one of the user's recordings. Title lookups run against a small library, or none, and
 * fall back to "+" when nothing matches. The other tests walk the real catalogue and pin who is
 * offered what, along with the shape of the prayer texts, so editing that content can fail them.
 */
#include "models/formulas.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Only the id and name matter to the title lookup; path, duration and time are filler.
CustomRecording recording(const QString& id, const QString& name) {
    return CustomRecording(id, name, "/tmp/" + id + ".m4a", 5s, LocalDateTime::now());
}
} // namespace

class TstFormulas : public QObject {
    Q_OBJECT
private slots:
    void displayValue_data() {
        using Recordings = std::optional<QList<CustomRecording>>;
        // The optional is the column's type, so rows wrap their ids in std::optional<QString>; a
        // bare string would not match it.
        QTest::addColumn<std::optional<QString>>("formulaId");
        QTest::addColumn<bool>("isMale");
        QTest::addColumn<Recordings>("recordings");
        QTest::addColumn<QString>("expected");
        const Recordings library = QList<CustomRecording>{recording("recording_1", "Prima"),
                                                          recording("recording_2", "A doua")};
        const std::optional<QString> none;
        QTest::newRow("absent") << none << true << library << "+";
        // Recordings() is an empty optional, meaning no library at all, which differs from a
        // library with an empty list.
        QTest::newRow("absent, no library") << none << false << Recordings() << "+";
        QTest::newRow("women's two-line title") << std::optional<QString>("formula5") << false
                                                << Recordings() << "Comuniune cu\nMaha Shakti";
        QTest::newRow("men's two-line title") << std::optional<QString>("formula5") << true
                                              << Recordings() << "Comuniune cu\nBrahman";
        QTest::newRow("recording by id")
            << std::optional<QString>("recording_2") << true << library << "A doua";
        // The library holds only recording_1 and recording_2, so an id that outlived its recording
        // shows "+".
        QTest::newRow("deleted recording")
            << std::optional<QString>("recording_3") << true << library << "+";
        QTest::newRow("recording without library")
            << std::optional<QString>("recording_1") << true << Recordings() << "+";
        QTest::newRow("unknown catalogue id")
            << std::optional<QString>("formula9") << true << library << "+";
        QTest::newRow("case matters")
            << std::optional<QString>("Formula1") << true << library << "+";
        // Men are not offered formula6, yet its title is still returned: the lookup does not
        // filter by availability.
        QTest::newRow("formula6 for men stays")
            << std::optional<QString>("formula6") << true << Recordings()
            << "Starea de fericire\na iubitului";
    }
    void displayValue() {
        QFETCH(std::optional<QString>, formulaId);
        QFETCH(bool, isMale);
        QFETCH(std::optional<QList<CustomRecording>>, recordings);
        QFETCH(QString, expected);
        QCOMPARE(getFormulaDisplayValue(formulaId, isMale, recordings), expected);
    }

    void catalogueOffersSevenFormulasToMenAndEightToWomen() {
        QStringList men, women;
        for (const Formula& f : formulas()) {
            if (f.availableForMale())
                men << f.id();
            if (f.availableForFemale())
                women << f.id();
        }
        // Compares the whole list, so the catalogue order is fixed as well as its members.
        QCOMPARE(women, QStringList({"formula1", "formula2", "formula3", "formula4", "formula5",
                                     "formula6", "formula7", "formula8"}));
        QVERIFY(!men.contains("formula6"));
        QCOMPARE(men.size(), 7);
        // The men's variant exists only as a stub, with zero duration and a short notice in place
        // of a prayer.
        QCOMPARE(findFormula("formula6")->durationMale(), 0us);
        QCOMPARE(findFormula("formula6")->textMale(), QStringLiteral("Nu se face!"));
        QCOMPARE(findFormula("formula1")->durationFemale(), 57s);
    }

    // The prayer texts are content: every one must be present, sized and shaped as the
    // scrolling view and the speech generator expect.
    void prayerTextsKeepTheirShape() {
        for (const Formula& f : formulas()) {
            for (bool male : {true, false}) {
                const QString text = f.variant(male).text;
                const QString where = f.id() + (male ? " men" : " women");
                // The notice has 11 characters and would fail the minimum of 150 below, so it is
                // matched exactly and skipped.
                if (f.id() == "formula6" && male) {
                    QCOMPARE(text, QStringLiteral("Nu se face!"));
                    continue;
                }
                // These checks run in a loop and not as data rows, so the message has to name the
                // formula and variant that failed.
                QVERIFY2(text.size() >= 150 && text.size() <= 600, qPrintable(where));
                // Paragraphs are separated by an empty line; four is the most allowed.
                QVERIFY2(text.split("\n\n").size() <= 4, qPrintable(where));
                // U+015F and U+0163 are s and t with cedilla. Romanian uses U+0219 and U+021B,
                // which look nearly the same on screen, so a wrong letter is easily missed by eye.
                QVERIFY2(!text.contains(QChar(0x015F)) && !text.contains(QChar(0x0163)),
                         qPrintable(where + ": cedilla instead of comma below"));
            }
        }
        // True only if the text has exactly one run of underscores and it is n long. With n = 4,
        // "____" gives {4} and passes, while "____ ____" gives {4, 4} and fails.
        const auto blanks = [](const QString& text, int n) {
            static const QRegularExpression run("_+");
            QList<int> lengths;
            for (auto it = run.globalMatch(text); it.hasNext();)
                lengths << it.next().capturedLength();
            return lengths == QList<int>{n};
        };
        QVERIFY(blanks(findFormula("formula2")->textMale(), 6));
        for (bool male : {true, false}) {
            QVERIFY(blanks(findFormula("formula4")->variant(male).text, 4));
            // The spacing before the blank is part of the content: formula4 has a space there,
            // while formula5 joins the blank directly to "de".
            QVERIFY(findFormula("formula4")->variant(male).text.contains(" ____"));
            QVERIFY(findFormula("formula5")->variant(male).text.contains("numele de____"));
        }
        QVERIFY(findFormula("formula5")->textMale().contains("Brahman"));
        QVERIFY(findFormula("formula5")->textFemale().contains("Maha Shakti"));
        // These four share one text between men and women, so an edit to one variant must be made
        // to the other.
        for (const char* id : {"formula2", "formula3", "formula7", "formula8"})
            QCOMPARE(findFormula(id)->textMale(), findFormula(id)->textFemale());
        QVERIFY(findFormula("formula1")->textMale() != findFormula("formula1")->textFemale());
    }
};

QTEST_GUILESS_MAIN(TstFormulas)
#include "tst_formulas.moc"
