#pragma once

#include "engine/ReferenceSetup.h"

#include <QObject>

class CMenuBarCorner;
class CVX2710SFView;
class IPlatformServices;
class QAction;
class QMenu;

// The difference marks' part of the menu bar's corner: the "Difference
// Marks" submenu of the corner's menu, where the reference is chosen (off,
// power-up, a setup file), and the remembered choice, taken again at start.
// A setup file that cannot be read turns the marks off and says why.
class CReferenceCorner : public QObject
{
    Q_OBJECT
public:
    CReferenceCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices* pPlatform);

    void ChooseOff();
    void ChoosePowerUp();
    // Asks for the file with the open-file dialog; Cancel changes nothing.
    void ChooseFile();

    QMenu* Menu() const { return m_pMenu; }
    QAction* OffAction() const { return m_pOff; }
    QAction* PowerUpAction() const { return m_pPowerUp; }
    QAction* FileAction() const { return m_pFile; }

private:
    // Shows and remembers the chosen reference; a file that could not be
    // read, or lines of it that were skipped, are reported.
    void Take(const SReferenceRead& read);
    void ShowMenuState();

    CVX2710SFView* m_pView;
    IPlatformServices* m_pPlatform;
    QMenu* m_pMenu;
    QAction* m_pOff;
    QAction* m_pPowerUp;
    QAction* m_pFile;
};
