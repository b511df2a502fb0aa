/*
 * Keeps settings through QSettings and gives the engine its clock, quit flag and terminal input
 * and output. Each settings call opens its own QSettings on the same organization and application,
 * so no settings object is shared between calls, and each write is synced before returning.
 * Constructing an object also installs the device lookup of the serial layer, so this has to
 * happen before ports are resolved from the settings.
 */
#include "QtPlatformServices.h"

#include "engine/CommandProcessor.h"
#include "link/RS232.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
QString Key(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
}
}

CQtPlatformServices::CQtPlatformServices()
{
    // The lambda captures nothing, so it does not depend on the lifetime of this object. It reads
    // the settings afresh on each call; an unset entry gives an empty string.
    CRS232::SetDeviceLookup([](int port) {
        QSettings settings(kOrganization, kApplication);
        return settings.value(DeviceKey(port)).toString().toStdString();
    });
}

QString CQtPlatformServices::DeviceEntry(int port)
{
    return QStringLiteral("Device%1").arg(port);
}

QString CQtPlatformServices::DeviceKey(int port)
{
    return QString::fromLatin1(CCommandProcessor::kSettingsSection) + QLatin1Char('/') + DeviceEntry(port);
}

CQtPlatformServices::~CQtPlatformServices() = default;

int CQtPlatformServices::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    QSettings settings(kOrganization, kApplication);
    const QVariant value = settings.value(Key(section, entry));
    bool ok = false;
    // Goes through text, so a stored " 12 " reads as 12. A missing entry, other text or a number
    // outside int gives the default.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

void CQtPlatformServices::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    QSettings settings(kOrganization, kApplication);
    settings.setValue(Key(section, entry), value);
    settings.sync();
}

std::string CQtPlatformServices::GetProfileString(const std::string& section, const std::string& entry,
                                                  const std::string& defaultValue)
{
    QSettings settings(kOrganization, kApplication);
    const QVariant value = settings.value(Key(section, entry));
    // A stored empty string counts as a value; the default is only for a missing entry.
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void CQtPlatformServices::WriteProfileString(const std::string& section, const std::string& entry,
                                             const std::string& value)
{
    QSettings settings(kOrganization, kApplication);
    settings.setValue(Key(section, entry), QString::fromStdString(value));
    settings.sync();
}

std::uint32_t CQtPlatformServices::GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, the count wraps after about 49.7 days. Unsigned differences between two
    // ticks stay right across one wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void CQtPlatformServices::Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CQtPlatformServices::PostQuit()
{
    // exit does nothing when no event loop is running, so the flag is what carries the request
    // then.
    m_bQuit = true;
    QCoreApplication::exit(0);
}

bool CQtPlatformServices::QuitRequested() const
{
    return m_bQuit;
}

void CQtPlatformServices::MessageBeep()
{
}

void CQtPlatformServices::PauseBox(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
    // Without a terminal nobody can press Enter, and reading would eat piped input.
    if (!::isatty(STDIN_FILENO))
        return;
    // Reads the whole line, so extra characters typed before Enter do not answer the next pause.
    // End of input ends the wait too.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
    {
    }
}

std::string CQtPlatformServices::OpenFileDialog()
{
    return std::string();
}

std::string CQtPlatformServices::SaveFileDialog()
{
    return std::string();
}

void CQtPlatformServices::MessageBox(const std::string& text)
{
    std::fputs((std::string(kApplication) + ": " + text + "\n").c_str(), stderr);
}
