#include "ToolWindow.h"

#include <QKeyEvent>

CToolWindow::CToolWindow(QWidget* pParent, Qt::WindowFlags flags, std::function<void()> onDestroyed)
    : QDialog(pParent, flags), m_onDestroyed(std::move(onDestroyed))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CToolWindow::~CToolWindow()
{
    if (m_pPlacement)
        m_pPlacement->Remember(*this);
    if (m_onDestroyed)
        m_onDestroyed();
}

void CToolWindow::SetFocusControl(QWidget* pControl)
{
    m_pFocusControl = pControl;
}

QWidget* CToolWindow::FocusControl() const
{
    return m_pFocusControl.data();
}

void CToolWindow::SetPlacement(const CWindowPlacement* pPlacement)
{
    m_pPlacement = pPlacement;
}

void CToolWindow::keyPressEvent(QKeyEvent* pEvent)
{
    // Closed rather than rejected, so the window goes as by its close box.
    if (pEvent->key() == Qt::Key_Escape)
    {
        close();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

CToolWindowSlot::~CToolWindowSlot()
{
    delete m_pWindow.data();
}

bool CToolWindowSlot::CreateOrFocus(const std::function<CToolWindow*()>& create)
{
    const bool created = !m_pWindow;
    if (created)
    {
        m_pWindow = create();
        if (m_placement)
        {
            m_placement->Restore(*m_pWindow);
            m_pWindow->SetPlacement(&*m_placement);
        }
    }
    // A window manager need not focus a window it maps: a new window is
    // activated as an existing one is, so that it is ready for typing.
    m_pWindow->show();
    m_pWindow->raise();
    m_pWindow->activateWindow();
    if (QWidget* control = m_pWindow->FocusControl())
        control->setFocus();
    return created;
}

void CToolWindowSlot::SetPlacement(CWindowPlacement placement)
{
    m_placement = std::move(placement);
}

void CToolWindowSlot::RememberPlace() const
{
    if (m_pWindow && m_placement)
        m_placement->Remember(*m_pWindow);
}

bool CToolWindowSlot::HasWindow() const
{
    return !m_pWindow.isNull();
}

CToolWindow* CToolWindowSlot::Window() const
{
    return m_pWindow.data();
}
