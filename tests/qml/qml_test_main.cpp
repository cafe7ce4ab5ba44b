#include <QtQuickTest>

QUICK_TEST_MAIN(velamor)
