#include "DesktopPlatformServices.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace
{
// A modal box with OK and the warning icon, captioned with the
// application's name.
void ShowWarning(const std::string& text)
{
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
    return LocalPath(QFileDialog::getOpenFileName(QApplication::activeWindow()));
}

std::string CDesktopPlatformServices::SaveFileDialog()
{
    // Qt's save dialog asks before replacing an existing file.
    return LocalPath(QFileDialog::getSaveFileName(QApplication::activeWindow()));
}

void CDesktopPlatformServices::MessageBox(const std::string& text)
{
    ShowWarning(text);
}
