#pragma once

#include <QTemporaryDir>

#include <cstdlib>

// Qt programs among the tests and benchmarks run on the offscreen platform
// (unless the caller chose another) and keep their settings in a private
// folder, never in the user's file. Construct it before the QApplication.
class CQtTestEnvironment
{
public:
    CQtTestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit().constData(), 1);
    }

private:
    QTemporaryDir m_configHome;
};
