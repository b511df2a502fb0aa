#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class CMainFrame;

// Drives the running program as a user would: opens the console, types
// lines into it one after the other, each once the console has been quiet
// for a moment, and optionally renders the main window, the console, the
// register details and the About box to PNG files and closes the main window.
class CScriptedSession : public QObject
{
    Q_OBJECT
public:
    CScriptedSession(CMainFrame* pFrame, const QStringList& lines, const QString& screenshotDir);

    void Start();
    // False when a picture could not be written.
    bool Succeeded() const;

private:
    void OnTick();
    void TypeLine(const QString& line);
    void SaveScreenshots();
    bool Save(QWidget* pWidget, const QString& name);

    QPointer<CMainFrame> m_pFrame;
    QStringList m_astrLines;
    QString m_strDir;
    QTimer m_timer;
    int m_nNext = 0;
    int m_nLastLength = -1;
    int m_nQuietTicks = 0;
    int m_nTicks = 0;
    bool m_bSucceeded = true;
};

// vxb2710 --screenshot DIR: the windowed program against whatever COM1 is,
// with the console and the register details open and a few commands typed,
// rendered to DIR/panel.png, DIR/console.png and DIR/registers.png, and the
// About box to DIR/about.png. Exit status 0 when all were written.
int RunScreenshot(const char* dir, int argc, char** argv);
