/*
 * Pins the list of colour presets and the three accent colours derived from a preset's colour. The
 * preset table fixes order, ids, labels and flags, while the derivation tables fix exact ARGB
 * results, including the lightness cap and the treatment of greys. Colours pass through one hex
 * helper before comparison, so a mismatch is reported in the notation the tables use.
 */
#include "constants/color_presets.h"

#include <QTest>

namespace {
// Pads to eight digits, so a colour with a small alpha keeps its leading zeros. Comparing QRgb
// directly would print plain decimal numbers on failure.
QString hex(QRgb c) {
    return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

class TstColorPresets : public QObject {
    Q_OBJECT
private slots:
    void presetsInSelectorOrder_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("isDark");
        QTest::addColumn<bool>("isMonochrome");
        QTest::newRow("1") << QStringLiteral("red") << QStringLiteral("Roșu") << 0xFFB31033u
                           << false << false;
        QTest::newRow("2") << QStringLiteral("gold") << QStringLiteral("Auriu") << 0xFFD4920Bu
                           << false << false;
        QTest::newRow("3") << QStringLiteral("teal") << QStringLiteral("Teal") << 0xFF0D7377u
                           << false << false;
        QTest::newRow("4") << QStringLiteral("ocean") << QStringLiteral("Ocean") << 0xFF1A5276u
                           << false << false;
        QTest::newRow("5") << QStringLiteral("slate") << QStringLiteral("Ardezie") << 0xFF5B7BA6u
                           << false << false;
        QTest::newRow("6") << QStringLiteral("blue") << QStringLiteral("Albastru") << 0xFF0253D6u
                           << false << false;
        QTest::newRow("7") << QStringLiteral("purple") << QStringLiteral("Mov") << 0xFF6B46C1u
                           << false << false;
        QTest::newRow("8") << QStringLiteral("heliotrope") << QStringLiteral("Heliotrop")
                           << 0xFFDF73FFu << false << false;
        QTest::newRow("9") << QStringLiteral("mono") << QStringLiteral("Monocrom") << 0xFF555555u
                           << false << true;
        // Same colour as purple in row 7; the id, the label and the isDark flag tell the two
        // apart.
        QTest::newRow("10") << QStringLiteral("dark") << QStringLiteral("Întunecat") << 0xFF6B46C1u
                            << true << false;
    }

    void presetsInSelectorOrder() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        QFETCH(bool, isDark);
        QFETCH(bool, isMonochrome);
        // The row's tag doubles as its one-based position: "10" becomes index 9. New rows must
        // therefore be tagged with plain numbers in selector order.
        const int index = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
        // Comes before at() because a failed QCOMPARE leaves the function, so a shortened list is
        // reported rather than read past its end.
        QCOMPARE(colorPresets().size(), 10);
        const ColorPreset& preset = colorPresets().at(index);
        QCOMPARE(preset.id(), id);
        QCOMPARE(preset.label(), label);
        QCOMPARE(hex(preset.rgba()), hex(color));
        QCOMPARE(preset.isDark(), isDark);
        QCOMPARE(preset.isMonochrome(), isMonochrome);
    }

    void defaultIsThePurpleRow() {
        QCOMPARE(defaultColorPreset(), colorPresets().at(6));
        // The dark preset has the same colour, so the id is checked too. Inserting a preset ahead
        // of purple shifts index 6 and breaks the line above.
        QCOMPARE(defaultColorPreset().id(), QStringLiteral("purple"));
    }

    // Expected colours were worked out from the HSL definition (hue and alpha kept, channels
    // rounded half away from zero), independently of the code under test.
    void derivations_data() {
        // In the light column the highest channel is F7 and the lowest DE in each row, and in
        // lightDark they are 4C and 24: the tints fix saturation and lightness and take only the
        // hue from the colour. For F7 and DE, lightness is (247 + 222) / 510, about 0.92.
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("lightDark");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("red") << 0xFFB31033u << 0xFFF7DEE4u << 0xFF4C242Du << 0xFFE04969u;
        QTest::newRow("gold") << 0xFFD4920Bu << 0xFFF7EFDEu << 0xFF4C3F24u << 0xFFE9BB5Cu;
        QTest::newRow("teal") << 0xFF0D7377u << 0xFFDEF6F7u << 0xFF244A4Cu << 0xFF25BFC5u;
        QTest::newRow("ocean") << 0xFF1A5276u << 0xFFDEEDF7u << 0xFF243C4Cu << 0xFF388ABEu;
        QTest::newRow("slate") << 0xFF5B7BA6u << 0xFFDEE9F7u << 0xFF24354Cu << 0xFFA0B1C7u;
        QTest::newRow("blue") << 0xFF0253D6u << 0xFFDEE8F7u << 0xFF24334Cu << 0xFF4F8CEFu;
        // The dark accent depends on the colour's own lightness: (193 + 70) / 510 is about 0.52,
        // and the expected (213 + 152) / 510 is about 0.72, so 0.2 is added. Saturation drops from
        // about 0.50 to 0.42.
        QTest::newRow("purple") << 0xFF6B46C1u << 0xFFE6DEF7u << 0xFF30244Cu << 0xFFAA98D5u;
        // Lightness 0.73: the dark accent stops at the 0.85 cap instead of reaching 0.93.
        QTest::newRow("heliotrope") << 0xFFDF73FFu << 0xFFF1DEF7u << 0xFF43244Cu << 0xFFEAB8F9u;
        // A grey's hue is 0, so the tints that set a saturation come out reddish.
        QTest::newRow("mono") << 0xFF555555u << 0xFFF7DEDEu << 0xFF4C2424u << 0xFF888888u;
        // The purple row again with alpha 0x80; only the top byte of each result may differ from
        // that row.
        QTest::newRow("alpha kept") << 0x806B46C1u << 0x80E6DEF7u << 0x8030244Cu << 0x80AA98D5u;
    }

    void derivations() {
        QFETCH(QRgb, color);
        QFETCH(QRgb, light);
        QFETCH(QRgb, lightDark);
        QFETCH(QRgb, dark);
        QCOMPARE(hex(deriveAccentLight(color)), hex(light));
        QCOMPARE(hex(deriveAccentLightDark(color)), hex(lightDark));
        QCOMPARE(hex(deriveAccentDark(color)), hex(dark));
    }

    // Saturation 0 stays 0, so a grey stays a grey, 0.2 lighter (51 of 255 steps), up to 0.85.
    void darkAccentOfGrey_data() {
        QTest::addColumn<QRgb>("grey");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("black") << 0xFF000000u << 0xFF333333u;
        QTest::newRow("0x55") << 0xFF555555u << 0xFF888888u;
        QTest::newRow("0x80") << 0xFF808080u << 0xFFB3B3B3u;
        // 160 + 51 = 211, or 0xD3. At lightness 0.83 this is the last row that still gets the full
        // step before the cap applies.
        QTest::newRow("0xA0") << 0xFFA0A0A0u << 0xFFD3D3D3u;
        // 0.878 is already above the cap, so the grey comes out darker (0.85 = 216.75).
        QTest::newRow("0xE0 capped") << 0xFFE0E0E0u << 0xFFD9D9D9u;
        QTest::newRow("white capped") << 0xFFFFFFFFu << 0xFFD9D9D9u;
    }

    void darkAccentOfGrey() {
        QFETCH(QRgb, grey);
        QFETCH(QRgb, expected);
        QCOMPARE(hex(deriveAccentDark(grey)), hex(expected));
    }
};

QTEST_APPLESS_MAIN(TstColorPresets)
#include "tst_color_presets.moc"
