/*
 * Lets the user choose what the difference marks compare with, and keeps view, settings and menu
 * in step. The three Choose methods read a reference and hand it to Take, which gives it to the
 * view, remembers it, updates the menu and only then reports problems. The view holds the current
 * reference; the menu's check marks and file name are derived from it. The constructor applies the
 * remembered reference without going through Take, so starting up writes nothing back.
 */
#include "ReferenceCorner.h"

#include "MenuBarCorner.h"

#include "engine/PlatformServices.h"
#include "panel/SFView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

namespace
{
std::string UnreadableText(const std::string& error)
{
    return "Unable to read the reference setup file for the difference marks.\n" + error +
           "\nThe difference marks are off.";
}

std::string SkippedText(const std::string& path, const std::vector<std::string>& diagnostics)
{
    // Keeps the message box short: of seven diagnostics the first five are shown, followed by "(2
    // more)".
    constexpr std::size_t kShown = 5;
    std::string text = "The difference marks compare with " + path + ", but these lines of it were skipped:";
    for (std::size_t i = 0; i < diagnostics.size() && i < kShown; ++i)
        text += "\n" + diagnostics[i];
    if (diagnostics.size() > kShown)
        text += "\n(" + std::to_string(diagnostics.size() - kShown) + " more)";
    return text;
}
}

CReferenceCorner::CReferenceCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices* pPlatform)
    : QObject(&corner), m_pView(pView), m_pPlatform(pPlatform)
{
    setObjectName(QStringLiteral("referenceCorner"));
    m_pMenu = corner.Menu()->addMenu(QStringLiteral("&Difference Marks"));
    m_pMenu->setToolTipsVisible(true);
    m_pOff = m_pMenu->addAction(QStringLiteral("&Off"), this, &CReferenceCorner::ChooseOff);
    m_pPowerUp = m_pMenu->addAction(QStringLiteral("Against &Power-up"), this, &CReferenceCorner::ChoosePowerUp);
    m_pFile = m_pMenu->addAction(QStringLiteral("Against a &Setup File..."), this, &CReferenceCorner::ChooseFile);
    // An action group is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(this);
    for (QAction* action : {m_pOff, m_pPowerUp, m_pFile})
    {
        action->setCheckable(true);
        group->addAction(action);
    }
    m_pPowerUp->setToolTip(QStringLiteral("Mark every control that differs from the chip's power-up setting"));
    m_pFile->setToolTip(QStringLiteral("Mark every control that differs from what a setup file sets"));

    // Only a read error is reported at start; skipped lines are not. The message's lambda keeps
    // its own copy of the error, as this local is gone by the time the timer fires, and the timer
    // is tied to this object, so it is dropped if the object goes first.
    const SReferenceRead read = ReadRememberedReference(*pPlatform);
    m_pView->SetReference(read.reference);
    ShowMenuState();
    // Said once the window is up; the remembered choice stays as it was,
    // so the marks come back when the file does.
    if (!read.strError.empty())
        QTimer::singleShot(0, this, [this, error = read.strError] { m_pPlatform->MessageBox(UnreadableText(error)); });
}

void CReferenceCorner::ChooseOff()
{
    Take(ReadReference(EReferenceKind::Off, {}));
}

void CReferenceCorner::ChoosePowerUp()
{
    Take(ReadReference(EReferenceKind::PowerUp, {}));
}

void CReferenceCorner::ChooseFile()
{
    const std::string path = m_pPlatform->OpenFileDialog();
    if (path.empty())
    {
        // Clicking a checkable entry checks it before this slot runs. After a cancel the check
        // mark has to go back to the reference still in use.
        ShowMenuState();
        return;
    }
    Take(ReadReference(EReferenceKind::File, path));
}

// Stores the kind and path that the read returned, not the entry that was clicked. The message
// comes last, so view, settings and menu are already up to date when it appears. At most one is
// shown: an error takes precedence over skipped lines.
void CReferenceCorner::Take(const SReferenceRead& read)
{
    m_pView->SetReference(read.reference);
    RememberReference(*m_pPlatform, read.reference.eKind, read.reference.strPath);
    ShowMenuState();
    if (!read.strError.empty())
        m_pPlatform->MessageBox(UnreadableText(read.strError));
    else if (!read.astrDiagnostics.empty())
        m_pPlatform->MessageBox(SkippedText(read.reference.strPath, read.astrDiagnostics));
}

// Must run after SetReference, since it reads the reference back from the view.
void CReferenceCorner::ShowMenuState()
{
    const SReference& reference = m_pView->GetReference();
    m_pOff->setChecked(reference.eKind == EReferenceKind::Off);
    m_pPowerUp->setChecked(reference.eKind == EReferenceKind::PowerUp);
    m_pFile->setChecked(reference.eKind == EReferenceKind::File);
    // The text is rebuilt each time, so the file's name disappears again when another kind is
    // chosen.
    m_pFile->setText(reference.eKind == EReferenceKind::File
                         ? QStringLiteral("Against a &Setup File (%1)...").arg(QString::fromStdString(reference.Name()))
                         : QStringLiteral("Against a &Setup File..."));
}
