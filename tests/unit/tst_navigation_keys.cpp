/*
 * Checks which key and modifier pairs count as "go back": plain Escape, Alt+Left and the Back key
 * do, while close neighbours such as Backspace do not. Each row passes through isBack() as plain
 * integers.
 */
#include "app/navigation_keys.h"

#include <QTest>

class TstNavigationKeys : public QObject {
    Q_OBJECT
private slots:
    void isBack_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("back");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << true;
        // The keypad modifier says where the key sits and must not spoil the match, unlike a held
        // Ctrl.
        QTest::newRow("Alt+Left on the keypad")
            << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::KeypadModifier) << true;
        // Plain Left has to stay free for moving within the page.
        QTest::newRow("Left alone moves, it does not go back")
            << int(Qt::Key_Left) << int(Qt::NoModifier) << false;
        // Alt has to be held without Ctrl; testing the Alt bit alone would wrongly accept this
        // row.
        QTest::newRow("Ctrl+Alt+Left")
            << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::ControlModifier) << false;
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << false;
        QTest::newRow("Back key") << int(Qt::Key_Back) << int(Qt::NoModifier) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
    }

    void isBack() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, back);
        QCOMPARE(NavigationKeys().isBack(key, modifiers), back);
    }
};

QTEST_APPLESS_MAIN(TstNavigationKeys)
#include "tst_navigation_keys.moc"
