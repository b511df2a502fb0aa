#include "DesktopPlatformServices.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace
{
// Keys typed while a script ran wait in the queue for the window they were
// typed into. A modal box blocks that window, and Qt drops input for a
// blocked window, so the waiting input is delivered before the box opens.
void DeliverWaitingInput()
{
    QCoreApplication::processEvents();
}

// A modal box with OK and the warning icon, captioned with the
// application's name.
void ShowWarning(const std::string& text)
{
    DeliverWaitingInput();
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(CQtPlatformServices::kApplication),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::string LocalPath(const QString& path)
{
    return path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString();
}
}

void CDesktopPlatformServices::MessageBeep()
{
    QApplication::beep();
}

void CDesktopPlatformServices::PauseBox(const std::string& text)
{
    ShowWarning(text);
}

std::string CDesktopPlatformServices::OpenFileDialog()
{
    DeliverWaitingInput();
    return LocalPath(QFileDialog::getOpenFileName(QApplication::activeWindow()));
}

std::string CDesktopPlatformServices::SaveFileDialog()
{
    // Qt's save dialog asks before replacing an existing file.
    DeliverWaitingInput();
    return LocalPath(QFileDialog::getSaveFileName(QApplication::activeWindow()));
}

void CDesktopPlatformServices::MessageBox(const std::string& text)
{
    ShowWarning(text);
}
