/*
 * Runs the GoogleTest tests under one QApplication.
 */
#include "support/QtTestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // QApplication reads QT_QPA_PLATFORM while being constructed, so it must be set before.
    CQtTestEnvironment environment;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
