/*
 * Checks three rules of StateScope with plain ints: a value is made by its factory on first use
 * and then kept under its name, an override is used in place of the factory, and dispose callbacks
 * run when the scope is destroyed, last created first.
 */
#include "providers/state_scope.h"

#include <QTest>

class TstStateScope : public QObject {
    Q_OBJECT
private slots:
    void createsOnFirstUseAndKeeps() {
        StateScope scope;
        int created = 0;
        auto make = [&](StateScope&) {
            ++created;
            // The value follows the call count: the first creation gives 42, a second would give
            // 43.
            return std::make_shared<int>(41 + created);
        };
        int& a = scope.obtain<int>("p", make);
        int& b = scope.obtain<int>("p", make);
        QCOMPARE(created, 1);
        QCOMPARE(&a, &b);
        QCOMPARE(a, 42);
    }

    void overrideWinsOverFactory() {
        StateScope scope;
        scope.overrideWith<int>("p", std::make_shared<int>(7));
        int& v = scope.obtain<int>("p", [](StateScope&) -> std::shared_ptr<int> {
            throw std::logic_error("factory must not run");
        });
        QCOMPARE(v, 7);
    }

    void disposesInReverseOrder() {
        // Outlives the inner block, because the scope's destructor runs the callbacks that append
        // to it.
        QStringList order;
        {
            StateScope scope;
            scope.obtain<int>(
                "first", [](StateScope&) { return std::make_shared<int>(1); },
                [&](int&) { order << "first"; });
            scope.obtain<int>(
                "second", [](StateScope&) { return std::make_shared<int>(2); },
                [&](int&) { order << "second"; });
        }
        QCOMPARE(order, QStringList({"second", "first"}));
    }
};

QTEST_GUILESS_MAIN(TstStateScope)
#include "tst_state_scope.moc"
