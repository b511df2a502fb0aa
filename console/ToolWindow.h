#pragma once

#include "WindowPlacement.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

// A tool window of the program, the console or the register details: made on
// demand and gone when closed, while the object that owns it lives on.
// Escape closes it like the close box.
class CToolWindow : public QDialog
{
public:
    // onDestroyed runs when the window goes, however it is closed.
    CToolWindow(QWidget* pParent, Qt::WindowFlags flags, std::function<void()> onDestroyed);
    ~CToolWindow() override;

    // The control that takes the keyboard focus whenever the window opens;
    // none leaves the focus where the window puts it.
    void SetFocusControl(QWidget* pControl);
    QWidget* FocusControl() const;
    // Where the window is remembered when it goes; none forgets it.
    void SetPlacement(const CWindowPlacement* pPlacement);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    std::function<void()> m_onDestroyed;
    QPointer<QWidget> m_pFocusControl;
    const CWindowPlacement* m_pPlacement = nullptr;
};

// The one window of a tool dialog.
class CToolWindowSlot
{
public:
    CToolWindowSlot() = default;
    // The window goes with the slot.
    ~CToolWindowSlot();
    CToolWindowSlot(const CToolWindowSlot&) = delete;
    CToolWindowSlot& operator=(const CToolWindowSlot&) = delete;

    // Shows and focuses the window; when there is none, create() makes it
    // first. True when the window was made now.
    bool CreateOrFocus(const std::function<CToolWindow*()>& create);
    // A new window comes back where the last one was, this run or an
    // earlier one.
    void SetPlacement(CWindowPlacement placement);
    // Keeps the open window's place now, as its end would.
    void RememberPlace() const;
    bool HasWindow() const;
    CToolWindow* Window() const;

private:
    QPointer<CToolWindow> m_pWindow;
    std::optional<CWindowPlacement> m_placement;
};
